// VirtualInput: the virtual key device "str virtual input" on the uinput interface, through
// which key presses are injected (for example to wake the user interface after resume).
#pragma once

#include <cstdint>

class VirtualInput {
public:
    // The one instance, made (and the device set up) on first use; safe from any thread.
    static VirtualInput* GetInstance();

    // Opens "/dev/uinput" and creates the device: 1, or -1 when it could not.
    int initUinputDevice();
    // Press and release of `code` (0 to 255 are enabled), each followed by a sync event.
    void sendkeyEvent(uint32_t code);

    VirtualInput();
    ~VirtualInput();
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;

private:
    int mFd = -1;
};
