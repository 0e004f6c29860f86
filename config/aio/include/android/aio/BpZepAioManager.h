// The proxy half of IZepAioManager: calls a remote service.
#pragma once

#include <binder/IInterface.h>

#include <android/aio/IZepAioManager.h>

namespace android {
namespace aio {

class BpZepAioManager : public ::android::BpInterface<IZepAioManager> {
  public:
    explicit BpZepAioManager(const ::android::sp<::android::IBinder>& _aidl_impl);
    ~BpZepAioManager() override = default;

#define ZEP_AIO_PROXY(name, params, ...) ::android::binder::Status name params override;
    ZEP_AIO_MANAGER_OPERATIONS(ZEP_AIO_PROXY)
#undef ZEP_AIO_PROXY
};

}  // namespace aio
}  // namespace android
