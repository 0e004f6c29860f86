// Frames on the transport's sockets: a fixed header, the payload, the object table, and the
// descriptors as SCM_RIGHTS on the first bytes of the frame.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <sys/types.h>

#include <tvhost/ipc/message.h>

namespace tvhost::ipc::wire {

constexpr uint32_t kMagic = 0x31425654;  // "TVB1"

enum class FrameType : uint8_t {
    Hello = 1,        // first frame of a connection: code = ConnectionKind, payload = endpoint
    Transaction = 2,  // node, code, flags, payload, objects
    Reply = 3,        // status, payload, objects
    Acquire = 4,      // node gains `code` references held by the endpoint in the payload
    Release = 5,      // node loses `code` references held by the sender
    Confirm = 6,      // the sender got the node handed on to it in the message of `token`
    Pending = 7,      // the process in the payload (pid `code`) died having handed nodes on to
                      // the receiver that it has not confirmed: tell when all it sent is read
    Finished = 8,     // all that process sent has been read by the sender
};

enum class ConnectionKind : uint32_t { Call = 1, Control = 2 };

// How an object travels: relative to the two ends of the connection.
enum class WireKind : uint8_t {
    Null = 0,
    SenderNode = 1,    // a node of the sending process
    ReceiverNode = 2,  // a node of the receiving process, sent back to its owner
    ThirdNode = 3,     // a node of a third process, named in the entry
    Fd = 4,
};

struct Header {
    uint32_t magic = kMagic;
    uint8_t type = 0;
    uint8_t reserved[3] = {};
    uint32_t flags = 0;
    uint32_t code = 0;
    uint64_t node = 0;
    int32_t status = 0;
    uint32_t dataSize = 0;
    uint32_t tableSize = 0;
    uint32_t objectCount = 0;
    uint32_t fdCount = 0;
    uint64_t token = 0;  // Acquire: pairs it with the message that carries the reference
    uint64_t sequence = 0;  // oneway Transaction: the sender's count of oneway calls to this peer
};

struct TableEntry {
    uint32_t offset;
    uint8_t kind;
    uint8_t nameLength;
    uint16_t reserved;
    uint64_t node;
    uint64_t token;  // ReceiverNode, ThirdNode: the reference the sender had counted for it
};

constexpr size_t kMaxEndpointName = 64;

// A frame ready to go or just read: header fields plus the raw payload, table and descriptors.
struct Frame {
    Header header;
    std::vector<uint8_t> data;
    std::vector<uint8_t> table;
    std::vector<UniqueFd> fds;  // read side: owned; write side: see `outFds`
    std::vector<int> outFds;    // write side: descriptors to pass (not owned)
};

// Endpoint names are plain file names in the binder directory.
bool validEndpointName(const std::string& name);

// Writes one frame; false when the peer is gone.
bool writeFrame(int fd, const Frame& frame);

// Pending: nothing of a frame has come yet, for a reader asked not to wait.
enum class ReadResult { Ok, Closed, Malformed, Pending };
// Reads one frame and nothing beyond it, so that the socket can be handed on after it (hello
// and control frames read by whoever takes the connection next). Blocks for the first bytes; the
// rest must follow within a bounded time, so a peer that stops mid-frame cannot hold the reader.
ReadResult readFrame(int fd, Frame* frame);

// The first frame of a connection: what it carries and who opens it.
bool sendHello(int fd, ConnectionKind kind, const std::string& endpoint);

// The pid and uid of the process at the other end of a Unix socket.
bool peerCredentials(int fd, pid_t* pid, uid_t* uid);

// Reads the frames of one connection. With read-ahead it takes in whatever the socket holds at
// once (one system call per frame as a rule) and keeps the rest for the next frame; without, it
// reads the bytes of one frame only. Descriptors arrive with the first bytes of their frame, so
// they queue in arrival order. Memory grows with the bytes that came, never with the sizes a
// header claims.
class FrameReader {
  public:
    explicit FrameReader(bool readAhead = true) : mReadAhead(readAhead) {}
    // Blocks for the first bytes of a frame unless `mayBlock` is false (then Pending when none
    // are there); the rest must follow within a bounded time.
    ReadResult read(int fd, Frame* frame, bool mayBlock = true);
    // A whole frame (or a malformed header) is waiting in the buffer.
    bool hasFrame() const;

  private:
    size_t available() const { return mEnd - mStart; }
    ReadResult fill(int fd, size_t needed, bool mayBlock);

    bool mReadAhead;
    std::vector<uint8_t> mBuffer;
    size_t mStart = 0;
    size_t mEnd = 0;
    std::deque<UniqueFd> mFds;
};

// Connects to an endpoint's socket; -1 when nothing listens there.
int connectEndpoint(const std::string& name);

}  // namespace tvhost::ipc::wire
