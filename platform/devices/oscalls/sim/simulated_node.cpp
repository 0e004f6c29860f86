// The generic side of a simulated node: real descriptors from socket pairs, the record, the
// script and the failures.
#include <tvhost/oscalls/sim/simulated_node.h>

#include <errno.h>
#include <fcntl.h>
#include <linux/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace tvhost::os::sim {

// Stands in for a device node by giving out one end of a socket pair per open and keeping the
// other, so that queued input wakes real polls and reads. Calls made on the node pass a common
// sequence: check the descriptor, apply a scripted failure, otherwise do the work or ask a virtual
// hook, then append to the record and set errno. One mutex covers the script, the record and the
// open descriptors, and is released only while a read may block. Each addition to the record wakes
// the threads waiting for calls.
const char* kindName(Call::Kind kind) {
    switch (kind) {
        case Call::Open: return "open";
        case Call::Close: return "close";
        case Call::Ioctl: return "ioctl";
        case Call::Poll: return "poll";
        case Call::Read: return "read";
        case Call::Write: return "write";
    }
    return "?";
}

std::string hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

bool parseHex(const std::string& text, std::vector<uint8_t>* bytes) {
    // Spaces are dropped wherever they stand, so "0 f36" reads like "0f36". Empty text is valid
    // and gives no bytes.
    std::string digits;
    for (char c : text) {
        if (c == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        digits += c;
    }
    // Checked before the output is cleared, so the caller's bytes are untouched when the text is
    // refused.
    if (digits.size() % 2 != 0) return false;
    bytes->clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
        bytes->push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return true;
}

std::string describe(const Call& call) {
    char text[96];
    std::string line = kindName(call.kind);
    switch (call.kind) {
        case Call::Open:
            snprintf(text, sizeof text, " flags=0x%x", static_cast<unsigned>(call.flags));
            line += text;
            break;
        case Call::Ioctl:
            snprintf(text, sizeof text, " 0x%lx", call.request);
            line += text;
            if (call.byPointer) {
                // A null pointer leaves both lists empty, so nothing follows either equals sign.
                line += " in=" + hex(call.bytes) + " out=" + hex(call.out);
            } else {
                line += " value=" + std::to_string(call.value);
            }
            break;
        case Call::Poll:
            // The events are signed shorts; going through uint16_t stops a set top bit from being
            // extended into ffff8000 where 8000 is meant.
            snprintf(text, sizeof text, " events=0x%x timeout=%d revents=0x%x",
                     static_cast<unsigned>(static_cast<uint16_t>(call.events)), call.timeoutMs,
                     static_cast<unsigned>(static_cast<uint16_t>(call.revents)));
            line += text;
            break;
        case Call::Read:
        case Call::Write:
            line += " " + hex(call.bytes);
            break;
        case Call::Close:
            break;
    }
    line += " -> " + std::to_string(call.result);
    if (call.result == -1) line += " errno=" + std::to_string(call.error);
    return line;
}

SimulatedNode::~SimulatedNode() {
    // Releases both ends of descriptors the code under test left open. These closes are not
    // recorded.
    for (const auto& [fd, peer] : mPeers) {
        ::close(fd);
        ::close(peer.end);
    }
}

void SimulatedNode::answer(unsigned long request, Answer answer) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswers[request] = std::move(answer);
}

void SimulatedNode::fail(Call::Kind kind, int error) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Kept apart from the failures of single requests, so an ioctl can have both; ioctl() then
    // uses the request's own error.
    mFailures[kind] = error;
}

void SimulatedNode::failRequest(unsigned long request, int error) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRequestFailures[request] = error;
}

void SimulatedNode::clearFailures() {
    std::lock_guard<std::mutex> lock(mMutex);
    mFailures.clear();
    mRequestFailures.clear();
}

bool SimulatedNode::queueInput(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(mMutex);
    bool delivered = false;
    for (const auto& [fd, peer] : mPeers) {
        // Each send is one packet and arrives as one read. MSG_DONTWAIT matters because the mutex
        // is held: a full queue loses the message for that descriptor instead of blocking the
        // node. MSG_NOSIGNAL turns a broken pair into an error rather than a SIGPIPE.
        if (::send(peer.end, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
            static_cast<ssize_t>(bytes.size())) {
            delivered = true;
        }
    }
    return delivered;
}

std::vector<Call> SimulatedNode::calls() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

std::vector<Call> SimulatedNode::calls(Call::Kind kind) const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<Call> chosen;
    for (const Call& call : mCalls) {
        if (call.kind == kind) chosen.push_back(call);
    }
    return chosen;
}

void SimulatedNode::clearCalls() {
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

bool SimulatedNode::waitForCalls(Call::Kind kind, size_t count,
                                 std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mMutex);
    // The count is taken afresh at each wake-up over the record as it stands, so calls made before
    // the wait count too, and clearCalls() sets the count back to zero. The wait gives up the
    // mutex, which lets other threads record.
    return mRecorded.wait_for(lock, timeout, [&] {
        size_t seen = 0;
        for (const Call& call : mCalls) seen += call.kind == kind ? 1 : 0;
        return seen >= count;
    });
}

