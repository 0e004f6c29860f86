// The calling thread's binder state: who it serves, and joining the pool.
#pragma once

#include <cstdint>

#include <sys/types.h>

#include <binder/ProcessState.h>
#include <utils/Errors.h>

namespace android {

class IPCThreadState {
  public:
    static IPCThreadState* self();
    static IPCThreadState* selfOrNull();

    sp<ProcessState> process();

    // The process whose call this thread serves (this process when it serves none), from the
    // caller's socket credentials.
    pid_t getCallingPid() const;
    uid_t getCallingUid() const;
    const char* getCallingSid() const { return nullptr; }

    // Calls made after this run as this process; the token gives the caller back.
    int64_t clearCallingIdentity();
    // Sets the identity a token holds: ((int64_t)uid << 32) | pid. Tests use it to act as a
    // caller of another uid on a local binder.
    void restoreCallingIdentity(int64_t token);

    void setStrictModePolicy(int32_t policy) { mStrictModePolicy = policy; }
    int32_t getStrictModePolicy() const { return mStrictModePolicy; }
    void disableBackgroundScheduling(bool disable);
    bool backgroundSchedulingDisabled();

    // The thread serves binder calls for the rest of the process's life.
    void joinThreadPool(bool isMain = true);
    // Nothing is buffered here; kept for callers that flush.
    void flushCommands() {}
    static void shutdown() {}

  private:
    IPCThreadState() = default;
    int32_t mStrictModePolicy = 0;
};

}  // namespace android
