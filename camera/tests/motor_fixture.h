// Motor drivers on simulated devices: the two I2C adapters with both controllers, the SoC GPIO
// node, a fake clock, and GPIO value files in the private path root.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tvhost/devices/sim/fake_clock.h>
#include <tvhost/devices/sim/pin_device.h>
#include <tvhost/devices/sim/qy310_controller.h>
#include <tvhost/devices/sim/qz14_controller.h>
#include <tvhost/devices/sim/simulated_devices.h>

#include "motor/motor_seams.h"

namespace android::zstreaming::testing {

using Bytes = std::vector<uint8_t>;

class MotorTest : public ::testing::Test {
protected:
    MotorTest();
    void TearDown() override;

    // A GPIO line's value file ("/sys/class/gpio/gpioN/value").
    static std::string gpioPath(int line);
    static void setGpio(int line, const std::string& content);
    static void removeGpio(int line);
    // The file's content, or "<missing>".
    static std::string gpio(int line);
    // A file of `size` bytes (byte i = (i * 7 + 3) mod 256) at a fixed path of the root.
    static Bytes writeImage(const std::string& path, size_t size);

    tvhost::devices::sim::SimulatedDevices devices;
    tvhost::devices::sim::Qz14Controller qz14;
    tvhost::devices::sim::Qy310Controller qy310;
    tvhost::devices::sim::Qz14Controller qz880;  // the QZ14 controller on "/dev/i2c-1"
    tvhost::devices::sim::PinDevice pin{"PIN_CAM_DET_SOC", 1};
    tvhost::devices::sim::FakeClock clock;
    MotorSeams seams{&devices, &clock};
};

}  // namespace android::zstreaming::testing
