// Vector<T>: a growable array with index-returning insertions, over std::vector.
#pragma once

#include <utils/Errors.h>
#include <utils/VectorHelpers.h>

#include <algorithm>
#include <cstddef>
#include <sys/types.h>
#include <vector>

namespace android {

// Adapts std::vector to an interface in which insertions and removals return an index or a
// negative error code. Storage, size and clearing come from the shared ItemArray base, and both
// add() forms go through insertAt(), so they share its range check and result. Pointers,
// references and iterators handed out follow std::vector's rules and may dangle once the array
// grows.
template <class T>
class Vector : public vector_helpers::ItemArray<T> {
    using vector_helpers::ItemArray<T>::mItems;

public:
    using vector_helpers::ItemArray<T>::removeItemsAt;
    typedef T value_type;
    typedef typename std::vector<T>::iterator iterator;
    typedef typename std::vector<T>::const_iterator const_iterator;

    // Growing appends value-initialized items, such as 0 for int; shrinking drops items from the
    // end.
    ssize_t resize(size_t size) {
        mItems.resize(size);
        return static_cast<ssize_t>(size);
    }

    const T* array() const { return mItems.data(); }
    T* editArray() { return mItems.data(); }
    // at() checks the range, so a bad index raises std::out_of_range instead of reading stray
    // memory.
    const T& itemAt(size_t index) const { return mItems.at(index); }
    const T& operator[](size_t index) const { return mItems.at(index); }
    T& editItemAt(size_t index) { return mItems.at(index); }
    // The vector must not be empty: back() makes no check.
    const T& top() const { return mItems.back(); }
    T& editTop() { return mItems.back(); }

    // Each returns the index of the (first) item added.
    ssize_t add(const T& item) { return insertAt(item, mItems.size()); }
    ssize_t add() { return insertAt(T(), mItems.size()); }
    ssize_t insertAt(const T& item, size_t index, size_t numItems = 1) {
        // An index equal to the size is allowed and appends: with 3 items, 3 is accepted and 4
        // gives BAD_INDEX.
        if (index > mItems.size()) return BAD_INDEX;
        mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(index), numItems, item);
        return static_cast<ssize_t>(index);
    }
    ssize_t appendVector(const Vector<T>& other) {
        // Read before the insertion, because the old size is the index of the first appended item.
        const size_t at = mItems.size();
        mItems.insert(mItems.end(), other.mItems.begin(), other.mItems.end());
        return static_cast<ssize_t>(at);
    }
    ssize_t replaceAt(const T& item, size_t index) {
        if (index >= mItems.size()) return BAD_INDEX;
        mItems[index] = item;
        return static_cast<ssize_t>(index);
    }
    void push_back(const T& item) { mItems.push_back(item); }
    void push() { mItems.emplace_back(); }
    void push(const T& item) { mItems.push_back(item); }
    void pop() {
        // Popping an empty vector does nothing, where std::vector would be undefined.
        if (!mItems.empty()) mItems.pop_back();
    }

    // Each returns the index of the first removed item, or BAD_INDEX.
    ssize_t removeAt(size_t index) { return removeItemsAt(index, 1); }

    // Sorts with a comparator returning <0, 0 or >0.
    typedef int (*compar_t)(const T* lhs, const T* rhs);
    status_t sort(compar_t cmp) {
        // Items that compare equal keep their relative order. Only a negative result means
        // "before", which turns the three-way comparator into the strict ordering the algorithm
        // needs.
        std::stable_sort(mItems.begin(), mItems.end(),
                         [cmp](const T& a, const T& b) { return cmp(&a, &b) < 0; });
        return OK;
    }

    iterator begin() { return mItems.begin(); }
    iterator end() { return mItems.end(); }
    const_iterator begin() const { return mItems.begin(); }
    const_iterator end() const { return mItems.end(); }

};

}  // namespace android
