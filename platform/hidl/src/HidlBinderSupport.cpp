// HIDL values in parcels (the embedded parts), and interface objects as binders.
#define LOG_TAG "HidlSupport"

#include <hidl/HidlBinderSupport.h>

#include <log/log.h>

namespace android {
namespace hardware {

using hidl::base::V1_0::BnHwBase;
using hidl::base::V1_0::IBase;

// Moves HIDL strings, handles, memory objects and string vectors through parcels, and finds or
// creates the binder that stands for an interface object. A value travels as a header buffer
// followed by children that fill the header's pointer slots, so each reader must visit the
// children in the order the writer produced them. The readers check the children and then use the
// header in place, without copying. Local objects get their stubs through a shared cache, remote
// ones give back the binder they already hold, and the cast and passthrough helpers work from the
// descriptors an object reports.
status_t writeEmbeddedToParcel(const hidl_string& string, Parcel* parcel, size_t parentHandle,
                               size_t parentOffset) {
    size_t child = 0;
    return parcel->writeEmbeddedBuffer(string.c_str(), string.size() + 1, &child, parentHandle,
                                       parentOffset + hidl_string::kOffsetOfBuffer);
}

// Expects a child one byte longer than the stated size. For "abc" the size is 3, the child must
// have 4 bytes, and out[3] must be the NUL.
status_t readEmbeddedFromParcel(const hidl_string& string, const Parcel& parcel,
                                size_t parentHandle, size_t parentOffset) {
    size_t child = 0;
    const void* out = nullptr;
    status_t err = parcel.readEmbeddedBuffer(string.size() + 1, &child, parentHandle,
                                             parentOffset + hidl_string::kOffsetOfBuffer, &out);
    if (err != OK) return err;
    // c_str() is used in place: the NUL must be there, and the header must be the parcel's own.
    if (static_cast<const char*>(out)[string.size()] != '\0' || string.c_str() != out) {
        return BAD_VALUE;
    }
    return OK;
}

status_t writeEmbeddedToParcel(const hidl_handle& handle, Parcel* parcel, size_t parentHandle,
                               size_t parentOffset) {
    return parcel->writeEmbeddedNativeHandle(handle.getNativeHandle(), parentHandle,
                                             parentOffset + hidl_handle::kOffsetOfNativeHandle);
}

// The header argument only selects the overload; what counts is its place in the parent. A null
// handle is accepted, since a hidl_handle may be empty.
status_t readEmbeddedFromParcel(const hidl_handle&, const Parcel& parcel, size_t parentHandle,
                                size_t parentOffset) {
    const native_handle_t* handle = nullptr;
    return parcel.readNullableEmbeddedNativeHandle(
            parentHandle, parentOffset + hidl_handle::kOffsetOfNativeHandle, &handle);
}

status_t writeEmbeddedToParcel(const hidl_memory& memory, Parcel* parcel, size_t parentHandle,
                               size_t parentOffset) {
    status_t err = parcel->writeEmbeddedNativeHandle(
            memory.handle(), parentHandle, parentOffset + hidl_memory::kOffsetOfHandle);
    // The handle goes before the name, and the reader below keeps that order. Swapping the two on
    // one side only would make the read fail.
    if (err != OK) return err;
    return writeEmbeddedToParcel(memory.name(), parcel, parentHandle,
                                 parentOffset + hidl_memory::kOffsetOfName);
}

status_t readEmbeddedFromParcel(const hidl_memory& memory, const Parcel& parcel,
                                size_t parentHandle, size_t parentOffset) {
    const native_handle_t* handle = nullptr;
    status_t err = parcel.readNullableEmbeddedNativeHandle(
            parentHandle, parentOffset + hidl_memory::kOffsetOfHandle, &handle);
    if (err != OK) return err;
    return readEmbeddedFromParcel(memory.name(), parcel, parentHandle,
                                  parentOffset + hidl_memory::kOffsetOfName);
}

status_t writeToParcel(const hidl_string& string, Parcel* parcel) {
    size_t handle = 0;
    // Copies the header bytes as they are, including a pointer that means nothing to the receiver.
    // The embedded write then records the characters as a child at that slot, which lets the
    // reader's side fix the pointer up.
    status_t err = parcel->writeBuffer(&string, sizeof(string), &handle);
    if (err != OK) return err;
    return writeEmbeddedToParcel(string, parcel, handle, 0);
}

status_t readFromParcel(const hidl_string** string, const Parcel& parcel) {
    size_t handle = 0;
    const void* header = nullptr;
    status_t err = parcel.readBuffer(sizeof(hidl_string), &handle, &header);
    if (err != OK) return err;
    const auto* in = static_cast<const hidl_string*>(header);
    err = readEmbeddedFromParcel(*in, parcel, handle, 0);
    // Set only after the characters have been checked, so on failure the caller's pointer is left
    // untouched.
    if (err == OK) *string = in;
    return err;
}

status_t writeToParcel(const hidl_vec<hidl_string>& vec, Parcel* parcel) {
    size_t handle = 0;
    size_t storage = 0;
    status_t err = parcel->writeBuffer(&vec, sizeof(vec), &handle);
    if (err != OK) return err;
    // Writes the array of string headers as a child of the vector header and yields its handle in
    // storage. The characters of each string then hang off that array, not off the vector: those
    // of element 2 have their parent slot in the string header starting at 2 *
    // sizeof(hidl_string).
    err = writeEmbeddedToParcel(vec, parcel, handle, 0, &storage);
    for (size_t i = 0; err == OK && i < vec.size(); ++i) {
        err = writeEmbeddedToParcel(vec[i], parcel, storage, i * sizeof(hidl_string));
    }
    return err;
}

status_t readFromParcel(const hidl_vec<hidl_string>** vec, const Parcel& parcel) {
    size_t handle = 0;
    size_t storage = 0;
    const void* header = nullptr;
    status_t err = parcel.readBuffer(sizeof(hidl_vec<hidl_string>), &handle, &header);
    if (err != OK) return err;
    const auto* in = static_cast<const hidl_vec<hidl_string>*>(header);
    // The array has to be read before the loop: this makes the elements reachable through the
    // header, and storage names the parent that each string's child must have.
    err = readEmbeddedFromParcel(*in, parcel, handle, 0, &storage);
    for (size_t i = 0; err == OK && i < in->size(); ++i) {
        err = readEmbeddedFromParcel((*in)[i], parcel, storage, i * sizeof(hidl_string));
    }
    if (err == OK) *vec = in;
    return err;
}

sp<IBinder> getOrCreateCachedBinder(IBase* ifacePtr) {
    if (ifacePtr == nullptr) return nullptr;
    // A proxy is never wrapped in a stub of its own. Passing it on hands out the remote binder, so
    // the receiver talks to the real object directly.
    if (ifacePtr->isRemote()) {
        auto* proxy = dynamic_cast<BpHwRefBase*>(ifacePtr);
        return proxy != nullptr ? proxy->remoteRef() : nullptr;
    }
    std::string descriptor;
    // Asked before the cache is locked, so the implementation's code for this call does not run
    // under the lock.
    Return<void> asked = ifacePtr->interfaceDescriptor(
            [&](const hidl_string& d) { descriptor = d; });
    if (!asked.isOk()) return nullptr;

    // Look-up and creation are one step, so racing senders of one object share one stub.
    return details::getBnMap().withLock([&](std::map<const IBase*, wp<BHwBinder>>& cache) -> sp<IBinder> {
        auto cached = cache.find(ifacePtr);
        if (cached != cache.end()) {
            // The cache holds stubs weakly, so an entry may outlive its stub. If promotion fails,
            // a new stub is made and replaces the entry.
            sp<BHwBinder> stub = cached->second.promote();
            if (stub != nullptr) return stub;
        }
        auto factory = details::getBnConstructorMap().get(descriptor, nullptr);
        sp<IBinder> binder;
        if (factory) {
            // The pointer is converted to void* from IBase*, so a factory must cast it back to
            // IBase* before going to a derived type.
            binder = factory(static_cast<void*>(ifacePtr));
        } else if (descriptor == IBase::descriptor) {
            binder = new BnHwBase(ifacePtr);
        }
        // Only a local stub can be cached as a BHwBinder. Nothing is stored on failure, so a later
        // call tries again.
        if (binder == nullptr || binder->localBinder() == nullptr) {
            ALOGE("no stub factory for %s", descriptor.c_str());
            return nullptr;
        }
        // The weak entry does not keep the stub alive; the strong reference returned to the caller
        // does.
        cache[ifacePtr] = wp<BHwBinder>(binder->localBinder());
        return binder;
    });
}

namespace details {

Return<bool> canCastInterface(IBase* interface, const char* castTo, bool emitError) {
    if (interface == nullptr || castTo == nullptr) return false;
    // Every interface derives from IBase, so this needs no call, which for a proxy saves a
    // transaction.
    if (strcmp(castTo, IBase::descriptor) == 0) return true;
    bool canCast = false;
    // The result is captured by reference, which relies on the callback running before
    // interfaceChain() returns. Entries are compared as whole descriptors, so another version of
    // the same interface does not match.
    Return<void> asked = interface->interfaceChain([&](const hidl_vec<hidl_string>& chain) {
        for (const hidl_string& entry : chain) {
            if (entry == castTo) canCast = true;
        }
    });
    if (!asked.isOk()) {
        if (emitError) {
            ALOGE("Cannot cast to %s: interfaceChain failed: %s", castTo,
                  asked.description().c_str());
        }
        // Passes the failure on instead of false, so the caller can tell an object that could not
        // be asked from one that does not implement the interface.
        return asked.getStatus();
    }
    return canCast;
}

sp<IBase> wrapPassthroughInternal(sp<IBase> iface) {
    // Only a local object needs a wrapper; null and proxies come back unchanged.
    if (iface == nullptr || iface->isRemote()) return iface;
    std::string descriptor;
    Return<void> asked = iface->interfaceDescriptor([&](const hidl_string& d) { descriptor = d; });
    if (!asked.isOk()) return nullptr;
    // The wrapper is chosen by the descriptor the object reports, not by the static type, which is
    // only IBase here. With no registered factory the result is null, not the bare object.
    auto factory = getBsConstructorMap().get(descriptor, nullptr);
    if (!factory) {
        ALOGE("no passthrough wrapper for %s", descriptor.c_str());
        return nullptr;
    }
    return factory(static_cast<void*>(iface.get()));
}

}  // namespace details
}  // namespace hardware
}  // namespace android
