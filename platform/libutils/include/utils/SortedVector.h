// SortedVector<T>: items kept in operator< order without duplicates; lookups by binary search.
#pragma once

#include <utils/Errors.h>
#include <utils/VectorHelpers.h>

#include <algorithm>
#include <cstddef>
#include <sys/types.h>
#include <vector>

namespace android {

template <class T>
class SortedVector : public vector_helpers::ItemArray<T> {
    using vector_helpers::ItemArray<T>::mItems;

public:
    using vector_helpers::ItemArray<T>::removeItemsAt;
    typedef T value_type;
    typedef typename std::vector<T>::const_iterator const_iterator;

    const T* array() const { return mItems.data(); }
    const T& itemAt(size_t index) const { return mItems.at(index); }
    const T& operator[](size_t index) const { return mItems.at(index); }
    // Only for changes that keep the order.
    T& editItemAt(size_t index) { return mItems.at(index); }

    // Index of the item, or NAME_NOT_FOUND.
    ssize_t indexOf(const T& item) const {
        auto it = std::lower_bound(mItems.begin(), mItems.end(), item);
        if (it == mItems.end() || item < *it) return NAME_NOT_FOUND;
        return it - mItems.begin();
    }
    // Index where the item is or would be inserted.
    size_t orderOf(const T& item) const {
        return static_cast<size_t>(std::lower_bound(mItems.begin(), mItems.end(), item) -
                                   mItems.begin());
    }

    // Adds the item, or replaces an equal one; returns its index.
    ssize_t add(const T& item) {
        auto it = std::lower_bound(mItems.begin(), mItems.end(), item);
        if (it != mItems.end() && !(item < *it)) {
            *it = item;
        } else {
            it = mItems.insert(it, item);
        }
        return it - mItems.begin();
    }
    ssize_t merge(const SortedVector<T>& other) {
        for (const T& item : other.mItems) add(item);
        return OK;
    }

    // Removes an equal item; returns its former index or NAME_NOT_FOUND.
    ssize_t remove(const T& item) {
        const ssize_t index = indexOf(item);
        if (index >= 0) mItems.erase(mItems.begin() + index);
        return index;
    }
    ssize_t removeAt(size_t index) { return removeItemsAt(index, 1); }

    const_iterator begin() const { return mItems.begin(); }
    const_iterator end() const { return mItems.end(); }

};

}  // namespace android
