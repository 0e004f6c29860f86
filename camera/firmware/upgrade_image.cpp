// Opening and reading a firmware image.
#include "firmware/upgrade_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include <log/log.h>
#include <tvhost/runtime.h>

namespace android::zstreaming {

// Opens a firmware file, checks it once and then hands out its bytes from front to back. open must
// succeed before read is used, and read goes on from where the previous call stopped. The object
// owns the descriptor and closes it here, also after open has refused the file.
UpgradeImage::~UpgradeImage() {
    if (mFd >= 0) close(mFd);
}

bool UpgradeImage::open(const char* path, uint64_t minimum, uint64_t maximum) {
    // Not blocking: a FIFO at the path must not hold the caller.
    mFd = ::open(tvhost::mapPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (mFd < 0) {
        __android_log_print(ANDROID_LOG_ERROR, mTag, "fun = %s, open %s fail", "send_package", path);
        __android_log_print(ANDROID_LOG_ERROR, mTag, "fun = %s, %s: %s", "UpgradeImage", path,
                            strerror(errno));
        return false;
    }
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the one read later.
    if (fstat(mFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        __android_log_print(ANDROID_LOG_ERROR, mTag, "fun = %s, %s is not a regular file",
                            "UpgradeImage", path);
        return false;
    }
    mSize = uint64_t(info.st_size);
    if (mSize < minimum || mSize > maximum) {
        __android_log_print(ANDROID_LOG_ERROR, mTag,
                            "fun = %s, %s holds %" PRIu64 " bytes, not %" PRIu64 " to %" PRIu64,
                            "UpgradeImage", path, mSize, minimum, maximum);
        return false;
    }
    return true;
}

bool UpgradeImage::read(uint8_t* out, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(mFd, out + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        // 0 means the file ended early; out may then be partly filled.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace android::zstreaming
