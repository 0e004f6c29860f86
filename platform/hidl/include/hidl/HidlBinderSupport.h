// How HIDL values and interfaces go into hwbinder parcels: the embedded parts of strings, vectors,
// handles and memory (children of the buffer holding their header), and interface objects turned
// into binders and back.
#pragma once

#include <cstring>
#include <mutex>
#include <vector>
#include <string>
#include <type_traits>

#include <android/hidl/base/1.0/BnHwBase.h>
#include <hidl/HidlSupport.h>
#include <hidl/Static.h>
#include <hidl/Status.h>
#include <hwbinder/IInterface.h>
#include <hwbinder/Parcel.h>

namespace android {
namespace hardware {

// A string's characters and their NUL as the child of the buffer holding its header.
status_t writeEmbeddedToParcel(const hidl_string& string, Parcel* parcel, size_t parentHandle,
                               size_t parentOffset);
// Reads that child; `string` must be the header inside the parcel's parent buffer, which then
// refers to the parcel's copy of the characters. Refuses characters without their NUL.
status_t readEmbeddedFromParcel(const hidl_string& string, const Parcel& parcel,
                                size_t parentHandle, size_t parentOffset);

status_t writeEmbeddedToParcel(const hidl_handle& handle, Parcel* parcel, size_t parentHandle,
                               size_t parentOffset);
status_t readEmbeddedFromParcel(const hidl_handle& handle, const Parcel& parcel,
                                size_t parentHandle, size_t parentOffset);

// The memory's handle (child at the header's offset 0) and its name (child at offset 24).
status_t writeEmbeddedToParcel(const hidl_memory& memory, Parcel* parcel, size_t parentHandle,
                               size_t parentOffset);
status_t readEmbeddedFromParcel(const hidl_memory& memory, const Parcel& parcel,
                                size_t parentHandle, size_t parentOffset);

// A vector's element storage as the child of the buffer holding its header.
template <typename T>
status_t writeEmbeddedToParcel(const hidl_vec<T>& vec, Parcel* parcel, size_t parentHandle,
                               size_t parentOffset, size_t* childHandle) {
    return parcel->writeEmbeddedBuffer(vec.data(), sizeof(T) * vec.size(), childHandle,
                                       parentHandle, parentOffset + hidl_vec<T>::kOffsetOfBuffer);
}

template <typename T>
status_t readEmbeddedFromParcel(const hidl_vec<T>& vec, const Parcel& parcel, size_t parentHandle,
                                size_t parentOffset, size_t* childHandle) {
    const void* out = nullptr;
    return parcel.readNullableEmbeddedBuffer(vec.size() * sizeof(T), childHandle, parentHandle,
                                             parentOffset + hidl_vec<T>::kOffsetOfBuffer, &out);
}

// A top-level string: its header as one buffer, its characters as the child at offset 0.
status_t writeToParcel(const hidl_string& string, Parcel* parcel);
// The string read in place (valid while the parcel lives).
status_t readFromParcel(const hidl_string** string, const Parcel& parcel);

// A top-level vector of flat elements: its header as one buffer, its storage as the child.
template <typename T>
status_t writeToParcel(const hidl_vec<T>& vec, Parcel* parcel) {
    static_assert(std::is_trivially_copyable_v<T>, "flat elements only");
    size_t handle = 0;
    size_t child = 0;
    status_t err = parcel->writeBuffer(&vec, sizeof(vec), &handle);
    if (err != OK) return err;
    return writeEmbeddedToParcel(vec, parcel, handle, 0, &child);
}

template <typename T>
status_t readFromParcel(const hidl_vec<T>** vec, const Parcel& parcel) {
    static_assert(std::is_trivially_copyable_v<T>, "flat elements only");
    size_t handle = 0;
    size_t child = 0;
    const void* header = nullptr;
    status_t err = parcel.readBuffer(sizeof(hidl_vec<T>), &handle, &header);
    if (err != OK) return err;
    const auto* in = static_cast<const hidl_vec<T>*>(header);
    err = readEmbeddedFromParcel(*in, parcel, handle, 0, &child);
    if (err == OK) *vec = in;
    return err;
}

// A vector of strings: the header, the element storage, then each string's characters as a child
// of the storage at 16 x i. The first failing element stops it.
status_t writeToParcel(const hidl_vec<hidl_string>& vec, Parcel* parcel);
// The vector read in place; null on a read error.
status_t readFromParcel(const hidl_vec<hidl_string>** vec, const Parcel& parcel);

// The adapter a proxy links to its remote binder for one hidl_death_recipient: tells the
// recipient, with its cookie and the proxy, when the remote process goes away.
struct hidl_binder_death_recipient : IBinder::DeathRecipient {
    hidl_binder_death_recipient(const sp<hidl_death_recipient>& recipient, uint64_t cookie,
                                const sp<hidl::base::V1_0::IBase>& base);
    void binderDied(const wp<IBinder>& who) override;
    wp<hidl_death_recipient> getRecipient() const { return mRecipient; }

private:
    wp<hidl_death_recipient> mRecipient;
    uint64_t mCookie;
    wp<hidl::base::V1_0::IBase> mBase;
};

namespace details {

// A proxy's death-recipient adapters, under their own mutex. Each link adds an adapter (two links
// of one recipient give two); unlinking searches from the newest.
class ProxyDeathRecipients {
public:
    // Starts the process's thread pool (where death notices arrive), then links a new adapter.
    bool link(IBinder* remote, const sp<hidl_death_recipient>& recipient, uint64_t cookie,
              const sp<hidl::base::V1_0::IBase>& base);
    bool unlink(IBinder* remote, const sp<hidl_death_recipient>& recipient);
    // Drops every adapter, newest first (the proxy's last strong reference is going).
    void clear();
    size_t size() const;

private:
    mutable std::mutex mMutex;
    std::vector<sp<hidl_binder_death_recipient>> mRecipients;
};

}  // namespace details

// The binder that carries the interface object: a proxy's remote binder, or the stub that the
// factory map makes for a local object, one per object while it lives. Null when no stub factory
// is known for the object's descriptor.
sp<IBinder> getOrCreateCachedBinder(hidl::base::V1_0::IBase* ifacePtr);

namespace details {

using ::android::hardware::getOrCreateCachedBinder;

// Whether the object's interface chain holds `castTo`; the failed Status when it cannot be asked.
Return<bool> canCastInterface(hidl::base::V1_0::IBase* interface, const char* castTo,
                              bool emitError = false);

// The same-process wrapper of a local object, made by the passthrough factory registered for its
// descriptor (a new wrapper each time); a null or remote object comes back as it is; null when no
// factory is known.
sp<hidl::base::V1_0::IBase> wrapPassthroughInternal(sp<hidl::base::V1_0::IBase> iface);

}  // namespace details

// The interface object a received binder stands for: null stays null; a local stub gives its
// implementation when that is of IType (null otherwise); a remote binder, or a local one that is
// no HIDL stub, gives a new proxy.
template <typename IType, typename ProxyType, typename StubType>
sp<IType> fromBinder(const sp<IBinder>& binderIface) {
    if (binderIface == nullptr) return nullptr;
    if (binderIface->localBinder() == nullptr) return new ProxyType(binderIface);
    auto* stub = dynamic_cast<hidl::base::V1_0::BnHwBase*>(binderIface->localBinder());
    if (stub == nullptr) return new ProxyType(binderIface);
    sp<hidl::base::V1_0::IBase> impl = stub->getImpl();
    if (impl == nullptr) return nullptr;
    Return<bool> canCast = details::canCastInterface(impl.get(), IType::descriptor);
    if (!canCast.isOk() || !static_cast<bool>(canCast)) return nullptr;
    return sp<IType>(dynamic_cast<IType*>(impl.get()));
}

}  // namespace hardware
}  // namespace android
