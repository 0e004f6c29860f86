// A capture stream that reads a simulated source file of the runtime directory.
#include <tinyalsa/sim_source.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <tvhost/runtime.h>

#include "stream.h"

namespace tinyalsa {

// Serves capture reads from an ordinary file whose path is built from the card and device numbers,
// so card 0, device 8 maps to "tinyalsa/pcmC0D8c" in the runtime directory. Opening hands the
// descriptor to a stream object, which owns it and closes it on destruction. Reads then move
// through the file once, without rewinding.
std::string simSourcePath(unsigned int card, unsigned int device) {
    return tvhost::runtimePath("tinyalsa/pcmC" + std::to_string(card) + "D" + std::to_string(device) + "c");
}

namespace {

class SimCapture : public Stream {
public:
    SimCapture(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~SimCapture() override { ::close(fd_); }

    int read(void* data, size_t bytes, std::string* error) override {
        auto* cursor = static_cast<unsigned char*>(data);
        size_t left = bytes;
        while (left > 0) {
            ssize_t got = ::read(fd_, cursor, left);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                // Saved first, because building the message may change errno before the return.
                const int err = errno;
                *error = "cannot read the simulated capture source " + path_ + ": " + strerror(err);
                return -err;
            }
            // Bytes already copied by this call stay consumed: with 200 left and 400 asked, the
            // call fails.
            if (got == 0) {
                *error = "the simulated capture source " + path_ + " has ended";
                return -EIO;
            }
            cursor += got;
            left -= static_cast<size_t>(got);
        }
        return 0;
    }

private:
    int fd_;
    std::string path_;
};

}  // namespace

std::unique_ptr<Stream> openSimCapture(unsigned int card, unsigned int device, std::string* error) {
    const std::string path = simSourcePath(card, device);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file leaves `error` untouched, which tells the caller that no source exists.
        if (errno != ENOENT) *error = "cannot open the simulated capture source " + path + ": " + strerror(errno);
        return nullptr;
    }
    return std::make_unique<SimCapture>(fd, path);
}

}  // namespace tinyalsa
