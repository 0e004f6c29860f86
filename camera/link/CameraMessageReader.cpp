// The camera message reader.
#define LOG_TAG "zstreamingservice"

#include "link/CameraMessageReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <log/log.h>

namespace android::zstreaming {
namespace {

// Splits the camera's byte stream into messages and hands their bodies to a client. readMessage
// reads a fixed head, then the announced number of blocks, then a reply if the magic calls for
// one. The head's fields are kept in members, from which readBlock and readReply take the kind,
// the block count and the reply length. The body buffers belong to the reader and are overwritten
// or replaced by later bodies, so the sink may use its pointer only during the call.
constexpr uint8_t kMagicBlocks[4] = {0xFF, 0x00, 0x01, 0xA1};
constexpr uint8_t kMagicReply[4] = {0xFF, 0x00, 0x01, 0xA2};

enum Kind : uint16_t { kAiJson = 1, kAiProtobuf = 2, kFrame = 3 };

uint32_t bigEndian32(const uint8_t* bytes) {
    // The casts come before the shifts because a byte promoted to int and shifted by 24 could
    // reach the sign bit. 00 00 01 02 gives 258.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

}  // namespace

ssize_t SocketByteSource::read(void* buffer, size_t size) {
    ssize_t n;
    do n = ::read(mFd, buffer, size); while (n < 0 && errno == EINTR);
    return n;
}

CameraMessageReader::~CameraMessageReader() {
    free(mBlockBuffer);
    free(mReplyBuffer);
}

// Returns fewer than size bytes only if the source ended or failed. *last then holds the result of
// the final read, and *error its errno, or 0 at the end of the stream.
size_t CameraMessageReader::readWhole(ByteSource& source, uint8_t* buffer, size_t size, ssize_t* last,
                                      int* error) {
    size_t got = 0;
    *last = 0;
    *error = 0;
    while (got < size) {
        ssize_t n = source.read(buffer + got, size - got);
        *last = n;
        if (n <= 0) {
            *error = n < 0 ? errno : 0;
            break;
        }
        got += size_t(n);
    }
    return got;
}

CameraMessageReader::Outcome CameraMessageReader::readMessage(ByteSource& source, IZStreamingClient* sink,
                                                               const std::function<bool()>& mayGoOn) {
    uint8_t head[LEN_AI_HEAD] = {};
    ssize_t last = 0;
    int error = 0;
    size_t got = readWhole(source, head, sizeof head, &last, &error);
    if (got < sizeof head) {
        if (got > 0) ALOGE("SocketClient::socketRead read head len:%d (LEN_AI_HEAD:%d)", int(got), int(LEN_AI_HEAD));
        ALOGE("SocketClient::socketRead LEN_AI_HEAD(%d) > readLen(%d) failed(%s,%d)", int(LEN_AI_HEAD), int(last),
              strerror(error), error);
        // Nothing of the message came and the read was only aborted: the connection stays.
        return got == 0 && error == ECONNABORTED ? Outcome::kReadAborted : Outcome::kDisconnected;
    }
    const bool withReply = memcmp(head, kMagicReply, sizeof kMagicReply) == 0;
    // Only the head has been consumed here, so the next call reads on directly behind it.
    if (!withReply && memcmp(head, kMagicBlocks, sizeof kMagicBlocks) != 0) return Outcome::kDropped;
    // Fields are big-endian, and bytes 6 to 11 are not looked at. LEN_AI_HEAD must be at least 24,
    // as the block count ends at byte 23.
    mLastKind = uint16_t(head[4] << 8 | head[5]);
    mReserved = bigEndian32(head + 12);
    mResultLength = bigEndian32(head + 16);
    mBlockCount = bigEndian32(head + 20);
    for (uint32_t index = 0; index < mBlockCount; ++index) {
        // The block count comes from the camera and has no limit here, so the caller is asked
        // before each block whether to go on.
        if (!mayGoOn()) {
            ALOGE("SocketClient::socketRead block %u of %u: camera gone or link down, message ended", index,
                  mBlockCount);
            return Outcome::kDisconnected;
        }
        Outcome outcome = readBlock(source, sink);
        if (outcome != Outcome::kMessage) return outcome;
    }
    // A reply of length 0 has no bytes in the stream, and the sink is not called for it.
    if (withReply && mResultLength > 0) return readReply(source, sink);
    return Outcome::kMessage;
}

CameraMessageReader::Outcome CameraMessageReader::readBlock(ByteSource& source, IZStreamingClient* sink) {
    uint8_t head[kBlockHeadLength];
    ssize_t last = 0;
    int error = 0;
    if (readWhole(source, head, sizeof head, &last, &error) < sizeof head) {
        ALOGE("SocketClient::socketRead read cmd block readLen:%d <= 0 err(%s,%d)", int(last), strerror(error), error);
        return Outcome::kDisconnected;
    }
    const int param = int(bigEndian32(head + 4));
    const uint32_t length = bigEndian32(head + 8);
    // An empty block consists of its head alone; it is not delivered, and the message goes on with
    // the next block.
    if (length < 1) return Outcome::kMessage;
    // Checked before any of the body is read or stored. The body is not skipped, so the stream
    // cannot be continued after this.
    if (length > mSettings.maxBodyLength) {
        ALOGE("SocketClient::socketRead block length:%u above %u, connection ended", length, mSettings.maxBodyLength);
        return Outcome::kDisconnected;
    }
    // The buffer grows with the bytes that come, so a length the body never fills costs nothing.
    size_t received = 0;
    while (received < length) {
        const size_t piece = std::min(kBodyReadChunk, size_t(length) - received);
        // The extra byte is for the NUL written after the loop; the second argument caps the
        // growth at the full body and that NUL.
        if (!reserveBlock(received + piece + 1, size_t(length) + 1)) {
            ALOGE("SocketClient::socketRead realloc fail");
            return Outcome::kDisconnected;
        }
        ssize_t n = source.read(mBlockBuffer + received, piece);
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            ALOGE("SocketClient::socketRead read ai data readLen:%d <= 0 err(%s,%d)", int(n), strerror(error), error);
            return Outcome::kDisconnected;
        }
        // A read may bring less than the piece asked for; the next round starts from what really
        // came.
        received += size_t(n);
    }
    mBlockBuffer[length] = 0;
    // The sink is checked only after the whole body has been read, so the stream stays aligned on
    // the next block even without a client.
    if (sink == nullptr) {
        ALOGE("SocketClient::socketRead nullptr == mZstreamingClient err");
        return Outcome::kMessage;
    }
    switch (mLastKind) {
        case kAiJson: sink->processAiJson(mBlockBuffer, int(length)); break;
        case kAiProtobuf: sink->processAiProtobuf(mBlockBuffer, int(length)); break;
        case kFrame: sink->processFrame(int(mBlockCount), param, mBlockBuffer, int(length)); break;
        // A body of an unknown kind has been consumed as well and is dropped without ending the
        // message.
        default: break;
    }
    return Outcome::kMessage;
}

CameraMessageReader::Outcome CameraMessageReader::readReply(ByteSource& source, IZStreamingClient* sink) {
    const uint32_t length = mResultLength;
    if (length > mSettings.maxReplyLength) {
        ALOGE("SocketClient::socketRead result length:%u above %u, connection ended", length,
              mSettings.maxReplyLength);
        return Outcome::kDisconnected;
    }
    // The old reply is not needed any more, so it is freed rather than grown. Unlike a block, the
    // reply is allocated at its full length before its bytes arrive, within maxReplyLength.
    free(mReplyBuffer);
    mReplyBuffer = static_cast<uint8_t*>(malloc(size_t(length) + 1));
    if (mReplyBuffer == nullptr) {
        ALOGE("SocketClient::socketRead realloc fail");
        return Outcome::kDisconnected;
    }
    ssize_t last = 0;
    int error = 0;
    if (readWhole(source, mReplyBuffer, length, &last, &error) < length) {
        ALOGE("SocketClient::socketRead read json readLen:%d <=0 err(%s,%d)", int(last), strerror(error), error);
        free(mReplyBuffer);
        // Cleared so that the destructor or the next reply does not free the same memory twice.
        mReplyBuffer = nullptr;
        return Outcome::kDisconnected;
    }
    mReplyBuffer[length] = 0;
    if (sink == nullptr) {
        ALOGE("SocketClient::socketRead nullptr == mThreadObject err");
    } else {
        sink->processResult(mReplyBuffer, int(length));
    }
    return Outcome::kMessage;
}

// Grows to at least double the capacity, which keeps the number of reallocations low, but not
// beyond `most`: with capacity 100 and 150 needed it takes 200, or 180 if that is the most. needed
// must not exceed most.
bool CameraMessageReader::reserveBlock(size_t needed, size_t most) {
    if (mBlockCapacity >= needed) return true;
    size_t capacity = std::min(most, std::max(needed, mBlockCapacity * 2));
    void* grown = realloc(mBlockBuffer, capacity);
    // A failed realloc leaves the old buffer allocated, so the members stay unchanged and the
    // destructor still frees it.
    if (grown == nullptr) return false;
    mBlockBuffer = static_cast<uint8_t*>(grown);
    mBlockCapacity = capacity;
    return true;
}

}  // namespace android::zstreaming
