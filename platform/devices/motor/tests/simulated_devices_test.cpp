// The device seams: the kernel's side on mapped paths, and the simulated nodes the motor tests
// rely on (their checks of frames have to hold for the drivers' tests to mean anything).
#include <tvhost/devices/device_calls.h>
#include <tvhost/devices/sim/fake_clock.h>
#include <tvhost/devices/sim/pin_device.h>
#include <tvhost/devices/sim/qy310_controller.h>
#include <tvhost/devices/sim/qz14_controller.h>
#include <tvhost/devices/sim/simulated_devices.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cerrno>
#include <cstring>

#include <tvhost/testing.h>

namespace tvhost::devices::sim {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Exercises the device seams through the calls a driver would make. The helpers open a bus path,
// send one I2C_RDWR request and close again, so a test sees just the ioctl's result and the bytes
// read. Tests attach a simulated target to a bus first, since the open fails on a path without
// one, then compare the answers with what the target or the bus recorded. Frames for the two
// controllers get their CRC from the first helper, and damaged copies show which checks reject
// them.
void putCrc(Bytes* frame, size_t from) {
    // The CRC is computed before the loop, because the appended bytes change the frame's size.
    // They go in least significant byte first: 0x11223344 is stored as 44 33 22 11.
    uint32_t value = uint32_t(crc32(0, frame->data() + from, uInt(frame->size() - from)));
    for (int i = 0; i < 4; ++i) frame->push_back(uint8_t(value >> (8 * i)));
}

// A register read as a driver makes it: [reg] then `length` bytes, in one transfer.
int readRegister(SimulatedDevices& devices, const char* path, uint16_t address, uint8_t reg,
                 Bytes* out, size_t length) {
    int fd = devices.open(path, O_RDWR);
    // -2 keeps a failed open apart from the -1 of a failed ioctl.
    if (fd < 0) return -2;
    // Filled with 0xEE so that a byte the device leaves alone does not pass for a zero it
    // returned.
    out->assign(length, 0xEE);
    // The register number is written and the answer read in one request of two messages, so a
    // complete transfer returns 2, the number of messages done.
    i2c_msg messages[2] = {{address, 0, 1, &reg}, {address, I2C_M_RD, uint16_t(length), out->data()}};
    i2c_rdwr_ioctl_data request{messages, 2};
    int result = devices.ioctl(fd, I2C_RDWR, &request);
    devices.close(fd);
    return result;
}

// Takes its own copy of the bytes because i2c_msg wants a mutable pointer. The first byte is the
// register, and success returns 1 for the single message.
int writeRegister(SimulatedDevices& devices, const char* path, uint16_t address, Bytes bytes) {
    int fd = devices.open(path, O_RDWR);
    if (fd < 0) return -2;
    i2c_msg messages[1] = {{address, 0, uint16_t(bytes.size()), bytes.data()}};
    i2c_rdwr_ioctl_data request{messages, 1};
    int result = devices.ioctl(fd, I2C_RDWR, &request);
    devices.close(fd);
    return result;
}

TEST(SystemDeviceCalls, OpenTheMappedPathAndFailForMissingNodes) {
    DeviceCalls& calls = systemDeviceCalls();
    tvhost::testing::writeRootFile("/dev/i2c-7", "");
    int fd = calls.open("/dev/i2c-7", O_RDWR);
    ASSERT_GE(fd, 0);
    // A plain file is no I2C adapter: the request fails as it does on any non-device file.
    i2c_rdwr_ioctl_data request{nullptr, 0};
    EXPECT_EQ(calls.ioctl(fd, I2C_RDWR, &request), -1);
    EXPECT_EQ(calls.close(fd), 0);
    // Cleared first, so ENOENT below can only come from this open and not from the failed ioctl
    // above.
    errno = 0;
    EXPECT_EQ(calls.open("/dev/i2c-missing", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(SimulatedI2cBus, RecordsEveryMessageAndStopsAtANak) {
    SimulatedDevices devices;
    RegisterTarget target;
    devices.bus("/dev/i2c-2").attach(0x28, &target);
    target.setRegister(0x21, {3});
    Bytes value;
    EXPECT_EQ(readRegister(devices, "/dev/i2c-2", 0x28, 0x21, &value, 2), 2);
    // The register holds one byte and two were asked for; the missing one reads as 0, not as the
    // 0xEE put there beforehand.
    EXPECT_EQ(value, (Bytes{3, 0}));

    // The refusal is used up by one read: the next transfer fails with EREMOTEIO and the one after
    // it succeeds again.
    target.nakReads(0x21, 1);
    EXPECT_EQ(readRegister(devices, "/dev/i2c-2", 0x28, 0x21, &value, 1), -1);
    EXPECT_EQ(errno, EREMOTEIO);
    EXPECT_EQ(readRegister(devices, "/dev/i2c-2", 0x28, 0x21, &value, 1), 2);

    EXPECT_EQ(readRegister(devices, "/dev/i2c-2", 0x50, 0x21, &value, 1), -1);
    EXPECT_EQ(errno, ENXIO);
    // The unanswered address stops the transfer at its first message.
    std::vector<I2cTransfer> transfers = devices.bus("/dev/i2c-2").transfers();
    // Failed transfers are recorded too: one good read, the refused one, its repeat, and the one
    // to 0x50, which is index 3.
    ASSERT_EQ(transfers.size(), 4u);
    EXPECT_EQ(transfers[3].messages.size(), 1u);
    EXPECT_EQ(transfers[0].messages[0].bytes, Bytes{0x21});
    EXPECT_TRUE(transfers[0].messages[1].read);
    EXPECT_EQ(devices.openDescriptors(), 0);
    EXPECT_EQ(readRegister(devices, "/dev/i2c-9", 0x28, 0x21, &value, 1), -2);
}

TEST(SimulatedI2cBus, RegisterSequencesAnswerInTurn) {
    SimulatedDevices devices;
    RegisterTarget target;
    devices.bus("/dev/i2c-2").attach(0x28, &target);
    // The sequence starts over after its last value, so three reads of two values give A, B, A.
    target.setRegisterSequence(0x16, {{'A'}, {'B'}});
    Bytes value;
    std::string seen;
    for (int i = 0; i < 3; ++i) {
        readRegister(devices, "/dev/i2c-2", 0x28, 0x16, &value, 1);
        seen += char(value[0]);
    }
    EXPECT_EQ(seen, "ABA");
    EXPECT_EQ(writeRegister(devices, "/dev/i2c-2", 0x28, {0x23, 1}), 1);
    // The recorded write holds the payload alone, without the leading register byte 0x23.
    EXPECT_EQ(target.writes(0x23), (std::vector<Bytes>{{1}}));
}

TEST(Qz14Controller, AcknowledgesOnlyFramesWithTheirCrc) {
    SimulatedDevices devices;
    Qz14Controller controller;
    devices.bus("/dev/i2c-2").attach(Qz14Controller::kAddress, &controller);
    Bytes good{0xE0, 0x01, 0x00, 0x51};
    // The CRC leaves out the register byte 0xE0 and covers 01 00 51. It lands at indexes 4 to 7.
    putCrc(&good, 1);
    Bytes bad = good;
    bad[4] ^= 1;  // the CRC's first byte
    Bytes ack;
    writeRegister(devices, "/dev/i2c-2", 0x28, bad);
    readRegister(devices, "/dev/i2c-2", 0x28, 0xE1, &ack, 1);
    EXPECT_NE(ack[0], 'P');
    EXPECT_EQ(controller.crcErrors(), 1);
    writeRegister(devices, "/dev/i2c-2", 0x28, good);
    readRegister(devices, "/dev/i2c-2", 0x28, 0xE1, &ack, 1);
    EXPECT_EQ(ack[0], 'P');
    // The rejected frame raised the CRC error count but is not counted as a request.
    EXPECT_EQ(controller.requests(), 1);
}

TEST(Qy310Controller, AcknowledgesWithStatusAndCrc) {
    SimulatedDevices devices;
    Qy310Controller controller;
    devices.bus("/dev/i2c-2").attach(Qy310Controller::kAddress, &controller);
    Bytes request{0x20, 0x55, 0x05, 0x00, 0x01};
    // Here the CRC covers only the last byte, 0x01; the four bytes before it are outside.
    putCrc(&request, 4);
    Bytes wrongLength = request;
    // Five bytes follow the first four: one of payload and four of CRC. Index 2 lies outside the
    // CRC, so the CRC still matches and status 3 comes from the length alone.
    wrongLength[2] = 0x06;
    Bytes ack;
    for (const auto& [frame, status] : std::vector<std::pair<Bytes, uint8_t>>{{request, 0}, {wrongLength, 3}}) {
        writeRegister(devices, "/dev/i2c-2", 0x42, frame);
        readRegister(devices, "/dev/i2c-2", 0x42, 0x21, &ack, 9);
        EXPECT_EQ(ack[0], 0x55);
        EXPECT_EQ(ack[3], 1);
        EXPECT_EQ(ack[4], status);
        // The top byte is widened before its shift, since a value of 0x80 or more moved up by 24
        // would not fit a signed int. The CRC covers ack[3] and ack[4].
        EXPECT_EQ(uint32_t(ack[5] | ack[6] << 8 | ack[7] << 16 | uint32_t(ack[8]) << 24),
                  uint32_t(crc32(0, ack.data() + 3, 2)));
    }
}

TEST(PinDevice, FillsTheValueOfItsPinOnly) {
    PinDevice pin("PIN_CAM_DET_SOC", 1);
    // The pin's name sits in the first 32 bytes and its value comes back at index 32.
    uint8_t argument[33] = {};
    strcpy(reinterpret_cast<char*>(argument), "PIN_CAM_DET_SOC");
    EXPECT_EQ(pin.ioctl(PinDevice::kReadPin, argument), 0);
    EXPECT_EQ(argument[32], 1);
    strcpy(reinterpret_cast<char*>(argument), "PIN_OTHER");
    EXPECT_EQ(pin.ioctl(PinDevice::kReadPin, argument), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(pin.ioctl(0x1234, argument), -1);
    // The two failed requests are recorded along with the good one.
    EXPECT_EQ(pin.requests().size(), 3u);
}

TEST(FakeClock, CountsSleepsAndRunsItsHookDuringThem) {
    FakeClock clock;
    std::vector<std::chrono::milliseconds> seen;
    clock.setHook([&](std::chrono::milliseconds d) { seen.push_back(d); });
    clock.sleepFor(5000ms);
    clock.sleepFor(5ms);
    clock.sleepFor(5ms);
    EXPECT_EQ(clock.elapsed(), 5010ms);
    EXPECT_EQ(clock.count(5ms), 2u);
    // The hook ran once per sleep, in order and with the same durations.
    EXPECT_EQ(seen, clock.sleeps());
}

}  // namespace
}  // namespace tvhost::devices::sim
