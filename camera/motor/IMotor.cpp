// The driver choice and the transfers every driver shares.
#define LOG_TAG "CameraMotor-IMotor"

#include "motor/IMotor.h"

#include <atomic>

#include <log/log.h>

#include "motor/MotorQY310.h"
#include "motor/MotorQZ14.h"
#include "motor/MotorQZ880Max.h"
#include "motor/motor_gpio.h"

namespace android::zstreaming {
namespace {

// Chooses one motor driver for the process from the client's type string and keeps it for all
// later callers. getInstance searches a fixed table under a lock and stores the driver it creates;
// instance and is_support_motor only read that pointer. The I2C transfers pass the object's own
// bus() to shared helpers, so drivers need not repeat it.
struct MotorModel {
    const char* type;  // found anywhere in the client's type
    IMotor* (*create)(const MotorSeams& seams);
};

// Gives each driver's constructor the same plain function signature, so the table can hold them
// side by side.
template <typename Driver>
IMotor* create(const MotorSeams& seams) {
    return new Driver(seams);
}

// Searched in this order; the first found decides.
constexpr MotorModel kMotorModels[] = {
        {"MT9652-QY310", create<MotorQY310>},
        {"MT9652-QZ7", create<MotorQY310>},
        {"MT9652-QZ14", create<MotorQZ14>},
        {"RTD51M-QW5", create<MotorQZ880Max>},
};

std::mutex gInstanceLock;
// Written under gInstanceLock but atomic, so instance and is_support_motor can read it without the
// lock.
std::atomic<IMotor*> gInstance{nullptr};

}  // namespace

// Reads and writes start out with the same device address.
IMotor::IMotor(const char* device, int address, const MotorSeams& seams)
    : mDevice(device), mReadAddress(address), mWriteAddress(address), mSeams(seams) {}

IMotor* IMotor::getInstance(std::string type) {
    return getInstance(std::move(type), systemMotorSeams());
}

IMotor* IMotor::getInstance(std::string type, const MotorSeams& seams) {
    std::lock_guard<std::mutex> lock(gInstanceLock);
    IMotor* existing = gInstance.load();
    // Once a driver exists, the type is ignored, even an empty or different one.
    if (existing != nullptr) return existing;
    ALOGI("func=%s, type = %s", "getInstance", type.c_str());
    if (type.empty()) return nullptr;
    for (const MotorModel& model : kMotorModels) {
        // A match anywhere counts: a type such as "MT9652-QZ7-B" selects MotorQY310.
        if (type.find(model.type) == std::string::npos) continue;
        IMotor* driver = model.create(seams);
        gInstance = driver;
        return driver;
    }
    // Nothing is stored for an unknown type, so a later call with a known one can still create the
    // driver.
    return nullptr;
}

IMotor* IMotor::instance() {
    return gInstance.load();
}

bool IMotor::is_support_motor() {
    return gInstance.load() != nullptr;
}

int IMotor::mtk_get_switch_status() {
    ALOGI("func=%s", "mtk_get_switch_status");
    int status = motor_gpio_get_switch_status();
    ALOGI("func=%s, status = %d", "mtk_get_switch_status", status);
    return status;
}

int IMotor::motor_iic_read(uint8_t reg, uint8_t* buf, int len) {
    return iic_read(bus(), reg, buf, len);
}

int IMotor::motor_iic_write_data(int reg, const uint8_t* data, int len) {
    return iic_write_data(bus(), reg, data, len);
}

int IMotor::motor_iic_write_status(int reg, uint8_t value) {
    return iic_write_status(bus(), reg, value);
}

}  // namespace android::zstreaming
