// The calling thread's side of hwbinder: who sent the call being served, and joining the pool.
#pragma once

#include <sys/types.h>

namespace android {
namespace hardware {

class IPCThreadState {
public:
    static IPCThreadState* self();

    // The pid and uid of the process whose call this thread serves (this process otherwise),
    // from the caller's socket credentials.
    pid_t getCallingPid() const;
    uid_t getCallingUid() const;

    // Serves incoming calls on this thread for the life of the process.
    void joinThreadPool(bool isMain = true);

private:
    IPCThreadState() = default;
};

}  // namespace hardware
}  // namespace android
