// What the motor drivers reach the hardware through: device nodes and the pauses of their
// protocols. The system's are the kernel and real sleeps; tests put simulated ones.
#pragma once

#include <tvhost/devices/clock.h>
#include <tvhost/devices/device_calls.h>

namespace android::zstreaming {

struct MotorSeams {
    tvhost::devices::DeviceCalls* device;
    tvhost::devices::Clock* clock;
};

inline MotorSeams systemMotorSeams() {
    return {&tvhost::devices::systemDeviceCalls(), &tvhost::devices::systemClock()};
}

}  // namespace android::zstreaming
