// Where the camera message reader takes its bytes from: the link's socket, or a test's script.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace android::zstreaming {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // As read(2): the bytes read (1..size), 0 at the end of the stream, -1 with errno set.
    virtual ssize_t read(void* buffer, size_t size) = 0;
};

// A connected socket; interrupted reads are repeated.
class SocketByteSource : public ByteSource {
public:
    explicit SocketByteSource(int fd) : mFd(fd) {}
    ssize_t read(void* buffer, size_t size) override;

private:
    int mFd;
};

}  // namespace android::zstreaming
