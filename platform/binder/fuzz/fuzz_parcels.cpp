// Fuzz target for the binder parcel readers over the shared wire format: a parcel as it arrives
// from a peer (payload bytes, null binders and descriptors at offsets of its choosing) is read by
// a script of reads, through the libbinder Parcel and through the NDK AParcel. Every reader either
// reads what is there or refuses; none reads outside the parcel or allocates for a count or
// length the parcel cannot hold.
//   byte 0: objects (0-7), then 3 bytes each: offset (2, little-endian) and kind (odd: descriptor)
//   next byte: script length; then the script, one read a byte; the rest is the payload
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <android/binder_parcel.h>
#include <android/binder_status.h>
#include <binder/Parcel.h>
#include <binder/Status.h>
#include <tvhost/fuzz.h>
#include <tvhost/ipc/message.h>

#include "ibinder_internal.h"

using android::Parcel;
using android::String16;
using tvhost::ipc::Message;
using tvhost::ipc::Object;
using tvhost::ipc::UniqueFd;

namespace {

// Turns one input into a parcel and a script, then runs the script twice, once over each front
// end. parse splits the bytes into Input, and messageOf builds a fresh message from it for each
// pass, so the two parcels share no objects. Each script byte picks an entry of kParcelReads or
// kNdkReads, and the byte after it serves as that entry's argument. The allocate functions are the
// callbacks through which the NDK readers get their buffers, and touch walks over what some of the
// reads return.
struct Input {
    std::vector<std::pair<uint32_t, bool>> objects;  // offset, is a descriptor
    std::vector<uint8_t> script;
    std::vector<uint8_t> payload;
};

// Bytes 01 04 00 01 02 05 06 give one descriptor at offset 4, the script {5, 6} and an empty
// payload. The shortest input accepted is 00 00: no objects, no script, no payload.
bool parse(const uint8_t* data, size_t size, Input* in) {
    size_t at = 0;
    if (size < 2) return false;
    const int objects = data[at++] & 7;
    // The extra 1 is the script length byte, so the read of it after the loop stays in bounds too.
    if (size - at < size_t(objects) * 3 + 1) return false;
    for (int i = 0; i < objects; ++i, at += 3) {
        // Offsets reach 65535 at most: bytes 34 12 give 0x1234, which is 4660.
        in->objects.emplace_back(data[at] | (data[at + 1] << 8), (data[at + 2] & 1) != 0);
    }
    const size_t length = data[at++];
    // The earlier checks keep `at` no larger than size, so this subtraction cannot wrap.
    if (size - at < length) return false;
    in->script.assign(data + at, data + at + length);
    at += length;
    in->payload.assign(data + at, data + size);
    return true;
}

// The message as the transport hands it over: objects only where a placeholder can be.
Message messageOf(const Input& in) {
    Message message;
    message.data = in.payload;
    for (const auto& [offset, isFd] : in.objects) {
        // An offset equal to the payload size is kept; only those past the end are dropped. Order
        // and duplicates stay as the input has them.
        if (offset > message.data.size()) continue;
        // Each call opens descriptors of its own and the UniqueFd owns them, so closing those of
        // one parcel leaves the other parcel's open.
        message.objects.push_back(isFd ? Object::ofFd(offset, UniqueFd(open("/dev/null", O_RDONLY | O_CLOEXEC)))
                                       : Object::null(offset));
    }
    return message;
}

// Reads every byte of what a reader handed out, so a stale or short buffer shows.
template <typename T>
void touch(const T* data, size_t count) {
    // The volatile sum keeps the compiler from dropping loads whose result nobody uses.
    volatile uint8_t sum = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    // Counts bytes, not elements: three char16_t make six loads. A count of zero never
    // dereferences the pointer, which may then be null.
    for (size_t i = 0; i < count * sizeof(T); ++i) sum = sum + bytes[i];
}

// The reads of the libbinder front end, one a script byte.
const std::vector<std::function<void(const Parcel&, uint8_t)>> kParcelReads = {
    [](const Parcel& p, uint8_t) { p.readInt32(); },
    [](const Parcel& p, uint8_t) { p.readInt64(); },
    [](const Parcel& p, uint8_t) { p.readDouble(); },
    [](const Parcel& p, uint8_t) { p.readBool(); },
    [](const Parcel& p, uint8_t) { p.readChar(); },
    [](const Parcel& p, uint8_t) { p.readByte(); },
    [](const Parcel& p, uint8_t) {
        // strlen itself runs up to the terminator, so a string without one inside the parcel shows
        // here already.
        if (const char* text = p.readCString()) touch(text, strlen(text));
    },
    [](const Parcel& p, uint8_t) { p.readString8(); },
    [](const Parcel& p, uint8_t) {
        String16 text;
        if (p.readString16(&text) == android::OK) touch(text.c_str(), text.size());
    },
    [](const Parcel& p, uint8_t) {
        std::optional<String16> text;
        p.readString16(&text);
    },
    [](const Parcel& p, uint8_t) {
        std::string text;
        if (p.readUtf8FromUtf16(&text) == android::OK) touch(text.data(), text.size());
    },
    [](const Parcel& p, uint8_t) {
        std::vector<uint8_t> bytes;
        p.readByteVector(&bytes);
    },
    [](const Parcel& p, uint8_t) {
        std::vector<int32_t> values;
        p.readInt32Vector(&values);
    },
    [](const Parcel& p, uint8_t) {
        std::vector<int64_t> values;
        p.readInt64Vector(&values);
    },
    [](const Parcel& p, uint8_t) {
        std::vector<bool> values;
        p.readBoolVector(&values);
    },
    [](const Parcel& p, uint8_t) {
        std::vector<char16_t> values;
        p.readCharVector(&values);
    },
    [](const Parcel& p, uint8_t) {
        std::vector<String16> values;
        p.readString16Vector(&values);
    },
    [](const Parcel& p, uint8_t) {
        std::vector<std::string> values;
        p.readUtf8VectorFromUtf16Vector(&values);
    },
    [](const Parcel& p, uint8_t) {
        std::vector<android::sp<android::IBinder>> values;
        // The vector's strong references are dropped when it goes out of scope.
        p.readStrongBinderVector(&values);
    },
    [](const Parcel& p, uint8_t) { p.readStrongBinder(); },
    [](const Parcel& p, uint8_t) { p.readFileDescriptor(); },
    [](const Parcel& p, uint8_t) { p.readParcelFileDescriptor(); },
    [](const Parcel& p, uint8_t) { p.enforceInterface(String16(u"tvhost.IFuzz")); },
    [](const Parcel& p, uint8_t) { p.readExceptionCode(); },
    [](const Parcel& p, uint8_t) {
        android::binder::Status status;
        status.readFromParcel(p);
    },
    [](const Parcel& p, uint8_t arg) {
        // The script byte is the length asked for, 0 to 255, and the pointer is read for exactly
        // that many bytes.
        if (const void* at = p.readInplace(arg)) touch(static_cast<const uint8_t*>(at), arg);
    },
    [](const Parcel& p, uint8_t arg) { p.setDataPosition(size_t(arg) * 4); },
};

// Allocators of the NDK readers: a buffer of the length asked, -1 for null.
bool allocateString(void* out, int32_t length, char** buffer) {
    // `out` is the pointer the caller passed to the read function, handed back unchanged.
    auto* text = static_cast<std::string*>(out);
    // Returning true accepts the null string; `text` stays as it was and no buffer is set.
    if (length < 0) return true;
    text->resize(static_cast<size_t>(length));
    *buffer = text->data();
    return true;
}

// Serves the element types that need no setter. The buffer points into the vector's own storage,
// so it holds only until the next resize.
template <typename T>
bool allocateArray(void* out, int32_t length, T** buffer) {
    auto* values = static_cast<std::vector<T>*>(out);
    if (length < 0) return true;
    // Takes memory for the full length at once, so a reader has to check the length against the
    // parcel before it calls this.
    values->resize(static_cast<size_t>(length));
    *buffer = values->data();
    return true;
}

// Sizes the outer vector only. It has to run before allocateStringElement, which indexes into it.
bool allocateStrings(void* out, int32_t length) {
    if (length >= 0) static_cast<std::vector<std::string>*>(out)->resize(static_cast<size_t>(length));
    return true;
}

// Null elements end up as empty strings, since allocateString leaves them alone for a negative
// length.
bool allocateStringElement(void* out, size_t index, int32_t length, char** buffer) {
    return allocateString(&(*static_cast<std::vector<std::string>*>(out))[index], length, buffer);
}

// std::vector<bool> packs its bits and has no bool buffer to hand out, so the values come one at a
// time through setBool.
bool allocateBools(void* out, int32_t length) {
    if (length >= 0) static_cast<std::vector<bool>*>(out)->resize(static_cast<size_t>(length));
    return true;
}

void setBool(void* out, size_t index, bool value) {
    (*static_cast<std::vector<bool>*>(out))[index] = value;
}

// T must match the element type of `read`, as it also picks the allocator. The values are touched
// only after a successful read.
template <typename T>
void readNdkArray(const AParcel* p, binder_status_t (*read)(const AParcel*, void*, bool (*)(void*, int32_t, T**))) {
    std::vector<T> values;
    if (read(p, &values, allocateArray<T>) == STATUS_OK) touch(values.data(), values.size());
}

// The reads of the NDK front end, one a script byte.
const std::vector<std::function<void(const AParcel*, uint8_t)>> kNdkReads = {
    [](const AParcel* p, uint8_t) {
        int32_t value;
        AParcel_readInt32(p, &value);
    },
    [](const AParcel* p, uint8_t) {
        int64_t value;
        AParcel_readInt64(p, &value);
    },
    [](const AParcel* p, uint8_t) {
        char16_t value;
        AParcel_readChar(p, &value);
    },
    [](const AParcel* p, uint8_t) {
        int8_t value;
        AParcel_readByte(p, &value);
    },
    [](const AParcel* p, uint8_t) {
        bool value;
        AParcel_readBool(p, &value);
    },
    [](const AParcel* p, uint8_t) {
        std::string text;
        if (AParcel_readString(p, &text, allocateString) == STATUS_OK) touch(text.data(), text.size());
    },
    [](const AParcel* p, uint8_t) {
        std::vector<std::string> values;
        AParcel_readStringArray(p, &values, allocateStrings, allocateStringElement);
    },
    [](const AParcel* p, uint8_t) { readNdkArray<int32_t>(p, AParcel_readInt32Array); },
    [](const AParcel* p, uint8_t) { readNdkArray<int64_t>(p, AParcel_readInt64Array); },
    [](const AParcel* p, uint8_t) { readNdkArray<double>(p, AParcel_readDoubleArray); },
    [](const AParcel* p, uint8_t) { readNdkArray<char16_t>(p, AParcel_readCharArray); },
    [](const AParcel* p, uint8_t) { readNdkArray<int8_t>(p, AParcel_readByteArray); },
    [](const AParcel* p, uint8_t) {
        std::vector<bool> values;
        AParcel_readBoolArray(p, &values, allocateBools, setBool);
    },
    [](const AParcel* p, uint8_t) {
        AIBinder* binder = nullptr;
        // A null binder can come with STATUS_OK, hence the second test. A binder that was read
        // carries a strong reference the caller must drop.
        if (AParcel_readStrongBinder(p, &binder) == STATUS_OK && binder != nullptr) {
            AIBinder_decStrong(binder);
        }
    },
    [](const AParcel* p, uint8_t) {
        int fd = -1;
        // The descriptor read belongs to the caller; -1 stands for a null one and is not closed.
        if (AParcel_readParcelFileDescriptor(p, &fd) == STATUS_OK && fd >= 0) close(fd);
    },
    [](const AParcel* p, uint8_t) {
        AStatus* status = nullptr;
        AParcel_readStatusHeader(p, &status);
        // Goes by the pointer rather than the return code, so a status object is deleted whenever
        // one was handed out.
        if (status != nullptr) AStatus_delete(status);
    },
    [](const AParcel* p, uint8_t arg) { AParcel_setDataPosition(p, int32_t(arg) * 4); },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in;
    if (!parse(data, size, &in)) return 0;
    // Stays in scope to the end of the function, so it spans both passes.
    tvhost::fuzz::AllocationLimit limit(size);
    {
        // The block destroys this parcel before the NDK pass begins.
        Parcel parcel;
        parcel.parcelData().adopt(messageOf(in));
        for (size_t i = 0; i < in.script.size(); ++i) {
            // The argument byte is not skipped: it also picks the next read. Script {5, 6} runs
            // entry 5 with 6, then entry 6 with 0, as nothing follows it.
            uint8_t arg = i + 1 < in.script.size() ? in.script[i + 1] : 0;
            // The modulo makes every byte a valid index: with 27 entries, 30 picks entry 3,
            // readBool. Adding or moving entries changes what saved inputs do. Results are
            // ignored, so the script goes on after a refused read.
            kParcelReads[in.script[i] % kParcelReads.size()](parcel, arg);
        }
    }
    AParcel* parcel = AParcel_create();
    parcel->data.adopt(messageOf(in));
    for (size_t i = 0; i < in.script.size(); ++i) {
        uint8_t arg = i + 1 < in.script.size() ? in.script[i + 1] : 0;
        // The same script means other reads here: with 17 entries, 30 picks entry 13, the strong
        // binder.
        kNdkReads[in.script[i] % kNdkReads.size()](parcel, arg);
    }
    // AParcel_create gave ownership to the caller, so the parcel needs this explicit delete.
    AParcel_delete(parcel);
    return 0;
}
