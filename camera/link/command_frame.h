// Command frames of the camera link: FF 00 AB BC, the text length as a big-endian uint32, the
// JSON text without its NUL.
#pragma once

#include <cstddef>
#include <cstdint>

namespace android::zstreaming {

// Writes the frame of `text` into `buffer`; its length, or -1 (nothing written) when it does not
// fit into `bufferSize` bytes.
int buildCommandFrame(const char* text, size_t textLength, uint8_t* buffer, size_t bufferSize);

// The plain command text {"cmd_id":C,"param":P} into `text` (formatted as the camera expects);
// its length, or -1 when it does not fit into `textSize` bytes with its NUL.
int formatPlainCommand(int cmdId, int param, char* text, size_t textSize);

}  // namespace android::zstreaming
