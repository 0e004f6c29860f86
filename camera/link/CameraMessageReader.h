// Reads one camera message at a time from a byte source and hands its payloads to the event sink:
// a 24-byte header, block-count blocks (12-byte head, body), then for variant A2 the reply text.
// Every part is read whole, however the bytes arrive. Lengths above the limits, and any part that
// cannot be read whole, end the message and the connection; nothing partial is delivered and
// nothing is allocated for what a length claims beyond the bytes that came.
#pragma once

#include <cstdint>
#include <functional>

#include "link/byte_source.h"
#include "link/link_settings.h"
#include "utils/IZStreamingClient.h"

namespace android::zstreaming {

class CameraMessageReader {
public:
    enum class Outcome {
        kMessage,       // a message was read whole and its payloads delivered
        kDropped,       // a header without the magic; its 24 bytes are dropped
        kReadAborted,   // the header read failed with ECONNABORTED before a byte came: keep going
        kDisconnected,  // the stream ended or failed, or a length broke a limit: end the connection
    };

    explicit CameraMessageReader(const LinkSettings& settings) : mSettings(settings) {}
    ~CameraMessageReader();
    CameraMessageReader(const CameraMessageReader&) = delete;
    CameraMessageReader& operator=(const CameraMessageReader&) = delete;

    // Reads one message. `mayGoOn` is asked before each block; false ends the message and the
    // connection (the camera went away or the link was ended meanwhile).
    Outcome readMessage(ByteSource& source, IZStreamingClient* sink, const std::function<bool()>& mayGoOn);

    // Fields of the last header accepted.
    uint16_t lastKind() const { return mLastKind; }
    uint32_t resultLength() const { return mResultLength; }
    uint32_t blockCount() const { return mBlockCount; }

private:
    // Reads until `size` bytes came; the count that came. `error` is the errno of a failed read,
    // 0 at the end of the stream; `last` the last read's result.
    size_t readWhole(ByteSource& source, uint8_t* buffer, size_t size, ssize_t* last, int* error);
    Outcome readBlock(ByteSource& source, IZStreamingClient* sink);
    Outcome readReply(ByteSource& source, IZStreamingClient* sink);
    // Room for `needed` bytes in the block buffer, growing it towards (never beyond) `most`.
    bool reserveBlock(size_t needed, size_t most);

    const LinkSettings mSettings;
    uint16_t mLastKind = 0;
    uint32_t mReserved = 0;  // the word at offset 12; kept, not interpreted
    uint32_t mResultLength = 0;
    uint32_t mBlockCount = 0;
    uint8_t* mBlockBuffer = nullptr;  // reused for every block
    size_t mBlockCapacity = 0;
    uint8_t* mReplyBuffer = nullptr;  // the last reply text
};

}  // namespace android::zstreaming
