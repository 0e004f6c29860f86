// Strong and weak counts of RefBase. The counts live in a separate block (weakref_impl) that
// outlives the object while weak references remain, so promote() can tell that it is gone.
#define LOG_TAG "RefBase"
#include <utils/RefBase.h>

#include <log/log.h>

namespace android {

namespace {
// Strong count before the first strong reference: tells "never referenced" from "released".
constexpr int32_t kInitialStrong = 1 << 28;
}  // namespace

class weakref_impl : public RefBase::weakref_type {
public:
    explicit weakref_impl(RefBase* base) : mBase(base) {}

    std::atomic<int32_t> mStrong{kInitialStrong};
    std::atomic<int32_t> mWeak{0};
    std::atomic<int32_t> mFlags{0};
    RefBase* const mBase;
    // Handoff between ~RefBase and the last decWeak for objects never strongly referenced.
    std::atomic<bool> mBaseGone{false};
    std::atomic<bool> mClaimed{false};

    bool weakLifetime() const {
        return (mFlags.load(std::memory_order_relaxed) & RefBase::OBJECT_LIFETIME_MASK) ==
               RefBase::OBJECT_LIFETIME_WEAK;
    }
    // Deletes this block once both the object and the last weak reference are gone.
    void releaseAfterBase() {
        if (!mClaimed.exchange(true)) delete this;
    }
};

RefBase::RefBase() : mRefs(new weakref_impl(this)) {}

RefBase::~RefBase() {
    const int32_t strong = mRefs->mStrong.load(std::memory_order_relaxed);
    if (mRefs->weakLifetime()) {
        // Deleted by the last decWeak, or never referenced at all.
        if (mRefs->mWeak.load() == 0) delete mRefs;
        return;
    }
    if (strong == kInitialStrong) {
        // Never strongly referenced (a stack object or a plain delete): weak references may
        // still hold the counts, which then go with the last of them.
        mRefs->mBaseGone.store(true);
        if (mRefs->mWeak.load() == 0) mRefs->releaseAfterBase();
        return;
    }
    LOG_ALWAYS_FATAL_IF(strong != 0, "RefBase %p destroyed with %d strong references", this,
                        strong);
    // Strong lifetime: the counts go with the last weak reference (decWeak).
}

void RefBase::incStrong(const void* id) const {
    mRefs->incWeak(id);
    const int32_t old = mRefs->mStrong.fetch_add(1, std::memory_order_relaxed);
    // An object of weak lifetime is still there after its last strong reference; others are not.
    LOG_ALWAYS_FATAL_IF(old <= 0 && !mRefs->weakLifetime(),
                        "incStrong() on %p after its last strong reference", this);
    if (old != kInitialStrong) return;
    mRefs->mStrong.fetch_sub(kInitialStrong, std::memory_order_relaxed);
    const_cast<RefBase*>(this)->onFirstRef();
}

void RefBase::forceIncStrong(const void* id) const {
    mRefs->incWeak(id);
    const int32_t old = mRefs->mStrong.fetch_add(1, std::memory_order_relaxed);
    if (old == kInitialStrong) {
        mRefs->mStrong.fetch_sub(kInitialStrong, std::memory_order_relaxed);
        const_cast<RefBase*>(this)->onFirstRef();
    } else if (old == 0) {
        // Revived an object of weak lifetime.
        const_cast<RefBase*>(this)->onFirstRef();
    }
}

void RefBase::decStrong(const void* id) const {
    weakref_impl* const refs = mRefs;
    const int32_t old = refs->mStrong.fetch_sub(1, std::memory_order_release);
    LOG_ALWAYS_FATAL_IF(old <= 0 || old == kInitialStrong, "decStrong() too many times on %p",
                        this);
    if (old == 1) {
        std::atomic_thread_fence(std::memory_order_acquire);
        const_cast<RefBase*>(this)->onLastStrongRef(id);
        if (!refs->weakLifetime()) delete this;
    }
    refs->decWeak(id);
}

int32_t RefBase::getStrongCount() const {
    const int32_t strong = mRefs->mStrong.load(std::memory_order_relaxed);
    return strong >= kInitialStrong ? strong - kInitialStrong : strong;
}

RefBase::weakref_type* RefBase::createWeak(const void* id) const {
    mRefs->incWeak(id);
    return mRefs;
}

RefBase::weakref_type* RefBase::getWeakRefs() const {
    return mRefs;
}

void RefBase::extendObjectLifetime(int32_t mode) {
    mRefs->mFlags.fetch_or(mode & OBJECT_LIFETIME_MASK, std::memory_order_relaxed);
}

void RefBase::onFirstRef() {}
void RefBase::onLastStrongRef(const void* /*id*/) {}
bool RefBase::onIncStrongAttempted(uint32_t flags, const void* /*id*/) {
    return (flags & FIRST_INC_STRONG) != 0;
}
void RefBase::onLastWeakRef(const void* /*id*/) {}

RefBase* RefBase::weakref_type::refBase() const {
    return static_cast<const weakref_impl*>(this)->mBase;
}

void RefBase::weakref_type::incWeak(const void* /*id*/) {
    static_cast<weakref_impl*>(this)->mWeak.fetch_add(1, std::memory_order_relaxed);
}

void RefBase::weakref_type::decWeak(const void* id) {
    weakref_impl* const impl = static_cast<weakref_impl*>(this);
    const int32_t old = impl->mWeak.fetch_sub(1, std::memory_order_release);
    LOG_ALWAYS_FATAL_IF(old <= 0, "decWeak() too many times on %p", impl->mBase);
    if (old != 1) return;
    std::atomic_thread_fence(std::memory_order_acquire);

    if (!impl->weakLifetime()) {
        const int32_t strong = impl->mStrong.load(std::memory_order_relaxed);
        if (strong != kInitialStrong) {
            delete impl;  // the object went with its last strong reference
        } else if (impl->mBaseGone.load()) {
            impl->releaseAfterBase();
        }
        // Otherwise the object was never strongly referenced and still owns its counts.
        return;
    }
    impl->mBase->onLastWeakRef(id);
    delete impl->mBase;  // its destructor frees the counts
}

bool RefBase::weakref_type::attemptIncStrong(const void* id) {
    incWeak(id);
    weakref_impl* const impl = static_cast<weakref_impl*>(this);
    int32_t current = impl->mStrong.load(std::memory_order_relaxed);
    while (current > 0 && current != kInitialStrong) {
        if (impl->mStrong.compare_exchange_weak(current, current + 1, std::memory_order_relaxed)) {
            return true;
        }
    }

    if (!impl->weakLifetime()) {
        // Gone for good once the count reached zero; a never-referenced object may start now.
        while (current == kInitialStrong) {
            if (impl->mStrong.compare_exchange_weak(current, current + 1,
                                                    std::memory_order_relaxed)) {
                break;
            }
        }
        if (current != kInitialStrong) {
            // Another thread changed the count in between: alive again only if still positive.
            while (current > 0) {
                if (impl->mStrong.compare_exchange_weak(current, current + 1,
                                                        std::memory_order_relaxed)) {
                    return true;
                }
            }
            decWeak(id);
            return false;
        }
    } else {
        // Weak lifetime: the object is still there; it decides whether it may be revived.
        const uint32_t flags = current == kInitialStrong ? FIRST_INC_STRONG : 0;
        if (flags == 0 && !impl->mBase->onIncStrongAttempted(flags, id)) {
            decWeak(id);
            return false;
        }
        current = impl->mStrong.fetch_add(1, std::memory_order_relaxed);
        if (current != 0 && current != kInitialStrong) return true;
        if (current == 0) {
            impl->mBase->onFirstRef();
            return true;
        }
    }

    // The first strong reference of this object.
    impl->mStrong.fetch_sub(kInitialStrong, std::memory_order_relaxed);
    impl->mBase->onFirstRef();
    return true;
}

int32_t RefBase::weakref_type::getWeakCount() const {
    return static_cast<const weakref_impl*>(this)->mWeak.load(std::memory_order_relaxed);
}

}  // namespace android
