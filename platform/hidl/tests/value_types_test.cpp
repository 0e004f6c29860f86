// Value types: ownership, copies, comparisons and the shared-memory helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <hidl/HidlSupport.h>

using android::hardware::allocateSharedMemory;
using android::hardware::hidl_array;
using android::hardware::hidl_handle;
using android::hardware::hidl_memory;
using android::hardware::hidl_string;
using android::hardware::hidl_vec;
using android::hardware::MappedMemory;

// Pins down who owns the memory behind strings, vectors, arrays, handles and shared memory. The
// tests compare addresses, descriptor numbers and inodes as well as values: a copy must have
// storage of its own, a move must keep the old storage, and an external buffer must be used in
// place. The memory tests then map one descriptor twice and try to map more than it holds.
TEST(HidlString, BuildsFromCStringsAndStdStrings) {
    hidl_string fromNull(static_cast<const char*>(nullptr));
    EXPECT_TRUE(fromNull.empty());
    EXPECT_STREQ("", fromNull.c_str());

    hidl_string fromC("tvhal");
    // The explicit length keeps the embedded zero: six characters are stored, and index 6 is the
    // terminator added behind them.
    hidl_string fromStd(std::string("tv\0hal", 6));
    EXPECT_EQ(5u, fromC.size());
    EXPECT_EQ(6u, fromStd.size());
    EXPECT_EQ('\0', fromStd.c_str()[6]);
    EXPECT_EQ(std::string("tvhal"), static_cast<std::string>(fromC));
}

TEST(HidlString, CopiesAreDeepAndMovesTakeOver) {
    hidl_string a("source");
    hidl_string b(a);
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_EQ(a, b);
    const char* buffer = a.c_str();
    hidl_string c(std::move(a));
    // The same address shows that the move handed over the buffer without copying, and the source
    // is left empty.
    EXPECT_EQ(buffer, c.c_str());
    EXPECT_TRUE(a.empty());
    b = b;  // self-assignment keeps the value
    EXPECT_EQ("source", b);
}

TEST(HidlString, ExternalCharactersAreNotOwned) {
    static const char kText[] = "external";
    {
        hidl_string s;
        // Eight characters without the terminator. The string uses them in place, so they have to
        // outlive it.
        s.setToExternal(kText, 8);
        EXPECT_EQ(kText, s.c_str());
        EXPECT_EQ(8u, s.size());
    }  // freeing a static here would be caught by the sanitizer
    EXPECT_STREQ("external", kText);
}

TEST(HidlString, ComparesWithEveryStringKind) {
    hidl_string s("abc");
    EXPECT_TRUE(s == "abc");
    EXPECT_TRUE("abc" == s);
    EXPECT_TRUE(s == std::string("abc"));
    EXPECT_TRUE(s != "abd");
    EXPECT_TRUE(s < hidl_string("abd"));
    EXPECT_TRUE(hidl_string("ab") < s);
    // Length takes part in the comparison: four characters ending in a zero differ from three,
    // although both look alike as C strings.
    EXPECT_FALSE(s == hidl_string("abc\0", 4));
}

TEST(HidlVec, BuildsCopiesAndResizes) {
    hidl_vec<int32_t> fromList{1, 2, 3};
    hidl_vec<int32_t> fromVector(std::vector<int32_t>{1, 2, 3});
    EXPECT_EQ(fromList, fromVector);
    hidl_vec<int32_t> copy(fromList);
    EXPECT_NE(copy.data(), fromList.data());
    // Writing to the copy must leave the source alone; its first element stays 1.
    copy[0] = 9;
    EXPECT_EQ(1, fromList[0]);

    copy.resize(5);
    // Growing from 3 to 5 keeps the old elements and fills the new ones with zero.
    EXPECT_EQ((std::vector<int32_t>{9, 2, 3, 0, 0}), static_cast<std::vector<int32_t>>(copy));
    copy.resize(1);
    int sum = 0;
    for (int32_t v : copy) sum += v;
    // After shrinking to one element the loop sees only the 9.
    EXPECT_EQ(9, sum);

    hidl_vec<int32_t> moved(std::move(copy));
    EXPECT_EQ(1u, moved.size());
    EXPECT_EQ(0u, copy.size());
}

