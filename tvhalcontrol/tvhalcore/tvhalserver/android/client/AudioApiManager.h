// AudioApiManager: the static front of the library's audio command message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AudioApiManager {
public:
    // tvhalAgent::dispatchAudioCmd of the process's agent, with the arguments unchanged.
    static int dispatchAudioCmd(uint32_t command, std::vector<uint32_t>& values,
                                std::vector<std::string>& strings, std::vector<uint32_t>& outValues,
                                std::vector<std::string>& outStrings);
};
