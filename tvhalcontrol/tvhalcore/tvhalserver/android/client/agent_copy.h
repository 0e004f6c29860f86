// How the forwarding operations copy the server's results into the caller's buffers: the seven
// copy rules, each once. Every copy stays within what the server sent; a length the server
// states beyond that counts for nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>

#include <hidl/HidlSupport.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/types.h>

namespace tvhal_agent {

using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::vendor::quorvel::hardware::tvhalserver::V1_0::Result_hidl;

// A caller's buffer whose size is not passed: the text's bytes go in without a terminator.
constexpr size_t kUnsized = SIZE_MAX;

// The text's bytes into `out`: all of them and no terminator for an unsized buffer, else at
// most size - 1 of them and a terminating zero (nothing at all for a size of 0).
inline void copyText(void* out, size_t size, const char* text, size_t length) {
    auto* bytes = static_cast<char*>(out);
    if (size == kUnsized) {
        std::memcpy(bytes, text, length);
        return;
    }
    if (size == 0) return;
    const size_t n = std::min(length, size - 1);
    std::memcpy(bytes, text, n);
    bytes[n] = '\0';
}

// 1. String-copy-always: the text into the buffer whatever the reply's int32, which is the
// result.
inline int stringCopyAlways(void* out, size_t size, int32_t result, const hidl_string& text) {
    copyText(out, size, text.c_str(), text.size());
    return result;
}

// 2. String-copy-if-ok: the same, only when the reply's Result_hidl is OK. True when copied.
inline bool stringCopyIfOk(void* out, size_t size, Result_hidl result, const hidl_string& text) {
    if (result != Result_hidl::SUCCESS) return false;
    copyText(out, size, text.c_str(), text.size());
    return true;
}

// 3. Count-copy-if-ok: when the Result_hidl is OK, the first `count` bytes of the vector, at
// most as many as it holds. The number copied.
inline size_t countCopyIfOk(uint8_t* out, Result_hidl result, const hidl_vec<uint8_t>& bytes,
                            size_t count) {
    if (result != Result_hidl::SUCCESS) return 0;
    const size_t n = std::min(count, bytes.size());
    if (n > 0) std::memcpy(out, bytes.data(), n);
    return n;
}

// 4. Values-if-ok: when the Result_hidl is OK, each value through its output, in order.
template <class T>
struct Into {
    T* out;
    T value;
};
template <class T, class V>
Into<T> into(T* out, const V& value) {
    return {out, static_cast<T>(value)};
}
template <class... T>
bool valuesIfOk(Result_hidl result, const Into<T>&... values) {
    if (result != Result_hidl::SUCCESS) return false;
    ((*values.out = values.value), ...);
    return true;
}

// 5. Uart-read: the smaller of the caller's length and the stated count (both unsigned 32-bit),
// at most the vector's size. The number copied, which is the result.
inline uint32_t uartRead(char* out, uint32_t length, const hidl_vec<uint8_t>& bytes, int32_t count) {
    const size_t n = std::min<size_t>(std::min(length, static_cast<uint32_t>(count)), bytes.size());
    if (n > 0) std::memcpy(out, bytes.data(), n);
    return static_cast<uint32_t>(n);
}

// 6. I2c-read: the smaller of the caller's read length and the vector's size. The number copied.
inline size_t i2cRead(uint8_t* out, uint32_t length, const hidl_vec<uint8_t>& bytes) {
    const size_t n = std::min<size_t>(length, bytes.size());
    if (n > 0) std::memcpy(out, bytes.data(), n);
    return n;
}

// 7. Cam-read: the stated length L, at most the vector's size; the length output becomes the
// number copied.
inline uint16_t camRead(uint8_t* out, uint16_t* lengthOut, const hidl_vec<uint8_t>& bytes,
                        uint16_t length) {
    const size_t n = std::min<size_t>(length, bytes.size());
    if (n > 0) std::memcpy(out, bytes.data(), n);
    *lengthOut = static_cast<uint16_t>(n);
    return *lengthOut;
}

}  // namespace tvhal_agent