TEST(HidlVec, ExternalElementsAreOwnedOnlyWhenAsked) {
    std::vector<uint8_t> bytes{1, 2, 3};
    {
        hidl_vec<uint8_t> view;
        view.setToExternal(bytes.data(), bytes.size());
        EXPECT_EQ(bytes.data(), view.data());
        // Copying a view allocates: the copy owns its elements even though the view does not.
        hidl_vec<uint8_t> copy = view;
        EXPECT_NE(bytes.data(), copy.data());
    }
    EXPECT_EQ(3, bytes[2]);
    {
        hidl_vec<uint8_t> owner;
        owner.setToExternal(new uint8_t[2]{7, 8}, 2, true);  // freed by the vector
        EXPECT_EQ(8, owner[1]);
    }
}

TEST(HidlVec, StringElementsAreCopiedDeeply) {
    hidl_vec<hidl_string> names{"a", "bb"};
    hidl_vec<hidl_string> copy = names;
    // Each element is copied as a string, so the two vectors share no characters.
    EXPECT_NE(names[1].c_str(), copy[1].c_str());
    EXPECT_EQ(names, copy);
    // The header has a fixed size because it travels between processes as raw bytes.
    EXPECT_EQ(16u, sizeof(hidl_vec<hidl_string>));
}

TEST(HidlArray, IsContiguousWithoutExtraState) {
    hidl_array<uint16_t, 256> table;
    // 256 elements of 2 bytes make 512, which leaves no room for a length or a pointer.
    EXPECT_EQ(512u, sizeof(table));
    EXPECT_EQ(256u, table.size());
    table[255] = 7;
    EXPECT_EQ(7, table.data()[255]);
    hidl_array<uint8_t, 32> digest;
    hidl_array<uint8_t, 32> other;
    // Neither array was filled, so equality here relies on elements starting out as zero.
    EXPECT_EQ(digest, other);
    other[0] = 1;
    EXPECT_NE(digest, other);
}

namespace {
// Identifies the open file behind a descriptor, since a duplicate has a different number but the
// same inode. Gives 0 when fstat fails.
ino_t inodeOf(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? st.st_ino : 0;
}
}  // namespace

TEST(HidlHandle, CopiesDuplicateTheDescriptors) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    native_handle_t* raw = native_handle_create(1, 1);
    // A native handle stores its descriptors first and its plain integers after them: slot 0 is
    // duplicated on copy, slot 1 is copied as a number.
    raw->data[0] = fds[0];
    raw->data[1] = 42;
    hidl_handle owner;
    owner.setTo(raw, true);
    hidl_handle copy = owner;
    ASSERT_NE(nullptr, copy.getNativeHandle());
    EXPECT_NE(raw, copy.getNativeHandle());
    EXPECT_NE(fds[0], copy->data[0]);
    EXPECT_EQ(inodeOf(fds[0]), inodeOf(copy->data[0]));
    EXPECT_EQ(42, copy->data[1]);
    // Saved now because the assignment below destroys the copied handle.
    int copiedFd = copy->data[0];
    copy = hidl_handle();
    EXPECT_EQ(-1, fcntl(copiedFd, F_GETFD));  // the owned copy closed its descriptor
    // Only the write end is closed by hand; the read end belongs to `owner`.
    close(fds[1]);
}

TEST(HidlMemory, SharedMemoryIsMappedTwiceOverTheSamePages) {
    hidl_memory memory = allocateSharedMemory(4096, "test");
    ASSERT_NE(nullptr, memory.handle());
    EXPECT_EQ(4096u, memory.size());
    // The name tells the kind of memory, not the label "test" given at allocation.
    EXPECT_EQ("memfd", memory.name());
    MappedMemory first(memory);
    MappedMemory second(memory);
    ASSERT_NE(nullptr, first.data());
    ASSERT_NE(nullptr, second.data());
    strcpy(static_cast<char*>(first.data()), "shared");
    // Text written through one mapping shows up in the other, so both cover the same pages.
    EXPECT_STREQ("shared", static_cast<char*>(second.data()));
}

TEST(HidlMemory, RefusesToMapMoreThanTheDescriptorHolds) {
    hidl_memory real = allocateSharedMemory(4096);
    // Claims 1048576 bytes over a descriptor that holds 4096. The mapping comes back null, so
    // callers have to test data() before using it.
    hidl_memory claim("memfd", real.handle(), 1 << 20);
    MappedMemory mapping(claim);
    EXPECT_EQ(nullptr, mapping.data());
}
