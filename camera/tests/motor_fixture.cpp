// The motor tests' fixture.
#include "motor_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <tvhost/testing.h>

namespace android::zstreaming::testing {

using tvhost::devices::sim::Qy310Controller;
using tvhost::devices::sim::Qz14Controller;

// Connects the simulated controllers and the pin to the device paths that the drivers open, and
// keeps GPIO lines as files under the private root. Drivers built from `seams` reach these
// simulations and the fake clock. After each test TearDown deletes the files and checks that every
// device was closed, so nothing carries over.
MotorTest::MotorTest() {
    devices.bus("/dev/i2c-2").attach(Qz14Controller::kAddress, &qz14);
    devices.bus("/dev/i2c-2").attach(Qy310Controller::kAddress, &qy310);
    devices.bus("/dev/i2c-1").attach(Qz14Controller::kAddress, &qz880);
    devices.addDevice("/dev/tulma_gpio", &pin);
}

void MotorTest::TearDown() {
    std::filesystem::remove_all(tvhost::testing::rootDir() + "/sys");
    std::filesystem::remove_all(tvhost::testing::rootDir() + "/firmware");
    EXPECT_EQ(devices.openDescriptors(), 0) << "a device was left open";
}

std::string MotorTest::gpioPath(int line) {
    return "/sys/class/gpio/gpio" + std::to_string(line) + "/value";
}

void MotorTest::setGpio(int line, const std::string& content) {
    tvhost::testing::writeRootFile(gpioPath(line), content);
}

void MotorTest::removeGpio(int line) {
    // Removing a line that is already missing is no error, so tests may call this in any state.
    std::filesystem::remove(tvhost::testing::rootDir() + gpioPath(line));
}

std::string MotorTest::gpio(int line) {
    std::ifstream in(tvhost::testing::rootDir() + gpioPath(line));
    if (!in) return "<missing>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Bytes MotorTest::writeImage(const std::string& path, size_t size) {
    Bytes image(size);
    // The cast keeps the low 8 bits: byte 36 is 255, and byte 37 is 262 - 256 = 6.
    for (size_t i = 0; i < size; ++i) image[i] = uint8_t(i * 7 + 3);
    tvhost::testing::writeRootFile(path, std::string(image.begin(), image.end()));
    return image;
}

}  // namespace android::zstreaming::testing
