// Numbers and byte strings in the server's control requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio_sim {

// A decimal, 0x hex or negative number that fits in [low, high].
bool parseNumber(const std::string& text, long long low, long long high, long long* value);
bool parseInt32(const std::string& text, int32_t* value);
// Device types and other words that are unsigned on the wire but may be written negative.
bool parseWord(const std::string& text, uint32_t* value);
// Two hex digits per byte, in memory order.
bool parseHex(const std::string& text, std::vector<uint8_t>* bytes);
std::string hexWord(uint32_t value);

}  // namespace audio_sim
