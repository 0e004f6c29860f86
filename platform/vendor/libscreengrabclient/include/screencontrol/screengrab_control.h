// Control surface of the libscreengrabclient stand-in, for tests and the host run: the record of
// captures, and a client that cannot be reached or whose captures fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screengrab::control {

struct Capture {
    int left, top, right, bottom, width, height, type;
    bool delivered;
};

// Every startScreenCapBuffer call of this process, in order.
std::vector<Capture> captures();
// "startScreenCapBuffer(l,t,r,b,w,h,type) -> ok|failed", one per capture.
std::string capturesText();
// getInstance gives null while set.
void setNoInstance(bool none);
// Captures fail while set.
void setFailing(bool failing);
// Captures hand out a copy of these pixels, whatever size is asked (fewer bytes than asked for
// make a short capture); empty: the test pattern again.
void setPicture(const std::vector<uint8_t>& pixels);
// Forgets the captures and the settings.
void reset();

// The pixel a capture holds at (x, y).
inline uint8_t patternAt(int x, int y, int type) {
    return static_cast<uint8_t>(x + 3 * y + 17 * type);
}

}  // namespace screengrab::control
