// IZepAioManager's statics, stub dispatch and proxy, expanded from the operation table.
#include <android/aio/BnZepAioManager.h>
#include <android/aio/BpZepAioManager.h>

#include <binder/Stability.h>

#include "aio_wire.h"

namespace android {
namespace aio {

// Connects both ends of the IZepAioManager binder interface. One operation table is expanded
// twice: into the stub's switch, which unpacks a request and calls the implementation, and into
// the proxy methods, which pack a request and send it. Both leave the marshalling to the wire
// helpers, so the two sides agree on codes, argument order and reply layout as long as they come
// from the same table.
IMPLEMENT_META_INTERFACE(ZepAioManager, u"android.aio.IZepAioManager")

const ::android::String16& IZepAioManager::SERVICE_NAME() {
    static const ::android::String16 value(u"aio");
    return value;
}

const ::android::String16& IZepAioManager::DEFAULT_FILE_VERSION() {
    static const ::android::String16 value(u"0001.0001");
    return value;
}

namespace wire {

status_t read(const Parcel& in, std::vector<PackageEntry>* entries) {
    int32_t count = 0;
    status_t status = in.readInt32(&count);
    if (status != OK) return status;
    if (count < 0) return UNEXPECTED_NULL;
    // An entry takes more than one byte, so a count above the bytes left cannot be honest data and
    // is refused before the loop.
    if (static_cast<size_t>(count) > in.dataAvail()) return BAD_VALUE;
    // Grown entry by entry: the count only bounds what the data can hold.
    entries->clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t present = 0;
        status = in.readInt32(&present);
        // An error here or below leaves the entries read so far in the vector; callers must go by
        // the status.
        if (status != OK) return status;
        if (present != 1) return UNEXPECTED_NULL;
        PackageEntry entry;
        status = entry.readFromParcel(&in);
        if (status != OK) return status;
        entries->push_back(std::move(entry));
    }
    return OK;
}

// Produces the layout that read expects: the count, then a present marker and the entry for each
// element.
status_t write(Parcel* out, const std::vector<PackageEntry>& entries) {
    return out->writeParcelableVector(entries);
}

}  // namespace wire

BnZepAioManager::BnZepAioManager() {
    ::android::internal::Stability::markCompilationUnit(this);
}

::android::status_t BnZepAioManager::onTransact(uint32_t _aidl_code, const ::android::Parcel& _aidl_data,
                                                ::android::Parcel* _aidl_reply, uint32_t _aidl_flags) {
    // A one-way call of a two-way code gets its reply written nowhere.
    ::android::Parcel _aidl_discarded;
    ::android::Parcel* _aidl_out = _aidl_reply != nullptr ? _aidl_reply : &_aidl_discarded;
    ::android::status_t _aidl_ret_status = ::android::OK;
    switch (_aidl_code) {
// Each operation becomes one case. The type of the member pointer picks the serve overload, so an
// operation with a new shape of arguments needs a new overload there.
#define ZEP_AIO_SERVE(name, ...)                                                                  \
    case TRANSACTION_##name:                                                                      \
        _aidl_ret_status = wire::serve(this, &IZepAioManager::name, _aidl_data, _aidl_out);       \
        break;
        ZEP_AIO_MANAGER_OPERATIONS(ZEP_AIO_SERVE)
#undef ZEP_AIO_SERVE
        default:
            return ::android::BBinder::onTransact(_aidl_code, _aidl_data, _aidl_reply, _aidl_flags);
    }
    // This arises, for example, when a null string arrives for a std::string argument.
    if (_aidl_ret_status == ::android::UNEXPECTED_NULL) {
        // A null where a value is required answers as a null-pointer exception.
        _aidl_out->setDataSize(0);
        // Anything already written is dropped first, so the exception is the whole reply. The
        // status then becomes that of writing it, normally OK, and the caller gets the exception
        // rather than a failed transaction.
        _aidl_out->setDataPosition(0);
        _aidl_ret_status = ::android::binder::Status::fromExceptionCode(
                               ::android::binder::Status::EX_NULL_POINTER)
                               .writeToParcel(_aidl_out);
    }
    return _aidl_ret_status;
}

BpZepAioManager::BpZepAioManager(const ::android::sp<::android::IBinder>& _aidl_impl)
    : BpInterface<IZepAioManager>(_aidl_impl) {}

// The arguments after params are the names passed on to callRemote; ## removes the comma before
// them when an operation has none.
#define ZEP_AIO_CALL(name, params, ...)                                                            \
    ::android::binder::Status BpZepAioManager::name params {                                      \
        return wire::callRemote(remote(), BnZepAioManager::TRANSACTION_##name, &IZepAioManager::name, \
                                ##__VA_ARGS__);                                                   \
    }
ZEP_AIO_MANAGER_OPERATIONS(ZEP_AIO_CALL)
#undef ZEP_AIO_CALL

}  // namespace aio
}  // namespace android
