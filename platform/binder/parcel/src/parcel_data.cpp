// The parcel wire format shared by the front ends.
#include <tvhost/binder/parcel_data.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <limits>

#include <tvhost/ipc/status.h>

namespace tvhost::binder {

namespace {

using namespace tvhost::ipc;

// Reads and writes a flat byte buffer plus a side table of objects, both held in one ipc::Message
// and walked by a single cursor, mPosition. Writers reserve zero-padded, four-byte-aligned lengths
// through writeInplace and readers step over them through readInplace, so composite values must be
// read back in the order they were written. Binders and descriptors leave just an eight-byte
// placeholder in the bytes; the real object sits in the table and is matched by its offset. adopt
// and release move the whole message in and out, and both set the cursor back to zero.
constexpr uint32_t kPlaceholderBinder = 0x73622a85;  // the target's binder type tag
constexpr uint32_t kPlaceholderFd = 0x66642a85;      // and its descriptor tag
// Must equal the two uint32_t words that writeObject writes and readObject reads; setDataSize and
// appendFrom use it to tell whether an object lies wholly inside a range.
constexpr size_t kPlaceholderSize = 8;
constexpr int32_t kStrictModePenaltyGather = static_cast<int32_t>(0x40u << 16);
constexpr int32_t kUnsetWorkSource = -1;
constexpr int32_t kInterfaceHeader = 0x53595354;  // 'SYST'
// A parcel may grow past what one transaction carries; the transport refuses it when sent.
constexpr size_t kMaxParcelSize = 256 * 1024 * 1024;

// Rounds up to a multiple of four: 5 becomes 8, 8 stays 8. The three largest size_t values wrap to
// 0, which callers detect by testing total < length.
size_t padded(size_t length) {
    return (length + 3) & ~size_t{3};
}

}  // namespace

// Shrinking also drops the objects whose placeholder no longer fits whole. With size 12, an object
// at offset 4 stays (4 + 8 = 12) and one at offset 8 goes. A cursor left beyond the new end is
// pulled back to it.
int32_t ParcelData::setDataSize(size_t size) {
    if (size > kMaxParcelSize) return kNoMemory;
    mMessage.data.resize(size);
    auto& objects = mMessage.objects;
    for (auto it = objects.begin(); it != objects.end();) {
        it = it->offset + kPlaceholderSize > size ? objects.erase(it) : it + 1;
    }
    if (mPosition > size) mPosition = size;
    return kOk;
}

void ParcelData::freeData() {
    mMessage.clear();
    mMessage.data.shrink_to_fit();
    mPosition = 0;
}

void ParcelData::adopt(ipc::Message&& message) {
    mMessage = std::move(message);
    mPosition = 0;
}

// Returns room for length bytes at the cursor and moves past them and their padding; on null
// nothing has changed. The buffer grows just when the range passes its end, so writing at an
// earlier cursor overwrites what is there. The pointer can go stale at the next write, which may
// reallocate the buffer.
void* ParcelData::writeInplace(size_t length) {
    size_t total = padded(length);
    // Testing mPosition first keeps the subtraction from wrapping, and subtracting avoids an
    // overflow in mPosition + total.
    if (total < length || mPosition > kMaxParcelSize || total > kMaxParcelSize - mPosition) {
        return nullptr;
    }
    if (mMessage.data.size() < mPosition + total) mMessage.data.resize(mPosition + total);
    uint8_t* at = mMessage.data.data() + mPosition;
    // The range may overlay older data, so the padding is cleared explicitly: for length 5, bytes
    // 5 to 7 become zero.
    memset(at + length, 0, total - length);
    mPosition += total;
    return at;
}

int32_t ParcelData::write(const void* bytes, size_t length) {
    void* at = writeInplace(length);
    if (at == nullptr) return kNoMemory;
    // An empty write may come with a null pointer, which memcpy must not be given.
    if (length > 0) memcpy(at, bytes, length);
    return kOk;
}

// Layout: the count of UTF-16 units without the terminator, the units, a zero unit, then padding.
// Two units take 4 + 8 = 12 bytes, since (2 + 1) * 2 = 6 is padded to 8. A null text is the length
// -1 alone, distinct from an empty string, which has length 0 and a terminator.
int32_t ParcelData::writeUtf16(const char16_t* text, size_t length) {
    if (text == nullptr) return writeInt32(-1);
    // Halving the limit keeps the byte size, (length + 1) * 2, within int32_t as well.
    if (length >= static_cast<size_t>(std::numeric_limits<int32_t>::max()) / 2) return kBadValue;
    int32_t status = writeInt32(static_cast<int32_t>(length));
    if (status != kOk) return status;
    auto* at = static_cast<char16_t*>(writeInplace((length + 1) * sizeof(char16_t)));
    if (at == nullptr) return kNoMemory;
    memcpy(at, text, length * sizeof(char16_t));
    at[length] = 0;
    return kOk;
}

// The length on the wire counts UTF-16 units after conversion, not the bytes passed in. Malformed
// UTF-8 does not fail the write; it goes out as U+FFFD.
int32_t ParcelData::writeUtf8AsUtf16(const char* text, size_t length) {
    if (text == nullptr) return writeInt32(-1);
    std::u16string wide = utf8ToUtf16(text, length);
    return writeUtf16(wide.data(), wide.size());
}

// The terminator is not counted in the length but does take space: three bytes of text need 4 + 4
// = 8 bytes, four need 4 + 8 = 12.
int32_t ParcelData::writeString8(const char* text, size_t length) {
    if (text == nullptr) return writeInt32(-1);
    if (length >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return kBadValue;
    int32_t status = writeInt32(static_cast<int32_t>(length));
    if (status != kOk) return status;
    auto* at = static_cast<char*>(writeInplace(length + 1));
    if (at == nullptr) return kNoMemory;
    memcpy(at, text, length);
    at[length] = 0;
    return kOk;
}

// Unlike the strings, a byte array has no terminator, just padding. A negative length is written
// as a null array, the same as a null pointer.
int32_t ParcelData::writeByteArray(const void* bytes, int32_t length) {
    if (bytes == nullptr || length < 0) return writeInt32(-1);
    int32_t status = writeInt32(length);
    return status != kOk ? status : write(bytes, static_cast<size_t>(length));
}

// Takes ownership of the object and files it under the offset of its placeholder. A Null object
// gets the binder tag and a table entry too, so readObject can find it like any other.
int32_t ParcelData::writeObject(ipc::Object object) {
    const size_t at = mPosition;
    uint32_t placeholder[2] = {object.kind == Object::Kind::Fd ? kPlaceholderFd : kPlaceholderBinder,
                               0};
    int32_t status = write(placeholder, sizeof placeholder);
    if (status != kOk) return status;
    object.offset = static_cast<uint32_t>(at);
    // readObject takes the first entry with a matching offset, so after a rewrite at the same
    // place the old entry must be replaced, not followed by a second one.
    for (Object& existing : mMessage.objects) {
        if (existing.offset == at) {
            existing = std::move(object);  // written over
            return kOk;
        }
    }
    mMessage.objects.push_back(std::move(object));
    return kOk;
}

// The four fields must stay in the order in which enforceInterface reads them; the first failed
// write stops the rest.
int32_t ParcelData::writeInterfaceToken(const std::u16string& descriptor) {
    int32_t status = writeInt32(kStrictModePenaltyGather);
    if (status == kOk) status = writeInt32(kUnsetWorkSource);
    if (status == kOk) status = writeInt32(kInterfaceHeader);
    if (status == kOk) status = writeUtf16(descriptor.data(), descriptor.size());
    return status;
}

// Writes a presence word, then the descriptor; a negative fd becomes a lone 0. The parcel owns a
// close-on-exec duplicate, so the caller keeps its own fd. Duplicating comes first, so if that
// fails nothing has been written.
int32_t ParcelData::writeParcelFileDescriptor(int fd) {
    if (fd < 0) return writeInt32(0);
    UniqueFd copy(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!copy.ok()) return -errno;
    int32_t status = writeInt32(1);
    return status == kOk ? writeObject(Object::ofFd(0, std::move(copy))) : status;
}

// Copies a byte range to the cursor and files copies of the objects in it under their new offsets.
// An object at offset 12, in a range starting at 8 and appended at base 20, lands at 20 + 12 - 8 =
// 24.
int32_t ParcelData::appendFrom(const ParcelData& from, size_t start, size_t length) {
    if (start > from.dataSize() || length > from.dataSize() - start) return kBadValue;
    const size_t base = mPosition;
    void* at = writeInplace(length);
    if (at == nullptr) return kNoMemory;
    memcpy(at, from.data() + start, length);
    for (const Object& object : from.mMessage.objects) {
        // An object cut by either edge of the range gets no table entry, though the part of its
        // placeholder inside the range is still copied as bytes.
        if (object.offset < start || object.offset + kPlaceholderSize > start + length) continue;
        Object copy;
        switch (object.kind) {
            case Object::Kind::Local: copy = Object::ofLocal(0, object.local.get()); break;
            case Object::Kind::Remote: copy = Object::ofRemote(0, object.remote); break;
            case Object::Kind::Fd: {
                // Both parcels own their descriptors, so the copy needs a duplicate of its own. If
                // that fails, the bytes and objects appended so far stay in place.
                UniqueFd fd(fcntl(object.fd.get(), F_DUPFD_CLOEXEC, 0));
                if (!fd.ok()) return -errno;
                copy = Object::ofFd(0, std::move(fd));
                break;
            }
            case Object::Kind::Null: break;
        }
        copy.offset = static_cast<uint32_t>(base + object.offset - start);
        mMessage.objects.push_back(std::move(copy));
    }
    return kOk;
}

// Success is the exception word alone. Otherwise the message, an empty trace size and, for
// kExServiceSpecific, the error code follow, in the order readStatusHeader expects.
int32_t ParcelData::writeStatusHeader(const StatusHeader& header) {
    int32_t status = writeInt32(header.exception);
    if (status != kOk || header.exception == kExNone) return status;
    status = writeUtf16(header.message.data(), header.message.size());
    if (status == kOk) status = writeInt32(0);  // no remote stack trace
    if (status == kOk && header.exception == kExServiceSpecific) status = writeInt32(header.errorCode);
    return status;
}

ipc::Message ParcelData::release() {
    ipc::Message out = std::move(mMessage);
    // A moved-from message has no promised content, so it is cleared explicitly to leave an empty
    // parcel that can be filled again.
    mMessage.clear();
    mPosition = 0;
    return out;
}

// The padding must be present too: with 5 bytes left, a read of 5 fails because it needs 8. Null
// leaves the cursor where it was. The pointer refers to the parcel's own buffer, so it must not be
// used after that buffer changes.
const void* ParcelData::readInplace(size_t length) {
    size_t total = padded(length);
    if (total < length || mPosition > dataSize() || total > dataSize() - mPosition) return nullptr;
    const uint8_t* at = data() + mPosition;
    mPosition += total;
    return at;
}

int32_t ParcelData::read(void* out, size_t length) {
    const void* at = readInplace(length);
    if (at == nullptr) return kNotEnoughData;
    memcpy(out, at, length);
    return kOk;
}

int32_t ParcelData::readBool(bool* out) {
    int32_t value = 0;
    int32_t status = readInt32(&value);
    if (status == kOk) *out = value != 0;
    return status;
}

// A null string is accepted if the caller passes isNull; otherwise it gives kUnexpectedNull, with
// the length word already consumed. Any other bad length, cut-off text or non-zero terminator
// gives kBadValue and puts the cursor back at the length word.
int32_t ParcelData::readUtf16(std::u16string* out, bool* isNull) {
    const size_t start = mPosition;
    int32_t length = 0;
    int32_t status = readInt32(&length);
    if (status != kOk) return status;
    if (isNull != nullptr) *isNull = length == -1;
    if (length == -1) {
        out->clear();
        return isNull != nullptr ? kOk : kUnexpectedNull;
    }
    if (length < 0) {
        mPosition = start;
        return kBadValue;
    }
    size_t bytes = (static_cast<size_t>(length) + 1) * sizeof(char16_t);
    const auto* text = static_cast<const char16_t*>(bytes <= dataAvail() ? readInplace(bytes) : nullptr);
    char16_t terminator = 1;
    if (text != nullptr) memcpy(&terminator, text + length, sizeof terminator);
    if (text == nullptr || terminator != 0) {
        mPosition = start;
        return kBadValue;
    }
    out->resize(static_cast<size_t>(length));
    memcpy(out->data(), text, static_cast<size_t>(length) * sizeof(char16_t));
    return kOk;
}

// On failure out keeps its old value; an accepted null string makes it empty.
int32_t ParcelData::readUtf8FromUtf16(std::string* out, bool* isNull) {
    std::u16string wide;
    int32_t status = readUtf16(&wide, isNull);
    if (status == kOk) *out = utf16ToUtf8(wide.data(), wide.size());
    return status;
}

int32_t ParcelData::readString8(std::string* out) {
    const size_t start = mPosition;
    int32_t length = 0;
    int32_t status = readInt32(&length);
    if (status != kOk) return status;
    // The text, its terminator and their padding must all be there.
    const auto* text = length >= 0 && static_cast<size_t>(length) < dataAvail()
                               ? static_cast<const char*>(readInplace(static_cast<size_t>(length) + 1))
                               : nullptr;
    if (text == nullptr) {
        mPosition = start;
        // A null text is told apart from other bad lengths, but without an isNull parameter it is
        // still an error, and here the cursor goes back in both cases.
        return length == -1 ? kUnexpectedNull : kBadValue;
    }
    out->assign(text, static_cast<size_t>(length));
    return kOk;
}

int32_t ParcelData::readByteArray(std::string* out, bool* isNull) {
    const size_t start = mPosition;
    int32_t length = 0;
    int32_t status = readInt32(&length);
    if (status != kOk) return status;
    if (isNull != nullptr) *isNull = length == -1;
    if (length == -1) {
        out->clear();
        return isNull != nullptr ? kOk : kUnexpectedNull;
    }
    // Turns negative lengths and ones beyond the remaining bytes into kBadValue. Missing padding
    // is caught by readInplace instead: length 5 with 5 bytes left passes here but needs 8 there.
    status = checkCount(length, 1);
    const void* bytes = status == kOk ? readInplace(static_cast<size_t>(length)) : nullptr;
    if (bytes == nullptr) {
        mPosition = start;
        return status != kOk ? status : kBadValue;
    }
    out->assign(static_cast<const char*>(bytes), static_cast<size_t>(length));
    return kOk;
}

// Lends a pointer into the object table: the parcel keeps ownership, and the pointer is good until
// the table changes. Both the entry's kind and the tag in the bytes must agree with wantFd; a Null
// object counts as a binder.
int32_t ParcelData::readObject(bool wantFd, const ipc::Object** out) {
    const size_t start = mPosition;
    uint32_t placeholder[2];
    int32_t status = read(placeholder, sizeof placeholder);
    if (status != kOk) return status;
    // The bytes alone prove nothing: a placeholder with no table entry at its offset ends in
    // kBadType, with the cursor put back.
    for (const Object& object : mMessage.objects) {
        if (object.offset != start) continue;
        bool isFd = object.kind == Object::Kind::Fd;
        if (isFd != wantFd || placeholder[0] != (wantFd ? kPlaceholderFd : kPlaceholderBinder)) break;
        *out = &object;
        return kOk;
    }
    mPosition = start;
    return kBadType;
}

// An absent descriptor is a success with -1. A present one remains owned by the parcel, so a
// caller that needs it for longer must duplicate it.
int32_t ParcelData::readParcelFileDescriptor(int* fd) {
    const size_t start = mPosition;
    int32_t present = 0;
    int32_t status = readInt32(&present);
    if (status != kOk) return status;
    if (present == 0) {
        *fd = -1;
        return kOk;
    }
    const Object* object = nullptr;
    status = readObject(true, &object);
    if (status != kOk) {
        mPosition = start;
        return status;
    }
    *fd = object->fd.get();
    return kOk;
}

// On a match the cursor is left at the first argument. The policy and work source are read just to
// step over them; the header mark and the name decide. After false the cursor stays wherever
// reading stopped.
bool ParcelData::enforceInterface(const std::u16string& descriptor) {
    int32_t strictPolicy = 0;
    int32_t workSource = 0;
    int32_t header = 0;
    std::u16string name;
    return readInt32(&strictPolicy) == kOk && readInt32(&workSource) == kOk &&
           readInt32(&header) == kOk && header == kInterfaceHeader && readUtf16(&name) == kOk &&
           name == descriptor;
}

int32_t ParcelData::readStatusHeader(StatusHeader* out) {
    *out = StatusHeader{};
    int32_t status = readInt32(&out->exception);
    if (status != kOk) return status;
    if (out->exception == kExHasReplyHeader) {
        int32_t headerSize = 0;
        const size_t start = mPosition;
        status = readInt32(&headerSize);
        if (status != kOk) return status;
        // The size counts its own word, hence the minimum of 4 and the jump measured from start: a
        // size of 12 read at position 4 leads to position 16, where the real exception code
        // follows.
        if (headerSize < 4 || static_cast<size_t>(headerSize) > dataSize() - start) return kBadValue;
        mPosition = start + static_cast<size_t>(headerSize);
        status = readInt32(&out->exception);
        if (status != kOk) return status;
    }
    if (out->exception == kExNone) return kOk;
    // Passing isNull makes a null message acceptable; the message is then empty.
    bool isNull = false;
    status = readUtf16(&out->message, &isNull);
    if (status != kOk) return status;
    int32_t traceSize = 0;
    status = readInt32(&traceSize);
    if (status != kOk) return status;
    if (traceSize < 0 || static_cast<size_t>(traceSize) > dataAvail()) return kBadValue;
    // The trace is skipped unread. Its size, unlike that of the reply header, does not include the
    // size word.
    mPosition += static_cast<size_t>(traceSize);
    if (out->exception == kExServiceSpecific) return readInt32(&out->errorCode);
    return kOk;
}

// Rejects a count the remaining bytes cannot hold, before a caller loops or allocates by it. With
// 40 bytes left and 4 per element, 10 passes and 11 fails. The null marker -1 passes, so callers
// must cope with it themselves.
int32_t ParcelData::checkCount(int32_t count, size_t minElementSize) const {
    if (count == -1) return kOk;
    if (count < 0) return kBadValue;
    if (minElementSize > 0 && static_cast<size_t>(count) > dataAvail() / minElementSize) {
        return kBadValue;
    }
    return kOk;
}

bool ParcelData::hasFileDescriptors() const {
    for (const Object& object : mMessage.objects) {
        if (object.kind == Object::Kind::Fd) return true;
    }
    return false;
}

// Decodes one sequence at a time. A bad byte yields one U+FFFD and decoding resumes at the very
// next byte, so valid text after it is kept.
std::u16string utf8ToUtf16(const char* text, size_t length) {
    std::u16string out;
    out.reserve(length);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        uint32_t c = s[i];
        // The lead byte gives the number of continuation bytes: 0xE2 >> 4 is 0xE, so 2. The value
        // 4 marks a byte that cannot start a sequence.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : 4;
        bool good = extra < 4 && i + extra < length;
        if (good && extra > 0) {
            // Keeps the lead byte's payload: mask 0x1f, 0x0f or 0x07 for 1, 2 or 3 extra bytes. E2
            // 82 AC thus goes 0x2, 0x82, 0x20AC.
            c &= 0x3fu >> extra;
            for (size_t k = 1; k <= extra && good; ++k) {
                good = (s[i + k] & 0xc0) == 0x80;
                c = (c << 6) | (s[i + k] & 0x3f);
            }
        }
        if (!good) {
            out.push_back(0xfffd);  // malformed or cut short
            ++i;
            continue;
        }
        i += extra + 1;
        if (c >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
            // 0xD83D and 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (c & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < length && text[i + 1] >= 0xdc00 &&
            text[i + 1] < 0xe000) {
            // Joins a surrogate pair: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // extra step of i skips the low half, which would otherwise be taken for a lone
            // surrogate.
            c = 0x10000 + ((c - 0xd800) << 10) + (text[i + 1] - 0xdc00);
            ++i;
        } else if (c >= 0xd800 && c < 0xe000) {
            c = 0xfffd;  // a lone surrogate
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

}  // namespace tvhost::binder
