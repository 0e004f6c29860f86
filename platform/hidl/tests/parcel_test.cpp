// The hwbinder parcel: scalar words, the buffer tree as a peer reads it, and refusal of wrong or
// malformed input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <hidl/HidlBinderSupport.h>
#include <hwbinder/Binder.h>
#include <hwbinder/Parcel.h>

#include "wire.h"

using namespace android;
using namespace android::hardware;
using hidltest::sendThroughWire;

namespace {

// Copies the parcel's raw bytes into host-order words so a test can compare the exact layout. The
// division drops a tail shorter than four bytes: 11 bytes would give two words.
std::vector<uint32_t> words(const Parcel& p) {
    std::vector<uint32_t> out(p.dataSize() / 4);
    memcpy(out.data(), p.data(), out.size() * 4);
    return out;
}

// Whether `p` points into the received parcel's memory rather than the writer's.
bool isInside(const void* p, const void* writerCopy) {
    return p != nullptr && p != writerCopy;
}

}  // namespace

TEST(ParcelScalars, AreLittleEndianWordsWithoutHeader) {
    Parcel p;
    ASSERT_EQ(OK, p.writeInt32(1));
    ASSERT_EQ(OK, p.writeInt32(2));
    ASSERT_EQ(OK, p.writeInt32(3));
    ASSERT_EQ(OK, p.writeUint32(4));
    ASSERT_EQ(OK, p.writeUint32(5));
    // Five scalars at four bytes apiece make 20, so nothing precedes or separates them.
    EXPECT_EQ(20u, p.dataSize());
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5}), words(p));

    // Narrow values are widened to a full word: 0xab, 0xbeef and true take four bytes each. The
    // 64-bit value takes two words, low half first, which gives five words in total.
    Parcel narrow;
    narrow.writeUint8(0xab);
    narrow.writeUint16(0xbeef);
    narrow.writeBool(true);
    narrow.writeUint64(0x1122334455667788ull);
    EXPECT_EQ((std::vector<uint32_t>{0xab, 0xbeef, 1, 0x55667788, 0x11223344}), words(narrow));
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    bool b = false;
    uint64_t u64 = 0;
    // Writing leaves the position at the end of the data, so it has to be rewound before the same
    // parcel can be read.
    narrow.setDataPosition(0);
    EXPECT_EQ(OK, narrow.readUint8(&u8));
    EXPECT_EQ(OK, narrow.readUint16(&u16));
    EXPECT_EQ(OK, narrow.readBool(&b));
    EXPECT_EQ(OK, narrow.readUint64(&u64));
    EXPECT_EQ(0xab, u8);
    EXPECT_EQ(0xbeef, u16);
    EXPECT_TRUE(b);
    EXPECT_EQ(0x1122334455667788ull, u64);
}

TEST(ParcelScalars, ReadingPastTheEndGivesZeroFalseAndNoCopy) {
    Parcel p;
    // Eleven bytes: the word 7, the word 1 that reads as true, then three characters without the
    // fourth byte that would complete their word.
    const uint8_t payload[] = {7, 0, 0, 0, 1, 0, 0, 0, 'a', 'b', 'c'};
    ASSERT_EQ(OK, p.setData(payload, sizeof(payload)));
    EXPECT_EQ(7, p.readInt32());
    EXPECT_TRUE(p.readBool());
    char block[8];
    memset(block, 'x', sizeof(block));
    // The position is at 8 and three bytes remain, so asking for four fails. The failure must not
    // move the position, because the next read takes those same three bytes.
    EXPECT_EQ(NOT_ENOUGH_DATA, p.read(block, 4));
    EXPECT_EQ('x', block[0]);  // a block not wholly present is not copied
    EXPECT_EQ(OK, p.read(block, 3));  // the last block may lack its padding
    EXPECT_EQ(0, memcmp(block, "abc", 3));
    // Everything is consumed now. The forms that return the value directly report this as 0 or
    // false, which a caller cannot tell from real data; the form with an out parameter returns an
    // error and leaves the old 99 alone.
    EXPECT_EQ(0, p.readInt32());
    EXPECT_FALSE(p.readBool());
    int32_t value = 99;
    EXPECT_EQ(NOT_ENOUGH_DATA, p.readInt32(&value));
    EXPECT_EQ(99, value);
}

