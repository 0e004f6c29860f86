// Wire forms of the display service's value kinds over the NDK parcel, shared by the service
// interface, the two callback interfaces and the seven parcelables: readers and writers per kind,
// the size-prefixed parcelable body, and the dispatch and proxy templates every operation uses.
#pragma once

#include <android/binder_auto_utils.h>
#include <android/binder_ibinder.h>
#include <android/binder_interface_utils.h>
#include <android/binder_parcel.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ztv {

// How an operation takes an input of type T: small values by value, the rest by const reference.
template <typename T>
using In = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

// The stored type of a parameter: inputs without const and reference, the result without pointer.
template <typename P>
using Value = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<P>>>;

// A parcelable is a class with readFromParcel(parcel) and visitFields(visitor) over its fields.
template <typename T, typename = void>
struct IsParcelable : std::false_type {};
template <typename T>
struct IsParcelable<T, std::void_t<decltype(std::declval<T&>().readFromParcel(
                           std::declval<const AParcel*>()))>> : std::true_type {};

// A callback interface is a class with a static fromBinder.
template <typename T, typename = void>
struct IsInterface : std::false_type {};
template <typename T>
struct IsInterface<T, std::void_t<decltype(T::fromBinder(std::declval<const ndk::SpAIBinder&>()))>>
    : std::true_type {};

inline binder_status_t readValue(const AParcel* p, int32_t* v) { return AParcel_readInt32(p, v); }
inline binder_status_t readValue(const AParcel* p, bool* v) { return AParcel_readBool(p, v); }
inline binder_status_t readValue(const AParcel* p, float* v) { return AParcel_readFloat(p, v); }
inline binder_status_t writeValue(AParcel* p, int32_t v) { return AParcel_writeInt32(p, v); }
inline binder_status_t writeValue(AParcel* p, bool v) { return AParcel_writeBool(p, v); }
inline binder_status_t writeValue(AParcel* p, float v) { return AParcel_writeFloat(p, v); }

// A null string is refused with the unexpected-null status.
binder_status_t readValue(const AParcel* parcel, std::string* value);
binder_status_t writeValue(AParcel* parcel, const std::string& value);

// Bytes left to read; a list count beyond what they can hold is refused before anything is sized.
int32_t bytesLeft(const AParcel* parcel);
// Checks a list count read from the parcel against the negative and over-large cases; each
// element takes at least `minimumElementSize` bytes.
binder_status_t checkListCount(const AParcel* parcel, int32_t count, int32_t minimumElementSize);

// Size-prefixed body: the int32 size counts from the size word to the end of the body.
template <typename P>
binder_status_t readBody(const AParcel* parcel, P* value) {
    const int32_t start = AParcel_getDataPosition(parcel);
    int32_t size = 0;
    binder_status_t status = AParcel_readInt32(parcel, &size);
    if (status != STATUS_OK) return status;
    if (size < 0 || start > INT32_MAX - size) return STATUS_BAD_VALUE;
    bool complete = false;
    value->visitFields([&](auto& field) {
        if (complete || status != STATUS_OK) return;
        if (AParcel_getDataPosition(parcel) - start >= size) {
            complete = true;  // a shorter (older) body: the remaining fields stay zero
            return;
        }
        status = readValue(parcel, &field);
    });
    if (status != STATUS_OK) return status;
    // Skips fields a newer writer may have appended, or rewinds into a size word below 4.
    return AParcel_setDataPosition(parcel, start + size);
}

template <typename P>
binder_status_t writeBody(AParcel* parcel, const P& value) {
    const int32_t start = AParcel_getDataPosition(parcel);
    binder_status_t status = AParcel_writeInt32(parcel, 0);
    if (status != STATUS_OK) return status;
    value.visitFields([&](const auto& field) {
        if (status == STATUS_OK) status = writeValue(parcel, field);
    });
    if (status != STATUS_OK) return status;
    const int32_t end = AParcel_getDataPosition(parcel);
    status = AParcel_setDataPosition(parcel, start);
    if (status == STATUS_OK) status = AParcel_writeInt32(parcel, end - start);
    if (status == STATUS_OK) status = AParcel_setDataPosition(parcel, end);
    return status;
}

