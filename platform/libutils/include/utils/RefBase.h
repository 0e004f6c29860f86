// Reference counting for objects shared between threads and across binder: RefBase with strong
// and weak counts, wp<T> weak references, and LightRefBase for objects that need no weak ones.
#pragma once

#include <utils/StrongPointer.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace android {

class RefBase {
public:
    void incStrong(const void* id) const;
    void decStrong(const void* id) const;
    // Same as incStrong, for callers that know the object is already alive.
    void forceIncStrong(const void* id) const;
    // Number of strong references; 0 before the first one and after the last one.
    int32_t getStrongCount() const;

    class weakref_type {
    public:
        RefBase* refBase() const;
        void incWeak(const void* id);
        void decWeak(const void* id);
        // Takes a strong reference if the object is still alive; false when it is already gone.
        bool attemptIncStrong(const void* id);
        int32_t getWeakCount() const;

    protected:
        weakref_type() = default;
        ~weakref_type() = default;
    };

    weakref_type* createWeak(const void* id) const;
    weakref_type* getWeakRefs() const;

protected:
    RefBase();
    virtual ~RefBase();

    enum {
        OBJECT_LIFETIME_STRONG = 0x0000,  // destroyed with the last strong reference
        OBJECT_LIFETIME_WEAK = 0x0001,    // destroyed with the last weak reference
        OBJECT_LIFETIME_MASK = 0x0001,
    };
    void extendObjectLifetime(int32_t mode);

    enum { FIRST_INC_STRONG = 0x0001 };

    // Called once, when the first strong reference is taken.
    virtual void onFirstRef();
    // Called once per drop of the strong count to zero, before the object is destroyed.
    virtual void onLastStrongRef(const void* id);
    // Asked by attemptIncStrong whether an object of weak lifetime may be revived.
    virtual bool onIncStrongAttempted(uint32_t flags, const void* id);
    virtual void onLastWeakRef(const void* id);

private:
    friend class weakref_impl;
    RefBase(const RefBase&) = delete;
    RefBase& operator=(const RefBase&) = delete;

    class weakref_impl* const mRefs;
};

// A reference count without weak references, for small value-like objects.
template <class T>
class LightRefBase {
public:
    LightRefBase() : mCount(0) {}
    void incStrong(const void* /*id*/) const { mCount.fetch_add(1, std::memory_order_relaxed); }
    void decStrong(const void* /*id*/) const {
        if (mCount.fetch_sub(1, std::memory_order_release) == 1) {
            std::atomic_thread_fence(std::memory_order_acquire);
            delete static_cast<const T*>(this);
        }
    }
    int32_t getStrongCount() const { return mCount.load(std::memory_order_relaxed); }

protected:
    ~LightRefBase() = default;

private:
    mutable std::atomic<int32_t> mCount;
};

// LightRefBase with a virtual destructor, for class hierarchies.
class VirtualLightRefBase : public LightRefBase<VirtualLightRefBase> {
public:
    virtual ~VirtualLightRefBase() = default;
};

template <typename T>
class wp {
public:
    typedef RefBase::weakref_type weakref_type;

    wp() : m_ptr(nullptr), m_refs(nullptr) {}
    wp(std::nullptr_t) : wp() {}  // NOLINT(google-explicit-constructor)
    wp(T* other) : m_ptr(other), m_refs(other ? other->createWeak(this) : nullptr) {}  // NOLINT
    wp(const sp<T>& other) : wp(other.get()) {}  // NOLINT(google-explicit-constructor)
    wp(const wp<T>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) {
        if (m_ptr) m_refs->incWeak(this);
    }
    wp(wp<T>&& other) noexcept : m_ptr(other.m_ptr), m_refs(other.m_refs) {
        other.m_ptr = nullptr;
        other.m_refs = nullptr;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    wp(const sp<U>& other) : wp(static_cast<T*>(other.get())) {}  // NOLINT
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    wp(const wp<U>& other) : m_ptr(other.m_ptr), m_refs(other.m_refs) {  // NOLINT
        if (m_ptr) m_refs->incWeak(this);
    }
    ~wp() {
        if (m_ptr) m_refs->decWeak(this);
    }

    wp& operator=(const wp<T>& other) {
        if (other.m_ptr) other.m_refs->incWeak(this);
        release();
        m_ptr = other.m_ptr;
        m_refs = other.m_refs;
        return *this;
    }
    wp& operator=(wp<T>&& other) noexcept {
        if (this != &other) {
            release();
            m_ptr = other.m_ptr;
            m_refs = other.m_refs;
            other.m_ptr = nullptr;
            other.m_refs = nullptr;
        }
        return *this;
    }
    wp& operator=(T* other) {
        weakref_type* refs = other ? other->createWeak(this) : nullptr;
        release();
        m_ptr = other;
        m_refs = refs;
        return *this;
    }
    wp& operator=(const sp<T>& other) { return *this = other.get(); }
    wp& operator=(std::nullptr_t) {
        clear();
        return *this;
    }

    // A strong reference when the object is still alive, else null.
    sp<T> promote() const {
        sp<T> result;
        if (m_ptr && m_refs->attemptIncStrong(&result)) result.adopt(m_ptr);
        return result;
    }

    void clear() {
        release();
        m_ptr = nullptr;
        m_refs = nullptr;
    }

    weakref_type* get_refs() const { return m_refs; }
    // The raw pointer, which may dangle: only for identity comparisons.
    T* unsafe_get() const { return m_ptr; }

    bool operator==(const wp<T>& o) const { return m_ptr == o.m_ptr && m_refs == o.m_refs; }
    bool operator!=(const wp<T>& o) const { return !(*this == o); }
    bool operator<(const wp<T>& o) const {
        if (m_ptr == o.m_ptr) return std::less<weakref_type*>()(m_refs, o.m_refs);
        return std::less<T*>()(m_ptr, o.m_ptr);
    }
    template <typename U>
    bool operator==(const sp<U>& o) const { return m_ptr == o.get(); }
    template <typename U>
    bool operator!=(const sp<U>& o) const { return m_ptr != o.get(); }
    bool operator==(std::nullptr_t) const { return m_ptr == nullptr; }
    bool operator!=(std::nullptr_t) const { return m_ptr != nullptr; }

private:
    template <typename Y>
    friend class wp;

    void release() {
        if (m_ptr) m_refs->decWeak(this);
    }

    T* m_ptr;
    weakref_type* m_refs;
};

}  // namespace android
