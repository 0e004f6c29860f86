// The motor drivers on simulated devices: QY310's pulses and GPIO reads, QZ14's registers and
// messages, QZ880Max's switch pin, and the results when a device is missing.
#include <gtest/gtest.h>

#include <linux/i2c.h>

#include <chrono>
#include <cstring>
#include <map>

#include <log/log_capture.h>

#include "motor/MotorQY310.h"
#include "motor/MotorQZ14.h"
#include "motor/MotorQZ880Max.h"
#include "motor/motor_codes.h"
#include "motor_fixture.h"

namespace android::zstreaming::testing {
namespace {

using namespace std::chrono_literals;
using tvhost::devices::sim::I2cMessage;

// The GPIO lines written, in order, from the log of set_gpio_value; "!" marks a failed one.
std::vector<std::string> gpioWrites(const tvhost::log::Capture& log) {
    std::vector<std::string> lines;
    for (const tvhost::log::Line& line : log.find("fun = set_gpio_value, ", "CameraMotor-GPIO")) {
        // The 9 skipped characters are "gpio/gpio" itself, which leaves `from` at the line number.
        // Taking 3 characters works because the lines used here, 146 to 152, have three digits.
        size_t from = line.text.find("gpio/gpio") + 9;
        bool written = line.text.find("write ret = 1") != std::string::npos;
        lines.push_back(line.text.substr(from, 3) + (written ? "" : "!"));
    }
    return lines;
}

// QY310 is driven by GPIO value files, so every line starts at "1", the rest level of the two move
// lines. SetUp runs after the driver member is built, so the files appear only after its
// construction.
class Qy310Motor : public MotorTest {
protected:
    void SetUp() override {
        for (int line : {146, 147, 150, 151, 152}) setGpio(line, "1\n");
    }
    MotorQY310 motor{seams};
};

TEST_F(Qy310Motor, MovesAre200msLowPulsesFromTheRestLevel) {
    // `pulsed` is the line that must go low for the move, `other` the one that must stay high
    // meanwhile.
    struct Move {
        int (MotorQY310::*call)();
        int pulsed;
        int other;
    } moves[] = {{&MotorQY310::motor_down, 147, 146}, {&MotorQY310::motor_up, 146, 147}};
    for (const Move& move : moves) {
        SCOPED_TRACE(move.pulsed);
        tvhost::log::Capture log;
        std::map<int, std::string> during;
        // The fake clock calls the hook when the driver sleeps, which is the only moment the low
        // level can be seen: before and after the call both lines read "1".
        clock.setHook([&](std::chrono::milliseconds) {
            during[move.pulsed] = gpio(move.pulsed);
            during[move.other] = gpio(move.other);
        });
        // Forgets the sleeps of the previous move, so the list below must hold exactly this one.
        clock.clear();
        EXPECT_EQ((motor.*move.call)(), 0);
        EXPECT_EQ(clock.sleeps(), std::vector<std::chrono::milliseconds>{200ms});
        EXPECT_EQ(during[move.pulsed], "0\n");
        EXPECT_EQ(during[move.other], "1\n");
        EXPECT_EQ(gpio(146), "1\n");
        EXPECT_EQ(gpio(147), "1\n");
        // Both lines are written once in fixed order, then the pulsed one again to bring it back
        // to "1". Moving down gives 146, 147, 147 and moving up gives 146, 147, 146.
        EXPECT_EQ(gpioWrites(log), (std::vector<std::string>{"146", "147", std::to_string(move.pulsed)}));
    }
}

TEST_F(Qy310Motor, AMoveWithAFailedWriteFailsAndStillRestoresTheRestLevel) {
    // Moving up pulses 146, so the failing line is the one that should only be held high. The move
    // must report failure and still write 146 a second time, or that line would stay low.
    removeGpio(147);
    tvhost::log::Capture log;
    EXPECT_EQ(motor.motor_up(), kMotorFailure);
    EXPECT_EQ(gpio(146), "1\n");
    EXPECT_EQ(gpio(147), "<missing>");
    EXPECT_EQ(gpioWrites(log), (std::vector<std::string>{"146", "147!", "146"}));
    EXPECT_TRUE(log.contains("fun = set_gpio_value, Cannot open /sys/class/gpio/gpio147/value"));
    EXPECT_EQ(motor.motor_down(), kMotorFailure);
    // A missing line is not made by a write.
    EXPECT_EQ(gpio(147), "<missing>");
}

TEST_F(Qy310Motor, StatusComesFromLines151And150AndReadsChangeNoFile) {
    struct Case {
        const char* line151;  // null: missing
        const char* line150;
        int status;
    } cases[] = {
            {"0\n", "0\n", 0}, {"0\n", "1\n", 0}, {"1\n", "0\n", 3}, {"1\n", "1\n", 4},
            {"x\n", "0\n", 3}, {"0\n", nullptr, 4}, {nullptr, "0\n", 4}, {"", "0\n", 4},
    };
    for (const Case& c : cases) {
        std::string trace = std::string(c.line151 ? c.line151 : "missing") + "/" + (c.line150 ? c.line150 : "missing");
        if (c.line151) setGpio(151, c.line151); else removeGpio(151);
        if (c.line150) setGpio(150, c.line150); else removeGpio(150);
        EXPECT_EQ(motor.get_motor_status(), c.status) << trace;
        // Reading the files back shows that asking for the status neither rewrites a line nor
        // creates a missing one.
        EXPECT_EQ(gpio(151), c.line151 ? c.line151 : "<missing>") << trace;
        EXPECT_EQ(gpio(150), c.line150 ? c.line150 : "<missing>") << trace;
    }
    EXPECT_EQ(motor.get_rotate_time(), 0);
}

TEST_F(Qy310Motor, TheSwitchLineReadsOneZeroOrUnknown) {
    // Only '1' and '0' are taken as levels. Other content, an empty file and a missing file all
    // give 2.
    struct Case {
        const char* content;  // null: missing
        int status;
    } cases[] = {{"1\n", 1}, {"0\n", 0}, {"x\n", 2}, {"", 2}, {nullptr, 2}};
    for (const Case& c : cases) {
        if (c.content) setGpio(152, c.content); else removeGpio(152);
        tvhost::log::Capture log;
        EXPECT_EQ(motor.get_switch_status(), c.status) << (c.content ? c.content : "missing");
        // The static function takes no driver object and must agree with the driver's own answer.
        EXPECT_EQ(IMotor::mtk_get_switch_status(), c.status);
        EXPECT_TRUE(log.contains("func=mtk_get_switch_status, status = " + std::to_string(c.status),
                                 "CameraMotor-IMotor"));
        EXPECT_EQ(gpio(152), c.content ? c.content : "<missing>");
    }
}

// QZ14 is driven over I2C; the base fixture has already attached its simulated controller to the
// bus, so no further setup is needed.
class Qz14Motor : public MotorTest {
protected:
    MotorQZ14 motor{seams};
};

TEST_F(Qz14Motor, PositionByteMapsToTheMotorStatus) {
    // Paired by index with `bytes`. Positions 1, 3 and 4 become 1, 2 and 3; 0 and 2 both become 0;
    // values from 5 up become 4, tried with 5 and 255.
    const int expected[] = {0, 1, 0, 2, 3, 4, 4};
    const uint8_t bytes[] = {0, 1, 2, 3, 4, 5, 255};
    for (size_t i = 0; i < sizeof bytes; ++i) {
        qz14.setRegister(0x21, {bytes[i]});
        EXPECT_EQ(motor.get_motor_status(), expected[i]) << int(bytes[i]);
    }
}

TEST_F(Qz14Motor, ReadsAndWritesHaveTheirMessageLayouts) {
    qz14.setRegister(0x21, {3});
    ASSERT_EQ(motor.get_motor_status(), 2);
    ASSERT_EQ(motor.motor_down(), 0);
    ASSERT_EQ(motor.motor_up(), 0);
    // The three calls above made exactly one transfer each, in call order: the status read, then
    // down, then up.
    std::vector<tvhost::devices::sim::I2cTransfer> transfers = devices.bus("/dev/i2c-2").transfers();
    ASSERT_EQ(transfers.size(), 3u);
    // Register read: one combined transfer, the register written, then the bytes read.
    ASSERT_EQ(transfers[0].messages.size(), 2u);
    const I2cMessage& reg = transfers[0].messages[0];
    const I2cMessage& value = transfers[0].messages[1];
    EXPECT_EQ(reg.address, 0x28);
    EXPECT_EQ(reg.flags, 0);
    EXPECT_EQ(reg.bytes, Bytes{0x21});
    EXPECT_EQ(value.address, 0x28);
    EXPECT_EQ(value.flags, I2C_M_RD);
    EXPECT_EQ(value.length, 1u);
    // One-value writes: one message of register and value.
    for (size_t i = 1; i < 3; ++i) {
        ASSERT_EQ(transfers[i].messages.size(), 1u);
        EXPECT_EQ(transfers[i].messages[0].address, 0x28);
        EXPECT_EQ(transfers[i].messages[0].flags, 0);
    }
    // Both moves write register 0x23: 1 moves down and 2 moves up.
    EXPECT_EQ(transfers[1].messages[0].bytes, (Bytes{0x23, 1}));
    EXPECT_EQ(transfers[2].messages[0].bytes, (Bytes{0x23, 2}));
    // The device is opened anew for each call and not kept open, so a driver must also close it
    // each time; the fixture's TearDown checks that no descriptor is left.
    EXPECT_EQ(devices.opened(), std::vector<std::string>(3, "/dev/i2c-2"));
}

TEST_F(Qz14Motor, FailedTransfersPassTheirResultAndAMissingDeviceGives4096) {
    tvhost::log::Capture log;
    // The three registers cover the status (0x21), the rotate time (0x22) and the moves (0x23), so
    // each call below meets a refused transfer.
    qz14.nakReads(0x21);
    qz14.nakReads(0x22);
    qz14.nakWrites(0x23);
    EXPECT_EQ(motor.get_motor_status(), -1);
    // The rotate time does not pass on the error: both a failed transfer and a missing device give
    // 10000.
    EXPECT_EQ(motor.get_rotate_time(), 10000);
    EXPECT_EQ(motor.motor_down(), -1);
    EXPECT_EQ(motor.motor_up(), -1);
    // 121 is EREMOTEIO on Linux.
    EXPECT_TRUE(log.contains("fun = query_status, I2C_RDWR is failed(-1, error:121"));
    EXPECT_TRUE(log.contains("fun = set_status, I2C_RDWR is failed(error: "));

    // Without the node the open fails before any transfer, so the result changes from -1 to
    // kMotorFailure.
    devices.removeDevice("/dev/i2c-2");
    EXPECT_EQ(motor.get_motor_status(), kMotorFailure);
    EXPECT_EQ(motor.motor_down(), kMotorFailure);
    EXPECT_EQ(motor.motor_up(), kMotorFailure);
    EXPECT_EQ(motor.get_rotate_time(), 10000);
    EXPECT_TRUE(log.contains("fun = open_device, can't open /dev/i2c-2, No such file or directory"));
}

TEST_F(Qz14Motor, RiseTimeIsRegister22) {
    qz14.setRegister(0x22, {37});
    EXPECT_EQ(motor.get_rotate_time(), 37);
    // 255 must come back as 255 and not as -1, so the byte is read as unsigned.
    qz14.setRegister(0x22, {255});
    EXPECT_EQ(motor.get_rotate_time(), 255);
}

TEST_F(Qz14Motor, VersionIsRegister16UpToItsFirstNulAndAtMost18Characters) {
    // Fills all 18 bytes of the read with no NUL among them, so the driver has to end the string
    // itself.
    const std::string full = "MOT-QZ14-V1.23.456";
    ASSERT_EQ(full.size(), 18u);
    qz14.setRegister(0x16, Bytes(full.begin(), full.end()));
    EXPECT_EQ(std::string(motor.get_mcu_version()), full);
    std::vector<I2cMessage> messages = devices.bus("/dev/i2c-2").messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].bytes, Bytes{0x16});
    EXPECT_EQ(messages[1].length, 18u);

