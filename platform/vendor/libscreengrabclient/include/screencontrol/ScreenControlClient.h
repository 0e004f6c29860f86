// ScreenControlClient: the screen-capture client of the closed library libscreengrabclient, as
// the client library calls it. Stand-in: a capture is a width x height test pattern of one byte
// per pixel, row after row, in memory from malloc that the caller frees.
#pragma once

#include <cstdint>

#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

class ScreenControlClient : public ::android::RefBase {
public:
    ScreenControlClient();
    ~ScreenControlClient() override;

    // The process's client; null when the screen-control service cannot be reached.
    static ::android::sp<ScreenControlClient> getInstance();

    // Captures the region (left, top)-(right, bottom) of the screen, -1 for the whole screen, at
    // width x height. 0 with the pixels in *data (malloc'ed, the caller frees them) and their
    // byte count in *length; -1 with *data null and *length 0 when the capture fails.
    int startScreenCapBuffer(int left, int top, int right, int bottom, int width, int height,
                             int type, void** data, uint32_t* length);
};
