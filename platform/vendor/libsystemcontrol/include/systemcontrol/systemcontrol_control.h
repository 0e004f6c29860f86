// Control surface of the system-control stand-in, for tests and the host run.
#pragma once

namespace systemcontrol::control {

// getInstance gives null while set.
void setNoInstance(bool none);
// How many times getInstance was called in this process.
int instanceCalls();
// Forgets the calls and the setting.
void reset();

}  // namespace systemcontrol::control
