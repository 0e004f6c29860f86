// What runs when the process is told that system properties changed: the trace tags are read
// again, then the registered callbacks run.
#include <utils/misc.h>

#include <cutils/trace.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace android {

namespace {

struct Callback {
    sysprop_change_callback function;
    int priority;
};

std::mutex& callbackMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<Callback>& callbacks() {
    static std::vector<Callback> list;
    return list;
}

}  // namespace

void add_sysprop_change_callback(sysprop_change_callback cb, int priority) {
    std::lock_guard<std::mutex> lock(callbackMutex());
    auto& list = callbacks();
    // Keep the list sorted by priority, highest first; equal priorities in registration order.
    auto pos = std::find_if(list.begin(), list.end(),
                            [priority](const Callback& c) { return c.priority < priority; });
    list.insert(pos, Callback{cb, priority});
}

void report_sysprop_change() {
    // The enabled trace tags are a property too.
    atrace_update_tags();
    std::vector<Callback> snapshot;
    {
        std::lock_guard<std::mutex> lock(callbackMutex());
        snapshot = callbacks();
    }
    // Run without the lock, so that a callback may register another one.
    for (const Callback& c : snapshot) c.function();
}

}  // namespace android
