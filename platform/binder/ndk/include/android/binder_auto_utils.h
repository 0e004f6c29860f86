// ndk:: owners of the NDK binder's C objects: strong binders, parcels, statuses, death
// recipients, weak binders and file descriptors.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>
#include <utility>

#include <android/binder_ibinder.h>
#include <android/binder_parcel.h>
#include <android/binder_status.h>

namespace ndk {

// A strong reference to a binder.
class SpAIBinder {
  public:
    SpAIBinder() = default;
    // Implicit, unlike the raw pointer constructor, so nullptr can be passed or returned where a
    // SpAIBinder is expected.
    SpAIBinder(std::nullptr_t) {}
    // Takes over one reference the caller holds.
    explicit SpAIBinder(AIBinder* binder) : mBinder(binder) {}
    // Each copy holds its own reference, to be dropped by its own destructor.
    SpAIBinder(const SpAIBinder& other) : mBinder(other.mBinder) {
        if (mBinder != nullptr) AIBinder_incStrong(mBinder);
    }
    // The reference changes hands without touching the count, and the source is left null.
    SpAIBinder(SpAIBinder&& other) noexcept : mBinder(std::exchange(other.mBinder, nullptr)) {}
    SpAIBinder& operator=(const SpAIBinder& other) {
        if (this != &other) {
            // set() takes over a reference and adds none, so one is acquired for it first. If both
            // sides hold the same binder with a count of 2, it rises to 3 and falls back to 2.
            if (other.mBinder != nullptr) AIBinder_incStrong(other.mBinder);
            set(other.mBinder);
        }
        return *this;
    }
    SpAIBinder& operator=(SpAIBinder&& other) noexcept {
        if (this != &other) set(std::exchange(other.mBinder, nullptr));
        return *this;
    }
    ~SpAIBinder() { set(nullptr); }

    AIBinder* get() const { return mBinder; }
    // Drops the held reference and takes over `binder`'s.
    void set(AIBinder* binder) {
        // The new pointer is stored before the old reference is dropped, so code run by that
        // release already sees the new state.
        AIBinder* old = std::exchange(mBinder, binder);
        if (old != nullptr) AIBinder_decStrong(old);
    }
    // A slot for C functions that return a reference through an out-parameter. Writing to it
    // releases nothing, so the holder should be empty beforehand.
    AIBinder** getR() { return &mBinder; }

    bool operator==(const SpAIBinder& rhs) const { return mBinder == rhs.mBinder; }
    bool operator!=(const SpAIBinder& rhs) const { return mBinder != rhs.mBinder; }
    bool operator<(const SpAIBinder& rhs) const { return AIBinder_lt(mBinder, rhs.mBinder); }

  private:
    AIBinder* mBinder = nullptr;
};

namespace impl {

// Sole owner of a C resource released by `Destroy`.
template <typename T, void (*Destroy)(T), T Default>
class ScopedAResource {
  public:
    // Takes ownership of `t`. `Default` is the value that means nothing is held.
    explicit ScopedAResource(T t = Default) : mT(t) {}
    ~ScopedAResource() { set(Default); }
    ScopedAResource(const ScopedAResource&) = delete;
    ScopedAResource& operator=(const ScopedAResource&) = delete;
    // release() resets the source to `Default`, so only the new owner destroys the resource.
    ScopedAResource(ScopedAResource&& other) noexcept : mT(other.release()) {}
    ScopedAResource& operator=(ScopedAResource&& other) noexcept {
        if (this != &other) set(other.release());
        return *this;
    }

    T get() const { return mT; }
    // As with SpAIBinder::getR(), a write through this pointer bypasses set() and destroys
    // nothing.
    T* getR() { return &mT; }
    void set(T t) {
        T old = std::exchange(mT, t);
        // `Default` is never passed to Destroy. A descriptor holder going from 5 to 7 closes 5;
        // one going from -1 to 7 closes nothing. The value already held must not be passed in, as
        // it would be destroyed yet kept.
        if (old != Default) Destroy(old);
    }
    // Gives up ownership without destroying: the caller now has to release the resource.
    T release() { return std::exchange(mT, Default); }

