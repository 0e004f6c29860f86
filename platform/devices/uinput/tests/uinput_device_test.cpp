// The simulated uinput node: the legacy set-up in its order, and the events decoded from whole
// input_event records.
#include <errno.h>
#include <fcntl.h>
#include <linux/uinput.h>

#include <cstring>

#include <gtest/gtest.h>
#include <tvhost/oscalls.h>
#include <tvhost/oscalls/sim/simulated_os.h>
#include <tvhost/oscalls/sim/uinput_device.h>

namespace {

using tvhost::os::sim::Call;
using tvhost::os::sim::UinputDevice;

// Checks the simulated uinput node through the seam, in the order a real client works: enable
// bits, write the description, create, then write events. The fixture plugs a new node and opens
// it for each test, and describe() writes the full description that creation depends on. Results
// are read back through the node's own getters and its state text, including after calls that must
// be refused.
class UinputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        os.plug(UinputDevice::kPath, uinput);
        fd = tvhost::os::open(UinputDevice::kPath, O_WRONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
    }

    ssize_t describe(const char* name) {
        uinput_user_dev device;
        // Clears every field not set below, so vendor and product read back as 0.
        std::memset(&device, 0, sizeof device);
        // Copying one byte less than the field keeps the last zero as terminator, even for a name
        // that is too long.
        std::strncpy(device.name, name, sizeof device.name - 1);
        device.id.bustype = BUS_VIRTUAL;
        device.id.version = 1;
        return tvhost::os::write(fd, &device, sizeof device);
    }

    tvhost::os::sim::SimulatedOs os;
    std::shared_ptr<UinputDevice> uinput = std::make_shared<UinputDevice>();
    int fd = -1;
};

TEST_F(UinputDeviceTest, TheLegacySetUpDescribesAndCreatesTheDevice) {
    EXPECT_EQ(tvhost::os::ioctl(fd, UI_SET_EVBIT, static_cast<unsigned long>(EV_KEY)), 0);
    EXPECT_EQ(tvhost::os::ioctl(fd, UI_SET_KEYBIT, 116ul), 0);
    EXPECT_EQ(tvhost::os::ioctl(fd, UI_DEV_CREATE, 0ul), -1) << "no description yet";
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(tvhost::os::write(fd, "short", 5), -1);
    // The whole struct: 80 bytes of name, 8 of id, 4 for the effects count and four arrays of 64
    // four-byte values make 1116.
    EXPECT_EQ(describe("str virtual input"), 1116);
    EXPECT_TRUE(uinput->described());
    EXPECT_FALSE(uinput->created());
    EXPECT_EQ(tvhost::os::ioctl(fd, UI_DEV_CREATE, 0ul), 0);
    EXPECT_TRUE(uinput->created());
    EXPECT_EQ(tvhost::os::ioctl(fd, UI_SET_KEYBIT, 117ul), -1) << "set-up is over once created";
    // EV_CNT is one past the last event type, and the device is already created; either is reason
    // enough to refuse.
    EXPECT_EQ(tvhost::os::ioctl(fd, UI_SET_EVBIT, static_cast<unsigned long>(EV_CNT)), -1);

    const UinputDevice::Description d = uinput->description();
    EXPECT_EQ(d.name, "str virtual input");
    EXPECT_EQ(d.bustype, BUS_VIRTUAL);
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.vendor, 0);
    EXPECT_EQ(uinput->eventTypes(), (std::set<unsigned long>{EV_KEY}));
    // The refused key 117 left no trace in the set.
    EXPECT_EQ(uinput->keys(), (std::set<unsigned long>{116}));
    const auto ioctls = uinput->calls(Call::Ioctl);
    ASSERT_FALSE(ioctls.empty());
    EXPECT_FALSE(ioctls[0].byPointer);
    EXPECT_EQ(ioctls[0].value, static_cast<unsigned long>(EV_KEY));
}

TEST_F(UinputDeviceTest, AfterCreationWritesAreWholeInputEventRecords) {
    ASSERT_EQ(describe("x"), 1116);
    ASSERT_EQ(tvhost::os::ioctl(fd, UI_DEV_CREATE, 0ul), 0);
    input_event events[2];
    std::memset(events, 0, sizeof events);
    events[0].input_event_sec = 12;
    events[0].input_event_usec = 345;
    events[0].type = EV_KEY;
    events[0].code = 116;
    events[0].value = 1;
    // The other fields stay zero from the memset.
    events[1].type = EV_SYN;
    EXPECT_EQ(tvhost::os::write(fd, events, sizeof events), static_cast<ssize_t>(sizeof events));
    // A record is 24 bytes where its time fields are 64-bit, so 16 bytes cannot be one.
    EXPECT_EQ(tvhost::os::write(fd, events, 16), -1) << "not a whole record";
    EXPECT_EQ(errno, EINVAL);

    const auto decoded = uinput->events();
    // The refused write added nothing to the two good records.
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].seconds, 12);
    EXPECT_EQ(decoded[0].microseconds, 345);
    EXPECT_EQ(decoded[0].type, EV_KEY);
    EXPECT_EQ(decoded[0].code, 116);
    EXPECT_EQ(decoded[0].value, 1);
    EXPECT_EQ(decoded[1].type, EV_SYN);
    const std::string state = uinput->state();
    EXPECT_NE(state.find("device \"x\" bus=6 vendor=0 product=0 version=1 created\n"), std::string::npos) << state;
    // The microseconds are padded to six digits, so 345 prints as 000345 and the time reads as a
    // true decimal fraction.
    EXPECT_NE(state.find("event 12.000345 type=1 code=116 value=1\n"), std::string::npos) << state;
}

}  // namespace
