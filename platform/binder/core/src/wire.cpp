// Socket I/O of the transport's frames.
#include "wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>

namespace tvhost::ipc::wire {

namespace {

// Time a peer gets to deliver the rest of a frame once its header has started to arrive.
constexpr int kFrameBodyTimeoutMs = 5000;

// Each wait gets the full timeout, and so does a poll restarted after EINTR. True can also mean a
// hang-up or socket error, which the caller's next recvmsg then reports.
bool waitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int n = poll(&p, 1, kFrameBodyTimeoutMs);
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

// Refusing '/' and a leading '.' keeps a name to one plain path component, since connectEndpoint
// turns it into a socket path.
bool validEndpointName(const std::string& name) {
    if (name.empty() || name.size() > kMaxEndpointName || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Returns true only when the whole frame is written. After false, part of it may already be in the
// stream, so the receiver can no longer find the next frame boundary. One frame can take several
// sendmsg calls, so two writers on the same socket must be kept apart by the caller.
bool writeFrame(int fd, const Frame& frame) {
    Header header = frame.header;
    // The sizes and descriptor count come from the vectors, whatever the caller left in the
    // header.
    header.dataSize = static_cast<uint32_t>(frame.data.size());
    header.tableSize = static_cast<uint32_t>(frame.table.size());
    header.fdCount = static_cast<uint32_t>(frame.outFds.size());
    iovec iov[3] = {{&header, sizeof header},
                    {const_cast<uint8_t*>(frame.data.data()), frame.data.size()},
                    {const_cast<uint8_t*>(frame.table.data()), frame.table.size()}};
    size_t total = sizeof header + frame.data.size() + frame.table.size();

    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxTransactionFds)];
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = 3;
    if (!frame.outFds.empty()) {
        size_t bytes = sizeof(int) * frame.outFds.size();
        msg.msg_control = control;
        msg.msg_controllen = CMSG_SPACE(bytes);
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(bytes);
        memcpy(CMSG_DATA(c), frame.outFds.data(), bytes);
    }
    size_t sent = 0;
    while (sent < total) {
        // MSG_NOSIGNAL makes a closed peer show up as a failed call instead of a SIGPIPE that
        // could end the process.
        ssize_t n = sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += static_cast<size_t>(n);
        // Descriptors went with the first bytes; move the iovecs past what was sent.
        msg.msg_control = nullptr;
        msg.msg_controllen = 0;
        size_t skip = static_cast<size_t>(n);
        // Drops the iovecs sent in full, then trims the one sent in part. If they held 40, 100 and
        // 12 bytes and 90 went out, the first is dropped, skip becomes 50, and the second starts
        // 50 bytes in with 50 left. Empty iovecs are dropped on the way.
        while (msg.msg_iovlen > 0 && skip >= msg.msg_iov[0].iov_len) {
            skip -= msg.msg_iov[0].iov_len;
            ++msg.msg_iov;
            --msg.msg_iovlen;
        }
        if (msg.msg_iovlen > 0) {
            msg.msg_iov[0].iov_base = static_cast<uint8_t*>(msg.msg_iov[0].iov_base) + skip;
            msg.msg_iov[0].iov_len -= skip;
        }
    }
    return true;
}

bool sendHello(int fd, ConnectionKind kind, const std::string& endpoint) {
    Frame hello;
    hello.header.type = static_cast<uint8_t>(FrameType::Hello);
    hello.header.code = static_cast<uint32_t>(kind);
    hello.data.assign(endpoint.begin(), endpoint.end());
    return writeFrame(fd, hello);
}

bool peerCredentials(int fd, pid_t* pid, uid_t* uid) {
    ucred cred{};
    socklen_t length = sizeof cred;
    // The kernel supplies these credentials, so they do not depend on what the peer says in its
    // hello. The outputs stay untouched on failure.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
    *pid = cred.pid;
    *uid = cred.uid;
    return true;
}

namespace {

// Room for what a socket usually holds at once, so that small frames come in one read.
constexpr size_t kReadChunk = 64 * 1024;

// Checked before any size in the header is used. The objectCount bound means the table is large
// enough for every entry the header claims.
bool headerValid(const Header& h) {
    return h.magic == kMagic && h.fdCount <= kMaxTransactionFds &&
           size_t{h.dataSize} + h.tableSize <= kMaxTransactionSize &&
           h.objectCount <= h.tableSize / sizeof(TableEntry);
}

}  // namespace

ReadResult readFrame(int fd, Frame* frame) {
    // This reader is discarded on return, so it must not read ahead: bytes taken beyond the frame
    // would be lost to the next read.
    FrameReader reader(false);
    return reader.read(fd, frame);
}

bool FrameReader::hasFrame() const {
    if (available() < sizeof(Header)) return false;
    Header h;
    memcpy(&h, mBuffer.data() + mStart, sizeof h);
    // A bad header counts as a frame so that the caller goes on to read(), which reports
    // Malformed, instead of waiting for a body that may never come.
    if (!headerValid(h)) return true;
    return available() >= sizeof h + h.dataSize + h.tableSize;
}

// Reads once: at most `needed` bytes without read-ahead, else what fits in the free room. The
// buffer grows by at most one chunk beyond what it holds, whatever a header says is coming.
ReadResult FrameReader::fill(int fd, size_t needed, bool mayBlock) {
    // Moves the unread bytes to the front when the tail is too short for `needed`, or when nothing
    // is unread and the move costs nothing.
    if (mStart > 0 && (mBuffer.size() - mEnd < needed || mStart == mEnd)) {
        memmove(mBuffer.data(), mBuffer.data() + mStart, available());
        mEnd -= mStart;
        mStart = 0;
    }
    const size_t step = std::min(needed, kReadChunk);
    // With 200,000 bytes needed and no read-ahead, the steps are at most 65,536 bytes, so a full
    // read takes three of those and one of 3,392. Memory thus grows with what arrives.
    if (mBuffer.size() - mEnd < step) mBuffer.resize(mEnd + std::max(step, mReadAhead ? kReadChunk : 0));
    const size_t room = mReadAhead ? mBuffer.size() - mEnd : step;
    for (;;) {
        iovec iov{mBuffer.data() + mEnd, room};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxTransactionFds)];
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        // Only a wait for the first bytes of a frame is unbounded; the rest is usually there.
        const bool first = available() == 0;
        // Pending is returned only while the buffer is empty, so a caller can retry later without
        // losing its place. Once part of a frame is held, the call does not block and waitReadable
        // bounds the wait instead.
        ssize_t n = recvmsg(fd, &msg, MSG_CMSG_CLOEXEC | (first && mayBlock ? 0 : MSG_DONTWAIT));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (first && !mayBlock) return ReadResult::Pending;
                if (!waitReadable(fd)) return ReadResult::Malformed;
                continue;
            }
            return first ? ReadResult::Closed : ReadResult::Malformed;
        }
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            // The length includes the control header, so that is taken off first: three
            // descriptors leave 12 bytes, which gives a count of 3.
            size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int received;
                memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof received);
                mFds.emplace_back(received);
            }
        }
        // A truncated control message means some descriptors were lost, and the rest could no
        // longer be matched to their frames. Those that did arrive are already in mFds.
        if (msg.msg_flags & MSG_CTRUNC) return ReadResult::Malformed;
        // End of stream is a normal close only between frames; inside one it means the frame was
        // cut short.
        if (n == 0) return first ? ReadResult::Closed : ReadResult::Malformed;
        mEnd += static_cast<size_t>(n);
        return ReadResult::Ok;
    }
}

