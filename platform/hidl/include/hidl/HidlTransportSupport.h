// The transport side of the runtime: the binder thread pool, and what stubs ask about the process.
#pragma once

#include <cstddef>

#include <sys/types.h>

#include <hidl/HidlBinderSupport.h>
#include <hidl/ServiceManagement.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {
namespace hardware {

// Sets the size of the process's binder thread pool; with `callerWillJoin` the calling thread
// counts as one of them (it calls joinRpcThreadpool later). The pool starts here.
void configureRpcThreadpool(size_t maxThreads, bool callerWillJoin);
// Serves incoming calls on the calling thread; does not return.
void joinRpcThreadpool();

namespace details {

// Scheduling wishes and SID request of an implementation: none here.
int getMinSchedulerPolicy(const sp<hidl::base::V1_0::IBase>& object);
int getMinSchedulerPriority(const sp<hidl::base::V1_0::IBase>& object);
bool getRequestingSid(const sp<hidl::base::V1_0::IBase>& object);

// This process's pid, which it may share with debugging tools.
pid_t getPidIfSharable();
// The host build is a debuggable one.
bool debuggable();

}  // namespace details
}  // namespace hardware
}  // namespace android
