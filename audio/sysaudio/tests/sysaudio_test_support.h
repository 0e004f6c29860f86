// Puts the service's state back to how the process starts, so that each test of this process
// sees a first command again: the start-up flag, the routing globals, the TS player, the fade
// record, the command history, the registered error callback and the listener's callbacks.
#pragma once

#include <string>
#include <vector>

namespace sysaudio_test {

void resetSysAudio();

// Runs one message through the dispatcher; the first value is the command word.
struct CmdRun {
    int32_t ret;
    std::vector<uint32_t> out;
    std::vector<std::string> outStr;
};
CmdRun runCmd(std::vector<uint32_t> in, std::vector<std::string> inStr = {});

}  // namespace sysaudio_test