TEST(ParcelScalars, InterfaceTokenIsEnforced) {
    Parcel p;
    ASSERT_EQ(OK, p.writeInterfaceToken("vendor.test@1.0::IFoo"));
    p.setDataPosition(0);
    EXPECT_TRUE(p.enforceInterface("vendor.test@1.0::IFoo"));
    // Checking the token consumes it, so the second check needs the position back at the start.
    // Otherwise it would fail for lack of data and not because the name differs.
    p.setDataPosition(0);
    EXPECT_FALSE(p.enforceInterface("vendor.test@1.0::IBar"));
    Parcel empty;
    EXPECT_FALSE(empty.enforceInterface("vendor.test@1.0::IFoo"));
}

TEST(ParcelBuffers, FlatStructCrossesAsOneBufferUsedInPlace) {
    // Four bytes plus 28 make 32 with no padding, so comparing the whole struct with memcmp is
    // meaningful. The bytes not listed in the initialiser are zero.
    struct Flat {
        int32_t a;
        uint8_t bytes[28];
    } flat{5, {1, 2, 3}};
    Parcel out;
    // Starts at 99 so that the 0 checked below can only come from writeBuffer, which numbers the
    // first buffer 0.
    size_t handle = 99;
    ASSERT_EQ(OK, out.writeBuffer(&flat, sizeof(flat), &handle));
    EXPECT_EQ(0u, handle);
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    const void* read = nullptr;
    ASSERT_EQ(OK, in.readBuffer(sizeof(flat), &handle, &read));
    EXPECT_TRUE(isInside(read, &flat));
    EXPECT_EQ(0, memcmp(read, &flat, sizeof(flat)));
}

TEST(ParcelBuffers, BufferOfAnotherSizeIsRefusedAndTheRightReadStillWorks) {
    uint8_t block[2048] = {1};
    Parcel out;
    size_t handle;
    ASSERT_EQ(OK, out.writeBuffer(block, sizeof(block), &handle));
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    const void* read = nullptr;
    // Tries zero, one byte less, one byte more and a quarter of the real 2048. A refused read must
    // leave the record in place, since the correct size is requested from the same parcel
    // afterwards without rewinding.
    for (size_t wrong : {size_t(0), size_t(2047), size_t(2049), size_t(512)}) {
        EXPECT_EQ(BAD_VALUE, in.readBuffer(wrong, &handle, &read)) << wrong;
    }
    EXPECT_EQ(OK, in.readBuffer(sizeof(block), &handle, &read));
    EXPECT_EQ(1, static_cast<const uint8_t*>(read)[0]);
}

TEST(ParcelBuffers, StringHeaderAndCharactersAreFixedUpInPlace) {
    hidl_string s("picture mode");
    Parcel out;
    ASSERT_EQ(OK, writeToParcel(s, &out));
    // One buffer holds the 16-byte string header, the other its characters, attached as a child of
    // the first.
    EXPECT_EQ(2u, out.bufferCount());
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));

    size_t handle;
    const void* header = nullptr;
    ASSERT_EQ(OK, in.readBuffer(16, &handle, &header));
    const auto* read = static_cast<const hidl_string*>(header);
    // The header is read first because its handle names the parent; offset 0 is where the
    // character pointer sits in it. This call checks that the next record is the child for that
    // slot.
    ASSERT_EQ(OK, readEmbeddedFromParcel(*read, in, handle, 0));
    // A differing address shows that the header no longer carries the writer's pointer. The size
    // of 12 leaves out the terminating NUL, which does travel in the child.
    EXPECT_NE(s.c_str(), read->c_str());
    EXPECT_STREQ("picture mode", read->c_str());
    EXPECT_EQ(12u, read->size());
}