    qz14.setRegister(0x16, {'V', '2', 0, 'x', 'y'});
    EXPECT_EQ(std::string(motor.get_mcu_version()), "V2");
    // The failed read must give an empty string, not the "V2" of the read before.
    qz14.nakReads(0x16);
    EXPECT_EQ(std::string(motor.get_mcu_version()), "");
}

TEST_F(Qz14Motor, TheSwitchIsTheGpioLine) {
    setGpio(152, "0\n");
    EXPECT_EQ(motor.get_switch_status(), 0);
    setGpio(152, "1\n");
    EXPECT_EQ(motor.get_switch_status(), 1);
}

// QZ880Max uses the same kind of controller as QZ14, but on the first adapter, and takes its
// switch from the SoC pin node.
class Qz880MaxMotor : public MotorTest {
protected:
    MotorQZ880Max motor{seams};
};

TEST_F(Qz880MaxMotor, UsesTheSecondBus) {
    // Position 4 gives status 3 and moving up writes 2, as on QZ14. The empty transfer list of the
    // other bus shows that nothing went there.
    qz880.setRegister(0x21, {4});
    EXPECT_EQ(motor.get_motor_status(), 3);
    EXPECT_EQ(motor.motor_up(), 0);
    EXPECT_EQ(qz880.writes(0x23), (std::vector<Bytes>{{2}}));
    EXPECT_TRUE(devices.bus("/dev/i2c-2").transfers().empty());
}

