// VirtualInput on the simulated uinput node: the set-up in its order, one key as press, sync,
// release, sync in this platform's input_event records; without a device, its failure lines.
#include <fcntl.h>
#include <linux/uinput.h>

#include <atomic>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <log/log_capture.h>
#include <tvhost/oscalls/sim/simulated_os.h>
#include <tvhost/oscalls/sim/uinput_device.h>

#include "StrManager.h"
#include "VirtualInput.h"
#include "first_use.h"

namespace {

using tvhost::os::sim::Call;
using tvhost::os::sim::UinputDevice;

class VirtualInputTest : public ::testing::Test {
protected:
    // Runs before the test body, so the node is already plugged when a test constructs its
    // VirtualInput, whose constructor opens the device.
    void SetUp() override { os.plug(UinputDevice::kPath, uinput); }

    tvhost::os::sim::SimulatedOs os;
    std::shared_ptr<UinputDevice> uinput = std::make_shared<UinputDevice>();
};

TEST_F(VirtualInputTest, SetUpEnablesKeysDescribesAndCreatesTheDevice) {
    VirtualInput input;
    // Nothing but the constructor has run so far; every recorded call comes from it.
    const auto opens = uinput->calls(Call::Open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].flags, O_WRONLY | O_NONBLOCK);

    // Two event types, then keys 0 to 255, then the creation: 2 + 256 + 1 = 259 requests, compared
    // in order.
    std::vector<std::pair<unsigned long, unsigned long>> expected = {{UI_SET_EVBIT, 1}, {UI_SET_EVBIT, 2}};
    for (unsigned long key = 0; key < 256; ++key) expected.push_back({UI_SET_KEYBIT, key});
    expected.push_back({UI_DEV_CREATE, 0});
    std::vector<std::pair<unsigned long, unsigned long>> issued;
    for (const Call& call : uinput->calls(Call::Ioctl)) {
        EXPECT_FALSE(call.byPointer);
        EXPECT_EQ(call.result, 0);
        issued.push_back({call.request, call.value});
    }
    EXPECT_EQ(issued, expected);
    // The literals pin the encoded request numbers: 0x40045564 is a write request (0x4...) with a
    // 4-byte argument (0x0004), type 'U' (0x55) and number 0x64.
    EXPECT_EQ(UI_SET_EVBIT, 0x40045564u);
    EXPECT_EQ(UI_SET_KEYBIT, 0x40045565u);
    EXPECT_EQ(UI_DEV_CREATE, 0x5501u);

    const auto writes = uinput->calls(Call::Write);
    ASSERT_EQ(writes.size(), 1u);
    // The size of uinput_user_dev: 80 bytes of name, 8 of id, 4 for the effects maximum and four
    // arrays of 64 four-byte values, 1024 in all.
    EXPECT_EQ(writes[0].bytes.size(), 1116u);
    // The description is written after the last key and before the creation.
    const auto all = uinput->calls();
    EXPECT_EQ(all[all.size() - 2].kind, Call::Write);
    const UinputDevice::Description d = uinput->description();
    EXPECT_EQ(d.name, "str virtual input");
    EXPECT_EQ(d.bustype, 6);
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.vendor, 0);
    EXPECT_EQ(d.product, 0);
    EXPECT_TRUE(uinput->created());
    EXPECT_EQ(input.initUinputDevice(), -1) << "a second creation is refused by the device";
}

TEST_F(VirtualInputTest, AKeyIsPressSyncReleaseSync) {
    VirtualInput input;
    // Drops the set-up's calls; otherwise the 1116-byte description would be among the writes
    // whose size is checked below.
    uinput->clearCalls();
    tvhost::log::Capture capture;
    input.sendkeyEvent(116);
    const auto events = uinput->events();
    ASSERT_EQ(events.size(), 4u);
    struct Expected {
        uint16_t type, code;
        int32_t value;
    };
    const Expected expected[] = {{EV_KEY, 116, 1}, {EV_SYN, 0, 0}, {EV_KEY, 116, 0}, {EV_SYN, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].code, expected[i].code) << i;
        EXPECT_EQ(events[i].value, expected[i].value) << i;
    }
    // Press and its sync share a time stamp; the release has its own, not earlier.
    EXPECT_EQ(events[0].seconds, events[1].seconds);
    EXPECT_EQ(events[0].microseconds, events[1].microseconds);
    EXPECT_EQ(events[2].seconds, events[3].seconds);
    EXPECT_EQ(events[2].microseconds, events[3].microseconds);
    // Compared as whole microseconds, because the release may fall into the next second: 5 s
    // 999999 us is before 6 s 10 us although its microseconds are larger.
    EXPECT_GE(events[2].seconds * 1000000 + events[2].microseconds, events[0].seconds * 1000000 + events[0].microseconds);
    EXPECT_GT(events[0].seconds, 0);
    for (const Call& write : uinput->calls(Call::Write)) {
        EXPECT_EQ(write.bytes.size(), sizeof(input_event));
        // Two 8-byte time fields, two 2-byte fields and a 4-byte value.
        EXPECT_EQ(write.bytes.size(), 24u) << "this platform's record";
    }
    EXPECT_TRUE(capture.contains("sendkeyEvent end", "StrManager"));
    // Only the low 16 bits of a code travel.
    input.sendkeyEvent(0x10074);
    // The event list keeps growing, so index 4 is the press of this second key, after the four
    // events of the first. 0x10074 loses its top bit and leaves 0x74, which is 116.
    EXPECT_EQ(uinput->events()[4].code, 0x74);
}

TEST(VirtualInputWithoutDevice, OpenFailsAndKeysAreNotSent) {
    tvhost::os::sim::SimulatedOs os;  // nothing plugged: no /dev/uinput
    // Starts before the object is made, since the open failure is logged during construction.
    tvhost::log::Capture capture;
    VirtualInput input;
    EXPECT_TRUE(capture.contains("Unable to open /dev/uinput!!!", "StrManager"));
    EXPECT_EQ(input.initUinputDevice(), -1);
    input.sendkeyEvent(116);
    EXPECT_TRUE(capture.contains("uinput not open, sendkeyEvent failed!!!"));
    EXPECT_FALSE(capture.contains("sendkeyEvent end"));
}

TEST_F(VirtualInputTest, ACreationTheDeviceRefusesIsReported) {
    // Armed before construction, because the constructor itself issues the creation request.
    uinput->failRequest(UI_DEV_CREATE, EINVAL);
    tvhost::log::Capture capture;
    VirtualInput input;
    EXPECT_TRUE(capture.contains("Unable to create UINPUT device."));
    EXPECT_FALSE(uinput->created());
}

TEST_F(VirtualInputTest, ThreadsRacingTheFirstUseGetOneInstance) {
    const auto seen = tvhal_agent_test::instancesFromThreads(8, [] { return VirtualInput::GetInstance(); });
    EXPECT_EQ(seen.size(), 1u);
    // At most one, not exactly one: if the instance was already made earlier in the process, this
    // test's fresh device sees no open at all.
    EXPECT_LE(uinput->calls(Call::Open).size(), 1u) << "made once in the process";
}

TEST(StrManagerInstance, ThreadsRacingTheFirstUseGetOneInstance) {
    EXPECT_EQ(tvhal_agent_test::instancesFromThreads(8, [] { return StrManager::GetInstance(); }).size(), 1u);
}

}  // namespace
