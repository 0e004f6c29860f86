// ProcessState and IPCThreadState over the transport's process.
#include <binder/IPCThreadState.h>
#include <binder/ProcessState.h>

#include <tvhost/binder/service_manager.h>
#include <tvhost/ipc/process.h>

#include "binder_internal.h"

namespace android {

using tvhost::ipc::Process;

// Backs libbinder's process-wide and per-thread objects with the transport: pool and
// context-object calls go to the one tvhost Process, identity calls to the transport's calling
// identity. Neither class keeps data of its own here, so callers of self() all act on that shared
// state. The single ProcessState sits behind a heap pointer that is never freed, which keeps it
// usable while other statics are being destroyed at exit.
sp<ProcessState> ProcessState::self() {
    static sp<ProcessState>* instance = new sp<ProcessState>(sp<ProcessState>::make());
    return *instance;
}

sp<ProcessState> ProcessState::selfOrNull() {
    return self();
}

sp<ProcessState> ProcessState::initWithDriver(const char*) {
    return self();
}

sp<IBinder> ProcessState::getContextObject(const sp<IBinder>&) {
    std::shared_ptr<tvhost::ipc::Remote> manager = Process::self().wellKnown(tvhost::binder::sm::kEndpoint);
    // The service manager is wrapped as the remote with handle 0. If its endpoint gives no remote,
    // the caller gets null.
    return manager == nullptr ? nullptr : internal::fromObject(tvhost::ipc::Object::ofRemote(0, manager));
}

void ProcessState::startThreadPool() {
    Process::self().startThreadPool();
}

status_t ProcessState::setThreadPoolMaxThreadCount(size_t maxThreads) {
    Process::self().setMaxThreads(maxThreads);
    return NO_ERROR;
}

size_t ProcessState::getThreadPoolMaxThreadCount() const {
    return Process::self().maxThreads();
}

bool ProcessState::isThreadPoolStarted() const {
    return Process::self().threadPoolStarted();
}

void ProcessState::giveThreadPoolName() {}

String8 ProcessState::getDriverName() {
    return String8("/dev/binder");
}

IPCThreadState* IPCThreadState::self() {
    // One object per thread, so the pointer must not be kept past the end of the thread that asked
    // for it.
    thread_local IPCThreadState state;
    return &state;
}

IPCThreadState* IPCThreadState::selfOrNull() {
    return self();
}

sp<ProcessState> IPCThreadState::process() {
    return ProcessState::self();
}

pid_t IPCThreadState::getCallingPid() const {
    return tvhost::ipc::callingIdentity().pid;
}

uid_t IPCThreadState::getCallingUid() const {
    return tvhost::ipc::callingIdentity().uid;
}

int64_t IPCThreadState::clearCallingIdentity() {
    tvhost::ipc::CallingIdentity previous = tvhost::ipc::setCallingIdentity({getpid(), getuid()});
    // The uid fills the high 32 bits and the pid the low 32: uid 1000 and pid 1234 give
    // 0x3E8000004D2. The pid is made unsigned first, since a negative one would be sign-extended
    // over the uid.
    return (static_cast<int64_t>(previous.uid) << 32) | static_cast<uint32_t>(previous.pid);
}

void IPCThreadState::restoreCallingIdentity(int64_t token) {
    // Undoes the packing of clearCallingIdentity(), so only a token from there makes sense here.
    tvhost::ipc::setCallingIdentity({static_cast<pid_t>(static_cast<uint32_t>(token)),
                                     static_cast<uid_t>(static_cast<uint64_t>(token) >> 32)});
}

void IPCThreadState::disableBackgroundScheduling(bool) {}

bool IPCThreadState::backgroundSchedulingDisabled() {
    return false;
}

void IPCThreadState::joinThreadPool(bool) {
    Process::self().joinThreadPool();
}

}  // namespace android