int SimulatedNode::openDescriptors() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mPeers.size());
}

std::string SimulatedNode::state() const {
    std::lock_guard<std::mutex> lock(mMutex);
    // The hook runs with the mutex held, so an override must read the record through
    // callsLocked(); calls() would lock the same mutex again and hang.
    return describeState();
}

void SimulatedNode::recordLocked(Call call) {
    mCalls.push_back(std::move(call));
    // Wakes all waiters, since each may be waiting for another kind or number of calls.
    mRecorded.notify_all();
}

bool SimulatedNode::failingLocked(Call::Kind kind, int* error) const {
    auto it = mFailures.find(kind);
    // *error is left alone when nothing is scripted, so callers can pass a field that already
    // holds its default.
    if (it == mFailures.end()) return false;
    *error = it->second;
    return true;
}

int SimulatedNode::open(int flags) {
    std::lock_guard<std::mutex> lock(mMutex);
    Call call;
    call.kind = Call::Open;
    call.flags = flags;
    int ends[2] = {-1, -1};
    // A scripted failure is looked at before the pair is made, so a failed open leaves no
    // descriptor behind.
    if (failingLocked(Call::Open, &call.error)) {
        call.result = -1;
    } else if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        call.result = -1;
        call.error = errno;
    } else {
        // The caller's end blocks or not as the caller asked. The node's own end never blocks,
        // whatever the flags.
        if (flags & O_NONBLOCK) ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
        // Both ends of a socket pair can be read and written, so the flags are kept for read() and
        // write() to enforce the access mode themselves.
        mPeers[ends[0]] = Peer{ends[1], flags};
        call.fd = ends[0];
        call.result = ends[0];
    }
    const int result = static_cast<int>(call.result);
    const int error = call.error;
    recordLocked(std::move(call));
    // Set last, because storing the record may allocate memory and change errno.
    if (result < 0) errno = error;
    return result;
}

bool SimulatedNode::owns(int fd) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPeers.count(fd) != 0;
}

int SimulatedNode::close(int fd) {
    std::lock_guard<std::mutex> lock(mMutex);
    Call call;
    call.kind = Call::Close;
    call.fd = fd;
    auto it = mPeers.find(fd);
    // Closing an unknown descriptor, or the same one twice, fails with EBADF and is still
    // recorded.
    if (it == mPeers.end()) {
        call.result = -1;
        call.error = EBADF;
    } else {
        ::close(it->first);
        ::close(it->second.end);
        // Dropped along with the descriptor, because the kernel may give the same number to a
        // later open.
        mPeers.erase(it);
        // A failing close still releases the descriptor, as close(2) does.
        if (failingLocked(Call::Close, &call.error)) call.result = -1;
    }
    const int result = static_cast<int>(call.result);
    const int error = call.error;
    recordLocked(std::move(call));
    if (result < 0) errno = error;
    return result;
}

int SimulatedNode::ioctl(int fd, unsigned long request, unsigned long argument) {
    std::lock_guard<std::mutex> lock(mMutex);
    Call call;
    call.kind = Call::Ioctl;
    call.fd = fd;
    call.request = request;
    call.byPointer = takesPointer(request);
    // The size is part of the request number: in 0x8004430a the bits above the low 16 hold 4, so
    // four bytes are copied in and out.
    const size_t size = _IOC_SIZE(request);
    auto* data = reinterpret_cast<uint8_t*>(argument);
    if (call.byPointer) {
        // Copied before anything is answered, because the answer overwrites the same memory.
        if (data != nullptr) call.bytes.assign(data, data + size);
    } else {
        call.value = argument;
    }
    auto failure = mRequestFailures.find(request);
    int error = 0;
    // The order of these branches decides which outcome wins: a bad descriptor, then a null
    // pointer, then a scripted failure, then a scripted answer, and the hook only when none of
    // them applies. A failure thus hides an answer for the same request until it is cleared.
    if (mPeers.count(fd) == 0) {
        call.result = -1;
        call.error = EBADF;
    } else if (call.byPointer && data == nullptr && size > 0) {
        call.result = -1;
        call.error = EFAULT;
    } else if (failure != mRequestFailures.end() || failingLocked(Call::Ioctl, &error)) {
        call.result = -1;
        // The failure set for this request wins over the one for ioctls in general, since the
        // search above stops at the first it finds.
        call.error = failure != mRequestFailures.end() ? failure->second : error;
    } else if (auto answer = mAnswers.find(request); answer != mAnswers.end()) {
        call.result = answer->second.result;
        call.error = answer->second.error;
        if (call.byPointer && answer->second.error == 0) {
            // Limited by both sizes: a two-byte answer to a four-byte request leaves the last two
            // bytes as the caller had them, and a longer answer is cut to four.
            std::memcpy(data, answer->second.bytes.data(), std::min(size, answer->second.bytes.size()));
        }
    } else {
        call.result = onIoctl(request, call.value, call.byPointer ? data : nullptr, size, &call.error);
    }
    // Taken after failures as well, where it shows what the caller's memory held on return.
    if (call.byPointer && data != nullptr) call.out.assign(data, data + size);
    const int result = static_cast<int>(call.result);
    error = call.error;
    recordLocked(std::move(call));
    if (result < 0) errno = error;
    return result;
}

