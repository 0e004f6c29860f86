// Puts the service's state back to how the process starts, so that each test of this process
// sees a first command again: the start-up flag, the routing globals, the TS player, the fade
// record (its worker ended, the steady clock back), the effect slots, the track and the parameter
// records, the command history, the registered error callback and the listener's callbacks.
#pragma once

#include <chrono>
#include <functional>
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

// Runs `work` on a thread of its own and waits for it at most `bound`. Work that does not end in
// time is a hang the process cannot recover from (it holds the command lock): it is reported and
// the test process aborts.
void runBounded(const char* what, const std::function<void()>& work,
                std::chrono::milliseconds bound = std::chrono::seconds(60));

}  // namespace sysaudio_test
