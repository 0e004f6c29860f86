// A simulated device node. Every descriptor opened on it is a real one, one end of a socket pair
// of sequenced packets, so poll and read behave as on a device: input queued from any thread
// arrives one message per read. Ioctls and writes never reach the kernel: they are recorded and
// answered from a script, or failed as a test chooses. A device family derives from it for what
// its driver does with writes and unscripted requests.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tvhost::os::sim {

// One call made on the node, as recorded.
struct Call {
    enum Kind { Open, Close, Ioctl, Poll, Read, Write };
    Kind kind = Open;
    int fd = -1;
    int flags = 0;               // Open: the flags as the caller passed them
    unsigned long request = 0;   // Ioctl
    bool byPointer = false;      // Ioctl: the argument pointed to the request's data
    unsigned long value = 0;     // Ioctl: the argument itself, when it was a value
    std::vector<uint8_t> bytes;  // Ioctl: the data pointed to on entry; Write, Read: the bytes
    std::vector<uint8_t> out;    // Ioctl: the data pointed to on return
    short events = 0;            // Poll: the events asked for
    short revents = 0;           // Poll: the events returned for this node's descriptor
    int timeoutMs = 0;           // Poll
    long result = 0;
    int error = 0;               // errno when the result is -1
};

const char* kindName(Call::Kind kind);
// One line: "ioctl 0x8004430a in=02000000 out=01000000 -> 0", "write 0f36 -> 2" ...
std::string describe(const Call& call);
std::string hex(const std::vector<uint8_t>& bytes);
// Reads "0f36" or "0f 36"; false for anything else.
bool parseHex(const std::string& text, std::vector<uint8_t>* bytes);

// How a request is answered: data written back through the pointer (at most the request's
// size) and a result, or a failure with an errno.
struct Answer {
    int result = 0;
    int error = 0;
    std::vector<uint8_t> bytes;

    template <class T>
    static Answer of(T value) {
        Answer answer;
        answer.bytes.resize(sizeof value);
        std::memcpy(answer.bytes.data(), &value, sizeof value);
        return answer;
    }
    static Answer failure(int error) {
        Answer answer;
        answer.result = -1;
        answer.error = error;
        return answer;
    }
};

class SimulatedNode {
public:
    SimulatedNode() = default;
    virtual ~SimulatedNode();
    SimulatedNode(const SimulatedNode&) = delete;
    SimulatedNode& operator=(const SimulatedNode&) = delete;

    // ---- Script ----
    // Every later ioctl with `request` is answered so (replacing an earlier answer).
    void answer(unsigned long request, Answer answer);
    // Every later call of `kind` fails with `error`, until clearFailures().
    void fail(Call::Kind kind, int error);
    // Every later ioctl with `request` fails with `error`, until clearFailures().
    void failRequest(unsigned long request, int error);
    void clearFailures();

    // ---- Input ----
    // One message to every open descriptor; false when none is open.
    bool queueInput(const std::vector<uint8_t>& bytes);

    // ---- Record ----
    std::vector<Call> calls() const;
    std::vector<Call> calls(Call::Kind kind) const;
    void clearCalls();
    // Waits until the record holds `count` calls of `kind`; true when it did in time.
    bool waitForCalls(Call::Kind kind, size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    int openDescriptors() const;
    // Polls naming this node's descriptors that have begun and not yet returned.
    int pollsInProgress() const { return mPolling.load(); }
    // The device's own state for the control tool, in lines ("" for none).
    std::string state() const;

    // ---- The calls, as SimulatedOs hands them over ----
    int open(int flags);
    bool owns(int fd) const;
    int close(int fd);
    int ioctl(int fd, unsigned long request, unsigned long argument);
    ssize_t read(int fd, void* buffer, size_t count);
    ssize_t write(int fd, const void* buffer, size_t count);
    // Before a poll that names this node's descriptor: false with the errno when polls fail.
    bool pollAllowed(int* error) const;
    // A poll naming this node's descriptor begins; recordPoll ends it.
    void pollBegins() { ++mPolling; }
    void recordPoll(int fd, short events, int timeoutMs, int result, int error, short revents);

protected:
    // Whether the argument of `request` points to its data: by default for requests that read.
    virtual bool takesPointer(unsigned long request) const;
    // A write that no failure covers: the result (the count by default), or -1 with *error.
    virtual ssize_t onWrite(const std::vector<uint8_t>& bytes, int* error);
    // An ioctl that no failure and no answer covers: the result (0 by default, the data left as
    // it came), or -1 with *error. `data` is null for a request by value.
    virtual int onIoctl(unsigned long request, unsigned long value, uint8_t* data, size_t size,
                        int* error);
    virtual std::string describeState() const;
    // The record, for the hooks (mMutex held).
    const std::vector<Call>& callsLocked() const { return mCalls; }

    // Guards the record, the script and a device family's state; the hooks run under it.
    mutable std::mutex mMutex;

private:
    void recordLocked(Call call);
    bool failingLocked(Call::Kind kind, int* error) const;

    mutable std::condition_variable mRecorded;
    std::atomic<int> mPolling{0};
    std::vector<Call> mCalls;
    std::map<unsigned long, Answer> mAnswers;
    std::map<int, int> mFailures;                  // by kind
    std::map<unsigned long, int> mRequestFailures;
    struct Peer {
        int end;    // the node's end of the pair
        int flags;  // as opened
    };
    std::map<int, Peer> mPeers;  // by the descriptor handed out
};

}  // namespace tvhost::os::sim