TEST(ParcelBuffers, StringCharactersWithoutTheirNulAreRefused) {
    hidl_string header("abc");
    // The header says 3 characters, so a child of 3 + 1 = 4 bytes has the right length. The
    // refusal therefore depends on the last byte, which is 'd' where a NUL is required.
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    Parcel out;
    size_t h, c;
    ASSERT_EQ(OK, out.writeBuffer(&header, sizeof(header), &h));
    ASSERT_EQ(OK, out.writeEmbeddedBuffer(unterminated, 4, &c, h, 0));
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    const void* read = nullptr;
    ASSERT_EQ(OK, in.readBuffer(16, &h, &read));
    EXPECT_EQ(BAD_VALUE, readEmbeddedFromParcel(*static_cast<const hidl_string*>(read), in, h, 0));
}

TEST(ParcelBuffers, ScalarVectorsOfEveryWidthRoundTrip) {
    hidl_vec<uint8_t> u8{1, 2, 3};
    hidl_vec<uint16_t> u16{1000, 2000};
    hidl_vec<int32_t> i32{-1, 0, 1, 2};
    hidl_vec<uint32_t> u32{0xffffffffu};
    Parcel out;
    ASSERT_EQ(OK, writeToParcel(u8, &out));
    ASSERT_EQ(OK, writeToParcel(u16, &out));
    ASSERT_EQ(OK, writeToParcel(i32, &out));
    ASSERT_EQ(OK, writeToParcel(u32, &out));
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    const hidl_vec<uint8_t>* r8 = nullptr;
    const hidl_vec<uint16_t>* r16 = nullptr;
    const hidl_vec<int32_t>* r32 = nullptr;
    const hidl_vec<uint32_t>* ru32 = nullptr;
    // Vectors have to be read in the order they were written, as each read takes the records at
    // the current position. The results are pointers into the received parcel, so `in` must
    // outlive them.
    ASSERT_EQ(OK, readFromParcel(&r8, in));
    ASSERT_EQ(OK, readFromParcel(&r16, in));
    ASSERT_EQ(OK, readFromParcel(&r32, in));
    ASSERT_EQ(OK, readFromParcel(&ru32, in));
    EXPECT_EQ(u8, *r8);
    EXPECT_EQ(u16, *r16);
    EXPECT_EQ(i32, *r32);
    EXPECT_EQ(u32, *ru32);
    EXPECT_NE(i32.data(), r32->data());
}

TEST(ParcelBuffers, ChildLengthIsCountTimesElementSize) {
    hidl_vec<uint16_t> v{1, 2, 3};
    Parcel out;
    size_t header, child;
    ASSERT_EQ(OK, out.writeBuffer(&v, sizeof(v), &header));
    // Built by hand in place of writeToParcel: three elements of two bytes give a child of 6.
    ASSERT_EQ(OK, out.writeEmbeddedBuffer(v.data(), 6, &child, header, 0));
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    const void* h = nullptr;
    const void* c = nullptr;
    ASSERT_EQ(OK, in.readBuffer(16, &header, &h));
    size_t start = in.dataPosition();
    // Asking for 8 bytes, as for four elements, is refused and the position stays put, so the
    // 6-byte request can follow directly.
    EXPECT_EQ(BAD_VALUE, in.readNullableEmbeddedBuffer(8, &child, header, 0, &c));
    EXPECT_EQ(start, in.dataPosition());
    EXPECT_EQ(OK, in.readNullableEmbeddedBuffer(6, &child, header, 0, &c));
    // Reads the last element through the header and not through `c`, which proves that the
    // header's own pointer leads to the received elements.
    EXPECT_EQ(3, static_cast<const hidl_vec<uint16_t>*>(h)->data()[2]);
}

