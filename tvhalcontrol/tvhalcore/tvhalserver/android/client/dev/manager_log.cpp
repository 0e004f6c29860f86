// The log lines of the managers that log with no tag.
#include "manager_frame.h"

#include <android/log.h>

#include "agent_log.h"

namespace tvhal_agent::manager {

void logEntry(const char* file, const char* function, int line, bool start) {
    __android_log_print(ANDROID_LOG_DEBUG, nullptr, start ? "[%s@%s:%d]: [%s, %d] start" : "[%s@%s:%d]: [%s, %d]",
                        baseName(file), function, line, function, line);
}

void logResult(const char* file, const char* function, int line, int result) {
    __android_log_print(ANDROID_LOG_DEBUG, nullptr, "[%s@%s:%d]: [%s, %d], ret = %d.", baseName(file),
                        function, line, function, line, result);
}

}  // namespace tvhal_agent::manager
