// Proxy and stub of IZCameraMotor, expanded from its call table.
#include <zep/zstreaming/IZCameraMotor.h>

namespace zep::zstreaming {

IMPLEMENT_META_INTERFACE(ZCameraMotor, "zep.zstreaming.IZCameraMotor")

#define ZSTREAMING_PROXY(code, name, params, args)                                                 \
    ::android::binder::Status BpZCameraMotor::name params {                                        \
        return wire::proxyCall(remote(), IZCameraMotor::descriptor, code, ZSTREAMING_LIST(args)); \
    }
ZEP_ZSTREAMING_CAMERA_MOTOR_CALLS(ZSTREAMING_PROXY)
#undef ZSTREAMING_PROXY

::android::status_t BnZCameraMotor::onTransact(uint32_t code, const ::android::Parcel& data,
                                               ::android::Parcel* reply, uint32_t flags) {
    switch (code) {
#define ZSTREAMING_STUB(code, name, params, args)                         \
    case code:                                                            \
        if (!data.enforceInterface(IZCameraMotor::descriptor)) return ::android::BAD_TYPE; \
        return wire::stubCall(this, &IZCameraMotor::name, data, reply);
        ZEP_ZSTREAMING_CAMERA_MOTOR_CALLS(ZSTREAMING_STUB)
#undef ZSTREAMING_STUB
        default:
            return ::android::BBinder::onTransact(code, data, reply, flags);
    }
}

}  // namespace zep::zstreaming
