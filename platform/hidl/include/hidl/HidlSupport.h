// Value types of HIDL interfaces: strings, vectors, fixed arrays, native handles and shared memory,
// laid out as they cross the wire (16-byte string and vector headers, 40-byte memory header), plus
// the death recipient and the instrumentor that every proxy and wrapper carries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <cutils/native_handle.h>
#include <utils/RefBase.h>

namespace android {

namespace hidl::base::V1_0 {
struct IBase;
}

namespace hardware {

namespace details {

// Ends the process with a message; used for misuse that cannot be reported as a result.
[[noreturn]] void logAlwaysFatal(const char* message);

// A pointer slot that is always 64 bits wide, so the header layout is the same for every reader.
template <typename T>
union hidl_pointer {
    hidl_pointer() : pad(0) {}
    hidl_pointer(T* p) : pad(0) { ptr = p; }
    hidl_pointer& operator=(T* p) {
        pad = 0;
        ptr = p;
        return *this;
    }
    operator T*() const { return ptr; }
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator[](size_t index) const { return ptr[index]; }

    T* ptr;
    uint64_t pad;
};

}  // namespace details

// A string whose header is 16 bytes: the character pointer, the length and whether it owns them.
// The characters are always followed by a NUL, so c_str() is usable in place.
struct hidl_string {
    hidl_string();
    ~hidl_string();

    // A null pointer gives the empty string.
    hidl_string(const char* s);
    hidl_string(const char* s, size_t length);
    hidl_string(const std::string& s);
    hidl_string(const hidl_string& other);
    hidl_string(hidl_string&& other) noexcept;

    hidl_string& operator=(const hidl_string& other);
    hidl_string& operator=(hidl_string&& other) noexcept;
    hidl_string& operator=(const char* s);
    hidl_string& operator=(const std::string& s);

    const char* c_str() const { return mBuffer; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    operator std::string() const { return std::string(mBuffer, mSize); }

    void clear();
    // Refers to characters owned elsewhere; `data[size]` must be NUL and outlive this string.
    void setToExternal(const char* data, size_t size);

    static constexpr size_t kOffsetOfBuffer = 0;

private:
    void copyFrom(const char* data, size_t size);
    void moveFrom(hidl_string&& other);

    details::hidl_pointer<const char> mBuffer;
    uint32_t mSize;
    bool mOwnsBuffer;
    [[maybe_unused]] uint8_t mPad[3] = {};  // the header goes to the wire whole, zeroed
};
static_assert(sizeof(hidl_string) == 16, "hidl_string header is 16 bytes on the wire");

int hidlStringCompare(const hidl_string& a, const char* b, size_t bLength);

#define HIDL_STRING_COMPARISON(OP)                                                               \
    inline bool operator OP(const hidl_string& a, const hidl_string& b) {                        \
        return hidlStringCompare(a, b.c_str(), b.size()) OP 0;                                   \
    }                                                                                            \
    inline bool operator OP(const hidl_string& a, const char* b) {                               \
        return hidlStringCompare(a, b ? b : "", b ? strlen(b) : 0) OP 0;                         \
    }                                                                                            \
    inline bool operator OP(const char* a, const hidl_string& b) {                               \
        return 0 OP hidlStringCompare(b, a ? a : "", a ? strlen(a) : 0);                         \
    }                                                                                            \
    inline bool operator OP(const hidl_string& a, const std::string& b) {                        \
        return hidlStringCompare(a, b.c_str(), b.size()) OP 0;                                   \
    }                                                                                            \
    inline bool operator OP(const std::string& a, const hidl_string& b) {                        \
        return 0 OP hidlStringCompare(b, a.c_str(), a.size());                                   \
    }
HIDL_STRING_COMPARISON(==)
HIDL_STRING_COMPARISON(!=)
HIDL_STRING_COMPARISON(<)
HIDL_STRING_COMPARISON(<=)
HIDL_STRING_COMPARISON(>)
HIDL_STRING_COMPARISON(>=)
#undef HIDL_STRING_COMPARISON

std::string toString(const hidl_string& s);

// A vector whose header is 16 bytes: the element pointer, the count and whether it owns them.
template <typename T>
struct hidl_vec {
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    hidl_vec() : mBuffer(nullptr), mSize(0), mOwnsBuffer(true) {}
    explicit hidl_vec(size_t size) : hidl_vec() { resize(size); }
    hidl_vec(std::initializer_list<T> list) : hidl_vec() { assign(list.begin(), list.size()); }
    hidl_vec(const std::vector<T>& v) : hidl_vec() { assign(v.data(), v.size()); }
    template <typename Iterator,
              typename = std::enable_if_t<!std::is_integral_v<Iterator>>>
    hidl_vec(Iterator first, Iterator last) : hidl_vec() {
        std::vector<T> copy(first, last);
        assign(copy.data(), copy.size());
    }
    hidl_vec(const hidl_vec& other) : hidl_vec() { assign(other.data(), other.size()); }
    hidl_vec(hidl_vec&& other) noexcept : hidl_vec() { swapWith(other); }
    ~hidl_vec() { release(); }

