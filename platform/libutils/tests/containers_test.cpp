// Vector, SortedVector and KeyedVector: index results, ordering, and range checks.
#include <utils/KeyedVector.h>
#include <utils/SortedVector.h>
#include <utils/String8.h>
#include <utils/Vector.h>

#include <gtest/gtest.h>

namespace {

using android::BAD_INDEX;
using android::NAME_NOT_FOUND;

// Exercises the containers by checking the index or error code each call returns and then the
// contents left behind. Each test builds one container step by step, so later expectations depend
// on the earlier calls. Rejected calls are followed by checks that would notice a changed
// container.
TEST(Vector, AddInsertRemoveReturnIndices) {
    android::Vector<int> v;
    EXPECT_EQ(v.add(10), 0);
    EXPECT_EQ(v.add(30), 1);
    EXPECT_EQ(v.insertAt(20, 1), 1);
    // Index 9 is past the size of 3, so nothing is inserted and the next size check still holds.
    EXPECT_EQ(v.insertAt(5, 9), BAD_INDEX);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0] + v[1] + v[2], 60);
    EXPECT_EQ(v.removeAt(0), 0);
    EXPECT_EQ(v.itemAt(0), 20);
    // The items are now 20 and 30. Index 1 exists, but 5 items do not fit from there, so 30 stays
    // and top() finds it below.
    EXPECT_EQ(v.removeItemsAt(1, 5), BAD_INDEX);
    v.editItemAt(0) = 21;
    EXPECT_EQ(v.top(), 30);
    // The swapped subtraction sorts in descending order: 21, 30 becomes 30, 21.
    v.sort([](const int* a, const int* b) { return *b - *a; });
    EXPECT_EQ(v[0], 30);
    EXPECT_EQ(v[1], 21);
    v.clear();
    EXPECT_TRUE(v.isEmpty());
}

TEST(SortedVector, KeepsOrderWithoutDuplicates) {
    android::SortedVector<android::String8> names;
    names.add(android::String8("tuner"));
    names.add(android::String8("audio"));
    names.add(android::String8("display"));
    EXPECT_EQ(names.add(android::String8("audio")), 0);  // replaces, no duplicate
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "audio");
    EXPECT_EQ(names[2], "tuner");
    EXPECT_EQ(names.indexOf(android::String8("display")), 1);
    EXPECT_EQ(names.indexOf(android::String8("camera")), NAME_NOT_FOUND);
    // "camera" would go between "audio" at 0 and "display" at 1.
    EXPECT_EQ(names.orderOf(android::String8("camera")), 1u);
    EXPECT_EQ(names.remove(android::String8("audio")), 0);
    EXPECT_EQ(names.remove(android::String8("audio")), NAME_NOT_FOUND);
    EXPECT_EQ(names.size(), 2u);
}

TEST(KeyedVector, LooksUpByKeyAndIndex) {
    android::KeyedVector<int, android::String8> map;
    map.add(3, android::String8("three"));
    map.add(1, android::String8("one"));
    // Key 1 sorted in front of key 3, so the replaced entry is at index 1.
    EXPECT_EQ(map.add(3, android::String8("THREE")), 1);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.keyAt(0), 1);
    EXPECT_EQ(map.valueFor(3), "THREE");
    EXPECT_EQ(map.indexOfKey(2), NAME_NOT_FOUND);
    EXPECT_EQ(map.removeItem(1), 0);
    EXPECT_EQ(map.removeItem(1), NAME_NOT_FOUND);

    android::DefaultKeyedVector<int, int> withDefault(-1);
    withDefault.add(4, 40);
    EXPECT_EQ(withDefault.valueFor(4), 40);
    EXPECT_EQ(withDefault.valueFor(5), -1);
}

}  // namespace
