// Binder class, dispatcher and client proxy of ITvDisplayManagerService.
#include <aidl/com/zep/tv/display/ITvDisplayManagerService.h>

namespace aidl::com::zep::tv::display {

// Connects the service interface to binder in both directions from one operation table,
// ZTV_TV_DISPLAY_OPERATIONS. The table is expanded once into the dispatcher's cases and once into
// the proxy's methods, so both sides share codes and signatures. An incoming call goes from the
// class's transact hook to the local object's method, and an outgoing one from a proxy method to
// transact.
const char* ITvDisplayManagerService::descriptor = "com.zep.tv.display.ITvDisplayManagerService";

namespace {

// The transact hook: unknown codes (0, 194 and beyond, the version and hash codes of versioned
// interfaces) answer unknown-transaction with an empty reply.
binder_status_t _aidl_onTransact(AIBinder* binder, transaction_code_t code, const AParcel* in,
                                 AParcel* out) {
    std::shared_ptr<ITvDisplayManagerService> self =
        ::ztv::localObject<ITvDisplayManagerService>(binder);
    // Without a local object behind the binder there is nothing to call.
    if (self == nullptr) return STATUS_UNKNOWN_TRANSACTION;
    switch (code) {
// Each table row becomes one case; two rows with the same code would not compile.
#define ZTV_DISPATCH(name, sig, kind, library, method)     \
    case ITvDisplayManagerService::TRANSACTION_##name:      \
        return ::ztv::dispatch(self.get(), &ITvDisplayManagerService::name, in, out);
        ZTV_TV_DISPLAY_OPERATIONS(ZTV_DISPATCH)
#undef ZTV_DISPATCH
        default:
            return STATUS_UNKNOWN_TRANSACTION;
    }
}

// Built during static initialisation; the descriptor is a constant pointer and is already set by
// then.
AIBinder_Class* const kClass =
    ::ztv::defineClass<ITvDisplayManagerService>(ITvDisplayManagerService::descriptor, _aidl_onTransact);

}  // namespace

const AIBinder_Class* ITvDisplayManagerService::binderClass() { return kClass; }

// kClass is handed over as the class the binder is to be associated with.
std::shared_ptr<ITvDisplayManagerService> ITvDisplayManagerService::fromBinder(
    const ::ndk::SpAIBinder& binder) {
    return ::ztv::fromBinder<ITvDisplayManagerService, BpTvDisplayManagerService>(binder, kClass);
}

BpTvDisplayManagerService::BpTvDisplayManagerService(const ::ndk::SpAIBinder& binder)
    : BpCInterface(binder) {}

// _aidl_return is the name ZTV_PARAMS must give the result parameter.
#define ZTV_PROXY(name, sig, kind, library, method)                                           \
    ::ndk::ScopedAStatus BpTvDisplayManagerService::name(ZTV_PARAMS(sig)) {                    \
        return ::ztv::transact(asBinder(), TRANSACTION_##name, _aidl_return ZTV_ARGS(sig)); \
    }
ZTV_TV_DISPLAY_OPERATIONS(ZTV_PROXY)
#undef ZTV_PROXY

}  // namespace aidl::com::zep::tv::display
