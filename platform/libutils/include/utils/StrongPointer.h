// sp<T>: a strong reference to a reference-counted object (RefBase or LightRefBase).
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace android {

// Implements an intrusive smart pointer: the count lives in the object, and each non-null sp
// accounts for one incStrong() that it later pays back with decStrong(). Copies take a new
// reference, while moves hand over the existing one and leave the source null. Assignments store
// the new pointer before they release the old object, since that release may run a destructor that
// reaches this sp again. Comparison and hashing use the address, not the object's contents.
template <typename T>
class wp;

template <typename T>
class sp {
public:
    sp() noexcept : m_ptr(nullptr) {}
    sp(std::nullptr_t) noexcept : m_ptr(nullptr) {}  // NOLINT(google-explicit-constructor)
    // Since the count is in the object, several sp built from the same raw pointer share it.
    sp(T* other) : m_ptr(other) {                     // NOLINT(google-explicit-constructor)
        if (m_ptr) m_ptr->incStrong(this);
    }
    sp(const sp<T>& other) : m_ptr(other.m_ptr) {
        if (m_ptr) m_ptr->incStrong(this);
    }
    // The count stays unchanged; nulling the source keeps its destructor from releasing the
    // reference that moved here.
    sp(sp<T>&& other) noexcept : m_ptr(other.m_ptr) { other.m_ptr = nullptr; }
    // Takes part in overload resolution only when U* converts to T*, such as derived to base.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sp(const sp<U>& other) : m_ptr(other.m_ptr) {  // NOLINT(google-explicit-constructor)
        if (m_ptr) m_ptr->incStrong(this);
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sp(sp<U>&& other) noexcept : m_ptr(other.m_ptr) {  // NOLINT(google-explicit-constructor)
        other.m_ptr = nullptr;
    }
    ~sp() {
        if (m_ptr) m_ptr->decStrong(this);
    }

    // Allocates the object and takes the first strong reference to it.
    template <typename... Args>
    static sp<T> make(Args&&... args) {
        return sp<T>(new T(std::forward<Args>(args)...));
    }
    // A new strong reference to an object that is already strongly referenced elsewhere.
    static sp<T> fromExisting(T* other) { return sp<T>(other); }

    sp& operator=(const sp<T>& other) {
        T* old = m_ptr;
        // Taking the new reference before dropping the old one makes self-assignment work: a count
        // of 1 goes to 2 and back to 1, where the reverse order would destroy the object.
        if (other.m_ptr) other.m_ptr->incStrong(this);
        m_ptr = other.m_ptr;
        if (old) old->decStrong(this);
        return *this;
    }
    sp& operator=(sp<T>&& other) noexcept {
        // Without this test a self-move would null the pointer and then release the object it
        // held.
        if (this != &other) {
            T* old = m_ptr;
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
            if (old) old->decStrong(this);
        }
        return *this;
    }
    sp& operator=(T* other) {
        T* old = m_ptr;
        if (other) other->incStrong(this);
        m_ptr = other;
        if (old) old->decStrong(this);
        return *this;
    }
    sp& operator=(std::nullptr_t) {
        clear();
        return *this;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sp& operator=(const sp<U>& other) {
        // Passes the converted pointer to the raw pointer assignment, which takes the reference.
        return *this = static_cast<T*>(other.m_ptr);
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sp& operator=(sp<U>&& other) {
        T* old = m_ptr;
        m_ptr = other.m_ptr;
        other.m_ptr = nullptr;
        if (old) old->decStrong(this);
        return *this;
    }

    void clear() {
        T* old = m_ptr;
        // Emptied before the release, so a destructor that looks at this sp finds null.
        m_ptr = nullptr;
        if (old) old->decStrong(this);
    }

    // There is no null check; the caller must know that the pointer is set.
    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }
    T* get() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    template <typename U>
    static sp<T> cast(const sp<U>& other) {
        // A static_cast has no run-time check, so the caller must know that the object really is a
        // T. The result holds its own reference.
        return sp<T>(static_cast<T*>(other.get()));
    }

private:
    // sp<U> is a separate class from sp<T>, so the converting members need this to reach the other
    // m_ptr.
    template <typename Y>
    friend class sp;
    template <typename Y>
    friend class wp;

    // Adopts a strong reference already taken (by wp::promote).
    void adopt(T* ptr) { m_ptr = ptr; }

    T* m_ptr;
};

template <typename T, typename U>
bool operator==(const sp<T>& a, const sp<U>& b) { return a.get() == b.get(); }
template <typename T, typename U>
bool operator!=(const sp<T>& a, const sp<U>& b) { return a.get() != b.get(); }
template <typename T, typename U>
bool operator<(const sp<T>& a, const sp<U>& b) { return std::less<const void*>()(a.get(), b.get()); }
template <typename T, typename U>
bool operator==(const sp<T>& a, const U* b) { return a.get() == b; }
template <typename T, typename U>
bool operator!=(const sp<T>& a, const U* b) { return a.get() != b; }
template <typename T>
bool operator==(const sp<T>& a, std::nullptr_t) { return a.get() == nullptr; }
template <typename T>
bool operator!=(const sp<T>& a, std::nullptr_t) { return a.get() != nullptr; }
template <typename T>
bool operator==(std::nullptr_t, const sp<T>& a) { return a.get() == nullptr; }
template <typename T>
bool operator!=(std::nullptr_t, const sp<T>& a) { return a.get() != nullptr; }

}  // namespace android

template <typename T>
struct std::hash<android::sp<T>> {
    size_t operator()(const android::sp<T>& p) const { return std::hash<T*>()(p.get()); }
};
