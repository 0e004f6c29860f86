// Trace sections. On this host sections have no kernel trace buffer to go to: they reach only an
// installed test capture. The enabled tags come from the property, or from the capture.
#include <cutils/properties.h>
#include <cutils/trace.h>
#include <cutils/trace_capture.h>

#include <atomic>
#include <cstdlib>

namespace {

// The innermost installed capture, or null. Section calls load it without a lock; gInstallMutex
// only orders installing and removing.
std::atomic<tvhost::trace::Capture*> gCapture{nullptr};
std::mutex gInstallMutex;
std::atomic<uint64_t> gPropertyTags{0};
std::atomic<bool> gPropertyRead{false};

uint64_t readPropertyTags() {
    char value[PROPERTY_VALUE_MAX];
    property_get("debug.atrace.tags.enableflags", value, "0");
    // Base 0 accepts both hex and decimal, so "0x800" gives 2048; text without a leading number
    // gives 0.
    return strtoull(value, nullptr, 0);
}

}  // namespace

extern "C" void atrace_update_tags(void) {
    gPropertyTags.store(readPropertyTags());
    // Set after the tags are stored, so a thread that sees true also sees tags that were read from
    // the property.
    gPropertyRead.store(true);
}

extern "C" uint64_t atrace_get_enabled_tags(void) {
    if (tvhost::trace::Capture* capture = gCapture.load()) {
        // A capture's mask replaces the property's tags instead of adding to them.
        return capture->enabledTags() | ATRACE_TAG_ALWAYS;
    }
    // Only the first query without a capture reads the property; later changes wait for
    // atrace_update_tags().
    if (!gPropertyRead.load()) atrace_update_tags();
    return gPropertyTags.load() | ATRACE_TAG_ALWAYS;
}

extern "C" void atrace_begin_body(const char* name) {
    // No tag check happens here: whatever reaches this call is recorded.
    if (tvhost::trace::Capture* capture = gCapture.load()) capture->record(true, name);
}

extern "C" void atrace_end_body(void) {
    if (tvhost::trace::Capture* capture = gCapture.load()) capture->record(false, nullptr);
}

namespace tvhost::trace {

Capture::Capture(uint64_t enabledTags) : tags_(enabledTags) {
    std::lock_guard<std::mutex> lock(gInstallMutex);
    // Remembers the capture it displaces, which the destructor puts back. Nested captures must
    // therefore be destroyed in reverse order of construction.
    previous_ = gCapture.exchange(this);
}

Capture::~Capture() {
    std::lock_guard<std::mutex> lock(gInstallMutex);
    gCapture.store(previous_);
}

void Capture::setEnabledTags(uint64_t tags) {
    std::lock_guard<std::mutex> lock(mutex_);
    tags_ = tags;
}

uint64_t Capture::enabledTags() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tags_;
}

void Capture::record(bool begin, const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // End events arrive with a null name, which std::string cannot be built from, so they store
    // "".
    events_.push_back(Event{begin, name != nullptr ? name : ""});
}

std::vector<Event> Capture::events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<std::string> Capture::begun() const {
    std::vector<std::string> names;
    // Walks the copy that events() returns. Taking mutex_ here as well would deadlock, since
    // events() locks it and std::mutex is not recursive.
    for (const Event& e : events()) {
        if (e.begin) names.push_back(e.name);
    }
    return names;
}

void Capture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

}  // namespace tvhost::trace
