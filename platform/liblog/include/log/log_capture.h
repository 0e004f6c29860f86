// Test hook: records every log line written by this process while a capture is installed.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace tvhost::log {

struct Line {
    int priority;
    std::string tag;   // "" for a null tag
    bool nullTag;
    std::string text;
};

// Installs itself on construction and removes itself on destruction; captures nest (innermost wins).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> lines() const;
    // Lines whose text contains `needle` (and whose tag equals `tag` when it is not null).
    std::vector<Line> find(const std::string& needle, const char* tag = nullptr) const;
    bool contains(const std::string& needle, const char* tag = nullptr) const {
        return !find(needle, tag).empty();
    }
    void clear();

    void record(int priority, const char* tag, const char* text);

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    Capture* previous_;
};

}  // namespace tvhost::log
