// The pauses of a device protocol, behind one seam, so that a test can let minutes of polling
// pass at once.
#pragma once

#include <chrono>

namespace tvhost::devices {

class Clock {
public:
    virtual ~Clock() = default;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

// Sleeps for real.
Clock& systemClock();

}  // namespace tvhost::devices
