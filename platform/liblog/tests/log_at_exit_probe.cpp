// Logs once from main and once more from an exit handler registered before the first line, so
// that the late line runs after every static the first line created has been torn down. The late
// line also looks a runtime path up, as a log call does when it has to map the property area anew.
#define LOG_TAG "log_at_exit"
#include <log/log.h>
#include <tvhost/runtime.h>

#include <cstdlib>

namespace {
void lateLine() {
    ALOGI("line written while the process exits: %s", tvhost::runtimePath("probe").c_str());
}
}  // namespace

int main() {
    std::atexit(lateLine);
    ALOGI("first line from %s", tvhost::mapPath("/probe").c_str());
    return 0;
}