// A parcelable value: presence marker (1 written, 0 refused), then the body.
template <typename P, std::enable_if_t<IsParcelable<P>::value, int> = 0>
binder_status_t readValue(const AParcel* parcel, P* value) {
    int32_t present = 0;
    binder_status_t status = AParcel_readInt32(parcel, &present);
    if (status != STATUS_OK) return status;
    if (present == 0) return STATUS_UNEXPECTED_NULL;
    return value->readFromParcel(parcel);
}

template <typename P, std::enable_if_t<IsParcelable<P>::value, int> = 0>
binder_status_t writeValue(AParcel* parcel, const P& value) {
    binder_status_t status = AParcel_writeInt32(parcel, 1);
    return status == STATUS_OK ? value.writeToParcel(parcel) : status;
}

// Lists: int32 count, then each element in its kind's form. Every element takes at least one word:
// an int32, a boolean word, a string's length word or a presence marker.
constexpr int32_t kMinimumElementSize = 4;

template <typename T>
binder_status_t readValue(const AParcel* parcel, std::vector<T>* list) {
    int32_t count = 0;
    binder_status_t status = AParcel_readInt32(parcel, &count);
    if (status != STATUS_OK) return status;
    status = checkListCount(parcel, count, kMinimumElementSize);
    if (status != STATUS_OK) return status;
    list->assign(size_t(count), T{});
    for (T& element : *list) {
        status = readValue(parcel, &element);
        if (status != STATUS_OK) return status;
    }
    return STATUS_OK;
}

template <typename T>
binder_status_t writeValue(AParcel* parcel, const std::vector<T>& list) {
    if (list.size() > size_t(INT32_MAX)) return STATUS_BAD_VALUE;
    binder_status_t status = AParcel_writeInt32(parcel, int32_t(list.size()));
    for (size_t i = 0; status == STATUS_OK && i < list.size(); ++i) {
        status = writeValue(parcel, list[i]);
    }
    return status;
}

// Callbacks: a strong binder (null allowed), turned into the interface with fromBinder.
template <typename I, std::enable_if_t<IsInterface<I>::value, int> = 0>
binder_status_t readValue(const AParcel* parcel, std::shared_ptr<I>* callback) {
    ndk::SpAIBinder binder;
    binder_status_t status = AParcel_readStrongBinder(parcel, binder.getR());
    if (status != STATUS_OK) return status;
    *callback = I::fromBinder(binder);
    return STATUS_OK;
}

template <typename I, std::enable_if_t<IsInterface<I>::value, int> = 0>
binder_status_t writeValue(AParcel* parcel, const std::shared_ptr<I>& callback) {
    ndk::SpAIBinder binder = callback ? callback->asBinder() : ndk::SpAIBinder();
    return AParcel_writeStrongBinder(parcel, binder.get());
}

// Server side of one transaction: reads the inputs of `method` in order, stopping at the first
// failure; calls it with a zeroed result; writes the status header and, when OK, the result.
template <typename I, typename Method, typename Values, size_t... K>
binder_status_t dispatchWith(I* self, Method method, const AParcel* in, AParcel* out,
                             Values& values, std::index_sequence<K...>) {
    (void)in;  // operations without inputs read nothing
    binder_status_t status = STATUS_OK;
    ((status = status == STATUS_OK ? readValue(in, &std::get<K>(values)) : status), ...);
    if (status != STATUS_OK) return status;
    constexpr size_t kResult = sizeof...(K);
    ndk::ScopedAStatus result = (self->*method)(std::get<K>(values)..., &std::get<kResult>(values));
    status = AParcel_writeStatusHeader(out, result.get());
    if (status != STATUS_OK) return status;
    if (!result.isOk()) return STATUS_OK;
    return writeValue(out, std::get<kResult>(values));
}

template <typename I, typename... P>
binder_status_t dispatch(I* self, ndk::ScopedAStatus (I::*method)(P...), const AParcel* in,
                         AParcel* out) {
    std::tuple<Value<P>...> values{};
    return dispatchWith(self, method, in, out, values,
                        std::make_index_sequence<sizeof...(P) - 1>{});
}

