// Command frames and the plain command text.
#include "link/command_frame.h"

#include <cstdio>
#include <cstring>

#include "link/link_settings.h"

namespace android::zstreaming {

// Builds the bytes of a camera command in two steps: formatPlainCommand makes the JSON text, then
// buildCommandFrame puts the magic and length before it.
int buildCommandFrame(const char* text, size_t textLength, uint8_t* buffer, size_t bufferSize) {
    // The first test keeps the unsigned subtraction from wrapping and also refuses a -1 cast to
    // size_t. A 64-byte buffer takes 56 bytes of text, not 57.
    if (textLength > bufferSize || bufferSize - textLength < kFrameHeadLength) return -1;
    memcpy(buffer, kFrameMagic, sizeof kFrameMagic);
    const uint32_t length = uint32_t(textLength);
    // A length of 22 is written as 00 00 00 16.
    buffer[4] = uint8_t(length >> 24);
    buffer[5] = uint8_t(length >> 16);
    buffer[6] = uint8_t(length >> 8);
    buffer[7] = uint8_t(length);
    memcpy(buffer + kFrameHeadLength, text, textLength);
    return int(textLength + kFrameHeadLength);
}

int formatPlainCommand(int cmdId, int param, char* text, size_t textSize) {
    int length = snprintf(text, textSize, "%s%d%s%d%s", "{\"cmd_id\":", cmdId, ",\"param\":", param, "}");
    // snprintf returns the length it needed without the NUL, so a result equal to textSize already
    // means the text was cut.
    return length < 0 || size_t(length) >= textSize ? -1 : length;
}

}  // namespace android::zstreaming