TEST(ParcelBuffers, EmptyVectorSendsHeaderAndZeroLengthChild) {
    hidl_vec<int32_t> empty;
    Parcel out;
    ASSERT_EQ(OK, writeToParcel(empty, &out));
    // The child is written even with no elements, so a reader meets the same two records whatever
    // the count is.
    EXPECT_EQ(2u, out.bufferCount());
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    const hidl_vec<int32_t>* read = nullptr;
    ASSERT_EQ(OK, readFromParcel(&read, in));
    EXPECT_EQ(0u, read->size());
    EXPECT_EQ(read->begin(), read->end());
}

TEST(ParcelBuffers, NullChildIsAcceptedOnlyByTheNullableReaderOfAnEmptyRange) {
    hidl_vec<int32_t> header;
    Parcel out;
    size_t h, c;
    ASSERT_EQ(OK, out.writeBuffer(&header, sizeof(header), &h));
    ASSERT_EQ(OK, out.writeEmbeddedBuffer(nullptr, 0, &c, h, 0));
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    const void* hp = nullptr;
    // A non-null starting value, never dereferenced, so that the later nullptr check shows the
    // reader stored the null itself.
    const void* cp = reinterpret_cast<const void*>(1);
    ASSERT_EQ(OK, in.readBuffer(16, &h, &hp));
    size_t atChild = in.dataPosition();
    // The strict reader rejects the null child even at length 0. Both this refusal and the next
    // leave the position on the child, which lets the accepted read run last.
    EXPECT_EQ(UNEXPECTED_NULL, in.readEmbeddedBuffer(0, &c, h, 0, &cp));
    // A null child may not stand for elements: the header would point at nothing.
    EXPECT_EQ(BAD_VALUE, in.readNullableEmbeddedBuffer(4, &c, h, 0, &cp));
    EXPECT_EQ(atChild, in.dataPosition());
    EXPECT_EQ(OK, in.readNullableEmbeddedBuffer(0, &c, h, 0, &cp));
    EXPECT_EQ(nullptr, cp);
    EXPECT_EQ(nullptr, static_cast<const hidl_vec<int32_t>*>(hp)->data());
}

TEST(ParcelBuffers, VectorOfStringsRoundTripsForZeroOneAndMany) {
    // Covers no strings, one string, and five that include an empty and a 300-character one. The
    // expected buffer counts are 2, 3 and 7, so the empty string also gets its own child.
    std::vector<std::vector<std::string>> cases = {
            {}, {"one"}, {"", "a", "longer string with spaces", std::string(300, 'x'), "last"}};
    for (const auto& strings : cases) {
        std::vector<hidl_string> elements(strings.begin(), strings.end());
        hidl_vec<hidl_string> vec(elements);
        Parcel out;
        ASSERT_EQ(OK, writeToParcel(vec, &out));
        // Header, element storage, then one child per string.
        EXPECT_EQ(2 + strings.size(), out.bufferCount());
        Parcel in;
        ASSERT_EQ(OK, sendThroughWire(out, &in));
        const hidl_vec<hidl_string>* read = nullptr;
        ASSERT_EQ(OK, readFromParcel(&read, in)) << strings.size();
        ASSERT_EQ(strings.size(), read->size());
        for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(strings[i], (*read)[i]);
    }
}

