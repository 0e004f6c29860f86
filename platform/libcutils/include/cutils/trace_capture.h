// Test hook: sets the enabled trace tags and records the sections written while installed.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tvhost::trace {

struct Event {
    bool begin;        // false for the end of the innermost open section
    std::string name;  // "" for an end
};

// Installs itself on construction, removes itself on destruction; captures nest.
class Capture {
public:
    explicit Capture(uint64_t enabledTags);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    void setEnabledTags(uint64_t tags);
    uint64_t enabledTags() const;

    std::vector<Event> events() const;
    // Names of the begun sections, in order.
    std::vector<std::string> begun() const;
    void clear();

    void record(bool begin, const char* name);

private:
    mutable std::mutex mutex_;
    uint64_t tags_;
    std::vector<Event> events_;
    Capture* previous_;
};

}  // namespace tvhost::trace