TEST_F(Qz880MaxMotor, TheSwitchIsThePinTheSocDriverReports) {
    // The GPIO file says 0 while the simulated pin starts at 1, so the result 1 can only come from
    // the pin.
    setGpio(152, "0\n");
    tvhost::log::Capture log;
    EXPECT_EQ(motor.get_switch_status(), 1);
    pin.setValue(0);
    EXPECT_EQ(motor.get_switch_status(), 0);
    EXPECT_TRUE(log.contains("func=get_switch_status, ret = 0, value = 0", "CameraMotor-QZ880Max"));
    ASSERT_EQ(pin.requests().size(), 2u);
    const tvhost::devices::sim::PinDevice::Request request = pin.requests()[0];
    EXPECT_EQ(request.request, 0x80217201ul);
    // The argument is the pin name padded with zeros to 32 bytes, followed by one more byte, 33 in
    // all. The name has 15 characters.
    Bytes name(32, 0);
    memcpy(name.data(), "PIN_CAM_DET_SOC", 15);
    EXPECT_EQ(Bytes(request.argument.begin(), request.argument.begin() + 32), name);
    EXPECT_EQ(request.argument.size(), 33u);
}

TEST_F(Qz880MaxMotor, AFailedPinRequestReadsAsSwitchOff) {
    tvhost::log::Capture log;
    // First the node exists but knows only another pin, so the request fails with errno 22,
    // EINVAL. Then the node is gone and the open fails with errno 2, ENOENT. Both give 0, where
    // QY310 reports 2 for a switch it cannot read.
    tvhost::devices::sim::PinDevice otherPin("PIN_OTHER", 1);
    devices.addDevice("/dev/tulma_gpio", &otherPin);
    EXPECT_EQ(motor.get_switch_status(), 0);
    EXPECT_TRUE(log.contains("func = _GPIOExecuteCommand, ioctl fail!! errno = 22"));
    devices.removeDevice("/dev/tulma_gpio");
    EXPECT_EQ(motor.get_switch_status(), 0);
    EXPECT_TRUE(log.contains("func = _open_GPIO_Device, gpio fd open fail!! errno = 2"));
    EXPECT_TRUE(log.contains("func=get_switch_status, ret = 4096, value = 0"));
}

}  // namespace
}  // namespace android::zstreaming::testing