    hidl_vec& operator=(const hidl_vec& other) {
        if (this != &other) assign(other.data(), other.size());
        return *this;
    }
    hidl_vec& operator=(hidl_vec&& other) noexcept {
        if (this != &other) {
            release();
            swapWith(other);
        }
        return *this;
    }
    hidl_vec& operator=(const std::vector<T>& v) {
        assign(v.data(), v.size());
        return *this;
    }

    // Refers to elements owned elsewhere, or takes them over (allocated with new[]) when asked.
    void setToExternal(T* data, size_t size, bool shouldOwn = false) {
        checkSize(size);
        release();
        mBuffer = data;
        mSize = static_cast<uint32_t>(size);
        mOwnsBuffer = shouldOwn;
    }

    T* data() { return mBuffer; }
    const T* data() const { return mBuffer; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    T& operator[](size_t index) { return mBuffer[index]; }
    const T& operator[](size_t index) const { return mBuffer[index]; }

    T* begin() { return mBuffer; }
    T* end() { return mBuffer + mSize; }
    const T* begin() const { return mBuffer; }
    const T* end() const { return mBuffer + mSize; }

    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

    // Keeps the first elements (moved), default-constructs the rest.
    void resize(size_t size) {
        checkSize(size);
        T* fresh = size ? new T[size]() : nullptr;
        size_t kept = size < mSize ? size : mSize;
        for (size_t i = 0; i < kept; ++i) fresh[i] = std::move(mBuffer[i]);
        release();
        mBuffer = fresh;
        mSize = static_cast<uint32_t>(size);
        mOwnsBuffer = true;
    }

    // Gives up the elements to the caller (who frees them with delete[]); the vector becomes empty.
    T* releaseData() {
        if (!mOwnsBuffer && mSize > 0) resize(mSize);
        T* data = mBuffer;
        mBuffer = nullptr;
        mSize = 0;
        mOwnsBuffer = true;
        return data;
    }

    static constexpr size_t kOffsetOfBuffer = 0;

private:
    static void checkSize(size_t size) {
        if (size > UINT32_MAX) details::logAlwaysFatal("hidl_vec can't hold more than 2^32 elements.");
    }
    void assign(const T* data, size_t size) {
        checkSize(size);
        T* fresh = size ? new T[size] : nullptr;
        for (size_t i = 0; i < size; ++i) fresh[i] = data[i];
        release();
        mBuffer = fresh;
        mSize = static_cast<uint32_t>(size);
        mOwnsBuffer = true;
    }
    void release() {
        if (mOwnsBuffer) delete[] mBuffer.get();
        mBuffer = nullptr;
        mSize = 0;
        mOwnsBuffer = true;
    }
    void swapWith(hidl_vec& other) {
        std::swap(mBuffer.pad, other.mBuffer.pad);
        std::swap(mSize, other.mSize);
        std::swap(mOwnsBuffer, other.mOwnsBuffer);
    }

    details::hidl_pointer<T> mBuffer;
    uint32_t mSize;
    bool mOwnsBuffer;
    [[maybe_unused]] uint8_t mPad[3] = {};  // the header goes to the wire whole, zeroed
};

template <typename T>
bool operator==(const hidl_vec<T>& a, const hidl_vec<T>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) return false;
    }
    return true;
}
template <typename T>
bool operator!=(const hidl_vec<T>& a, const hidl_vec<T>& b) {
    return !(a == b);
}

// A fixed array of N elements, contiguous, with nothing else in it.
template <typename T, size_t N>
struct hidl_array {
    using value_type = T;

    hidl_array() = default;
    explicit hidl_array(const T* source) { std::copy(source, source + N, mBuffer); }

    T* data() { return mBuffer; }
    const T* data() const { return mBuffer; }
    T& operator[](size_t index) { return mBuffer[index]; }
    const T& operator[](size_t index) const { return mBuffer[index]; }
    static constexpr size_t size() { return N; }

