// The HAL trace section of one generated call: "HIDL::<interface>::<method>::<side>", side being
// "client", "server" or "passthrough". Begun only while the HAL tag is enabled; the tag is tested
// again at the end, each test at its own moment.
#pragma once

#include <string>

#include <cutils/trace.h>

namespace hidl_package {

class TraceSection {
public:
    TraceSection(const char* interface, const char* method, const char* side) {
        if (atrace_is_tag_enabled(ATRACE_TAG_HAL)) {
            const std::string name = std::string("HIDL::") + interface + "::" + method + "::" + side;
            atrace_begin_body(name.c_str());
        }
    }
    ~TraceSection() { end(); }
    TraceSection(const TraceSection&) = delete;
    TraceSection& operator=(const TraceSection&) = delete;

    // Ends the section once; later calls and the destructor do nothing.
    void end() {
        if (mEnded) return;
        mEnded = true;
        atrace_end(ATRACE_TAG_HAL);
    }

private:
    bool mEnded = false;
};

// A result callback of a wrapper: ends the section, then hands the results on unchanged.
template <class Callback>
auto endingSection(TraceSection& section, const Callback& callback) {
    return [&section, &callback](auto&&... results) {
        section.end();
        callback(std::forward<decltype(results)>(results)...);
    };
}

}  // namespace hidl_package