ssize_t SimulatedNode::read(int fd, void* buffer, size_t count) {
    int error = 0;
    {
        // Held for the checks only. A failure scripted while a read is already blocked therefore
        // affects the next read, not that one.
        std::lock_guard<std::mutex> lock(mMutex);
        auto peer = mPeers.find(fd);
        // A descriptor opened for writing only cannot be read, as on a device.
        if (peer == mPeers.end() || (peer->second.flags & O_ACCMODE) == O_WRONLY) error = EBADF;
        // A bad descriptor is decided first, so its EBADF is not replaced by a scripted error.
        if (error != 0 || failingLocked(Call::Read, &error)) {
            Call call;
            call.kind = Call::Read;
            call.fd = fd;
            call.result = -1;
            call.error = error;
            recordLocked(std::move(call));
            errno = error;
            return -1;
        }
    }
    // Outside the lock: a blocking read waits for input queued by another thread.
    const ssize_t n = ::read(fd, buffer, count);
    // Saved at once, since locking and recording below may change errno.
    error = errno;
    std::lock_guard<std::mutex> lock(mMutex);
    Call call;
    call.kind = Call::Read;
    call.fd = fd;
    call.result = n;
    call.error = n < 0 ? error : 0;
    // Only the n bytes that arrived are recorded, however large the buffer; an end of input or an
    // error records none.
    if (n > 0) call.bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + n);
    recordLocked(std::move(call));
    errno = error;
    return n;
}

ssize_t SimulatedNode::write(int fd, const void* buffer, size_t count) {
    std::lock_guard<std::mutex> lock(mMutex);
    Call call;
    call.kind = Call::Write;
    call.fd = fd;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // The bytes are copied first, so the record shows what was attempted even if the write then
    // fails.
    if (bytes != nullptr) call.bytes.assign(bytes, bytes + count);
    auto peer = mPeers.find(fd);
    if (peer == mPeers.end() || (peer->second.flags & O_ACCMODE) == O_RDONLY) {
        call.result = -1;
        call.error = EBADF;
    } else if (bytes == nullptr && count > 0) {
        call.result = -1;
        call.error = EFAULT;
    } else if (!failingLocked(Call::Write, &call.error)) {
        // The hook gets the recorded copy, not the caller's buffer, and runs with the mutex held,
        // so it must not call the node's locking methods.
        call.result = onWrite(call.bytes, &call.error);
    } else {
        call.result = -1;
    }
    const ssize_t result = call.result;
    const int error = call.error;
    recordLocked(std::move(call));
    if (result < 0) errno = error;
    return result;
}

bool SimulatedNode::pollAllowed(int* error) const {
    std::lock_guard<std::mutex> lock(mMutex);
    // When polls are allowed, *error keeps the value the caller gave it.
    return !failingLocked(Call::Poll, error);
}

void SimulatedNode::recordPoll(int fd, short events, int timeoutMs, int result, int error,
                               short revents) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Must follow a pollBegins(), or the count goes below zero. It drops before the call is
    // recorded, so a thread woken by this record no longer sees the poll as in progress.
    --mPolling;
    Call call;
    call.kind = Call::Poll;
    call.fd = fd;
    call.events = events;
    call.timeoutMs = timeoutMs;
    call.revents = revents;
    call.result = result;
    // A result of 0, the timeout, is no failure, so any errno passed along with it is discarded.
    call.error = result < 0 ? error : 0;
    recordLocked(std::move(call));
}

bool SimulatedNode::takesPointer(unsigned long request) const {
    // Requests that only write data to the device count as values here: their address is recorded
    // but not what it points to. A device family that needs that data overrides this.
    return (_IOC_DIR(request) & _IOC_READ) != 0;
}

ssize_t SimulatedNode::onWrite(const std::vector<uint8_t>& bytes, int* error) {
    // Accepts the whole write, so by default a caller never sees a short one.
    return static_cast<ssize_t>(bytes.size());
}

int SimulatedNode::onIoctl(unsigned long request, unsigned long value, uint8_t* data, size_t size,
                           int* error) {
    // The data is not touched, so the record shows the same bytes going in and coming out.
    return 0;
}

std::string SimulatedNode::describeState() const {
    return "";
}

}  // namespace tvhost::os::sim
