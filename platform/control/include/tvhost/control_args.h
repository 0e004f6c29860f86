// Readers for the arguments of control requests: whole numbers, little-endian 32-bit words,
// bytes and hex strings, each refusing what is not one.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace tvhost::control {

// Fields split at each `separator`, empty ones kept ("a,,b" is three); no text, no fields.
inline std::vector<std::string> splitFields(const std::string& text, char separator) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A whole number (decimal, or hex with 0x) within [low, high].
inline bool parseNumber(const std::string& text, long long low, long long high, long long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

// The rest of `in`: words of 32 bits (signed or unsigned), little-endian.
inline bool readWords(std::istringstream& in, std::vector<uint8_t>* bytes) {
    std::string token;
    while (in >> token) {
        long long value = 0;
        if (!parseNumber(token, INT32_MIN, UINT32_MAX, &value)) return false;
        for (int k = 0; k < 4; ++k) bytes->push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * k)));
    }
    return true;
}

// The rest of `in`: one byte each (0..255).
inline bool readBytes(std::istringstream& in, std::vector<uint8_t>* bytes) {
    std::string token;
    while (in >> token) {
        long long value = 0;
        if (!parseNumber(token, 0, 255, &value)) return false;
        bytes->push_back(static_cast<uint8_t>(value));
    }
    return true;
}

// An even number of hex digits.
inline bool parseHex(const std::string& text, std::vector<uint8_t>* bytes) {
    if (text.size() % 2 != 0) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

}  // namespace tvhost::control