TEST(ParcelBuffers, ChildOfAnotherParentOrOffsetIsRefused) {
    // Two 16-byte string headers side by side, so the pointer slots of the children lie at offsets
    // 0 and 16 of one parent buffer.
    struct Pair {
        hidl_string first;
        hidl_string second;
    } pair{"a", "b"};
    Parcel out;
    size_t h;
    ASSERT_EQ(OK, out.writeBuffer(&pair, sizeof(pair), &h));
    ASSERT_EQ(OK, writeEmbeddedToParcel(pair.first, &out, h, 0));
    ASSERT_EQ(OK, writeEmbeddedToParcel(pair.second, &out, h, 16));
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    const void* hp = nullptr;
    ASSERT_EQ(OK, in.readBuffer(sizeof(pair), &h, &hp));
    const auto* read = static_cast<const Pair*>(hp);
    // The next record belongs to offset 0 of parent `h`. Naming offset 16, or a different parent
    // handle, must fail without consuming it, or the two correct reads below would start at the
    // wrong record.
    EXPECT_EQ(BAD_VALUE, readEmbeddedFromParcel(read->first, in, h, 16));
    EXPECT_EQ(BAD_VALUE, readEmbeddedFromParcel(read->first, in, h + 1, 0));
    EXPECT_EQ(OK, readEmbeddedFromParcel(read->first, in, h, 0));
    EXPECT_EQ(OK, readEmbeddedFromParcel(read->second, in, h, 16));
    EXPECT_EQ("a", read->first);
    EXPECT_EQ("b", read->second);
}

TEST(ParcelBuffers, WriterRefusesAChildSlotOutsideItsParent) {
    uint8_t parent[16] = {};
    uint8_t child[4] = {};
    Parcel out;
    size_t h, c;
    ASSERT_EQ(OK, out.writeBuffer(parent, sizeof(parent), &h));
    // A slot holds an 8-byte pointer that must fit in the 16-byte parent: 9 + 8 = 17 is one too
    // many, while 8 + 8 = 16 just fits. Handle `h + 1` names no parent written so far.
    EXPECT_EQ(BAD_VALUE, out.writeEmbeddedBuffer(child, 4, &c, h, 9));
    EXPECT_EQ(BAD_VALUE, out.writeEmbeddedBuffer(child, 4, &c, h + 1, 0));
    EXPECT_EQ(OK, out.writeEmbeddedBuffer(child, 4, &c, h, 8));
}