  private:
    T mT;
};

}  // namespace impl

class ScopedAParcel : public impl::ScopedAResource<AParcel*, AParcel_delete, nullptr> {
  public:
    explicit ScopedAParcel(AParcel* a = nullptr) : ScopedAResource(a) {}
};

class ScopedAStatus : public impl::ScopedAResource<AStatus*, AStatus_delete, nullptr> {
  public:
    explicit ScopedAStatus(AStatus* a = nullptr) : ScopedAResource(a) {}

    // An empty holder counts as not ok, and the null test keeps it from reaching AStatus_isOk. A
    // successful status is therefore a real object made by ok(), not a default-constructed holder.
    bool isOk() const { return get() != nullptr && AStatus_isOk(get()); }
    binder_exception_t getExceptionCode() const { return AStatus_getExceptionCode(get()); }
    int32_t getServiceSpecificError() const { return AStatus_getServiceSpecificError(get()); }
    binder_status_t getStatus() const { return AStatus_getStatus(get()); }
    const char* getMessage() const { return AStatus_getMessage(get()); }
    std::string getDescription() const {
        const char* text = AStatus_getDescription(get());
        // Copied out first, because the C text is freed on the next line.
        std::string description = text;
        AStatus_deleteDescription(text);
        return description;
    }

    static ScopedAStatus ok() { return ScopedAStatus(AStatus_newOk()); }
    static ScopedAStatus fromExceptionCode(binder_exception_t exception) {
        return ScopedAStatus(AStatus_fromExceptionCode(exception));
    }
    static ScopedAStatus fromExceptionCodeWithMessage(binder_exception_t exception,
                                                      const char* message) {
        return ScopedAStatus(AStatus_fromExceptionCodeWithMessage(exception, message));
    }
    static ScopedAStatus fromServiceSpecificError(int32_t serviceSpecific) {
        return ScopedAStatus(AStatus_fromServiceSpecificError(serviceSpecific));
    }
    static ScopedAStatus fromServiceSpecificErrorWithMessage(int32_t serviceSpecific,
                                                             const char* message) {
        return ScopedAStatus(AStatus_fromServiceSpecificErrorWithMessage(serviceSpecific, message));
    }
    static ScopedAStatus fromStatus(binder_status_t status) {
        return ScopedAStatus(AStatus_fromStatus(status));
    }
};

// Must be kept for as long as death notices are wanted: destroying it deletes the recipient, and
// links made with it then notify nobody.
class ScopedAIBinder_DeathRecipient
    : public impl::ScopedAResource<AIBinder_DeathRecipient*, AIBinder_DeathRecipient_delete,
                                   nullptr> {
  public:
    explicit ScopedAIBinder_DeathRecipient(AIBinder_DeathRecipient* a = nullptr)
        : ScopedAResource(a) {}
};

class ScopedAIBinder_Weak
    : public impl::ScopedAResource<AIBinder_Weak*, AIBinder_Weak_delete, nullptr> {
  public:
    explicit ScopedAIBinder_Weak(AIBinder_Weak* a = nullptr) : ScopedAResource(a) {}
    // Promotion yields a reference the caller owns, which the SpAIBinder takes over without adding
    // another. The result is null once the binder is gone.
    SpAIBinder promote() const { return SpAIBinder(AIBinder_Weak_promote(get())); }
};

namespace impl {
// Drops the result of ::close, giving the void function type that the Destroy parameter requires.
inline void closeFd(int fd) {
    ::close(fd);
}
}  // namespace impl

// Empty is -1 and not 0, since 0 is a valid descriptor that has to be closed like others.
class ScopedFileDescriptor : public impl::ScopedAResource<int, impl::closeFd, -1> {
  public:
    explicit ScopedFileDescriptor(int a = -1) : ScopedAResource(a) {}
    // The copy is a separate descriptor, so each holder closes its own. An empty holder gives an
    // empty one without a system call, and a failed ::dup also returns -1, so callers check get()
    // for both.
    ScopedFileDescriptor dup() const { return ScopedFileDescriptor(get() < 0 ? -1 : ::dup(get())); }
};

}  // namespace ndk
