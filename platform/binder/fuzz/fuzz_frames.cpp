// Fuzz target for the transport core's frame reader. The input goes down a socket as a peer would
// send it, with descriptors on a byte of it when its first byte asks, and is read as frames until
// the reader refuses it or the socket ends: by a reader with read-ahead (call and control
// connections) and by one without (hellos). A frame read whole matches its header; nothing is
// allocated for what a header claims, only for the bytes that came.
//   first byte: bits 0-2 descriptors to send, bits 3-7 where they ride (in 32nds of the input)
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <tvhost/fuzz.h>

#include "wire.h"

using namespace tvhost::ipc;

namespace {

// Sends bytes, with `fds` descriptors on the first of them.
bool sendPart(int socket, const uint8_t* bytes, size_t size, int fds) {
    if (size == 0) return true;
    iovec iov{const_cast<uint8_t*>(bytes), size};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 8)];
    int held[8];
    for (int i = 0; i < fds; ++i) held[i] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fds > 0) {
        msg.msg_control = control;
        msg.msg_controllen = CMSG_SPACE(sizeof(int) * fds);
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * fds);
        memcpy(CMSG_DATA(c), held, sizeof(int) * fds);
    }
    bool sent = sendmsg(socket, &msg, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
    for (int i = 0; i < fds; ++i) close(held[i]);
    return sent;
}

void readAll(const uint8_t* data, size_t size, int fds, size_t fdsAt, bool readAhead) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) abort();
    // The whole input fits the socket's buffer, so it is sent before anything is read.
    int room = static_cast<int>(2 * size + 4096);
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    setsockopt(pair[1], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    if (!sendPart(pair[0], data, fdsAt, 0) || !sendPart(pair[0], data + fdsAt, size - fdsAt, fds)) {
        abort();
    }
    shutdown(pair[0], SHUT_WR);  // a frame cut short ends at once instead of waiting for the rest
    wire::FrameReader reader(readAhead);
    for (;;) {
        wire::Frame frame;
        if (reader.read(pair[1], &frame) != wire::ReadResult::Ok) break;
        const wire::Header& h = frame.header;
        if (frame.data.size() != h.dataSize || frame.table.size() != h.tableSize ||
            frame.fds.size() != h.fdCount || h.magic != wire::kMagic) {
            abort();
        }
    }
    close(pair[0]);
    close(pair[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t first = data[0];
    ++data;
    --size;
    if (size > 256 * 1024) size = 256 * 1024;
    const int fds = first & 7;
    const size_t fdsAt = size * (first >> 3) / 32;
    tvhost::fuzz::AllocationLimit limit(size, 2);
    readAll(data, size, fds, fdsAt, true);
    readAll(data, size, fds, fdsAt, false);
    return 0;
}
