// The body of a worker thread of the camera service, and the start routine every thread runs.
#pragma once

namespace android::zstreaming {

class ThreadObject {
public:
    virtual ~ThreadObject() = default;
    // 0 when done, negative on error. The meaning of the two pointers is the owner's.
    virtual int selfProcess(void* data1, void* data2) = 0;
};

// Start routine: runs arg->selfProcess(nullptr, nullptr) and ends the thread with its result as
// the exit status (the pointer value is the int; -1 for a null arg).
void* threadWork(void* arg);

}  // namespace android::zstreaming