ReadResult FrameReader::read(int fd, Frame* frame, bool mayBlock) {
    frame->fds.clear();
    while (available() < sizeof(Header)) {
        ReadResult r = fill(fd, sizeof(Header) - available(), mayBlock);
        if (r != ReadResult::Ok) return r;
    }
    memcpy(&frame->header, mBuffer.data() + mStart, sizeof frame->header);
    const Header& h = frame->header;
    if (!headerValid(h)) return ReadResult::Malformed;
    const size_t total = sizeof h + h.dataSize + h.tableSize;
    // The header stays in the buffer until the whole frame is there, so available() counts it and
    // `total` includes it.
    while (available() < total) {
        ReadResult r = fill(fd, total - available(), true);
        if (r != ReadResult::Ok) return r == ReadResult::Closed ? ReadResult::Malformed : r;
    }
    const uint8_t* at = mBuffer.data() + mStart;
    frame->data.assign(at + sizeof h, at + sizeof h + h.dataSize);
    frame->table.assign(at + sizeof h + h.dataSize, at + total);
    mStart += total;
    // Descriptors queue in arrival order and each frame takes its fdCount from the front. Any left
    // over stay for later frames whose bytes may already have been read ahead.
    if (mFds.size() < h.fdCount) return ReadResult::Malformed;
    for (uint32_t i = 0; i < h.fdCount; ++i) {
        frame->fds.push_back(std::move(mFds.front()));
        mFds.pop_front();
    }
    return ReadResult::Ok;
}

int connectEndpoint(const std::string& name) {
    if (!validEndpointName(name)) return -1;
    std::string path = endpointPath(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating null as well: with Linux's 108-byte sun_path, 107
    // characters is the longest that fits.
    if (path.size() >= sizeof address.sun_path) return -1;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    while (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace tvhost::ipc::wire
