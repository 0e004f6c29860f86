// AudioApiManager: hands the audio command message to the process's tvhalAgent.
#include "AudioApiManager.h"

#include "tvhalAgent.h"

int AudioApiManager::dispatchAudioCmd(uint32_t command, std::vector<uint32_t>& values,
                                      std::vector<std::string>& strings,
                                      std::vector<uint32_t>& outValues,
                                      std::vector<std::string>& outStrings) {
    return tvhalAgent::getInstance()->dispatchAudioCmd(command, values, strings, outValues, outStrings);
}
