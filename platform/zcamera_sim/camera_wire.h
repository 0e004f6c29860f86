// The simulated camera's side of the camera link: command frames it reads, messages it sends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvhost::zcamera {

using Bytes = std::vector<uint8_t>;

// Frames longer than this end the connection.
inline constexpr uint32_t kMaxCommandText = 64 * 1024;

// Takes the command frames at the front of `pending` (FF 00 AB BC, big-endian length, text) into
// `frames` (whole frames) and `texts`; false when the bytes cannot be a frame (bad magic or a
// length above the limit).
bool takeCommandFrames(Bytes* pending, std::vector<Bytes>* frames, std::vector<std::string>* texts);

// One block of a camera message.
struct Block {
    uint32_t param = 0;
    Bytes body;
};

// A camera message: 24-byte header (FF 00 01, A1 or A2 with a reply text), the blocks, the text.
Bytes cameraMessage(uint16_t kind, const std::vector<Block>& blocks, const std::string* replyText);

std::string toHex(const Bytes& bytes);
// Hex digits in pairs, case-insensitive; false for anything else (an odd count included).
bool fromHex(const std::string& text, Bytes* bytes);

}  // namespace tvhost::zcamera
