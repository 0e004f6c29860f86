// DSP data sources.
#include "sources.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include <vokarpc/sim.h>

namespace vokarpc::sim {
namespace {

// Supplies the bytes that simulated DSPs deliver, from a named file or else from a counting
// pattern. The two factories load the file and decide whether the source ends; read then copies
// from the current offset and advances it, so successive calls continue the stream.
bool loadFile(const std::string& name, std::string* data) {
    std::ifstream in(sourcePath(name), std::ios::binary);
    if (!in) return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    *data = bytes.str();
    return true;
}

// Bytes 512 and 513 hold word 256, so they are 0 and 1; words wrap after 65535.
uint8_t patternByte(uint64_t offset) {
    const uint64_t word = offset / 2;
    return uint8_t(offset % 2 == 0 ? word : word >> 8);
}

}  // namespace

Source Source::endless(const std::string& name) {
    Source source;
    source.endless_ = true;
    // An empty file falls back to the pattern, since read divides by the data size.
    source.fromFile_ = loadFile(name, &source.data_) && !source.data_.empty();
    return source;
}

Source Source::once(const std::string& name, uint64_t generatedBytes) {
    Source source;
    source.fromFile_ = loadFile(name, &source.data_);
    // An existing empty file gives length 0, so this source ends at once instead of using the
    // pattern.
    source.length_ = source.fromFile_ ? source.data_.size() : generatedBytes;
    return source;
}

uint64_t Source::remaining() const { return endless_ ? UINT64_MAX : length_ - offset_; }

size_t Source::read(void* out, size_t bytes) {
    auto* cursor = static_cast<uint8_t*>(out);
    const size_t count = endless_ || bytes <= remaining() ? bytes : size_t(remaining());
    for (size_t done = 0; done < count;) {
        if (fromFile_) {
            const size_t at = size_t(offset_ % data_.size());
            // Copies up to the end of the data; the next round starts again at its first byte.
            size_t run = data_.size() - at;
            if (run > count - done) run = count - done;
            memcpy(cursor + done, data_.data() + at, run);
            done += run;
            offset_ += run;
        } else {
            cursor[done++] = patternByte(offset_++);
        }
    }
    return count;
}

}  // namespace vokarpc::sim
