// The log lines of the forwarding pattern, in the two forms the operations use.
#include "agent_forward.h"

namespace tvhal_agent {

void logSiteLine(int priority, StartLog form, const Site& site, const char* what) {
    if (form == StartLog::S) {
        __android_log_print(priority, kLogTag, "[%s@%s:%d]: [%s:%d] %s", baseName(site.file),
                            site.function, site.line, site.function, site.line, what);
    } else {
        __android_log_print(priority, kLogTag, "[%s:%d] %s", site.function, site.line, what);
    }
}

}  // namespace tvhal_agent
