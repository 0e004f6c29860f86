// IZepComponentService's binder class, transaction handler and proxy, in the shape the interface
// generator gives NDK back-end code.
#include <aidl/com/zep/component/BnZepComponentService.h>
#include <aidl/com/zep/component/BpZepComponentService.h>

#include <android/binder_parcel_utils.h>

namespace aidl::com::zep::component {

// The binder class is defined with this name. The runtime writes it as the token of a prepared
// request and compares it when the request arrives, so both processes must use the same text.
const char* IZepComponentService::descriptor = "com.zep.component.IZepComponentService";

namespace {

// A local binder's user data: a strong reference to the service it serves.
struct LocalService {
    // Keeps the service alive for as long as its binder exists, even after its other owners have
    // let go.
    std::shared_ptr<BnZepComponentService> service;
};

// The argument is the pointer createBinder hands to AIBinder_new. It must have been a
// BnZepComponentService* before it became void*, since the cast back adjusts nothing. ref() needs
// an object already owned by a shared pointer, as SharedRefBase::make gives.
void* onCreate(void* args) {
    return new LocalService{static_cast<BnZepComponentService*>(args)->ref<BnZepComponentService>()};
}

// Runs when the binder is destroyed. This may drop the last reference to the service and so
// destroy it too.
void onDestroy(void* userData) {
    delete static_cast<LocalService*>(userData);
}

// Null for a remote binder, which has no user data in this process. The returned copy holds the
// service while the caller uses it.
std::shared_ptr<BnZepComponentService> localService(AIBinder* binder) {
    auto* local = static_cast<LocalService*>(AIBinder_getUserData(binder));
    return local != nullptr ? local->service : nullptr;
}

binder_status_t onDump(AIBinder* binder, int fd, const char** args, uint32_t numArgs) {
    std::shared_ptr<BnZepComponentService> service = localService(binder);
    // Without a local service there is nothing to print, which counts as success.
    return service != nullptr ? service->dump(fd, args, numArgs) : STATUS_OK;
}

binder_status_t onShellCommand(AIBinder* binder, int in, int out, int err, const char** argv,
                               uint32_t argc) {
    std::shared_ptr<BnZepComponentService> service = localService(binder);
    return service != nullptr ? service->handleShellCommand(in, out, err, argv, argc) : STATUS_OK;
}

// Overloaded on the result type so that writeReply can serve all operations. A new result type
// needs an overload here and a matching readResult for the proxy.
binder_status_t writeResult(AParcel* out, const std::string& value) {
    return ::ndk::AParcel_writeString(out, value);
}

// Has to stand before the template that uses it: a bool brings no namespace in which a later
// overload could be found.
binder_status_t writeResult(AParcel* out, bool value) {
    return AParcel_writeBool(out, value);
}

// The status header, then the result when the call succeeded.
template <typename T>
binder_status_t writeReply(AParcel* out, const ::ndk::ScopedAStatus& status, const T& result) {
    binder_status_t written = AParcel_writeStatusHeader(out, status.get());
    // A failed call whose header was written still returns STATUS_OK, because the exception in the
    // header is the reply. Returning an error here would make the caller see a transport failure
    // in its place.
    if (written != STATUS_OK || !AStatus_isOk(status.get())) return written;
    return writeResult(out, result);
}

// The runtime has checked the interface token; a request that cannot be read ends the
// transaction with the read's status and the call is not made.
binder_status_t _aidl_onTransact(AIBinder* _aidl_binder, transaction_code_t _aidl_code,
                                 const AParcel* _aidl_in, AParcel* _aidl_out) {
    std::shared_ptr<BnZepComponentService> _aidl_impl = localService(_aidl_binder);
    if (_aidl_impl == nullptr) return STATUS_UNKNOWN_TRANSACTION;
    // Stays in force for a code that no case below handles.
    binder_status_t _aidl_ret_status = STATUS_UNKNOWN_TRANSACTION;
    switch (_aidl_code) {
        case IZepComponentService::TRANSACTION_doGetConfigComponentVersion: {
            std::string _aidl_return;
            ::ndk::ScopedAStatus _aidl_status = _aidl_impl->doGetConfigComponentVersion(&_aidl_return);
            _aidl_ret_status = writeReply(_aidl_out, _aidl_status, _aidl_return);
            break;
        }
        case IZepComponentService::TRANSACTION_doGetConfigComponentInfo: {
            std::string _aidl_return;
            ::ndk::ScopedAStatus _aidl_status = _aidl_impl->doGetConfigComponentInfo(&_aidl_return);
            _aidl_ret_status = writeReply(_aidl_out, _aidl_status, _aidl_return);
            break;
        }
        case IZepComponentService::TRANSACTION_doCheckConfigComponentVersion: {
            std::string in_otaComponent;
            std::string in_otaRevision;
            // Preset so that a service which reports success without setting the result still
            // sends a defined value.
            bool _aidl_return = false;
            // The strings are read in the order the proxy writes them, component before revision.
            // Both have the same type, so swapping them on one side would go unnoticed by the
            // parcel.
            _aidl_ret_status = ::ndk::AParcel_readString(_aidl_in, &in_otaComponent);
            if (_aidl_ret_status != STATUS_OK) break;
            _aidl_ret_status = ::ndk::AParcel_readString(_aidl_in, &in_otaRevision);
            if (_aidl_ret_status != STATUS_OK) break;
            ::ndk::ScopedAStatus _aidl_status =
                _aidl_impl->doCheckConfigComponentVersion(in_otaComponent, in_otaRevision, &_aidl_return);
            _aidl_ret_status = writeReply(_aidl_out, _aidl_status, _aidl_return);
            break;
        }
    }
    return _aidl_ret_status;
}

AIBinder_Class* defineClass() {
    AIBinder_Class* clazz =
        AIBinder_Class_define(IZepComponentService::descriptor, onCreate, onDestroy, _aidl_onTransact);
    // The hooks must be set before the first binder of the class is created, so they are attached
    // as part of the definition.
    AIBinder_Class_setOnDump(clazz, onDump);
    AIBinder_Class_setHandleShellCommand(clazz, onShellCommand);
    return clazz;
}

// Made once, while the library or program is loaded. The descriptor it needs is initialised with a
// constant and therefore already set at that point. Creating a service's binder and recognising a
// received one both rely on this one class.
AIBinder_Class* const _g_aidl_clazz = defineClass();

binder_status_t readResult(const AParcel* in, std::string* value) {
    return ::ndk::AParcel_readString(in, value);
}

binder_status_t readResult(const AParcel* in, bool* value) {
    return AParcel_readBool(in, value);
}

// One call from a proxy: token and arguments, the transaction, then the status header and the
// result. A remote side that does not know the code leaves the call to the default
// implementation when one is set.
template <typename Write, typename T, typename Fallback>
::ndk::ScopedAStatus transactCall(const ::ndk::SpAIBinder& binder, transaction_code_t code,
                                  Write writeArguments, T* result, Fallback fallback) {
    ::ndk::ScopedAParcel _aidl_in;
    ::ndk::ScopedAParcel _aidl_out;
    // Creates the request parcel and writes the token into it, so the arguments come after the
    // token. Each later step runs only if the one before it succeeded.
    binder_status_t _aidl_ret_status = AIBinder_prepareTransaction(binder.get(), _aidl_in.getR());
    if (_aidl_ret_status == STATUS_OK) _aidl_ret_status = writeArguments(_aidl_in.get());
    if (_aidl_ret_status == STATUS_OK) {
        // Takes over the request parcel, sent or not, so it cannot be used again after this call.
        _aidl_ret_status = AIBinder_transact(binder.get(), code, _aidl_in.getR(), _aidl_out.getR(), 0);
        if (_aidl_ret_status == STATUS_UNKNOWN_TRANSACTION && IZepComponentService::getDefaultImpl()) {
            // The fallback gets the caller's own arguments and result pointer, not the parcels,
            // and its status is returned as it is. Other failures, such as a dead remote process,
            // do not come here and are reported to the caller.
            return fallback(*IZepComponentService::getDefaultImpl());
        }
    }
    if (_aidl_ret_status != STATUS_OK) return ::ndk::ScopedAStatus::fromStatus(_aidl_ret_status);
    ::ndk::ScopedAStatus _aidl_status;
    _aidl_ret_status = AParcel_readStatusHeader(_aidl_out.get(), _aidl_status.getR());
    if (_aidl_ret_status != STATUS_OK) return ::ndk::ScopedAStatus::fromStatus(_aidl_ret_status);
    // The stub writes no result behind a failed status, so reading on would fail and hide the
    // service's own error. The caller's result is left as it was.
    if (!_aidl_status.isOk()) return _aidl_status;
    _aidl_ret_status = readResult(_aidl_out.get(), result);
    // A reply that says OK but lacks a readable result is turned into a failure, so an OK status
    // means that the result was filled.
    if (_aidl_ret_status != STATUS_OK) return ::ndk::ScopedAStatus::fromStatus(_aidl_ret_status);
    return _aidl_status;
}

// Stands in as the argument writer for operations without arguments; the request then holds the
// token alone.
binder_status_t noArguments(AParcel*) {
    return STATUS_OK;
}

::ndk::ScopedAStatus unknownTransaction() {
    return ::ndk::ScopedAStatus::fromStatus(STATUS_UNKNOWN_TRANSACTION);
}

}  // namespace

// One for the whole process, consulted by every proxy when the remote side does not know a code.
std::shared_ptr<IZepComponentService> IZepComponentService::default_impl;

IZepComponentService::IZepComponentService() = default;
IZepComponentService::~IZepComponentService() = default;

std::shared_ptr<IZepComponentService> IZepComponentService::fromBinder(const ::ndk::SpAIBinder& binder) {
    // The association must succeed before the binder can be used for calls of this interface. It
    // fails when the binder carries another descriptor, and the caller then gets null.
    if (binder.get() == nullptr || !AIBinder_associateClass(binder.get(), _g_aidl_clazz)) return nullptr;
    if (!AIBinder_isRemote(binder.get())) {
        // In the service's own process the object itself is returned, so calls are plain virtual
        // calls without parcels.
        if (std::shared_ptr<BnZepComponentService> local = localService(binder.get())) return local;
    }
    return ::ndk::SharedRefBase::make<BpZepComponentService>(binder);
}

binder_status_t IZepComponentService::writeToParcel(
    AParcel* parcel, const std::shared_ptr<IZepComponentService>& instance) {
    // A null instance is written as a null binder, which readFromParcel accepts.
    return AParcel_writeStrongBinder(parcel, instance ? instance->asBinder().get() : nullptr);
}

binder_status_t IZepComponentService::readFromParcel(
    const AParcel* parcel, std::shared_ptr<IZepComponentService>* instance) {
    ::ndk::SpAIBinder binder;
    // STATUS_OK does not promise an instance: a null binder and one of another interface both give
    // null through fromBinder, so the caller has to check the pointer as well.
    binder_status_t status = ::ndk::AParcel_readNullableStrongBinder(parcel, &binder);
    if (status != STATUS_OK) return status;
    *instance = fromBinder(binder);
    return STATUS_OK;
}

bool IZepComponentService::setDefaultImpl(const std::shared_ptr<IZepComponentService>& impl) {
    // The first non-null implementation wins. A second call returns false and changes nothing, and
    // a null is refused without using up the one chance.
    if (default_impl || !impl) return false;
    default_impl = impl;
    return true;
}

const std::shared_ptr<IZepComponentService>& IZepComponentService::getDefaultImpl() {
    // A reference to the stored pointer itself, so it is null until a default has been set.
    return default_impl;
}

::ndk::ScopedAStatus IZepComponentServiceDefault::doGetConfigComponentVersion(std::string*) {
    return unknownTransaction();
}

::ndk::ScopedAStatus IZepComponentServiceDefault::doGetConfigComponentInfo(std::string*) {
    return unknownTransaction();
}

::ndk::ScopedAStatus IZepComponentServiceDefault::doCheckConfigComponentVersion(const std::string&,
                                                                               const std::string&,
                                                                               bool*) {
    return unknownTransaction();
}

::ndk::SpAIBinder IZepComponentServiceDefault::asBinder() {
    // No binder stands behind this implementation, so writing it to a parcel writes a null binder.
    return ::ndk::SpAIBinder();
}

bool IZepComponentServiceDefault::isRemote() {
    return false;
}

BnZepComponentService::BnZepComponentService() = default;
BnZepComponentService::~BnZepComponentService() = default;

::ndk::SpAIBinder BnZepComponentService::createBinder() {
    // AIBinder_new passes the pointer to onCreate before it returns, which is where the binder
    // takes its strong reference. SpAIBinder then owns the reference that AIBinder_new returned.
    return ::ndk::SpAIBinder(AIBinder_new(_g_aidl_clazz, static_cast<void*>(this)));
}

BpZepComponentService::BpZepComponentService(const ::ndk::SpAIBinder& binder) : BpCInterface(binder) {}
BpZepComponentService::~BpZepComponentService() = default;

::ndk::ScopedAStatus BpZepComponentService::doGetConfigComponentVersion(std::string* _aidl_return) {
    // The result pointer is given twice: once for the value read from the reply, once captured for
    // the fallback. Capturing by reference is enough, because transactCall runs the lambda before
    // it returns.
    return transactCall(asBinder(), TRANSACTION_doGetConfigComponentVersion, noArguments, _aidl_return,
                        [&](IZepComponentService& impl) {
                            return impl.doGetConfigComponentVersion(_aidl_return);
                        });
}

::ndk::ScopedAStatus BpZepComponentService::doGetConfigComponentInfo(std::string* _aidl_return) {
    return transactCall(asBinder(), TRANSACTION_doGetConfigComponentInfo, noArguments, _aidl_return,
                        [&](IZepComponentService& impl) {
                            return impl.doGetConfigComponentInfo(_aidl_return);
                        });
}

::ndk::ScopedAStatus BpZepComponentService::doCheckConfigComponentVersion(
    const std::string& in_otaComponent, const std::string& in_otaRevision, bool* _aidl_return) {
    return transactCall(
        asBinder(), TRANSACTION_doCheckConfigComponentVersion,
        [&](AParcel* in) {
            binder_status_t status = ::ndk::AParcel_writeString(in, in_otaComponent);
            // The revision is written only if the component went in; otherwise the first error is
            // returned and nothing is sent.
            return status == STATUS_OK ? ::ndk::AParcel_writeString(in, in_otaRevision) : status;
        },
        _aidl_return,
        [&](IZepComponentService& impl) {
            return impl.doCheckConfigComponentVersion(in_otaComponent, in_otaRevision, _aidl_return);
        });
}

}  // namespace aidl::com::zep::component
