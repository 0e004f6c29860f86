// Value types: strings, native handles, shared memory, and the instrumentor.
#define LOG_TAG "HidlSupport"

#include <hidl/HidlSupport.h>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <log/log.h>

namespace android {
namespace hardware {

namespace details {

void logAlwaysFatal(const char* message) {
    LOG_ALWAYS_FATAL("%s", message);
    abort();
}

}  // namespace details

namespace {
const char kEmptyString[] = "";
}

// ---- hidl_string ----

hidl_string::hidl_string() : mBuffer(kEmptyString), mSize(0), mOwnsBuffer(false) {}

// An external or empty buffer is left alone here, since clear() deletes only what mOwnsBuffer
// marks as ours.
hidl_string::~hidl_string() {
    clear();
}

hidl_string::hidl_string(const char* s) : hidl_string() {
    if (s != nullptr) copyFrom(s, strlen(s));
}

hidl_string::hidl_string(const char* s, size_t length) : hidl_string() {
    if (s != nullptr) copyFrom(s, length);
}

hidl_string::hidl_string(const std::string& s) : hidl_string() {
    copyFrom(s.c_str(), s.size());
}

hidl_string::hidl_string(const hidl_string& other) : hidl_string() {
    copyFrom(other.c_str(), other.size());
}

hidl_string::hidl_string(hidl_string&& other) noexcept : hidl_string() {
    moveFrom(std::move(other));
}

hidl_string& hidl_string::operator=(const hidl_string& other) {
    if (this != &other) copyFrom(other.c_str(), other.size());
    return *this;
}

hidl_string& hidl_string::operator=(hidl_string&& other) noexcept {
    if (this != &other) moveFrom(std::move(other));
    return *this;
}

hidl_string& hidl_string::operator=(const char* s) {
    if (s == nullptr) {
        clear();
    } else {
        copyFrom(s, strlen(s));
    }
    return *this;
}

hidl_string& hidl_string::operator=(const std::string& s) {
    copyFrom(s.c_str(), s.size());
    return *this;
}

// Takes a private, NUL-terminated copy, so the source needs no terminator of its own. The limit
// sits one below UINT32_MAX because mSize is a 32-bit field and size + 1, with the terminator,
// still has to fit in 32 bits.
void hidl_string::copyFrom(const char* data, size_t size) {
    if (size > UINT32_MAX - 1) details::logAlwaysFatal("hidl_string size too large");
    // `data` may point into our own buffer; copy before letting it go.
    char* fresh = new char[size + 1];
    memcpy(fresh, data, size);
    fresh[size] = '\0';
    clear();
    mBuffer = fresh;
    mSize = static_cast<uint32_t>(size);
    mOwnsBuffer = true;
}

// Takes over the pointer without copying, whether it is owned or external. The source goes back to
// the empty literal with ownership off; otherwise both destructors would delete the same array.
// Moving a string onto itself would lose its content in clear(), so operator= filters that case
// first.
void hidl_string::moveFrom(hidl_string&& other) {
    clear();
    mBuffer = other.mBuffer.get();
    mSize = other.mSize;
    mOwnsBuffer = other.mOwnsBuffer;
    other.mBuffer = kEmptyString;
    other.mSize = 0;
    other.mOwnsBuffer = false;
}

// Leaves the string on the shared empty literal rather than on null. That literal must not be
// deleted, and mOwnsBuffer is what tells it apart from a heap buffer.
void hidl_string::clear() {
    if (mOwnsBuffer) delete[] mBuffer.get();
    mBuffer = kEmptyString;
    mSize = 0;
    mOwnsBuffer = false;
}

// Borrows the caller's bytes instead of copying them: they must stay alive until this string is
// reassigned or destroyed, and must not lie in the buffer that clear() may delete here. A null
// `data` gives the empty string whatever `size` says.
void hidl_string::setToExternal(const char* data, size_t size) {
    if (size > UINT32_MAX - 1) details::logAlwaysFatal("hidl_string size too large");
    clear();
    mBuffer = data != nullptr ? data : kEmptyString;
    mSize = data != nullptr ? static_cast<uint32_t>(size) : 0;
    mOwnsBuffer = false;
}

// Orders by bytes first and by length only when the common part is equal. For "ab" against "abc",
// common is 2, memcmp gives 0, and 2 < 3 returns -1. Embedded NULs take part, since the lengths
// bound the comparison.
int hidlStringCompare(const hidl_string& a, const char* b, size_t bLength) {
    size_t common = std::min<size_t>(a.size(), bLength);
    int c = memcmp(a.c_str(), b, common);
    if (c != 0) return c;
    return a.size() < bLength ? -1 : (a.size() > bLength ? 1 : 0);
}

std::string toString(const hidl_string& s) {
    return "\"" + std::string(s) + "\"";
}

// ---- hidl_handle ----

hidl_handle::hidl_handle() : mHandle(nullptr), mOwnsHandle(false) {}

hidl_handle::~hidl_handle() {
    freeHandle();
}

hidl_handle::hidl_handle(const native_handle_t* handle) : mHandle(handle), mOwnsHandle(false) {}

hidl_handle::hidl_handle(const hidl_handle& other) : hidl_handle() {
    *this = other;
}

hidl_handle::hidl_handle(hidl_handle&& other) noexcept : hidl_handle() {
    *this = std::move(other);
}

// The copy owns a clone with duplicated descriptors, so either object can be destroyed first. The
// self check has to precede freeHandle(), which would otherwise release the very handle about to
// be cloned.
hidl_handle& hidl_handle::operator=(const hidl_handle& other) {
    if (this == &other) return *this;
    freeHandle();
    if (other.mHandle != nullptr) {
        mHandle = native_handle_clone(other.mHandle);
        if (mHandle == nullptr) details::logAlwaysFatal("Failed to clone native_handle in hidl_handle");
        mOwnsHandle = true;
    }
    return *this;
}

// Ownership travels with the pointer, so a borrowed handle stays borrowed. Clearing the source
// keeps its destructor from closing descriptors that now belong here.
hidl_handle& hidl_handle::operator=(hidl_handle&& other) noexcept {
    if (this == &other) return *this;
    freeHandle();
    mHandle = other.mHandle.get();
    mOwnsHandle = other.mOwnsHandle;
    other.mHandle = nullptr;
    other.mOwnsHandle = false;
    return *this;
}

hidl_handle& hidl_handle::operator=(const native_handle_t* handle) {
    freeHandle();
    mHandle = handle;
    mOwnsHandle = false;
    return *this;
}

void hidl_handle::setTo(native_handle_t* handle, bool shouldOwn) {
    freeHandle();
    mHandle = handle;
    mOwnsHandle = shouldOwn;
}

void hidl_handle::freeHandle() {
    if (mOwnsHandle && mHandle != nullptr) {
        native_handle_t* handle = const_cast<native_handle_t*>(mHandle.get());
        // Close before delete: the descriptor numbers are stored inside the handle.
        native_handle_close(handle);
        native_handle_delete(handle);
    }
    mHandle = nullptr;
    mOwnsHandle = false;
}

// ---- hidl_memory ----

hidl_memory::hidl_memory(const hidl_string& name, const native_handle_t* handle, size_t size)
    : mHandle(handle), mSize(size), mName(name) {}

hidl_memory::hidl_memory(const hidl_string& name, hidl_handle&& handle, size_t size)
    : mHandle(std::move(handle)), mSize(size), mName(name) {}

hidl_memory allocateSharedMemory(size_t size, const std::string& debugName) {
    int fd = memfd_create(debugName.c_str(), MFD_CLOEXEC);
    if (fd < 0) {
        ALOGE("memfd_create(%s): %s", debugName.c_str(), strerror(errno));
        return hidl_memory();
    }
    // A new memfd is empty; this gives it the length that MappedMemory later compares with
    // st_size.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        ALOGE("ftruncate(%zu): %s", size, strerror(errno));
        close(fd);
        return hidl_memory();
    }
    native_handle_t* handle = native_handle_create(1, 0);
    handle->data[0] = fd;
    hidl_handle owned;
    // From here the hidl_handle is responsible for closing fd, and the move below passes that duty
    // to the returned hidl_memory.
    owned.setTo(handle, true);
    return hidl_memory("memfd", std::move(owned), size);
}

// A missing handle, a zero size or a failed check returns before mData is assigned, so the
// destructor unmaps only what mmap delivered.
MappedMemory::MappedMemory(const hidl_memory& memory) {
    const native_handle_t* handle = memory.handle();
    if (handle == nullptr || handle->numFds < 1 || memory.size() == 0) return;
    // Never map more than the descriptor really holds, whatever the header claims.
    struct stat st;
    if (fstat(handle->data[0], &st) != 0 || uint64_t(st.st_size) < memory.size()) {
        ALOGE("shared memory of %llu bytes is not backed by its descriptor",
              static_cast<unsigned long long>(memory.size()));
        return;
    }
    // MAP_SHARED lets other holders of the descriptor see the writes. The mapping outlives the
    // descriptor, so `memory` may be destroyed before this object.
    void* data = mmap(nullptr, memory.size(), PROT_READ | PROT_WRITE, MAP_SHARED, handle->data[0], 0);
    if (data == MAP_FAILED) {
        ALOGE("mmap: %s", strerror(errno));
        return;
    }
    mData = data;
    mSize = memory.size();
}

MappedMemory::~MappedMemory() {
    if (mData != nullptr) munmap(mData, mSize);
}

// ---- instrumentation ----

namespace details {

HidlInstrumentor::HidlInstrumentor(const std::string& package, const std::string& interface)
    : mInstrumentationPackage(package), mInterfaceName(interface) {}

HidlInstrumentor::~HidlInstrumentor() = default;

void HidlInstrumentor::configureInstrumentation(bool log) {
    // No instrumentation libraries exist on this platform: nothing is loaded, nothing runs.
    if (log) ALOGV("instrumentation of %s::%s stays off", mInstrumentationPackage.c_str(),
                   mInterfaceName.c_str());
    mEnableInstrumentation = false;
}

}  // namespace details

}  // namespace hardware
}  // namespace android
