// Proxies and stubs of IZStreaming and IZStreamingCallback, expanded from their call tables.
#include <zep/zstreaming/IZStreaming.h>
#include <zep/zstreaming/IZStreamingCallback.h>

namespace zep::zstreaming {

IMPLEMENT_META_INTERFACE(ZStreaming, "zep.zstreaming.IZStreaming")
IMPLEMENT_META_INTERFACE(ZStreamingCallback, "zep.zstreaming.IZStreamingCallback")

#define ZSTREAMING_PROXY(code, name, params, args)                                               \
    ::android::binder::Status BpZStreaming::name params {                                        \
        return wire::proxyCall(remote(), IZStreaming::descriptor, code, ZSTREAMING_LIST(args)); \
    }
ZEP_ZSTREAMING_STREAMING_CALLS(ZSTREAMING_PROXY)
#undef ZSTREAMING_PROXY

#define ZSTREAMING_PROXY(code, name, params, args)                                                   \
    ::android::binder::Status BpZStreamingCallback::name params {                                    \
        return wire::proxyCallOr(                                                                    \
                [&]() -> std::optional<::android::binder::Status> {                                  \
                    const auto& fallback = IZStreamingCallback::getDefaultImpl();                    \
                    if (fallback == nullptr) return std::nullopt;                                    \
                    return fallback->name(ZSTREAMING_LIST(args));                                    \
                },                                                                                   \
                remote(), IZStreamingCallback::descriptor, code, ZSTREAMING_LIST(args));             \
    }
ZEP_ZSTREAMING_CALLBACK_CALLS(ZSTREAMING_PROXY)
#undef ZSTREAMING_PROXY

#define ZSTREAMING_STUB(Interface, code, name)                                                \
    case code:                                                                                \
        if (!data.enforceInterface(Interface::descriptor)) return ::android::BAD_TYPE;        \
        return wire::stubCall(this, &Interface::name, data, reply);

::android::status_t BnZStreaming::onTransact(uint32_t code, const ::android::Parcel& data,
                                             ::android::Parcel* reply, uint32_t flags) {
    switch (code) {
#define ZSTREAMING_CASE(code, name, params, args) ZSTREAMING_STUB(IZStreaming, code, name)
        ZEP_ZSTREAMING_STREAMING_CALLS(ZSTREAMING_CASE)
#undef ZSTREAMING_CASE
        default:
            return ::android::BBinder::onTransact(code, data, reply, flags);
    }
}

::android::status_t BnZStreamingCallback::onTransact(uint32_t code, const ::android::Parcel& data,
                                                     ::android::Parcel* reply, uint32_t flags) {
    switch (code) {
#define ZSTREAMING_CASE(code, name, params, args) ZSTREAMING_STUB(IZStreamingCallback, code, name)
        ZEP_ZSTREAMING_CALLBACK_CALLS(ZSTREAMING_CASE)
#undef ZSTREAMING_CASE
        default:
            return ::android::BBinder::onTransact(code, data, reply, flags);
    }
}

#undef ZSTREAMING_STUB

}  // namespace zep::zstreaming
