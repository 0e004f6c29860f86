// VirtualInput over the platform's device calls: the legacy uinput set-up (enable bits, one
// uinput_user_dev, UI_DEV_CREATE), then whole input_event records of this platform.
#define LOG_TAG "StrManager"

#include "VirtualInput.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/time.h>

#include <cstring>

#include <log/log.h>
#include <tvhost/oscalls.h>

namespace {

// Injects key presses by writing input events to one uinput descriptor, mFd, which set-up and
// sending share. The first GetInstance call builds the object, and its constructor sets the device
// up; after that sendkeyEvent turns a code into a press and a release. The set-up order matters:
// the kernel takes the enable bits and the description only before UI_DEV_CREATE.
constexpr const char* kDevice = "/dev/uinput";
constexpr const char* kDeviceName = "str virtual input";
constexpr unsigned long kKeyCount = 256;

// The kernel refuses a legacy description of another length, so a layout mismatch stops the build
// instead of failing at run time.
static_assert(sizeof(uinput_user_dev) == 1116, "the legacy description is 1116 bytes");

bool writeEvent(int fd, const timeval& time, uint16_t type, uint16_t code, int32_t value) {
    input_event event;
    std::memset(&event, 0, sizeof event);
    event.input_event_sec = time.tv_sec;
    event.input_event_usec = time.tv_usec;
    event.type = type;
    event.code = code;
    event.value = value;
    return tvhost::os::write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}

}  // namespace

VirtualInput* VirtualInput::GetInstance() {
    static VirtualInput* instance = new VirtualInput();
    return instance;
}

VirtualInput::VirtualInput() {
    initUinputDevice();
}

VirtualInput::~VirtualInput() {
    if (mFd >= 0) tvhost::os::close(mFd);
}

int VirtualInput::initUinputDevice() {
    mFd = tvhost::os::open(kDevice, O_WRONLY | O_NONBLOCK);
    if (mFd < 0) {
        ALOGD("Unable to open /dev/uinput!!!");
        return -1;
    }
    uinput_user_dev device;
    std::memset(&device, 0, sizeof device);
    // Stopping one byte short keeps the zero left by memset as the terminator, whatever the name's
    // length.
    std::strncpy(device.name, kDeviceName, sizeof device.name - 1);
    device.id.bustype = BUS_VIRTUAL;
    device.id.version = 1;

    tvhost::os::ioctl(mFd, UI_SET_EVBIT, static_cast<unsigned long>(EV_KEY));
    tvhost::os::ioctl(mFd, UI_SET_EVBIT, static_cast<unsigned long>(EV_REL));
    // Codes 0 to 255 are enabled one by one, because uinput drops events for a key whose bit was
    // not set.
    for (unsigned long key = 0; key < kKeyCount; ++key) tvhost::os::ioctl(mFd, UI_SET_KEYBIT, key);

    const bool described = tvhost::os::write(mFd, &device, sizeof device) == static_cast<ssize_t>(sizeof device);
    if (!described || tvhost::os::ioctl(mFd, UI_DEV_CREATE, 0ul) < 0) {
        ALOGD("Unable to create UINPUT device.");
        return -1;
    }
    return 1;
}

void VirtualInput::sendkeyEvent(uint32_t code) {
    if (mFd < 0) {
        ALOGD("uinput not open, sendkeyEvent failed!!!");
        return;
    }
    const auto key = static_cast<uint16_t>(code);
    timeval time;
    gettimeofday(&time, nullptr);
    writeEvent(mFd, time, EV_KEY, key, 1);
    // The sync closes the report, so readers get the press as a packet of its own, apart from the
    // release below.
    writeEvent(mFd, time, EV_SYN, SYN_REPORT, 0);
    gettimeofday(&time, nullptr);
    writeEvent(mFd, time, EV_KEY, key, 0);
    writeEvent(mFd, time, EV_SYN, SYN_REPORT, 0);
    ALOGD("sendkeyEvent end");
}
