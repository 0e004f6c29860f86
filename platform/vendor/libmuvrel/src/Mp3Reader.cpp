// MP3 frame splitter over a read-ahead window of the file.
#include <muvrel/Mp3Reader.h>

#include <cstring>

namespace {

constexpr size_t kReadBlock = 64 * 1024;
constexpr size_t kId3HeaderBytes = 10;

// ID3v2 sizes are "synchsafe": seven bits per byte.
uint32_t synchsafe(const uint8_t* bytes) {
    return (uint32_t(bytes[0] & 0x7F) << 21) | (uint32_t(bytes[1] & 0x7F) << 14) |
           (uint32_t(bytes[2] & 0x7F) << 7) | uint32_t(bytes[3] & 0x7F);
}

}  // namespace

Mp3Reader::Mp3Reader() = default;

Mp3Reader::~Mp3Reader() { close(); }

void Mp3Reader::close() {
    if (file_ != nullptr) fclose(file_);
    file_ = nullptr;
    window_.clear();
    start_ = 0;
    ended_ = true;
}

// True when at least `bytes` unused bytes are in the window (fewer only at the end of the file).
bool Mp3Reader::fill(size_t bytes) {
    while (window_.size() - start_ < bytes && !ended_) {
        if (start_ > 0) {
            window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(start_));
            start_ = 0;
        }
        const size_t old = window_.size();
        window_.resize(old + kReadBlock);
        const size_t got = fread(window_.data() + old, 1, kReadBlock, file_);
        window_.resize(old + got);
        if (got == 0) ended_ = true;
    }
    return window_.size() - start_ >= bytes;
}

void Mp3Reader::drop(size_t bytes) {
    while (bytes > 0) {
        fill(1);
        const size_t here = window_.size() - start_;
        if (here == 0) return;
        const size_t take = bytes < here ? bytes : here;
        start_ += take;
        bytes -= take;
    }
}

// A frame header at `offset` past the window's start that belongs to this stream.
bool Mp3Reader::frameAt(size_t offset, muvrel::Mp3FrameHeader* header) {
    if (!fill(offset + 4)) return false;
    if (!muvrel::parseMp3FrameHeader(&window_[start_ + offset], header)) return false;
    return version_ == 0 || (header->version == version_ && header->sampleRate == sampleRate_);
}

// Moves to the next frame. A sync pattern in the middle of other data can look like a header, so
// the first frame must be followed by another frame or by the end; later ones must match the
// first frame's version and rate.
bool Mp3Reader::findFrame(bool confirmWithNext) {
    muvrel::Mp3FrameHeader header;
    for (;;) {
        if (!fill(4)) return false;
        if (frameAt(0, &header)) {
            if (!confirmWithNext) return true;
            muvrel::Mp3FrameHeader next;
            const bool whole = fill(header.frameBytes);
            const bool atEnd = whole && !fill(header.frameBytes + 1);
            if (whole && (atEnd || (frameAt(header.frameBytes, &next) && next.version == header.version &&
                                    next.sampleRate == header.sampleRate))) {
                return true;
            }
        }
        drop(1);
    }
}

bool Mp3Reader::init(const char* path) {
    close();
    file_ = fopen(path, "rb");
    if (file_ == nullptr) return false;
    ended_ = false;
    version_ = 0;
    if (fill(kId3HeaderBytes) && memcmp(&window_[start_], "ID3", 3) == 0) {
        const bool footer = (window_[start_ + 5] & 0x10) != 0;
        drop(kId3HeaderBytes + synchsafe(&window_[start_ + 6]) + (footer ? kId3HeaderBytes : 0));
    }
    if (!findFrame(true)) {
        close();
        return false;
    }
    muvrel::Mp3FrameHeader first;
    muvrel::parseMp3FrameHeader(&window_[start_], &first);
    version_ = first.version;
    sampleRate_ = first.sampleRate;
    channels_ = first.channels;
    return true;
}

bool Mp3Reader::getFrame(void* buffer, uint32_t* length) {
    if (file_ == nullptr) return false;
    muvrel::Mp3FrameHeader header;
    if (!frameAt(0, &header) && !findFrame(false)) return false;
    frameAt(0, &header);
    if (!fill(header.frameBytes)) return false;  // a frame cut short by the end of the file
    memcpy(buffer, &window_[start_], header.frameBytes);
    *length = header.frameBytes;
    drop(header.frameBytes);
    return true;
}
