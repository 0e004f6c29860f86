// Suspend seam. A program that would write a state to the kernel's power interface calls
// suspend() instead. The host version never suspends this machine: it records the request in
// <runtime>/power/requests and returns when the wake-up armed by a simulated device (a DSP timer,
// for one) is due, as the target returns from suspend when a wake source fires.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace tvhost::power {

// Arms the wake-up of the next suspend: it is due `after` from now, and `fired` runs on the
// suspending thread when it ends that suspend. A later call replaces an earlier one.
void armWakeup(const std::string& source, std::chrono::milliseconds after, std::function<void()> fired);

// Drops an armed wake-up, if any.
void disarmWakeup();

// Suspends to `state` ("mem", "freeze" or "standby") and returns 0 once woken. -1 with errno set
// when the state is unknown (EINVAL) or nothing is armed that would wake the system (EAGAIN): the
// target would then sleep until a key press, which a host run has not got.
int suspend(const std::string& state);

// Where requests and wake-ups are recorded, one line each.
std::string requestLogPath();

}  // namespace tvhost::power
