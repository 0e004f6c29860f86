// Runs a program with a fixed argument vector (no shell), waits for it and gives its wait
// status, or -1 when it could not be started.
#pragma once

#include <string>
#include <vector>

namespace android::zstreaming {

int runProgram(const std::vector<std::string>& argv);

}  // namespace android::zstreaming