namespace {

// A parcel of one 16-byte parent with a child at offset 8, and where its child record starts.
struct TreeImage {
    ParcelWire wire;
    size_t childRecord = 0;  // position of the child's record inside the words
};

TreeImage treeImage() {
    static uint8_t parent[16] = {};
    static uint8_t child[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Parcel out;
    size_t h, c;
    out.writeBuffer(parent, sizeof(parent), &h);
    TreeImage image;
    // Has to be taken after the parent and before the child is written: at that moment the write
    // position is exactly where the child's record will begin.
    image.childRecord = out.dataPosition();
    out.writeEmbeddedBuffer(child, sizeof(child), &c, h, 8);
    out.flatten(&image.wire);
    return image;
}

// Overwrites one 64-bit field of the child's record in the flattened bytes. The parcel's words
// start 16 bytes into the image, hence the added constant. The cases below use field offset 8 for
// the handle, 16 for the length, 24 for the parent and 32 for the offset in the parent.
void patch64(TreeImage& image, size_t fieldOffset, uint64_t value) {
    memcpy(image.wire.bytes.data() + 16 + image.childRecord + fieldOffset, &value, 8);
}

}  // namespace

TEST(ParcelImage, MalformedImagesAreRefused) {
    // Pairs a label for failure messages with a function that damages one aspect of a well-formed
    // image. The overflowing offset is 2^64 - 4: adding the 8-byte slot wraps to 4, which a plain
    // sum check against 16 would accept. Parent 1 is the child's own handle, and 4096 far exceeds
    // the 24 bytes of buffers.
    struct Case {
        const char* what;
        void (*corrupt)(TreeImage&);
    } cases[] = {
            {"truncated", [](TreeImage& i) { i.wire.bytes.pop_back(); }},
            {"too short for a header", [](TreeImage& i) { i.wire.bytes.resize(8); }},
            {"slot beyond the parent", [](TreeImage& i) { patch64(i, 32, 9); }},
            {"slot offset overflowing", [](TreeImage& i) { patch64(i, 32, ~0ull - 3); }},
            {"parent not yet written", [](TreeImage& i) { patch64(i, 24, 1); }},
            {"child longer than the buffer area", [](TreeImage& i) { patch64(i, 16, 4096); }},
            {"handle out of order", [](TreeImage& i) { patch64(i, 8, 5); }},
            {"object position misaligned",
             [](TreeImage& i) {
                 // Positions of the two objects, 8 bytes each, sit just before the 24 bytes of
                 // buffer contents at the end. Changing the first to 2 puts it off a word
                 // boundary.
                 uint64_t misaligned = 2;
                 size_t objects = i.wire.bytes.size() - 24 - 2 * 8;  // blob: 16 + 8
                 memcpy(i.wire.bytes.data() + objects, &misaligned, 8);
             }},
    };
    for (const Case& c : cases) {
        // Built afresh for each case, since corrupting alters the image and unflatten takes its
        // wire by move.
        TreeImage image = treeImage();
        c.corrupt(image);
        Parcel in;
        EXPECT_EQ(BAD_VALUE, in.unflatten(std::move(image.wire))) << c.what;
        // A refused image must leave the parcel empty, so no part of the bad input can be read
        // afterwards.
        EXPECT_EQ(0u, in.dataSize()) << c.what;
    }
    // The control case: the same image without damage is accepted, so the refusals above stem from
    // the changes made to it.
    TreeImage good = treeImage();
    Parcel in;
    EXPECT_EQ(OK, in.unflatten(std::move(good.wire)));
}

TEST(ParcelImage, PlainWordsAreNeverTakenForObjects) {
    // A peer can write words that look like a buffer record; only written objects count.
    Parcel out;
    uint8_t block[16] = {};
    size_t h;
    out.writeBuffer(block, sizeof(block), &h);
    Parcel forged;
    // Copies the words alone. They match a real buffer record byte for byte, but `forged` has no
    // object registered for them, and that is what readBuffer goes by.
    forged.write(out.data(), out.dataSize());
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(forged, &in));
    const void* read = nullptr;
    EXPECT_EQ(BAD_VALUE, in.readBuffer(16, &h, &read));
}

TEST(ParcelHandles, NativeHandleCarriesRealDescriptors) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    // One descriptor and two ints share the data array, descriptors first: data[0] is the pipe's
    // write end, data[1] and data[2] are plain numbers.
    native_handle_t* handle = native_handle_create(1, 2);
    handle->data[0] = fds[1];
    handle->data[1] = 10;
    handle->data[2] = 20;
    Parcel out;
    ASSERT_EQ(OK, out.writeNativeHandleNoDup(handle));
    ASSERT_EQ(OK, out.writeNativeHandleNoDup(nullptr));
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    const native_handle_t* read = nullptr;
    ASSERT_EQ(OK, in.readNullableNativeHandleNoDup(&read));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1, read->numFds);
    EXPECT_EQ(20, read->data[2]);
    // The receiver holds a different descriptor number for the same pipe. The byte written through
    // it and read back from fds[0] proves that both lead to one open pipe.
    EXPECT_NE(fds[1], read->data[0]);
    ASSERT_EQ(1, ::write(read->data[0], "z", 1));
    char c = 0;
    ASSERT_EQ(1, ::read(fds[0], &c, 1));
    EXPECT_EQ('z', c);
    // Starts non-null so that the nullptr below must have come from reading the second, null
    // handle.
    const native_handle_t* null = handle;
    EXPECT_EQ(OK, in.readNullableNativeHandleNoDup(&null));
    EXPECT_EQ(nullptr, null);
    // Deleting the handle frees its memory but does not close the descriptors in it, so both pipe
    // ends are closed separately.
    close(fds[0]);
    close(fds[1]);
    native_handle_delete(handle);
}

