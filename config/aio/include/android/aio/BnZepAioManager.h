// The local half of IZepAioManager: services derive from it.
#pragma once

#include <binder/IInterface.h>

#include <android/aio/IZepAioManager.h>

namespace android {
namespace aio {

class BnZepAioManager : public ::android::BnInterface<IZepAioManager> {
  public:
    enum : uint32_t {
        ZEP_AIO_BEFORE_FIRST_TRANSACTION = ::android::IBinder::FIRST_CALL_TRANSACTION - 1,
#define ZEP_AIO_CODE(name, ...) TRANSACTION_##name,
        ZEP_AIO_MANAGER_OPERATIONS(ZEP_AIO_CODE)
#undef ZEP_AIO_CODE
    };

    BnZepAioManager();
    // Codes of the interface after the token check; every other code to the base binder.
    ::android::status_t onTransact(uint32_t _aidl_code, const ::android::Parcel& _aidl_data,
                                   ::android::Parcel* _aidl_reply, uint32_t _aidl_flags) override;
};

}  // namespace aio
}  // namespace android
