// A firmware image, opened and checked before anything goes to a controller: a readable regular
// file whose size lies in the protocol's range. Read package by package afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

namespace android::zstreaming {

class UpgradeImage {
public:
    // `tag` is the log tag of the protocol the image is for.
    explicit UpgradeImage(const char* tag) : mTag(tag) {}
    ~UpgradeImage();
    UpgradeImage(const UpgradeImage&) = delete;
    UpgradeImage& operator=(const UpgradeImage&) = delete;

    // Opens `path` (as the path root maps it); false, with a log line, when it is not a readable
    // regular file of minimum..maximum bytes.
    bool open(const char* path, uint64_t minimum, uint64_t maximum);
    uint64_t size() const { return mSize; }
    // Reads exactly `length` bytes; false when the image ends first or cannot be read.
    bool read(uint8_t* out, size_t length);

private:
    const char* mTag;
    int mFd = -1;
    uint64_t mSize = 0;
};

}  // namespace android::zstreaming