    bool operator==(const hidl_array& other) const {
        for (size_t i = 0; i < N; ++i) {
            if (!(mBuffer[i] == other.mBuffer[i])) return false;
        }
        return true;
    }
    bool operator!=(const hidl_array& other) const { return !(*this == other); }

private:
    T mBuffer[N] = {};
};

// A native handle (descriptors and integers), owned or borrowed; copies duplicate the descriptors.
struct hidl_handle {
    hidl_handle();
    ~hidl_handle();
    hidl_handle(const native_handle_t* handle);  // borrowed
    hidl_handle(const hidl_handle& other);
    hidl_handle(hidl_handle&& other) noexcept;
    hidl_handle& operator=(const hidl_handle& other);
    hidl_handle& operator=(hidl_handle&& other) noexcept;
    hidl_handle& operator=(const native_handle_t* handle);

    // Refers to the handle; closes and frees it at the end when `shouldOwn`.
    void setTo(native_handle_t* handle, bool shouldOwn = false);

    const native_handle_t* operator->() const { return mHandle; }
    operator const native_handle_t*() const { return mHandle; }
    const native_handle_t* getNativeHandle() const { return mHandle; }

    static constexpr size_t kOffsetOfNativeHandle = 0;

private:
    void freeHandle();

    details::hidl_pointer<const native_handle_t> mHandle;
    bool mOwnsHandle;
    [[maybe_unused]] uint8_t mPad[7] = {};  // the header goes to the wire whole, zeroed
};
static_assert(sizeof(hidl_handle) == 16, "hidl_handle header is 16 bytes on the wire");

// A block of shared memory: its handle (one descriptor), its size and the kind of memory it is.
struct hidl_memory {
    hidl_memory() : mSize(0) {}
    // Borrows the handle; `name` is the kind of memory ("memfd" here).
    hidl_memory(const hidl_string& name, const native_handle_t* handle, size_t size);
    hidl_memory(const hidl_string& name, hidl_handle&& handle, size_t size);

    hidl_memory(const hidl_memory&) = default;
    hidl_memory(hidl_memory&&) noexcept = default;
    hidl_memory& operator=(const hidl_memory&) = default;
    hidl_memory& operator=(hidl_memory&&) noexcept = default;

    const native_handle_t* handle() const { return mHandle; }
    const hidl_string& name() const { return mName; }
    uint64_t size() const { return mSize; }

    static constexpr size_t kOffsetOfHandle = 0;
    static constexpr size_t kOffsetOfName = 24;

private:
    hidl_handle mHandle;
    uint64_t mSize;
    hidl_string mName;
};
static_assert(sizeof(hidl_memory) == 40, "hidl_memory header is 40 bytes on the wire");

// Shared memory backed by a memfd: one process creates it, passes the hidl_memory in a call, and
// the peer maps the same pages. An empty hidl_memory comes back when the memfd cannot be made.
hidl_memory allocateSharedMemory(size_t size, const std::string& debugName = "hidl");

// A mapping of a hidl_memory's pages, unmapped at destruction. data() is null when mapping failed.
class MappedMemory {
public:
    explicit MappedMemory(const hidl_memory& memory);
    ~MappedMemory();
    MappedMemory(const MappedMemory&) = delete;
    MappedMemory& operator=(const MappedMemory&) = delete;

    void* data() const { return mData; }
    size_t size() const { return mSize; }

private:
    void* mData = nullptr;
    size_t mSize = 0;
};

// The base of the callbacks told when a service's process goes away.
struct hidl_death_recipient : virtual public RefBase {
    virtual void serviceDied(uint64_t cookie, const wp<hidl::base::V1_0::IBase>& who) = 0;
};

namespace details {

// Instrumentation hooks of proxies and wrappers. No hooks are loaded on this platform, so
// configuring only records the request; no callback ever runs around a call.
class HidlInstrumentor {
public:
    HidlInstrumentor(const std::string& package, const std::string& interface);
    virtual ~HidlInstrumentor();

    void configureInstrumentation(bool log = true);

    bool instrumentationEnabled() const { return mEnableInstrumentation; }
    const std::string& instrumentationPackage() const { return mInstrumentationPackage; }
    const std::string& interfaceName() const { return mInterfaceName; }

protected:
    bool mEnableInstrumentation = false;
    std::string mInstrumentationPackage;
    std::string mInterfaceName;
};

}  // namespace details

}  // namespace hardware
}  // namespace android