TEST(ParcelHandles, MemoryHeaderWithItsHandleAndNameCrosses) {
    hidl_memory memory = allocateSharedMemory(64, "frame");
    {
        // The writing object goes out of scope before the parcel is built, so the text read at the
        // end has to come from the shared memory itself.
        MappedMemory writer(memory);
        ASSERT_NE(nullptr, writer.data());
        strcpy(static_cast<char*>(writer.data()), "pixels");
    }
    Parcel out;
    size_t h;
    ASSERT_EQ(OK, out.writeBuffer(&memory, sizeof(memory), &h));
    ASSERT_EQ(OK, writeEmbeddedToParcel(memory, &out, h, 0));
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    const void* header = nullptr;
    // The header is 40 bytes: a 16-byte handle, an 8-byte size and a 16-byte name. The handle and
    // the name refer to data outside it, which the embedded read then attaches.
    ASSERT_EQ(OK, in.readBuffer(40, &h, &header));
    const auto* read = static_cast<const hidl_memory*>(header);
    ASSERT_EQ(OK, readEmbeddedFromParcel(*read, in, h, 0));
    EXPECT_EQ(64u, read->size());
    // The name says what kind of memory this is; the "frame" passed at allocation does not show up
    // here.
    EXPECT_EQ("memfd", read->name());
    ASSERT_NE(nullptr, read->handle());
    // Descriptor numbers differ, yet mapping the received one shows the text written through the
    // original, so the memory is shared under a new descriptor.
    EXPECT_NE(memory.handle()->data[0], read->handle()->data[0]);
    MappedMemory reader(*read);
    ASSERT_NE(nullptr, reader.data());
    EXPECT_STREQ("pixels", static_cast<const char*>(reader.data()));
}

TEST(ParcelBinders, NullAndObjectBindersKeepTheirOrder) {
    sp<IBinder> object = new BHwBinder();
    Parcel p;
    ASSERT_EQ(OK, p.writeStrongBinder(nullptr));
    ASSERT_EQ(OK, p.writeStrongBinder(object));
    p.setDataPosition(0);
    // Holds the object beforehand, so finding null after the read shows that the null binder
    // replaced it.
    sp<IBinder> first = object;
    sp<IBinder> second;
    EXPECT_EQ(OK, p.readNullableStrongBinder(&first));
    EXPECT_TRUE(first == nullptr);
    EXPECT_EQ(OK, p.readNullableStrongBinder(&second));
    // Reading within the same parcel returns the very same object, not a proxy for it.
    EXPECT_EQ(object, second);
    // Rewinds to the null binder: the strict reader reports as an error what the nullable one
    // accepted.
    p.setDataPosition(0);
    EXPECT_EQ(UNEXPECTED_NULL, p.readStrongBinder(&first));
}

TEST(ParcelReplies, ReplyCutShortAfterItsStatusGivesReadErrors) {
    Parcel out;
    ASSERT_EQ(OK, writeToParcel(Status::ok(), &out));
    Parcel in;
    ASSERT_EQ(OK, sendThroughWire(out, &in));
    // Begins as a security failure, so isOk() can hold only if the read replaced it with the
    // status from the parcel.
    Status status = Status::fromExceptionCode(Status::EX_SECURITY);
    ASSERT_EQ(OK, readFromParcel(status, in));
    EXPECT_TRUE(status.isOk());
    int32_t value;
    const void* buffer = nullptr;
    size_t h;
    // Nothing follows the status. A missing scalar is reported as NOT_ENOUGH_DATA, a missing
    // buffer as BAD_VALUE, so callers should test for anything other than OK.
    EXPECT_EQ(NOT_ENOUGH_DATA, in.readInt32(&value));
    EXPECT_EQ(BAD_VALUE, in.readBuffer(16, &h, &buffer));
    const hidl_vec<hidl_string>* strings = nullptr;
    EXPECT_NE(OK, readFromParcel(&strings, in));
    // The pointer stays null after a failed read, so the result must be checked before it is
    // dereferenced.
    EXPECT_EQ(nullptr, strings);
}