// Client side of one two-way call: writes the arguments in order, transacts, reads the status
// header and, when OK, the result. Every failure comes back as the status.
template <typename R, typename... A>
ndk::ScopedAStatus transact(const ndk::SpAIBinder& binder, transaction_code_t code, R* result,
                            const A&... args) {
    ndk::ScopedAParcel in;
    binder_status_t status = AIBinder_prepareTransaction(binder.get(), in.getR());
    if (status != STATUS_OK) return ndk::ScopedAStatus::fromStatus(status);
    ((status = status == STATUS_OK ? writeValue(in.get(), args) : status), ...);
    if (status != STATUS_OK) return ndk::ScopedAStatus::fromStatus(status);
    ndk::ScopedAParcel out;
    status = AIBinder_transact(binder.get(), code, in.getR(), out.getR(), 0);
    if (status != STATUS_OK) return ndk::ScopedAStatus::fromStatus(status);
    ndk::ScopedAStatus remote;
    status = AParcel_readStatusHeader(out.get(), remote.getR());
    if (status != STATUS_OK) return ndk::ScopedAStatus::fromStatus(status);
    if (!remote.isOk()) return remote;
    status = readValue(out.get(), result);
    if (status != STATUS_OK) return ndk::ScopedAStatus::fromStatus(status);
    return remote;
}

// The binder class of interface I whose local objects are of type Bn: user data holds a strong
// reference to the object, so the binder keeps it alive; transactions go to `onTransact`.
template <typename I>
struct LocalObject {
    std::shared_ptr<I> object;
};

template <typename I>
void* createLocalObject(void* args) {
    return new LocalObject<I>{static_cast<I*>(args)->template ref<I>()};
}

template <typename I>
void destroyLocalObject(void* userData) {
    delete static_cast<LocalObject<I>*>(userData);
}

template <typename I>
std::shared_ptr<I> localObject(AIBinder* binder) {
    auto* local = static_cast<LocalObject<I>*>(AIBinder_getUserData(binder));
    return local ? local->object : nullptr;
}

template <typename I>
binder_status_t dumpLocalObject(AIBinder* binder, int fd, const char** args, uint32_t numArgs) {
    std::shared_ptr<I> object = localObject<I>(binder);
    return object ? object->dump(fd, args, numArgs) : STATUS_OK;
}

template <typename I>
binder_status_t shellCommandOfLocalObject(AIBinder* binder, int in, int out, int err,
                                          const char** args, uint32_t numArgs) {
    std::shared_ptr<I> object = localObject<I>(binder);
    return object ? object->handleShellCommand(in, out, err, args, numArgs) : STATUS_OK;
}

template <typename I>
AIBinder_Class* defineClass(const char* descriptor, AIBinder_Class_onTransact onTransact) {
    AIBinder_Class* clazz = AIBinder_Class_define(descriptor, createLocalObject<I>,
                                                  destroyLocalObject<I>, onTransact);
    AIBinder_Class_setOnDump(clazz, dumpLocalObject<I>);
    AIBinder_Class_setHandleShellCommand(clazz, shellCommandOfLocalObject<I>);
    return clazz;
}

// A new local binder of `clazz` for `object`.
template <typename I>
ndk::SpAIBinder newLocalBinder(const AIBinder_Class* clazz, I* object) {
    return ndk::SpAIBinder(AIBinder_new(clazz, static_cast<void*>(object)));
}

// fromBinder of interface I: null for a null binder or one of another interface, the object
// itself for a local binder of I, else a new proxy Bp (one per call).
template <typename I, typename Bp>
std::shared_ptr<I> fromBinder(const ndk::SpAIBinder& binder, const AIBinder_Class* clazz) {
    if (binder.get() == nullptr || !AIBinder_associateClass(binder.get(), clazz)) return nullptr;
    if (!AIBinder_isRemote(binder.get())) {
        if (std::shared_ptr<I> local = localObject<I>(binder.get())) return local;
    }
    return ndk::SharedRefBase::make<Bp>(binder);
}

// The local side of interface I: its binder is a new local binder of I's binder class.
template <typename I>
class LocalInterface : public ndk::BnCInterface<I> {
protected:
    ndk::SpAIBinder createBinder() override {
        return newLocalBinder<I>(I::binderClass(), static_cast<I*>(this));
    }
};

}  // namespace ztv
