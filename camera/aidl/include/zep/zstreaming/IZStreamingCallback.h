// The listener interface "zep.zstreaming.IZStreamingCallback", implemented by apps: the camera's
// AI data, protobuf messages and frames. All three calls are two-way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <binder/IInterface.h>
#include <binder/Status.h>

#include <zep/zstreaming/aidl_wire.h>

// X(code, name, parameters, arguments): one row per call, in transaction-code order.
#define ZEP_ZSTREAMING_CALLBACK_CALLS(X)                                                          \
    X(1, onAiData, (const std::string& data), (data))                                            \
    X(2, onProtoBuf, (const std::vector<uint8_t>& data), (data))                                 \
    X(3, onFrame, (int32_t count, int32_t param, const std::vector<uint8_t>& data), (count, param, data))

namespace zep::zstreaming {

class IZStreamingCallback : public ::android::IInterface {
public:
    DECLARE_META_INTERFACE(ZStreamingCallback)

    enum Call : uint32_t {
#define ZSTREAMING_CODE(code, name, params, args) TRANSACTION_##name = code,
        ZEP_ZSTREAMING_CALLBACK_CALLS(ZSTREAMING_CODE)
#undef ZSTREAMING_CODE
    };

#define ZSTREAMING_DECLARE(code, name, params, args) virtual ::android::binder::Status name params = 0;
    ZEP_ZSTREAMING_CALLBACK_CALLS(ZSTREAMING_DECLARE)
#undef ZSTREAMING_DECLARE
};

// A call the far side does not know goes to the default implementation, when one is registered.
class BpZStreamingCallback : public ::android::BpInterface<IZStreamingCallback> {
public:
    explicit BpZStreamingCallback(const ::android::sp<::android::IBinder>& remote)
        : ::android::BpInterface<IZStreamingCallback>(remote) {}

#define ZSTREAMING_DECLARE(code, name, params, args) ::android::binder::Status name params override;
    ZEP_ZSTREAMING_CALLBACK_CALLS(ZSTREAMING_DECLARE)
#undef ZSTREAMING_DECLARE
};

class BnZStreamingCallback : public ::android::BnInterface<IZStreamingCallback> {
protected:
    ::android::status_t onTransact(uint32_t code, const ::android::Parcel& data,
                                   ::android::Parcel* reply, uint32_t flags) override;
};

}  // namespace zep::zstreaming
