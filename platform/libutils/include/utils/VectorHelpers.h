// The array and the steps shared by Vector, SortedVector and KeyedVector.
#pragma once

#include <utils/Errors.h>

#include <cstddef>
#include <sys/types.h>
#include <vector>

namespace android::vector_helpers {

// Erases `count` items from `index`; returns `index`, or BAD_INDEX when the range does not fit.
template <class T>
ssize_t eraseItems(std::vector<T>& items, size_t index, size_t count) {
    if (index > items.size() || count > items.size() - index) return BAD_INDEX;
    auto first = items.begin() + static_cast<std::ptrdiff_t>(index);
    items.erase(first, first + static_cast<std::ptrdiff_t>(count));
    return static_cast<ssize_t>(index);
}

// Holds the items and answers the size and capacity questions every container asks.
template <class Item>
class ItemArray {
public:
    size_t size() const { return mItems.size(); }
    bool isEmpty() const { return mItems.empty(); }
    bool empty() const { return mItems.empty(); }
    size_t capacity() const { return mItems.capacity(); }
    ssize_t setCapacity(size_t size) {
        mItems.reserve(size);
        return static_cast<ssize_t>(mItems.capacity());
    }
    void clear() { mItems.clear(); }
    ssize_t removeItemsAt(size_t index, size_t count = 1) {
        return eraseItems(mItems, index, count);
    }

protected:
    std::vector<Item> mItems;
};

}  // namespace android::vector_helpers
