// Command frames in, camera messages out.
#include "camera_wire.h"

#include <cstring>

namespace tvhost::zcamera {
namespace {

// Converts between byte buffers and the link's messages, and between bytes and hex text. Incoming
// bytes are cut into frames that carry an 8-byte header, with any incomplete tail left for the
// next call; outgoing messages are built whole in one buffer. The functions keep no state, so the
// caller owns the pending bytes.
constexpr uint8_t kFrameMagic[4] = {0xFF, 0x00, 0xAB, 0xBC};

void putBigEndian(Bytes* out, uint32_t value, size_t size) {
    // Takes the highest of the `size` low bytes first: 0x0102 with size 2 gives 01 02.
    for (size_t i = size; i > 0; --i) out->push_back(uint8_t(value >> (8 * (i - 1))));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool takeCommandFrames(Bytes* pending, std::vector<Bytes>* frames, std::vector<std::string>* texts) {
    size_t at = 0;
    // `at` never passes the end, so the unsigned subtraction cannot wrap. FF 00 AB BC 00 00 00 02
    // 7B 7D yields a 10-byte frame and the text "{}".
    while (pending->size() - at >= 8) {
        const uint8_t* head = pending->data() + at;
        if (memcmp(head, kFrameMagic, sizeof kFrameMagic) != 0) return false;
        uint32_t length = uint32_t(head[4]) << 24 | uint32_t(head[5]) << 16 | uint32_t(head[6]) << 8 | head[7];
        if (length > kMaxCommandText) return false;
        // The body is not all here yet; the header stays in `pending` too and is parsed again next
        // time.
        if (pending->size() - at - 8 < length) break;
        frames->emplace_back(head, head + 8 + length);
        texts->emplace_back(reinterpret_cast<const char*>(head + 8), length);
        at += 8 + length;
    }
    // One erase after the loop drops all the taken frames. A false return above skips it and
    // leaves `pending` as it was.
    pending->erase(pending->begin(), pending->begin() + long(at));
    return true;
}

Bytes cameraMessage(uint16_t kind, const std::vector<Block>& blocks, const std::string* replyText) {
    // The pointer decides the type, so an empty reply text still gives A2.
    Bytes out = {0xFF, 0x00, 0x01, uint8_t(replyText != nullptr ? 0xA2 : 0xA1)};
    putBigEndian(&out, kind, 2);
    out.insert(out.end(), 6, 0);  // not interpreted
    putBigEndian(&out, 0, 4);     // not interpreted
    putBigEndian(&out, replyText != nullptr ? uint32_t(replyText->size()) : 0, 4);
    putBigEndian(&out, uint32_t(blocks.size()), 4);
    for (const Block& block : blocks) {
        // Each block has a 12-byte header, so one 5-byte body without a reply makes 24 + 12 + 5 =
        // 41 bytes.
        putBigEndian(&out, 0, 4);
        putBigEndian(&out, block.param, 4);
        putBigEndian(&out, uint32_t(block.body.size()), 4);
        out.insert(out.end(), block.body.begin(), block.body.end());
    }
    if (replyText != nullptr) out.insert(out.end(), replyText->begin(), replyText->end());
    return out;
}

std::string toHex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

bool fromHex(const std::string& text, Bytes* bytes) {
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hexDigit(text[i]);
        int low = hexDigit(text[i + 1]);
        // On a bad digit the pairs decoded so far stay in `bytes`.
        if (high < 0 || low < 0) return false;
        bytes->push_back(uint8_t(high << 4 | low));
    }
    return true;
}

}  // namespace tvhost::zcamera
