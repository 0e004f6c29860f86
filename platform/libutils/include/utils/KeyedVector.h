// KeyedVector<K, V>: a map kept as a key-sorted array, addressed by key or by index.
#pragma once

#include <utils/Errors.h>
#include <utils/VectorHelpers.h>

#include <algorithm>
#include <cstddef>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace android {

template <typename KEY, typename VALUE>
class KeyedVector : public vector_helpers::ItemArray<std::pair<KEY, VALUE>> {
    using vector_helpers::ItemArray<std::pair<KEY, VALUE>>::mItems;

public:
    using vector_helpers::ItemArray<std::pair<KEY, VALUE>>::removeItemsAt;
    typedef KEY key_type;
    typedef VALUE value_type;

    // Index of the key, or NAME_NOT_FOUND.
    ssize_t indexOfKey(const KEY& key) const {
        auto it = lowerBound(key);
        if (it == mItems.end() || key < it->first) return NAME_NOT_FOUND;
        return it - mItems.begin();
    }
    const KEY& keyAt(size_t index) const { return mItems.at(index).first; }
    const VALUE& valueAt(size_t index) const { return mItems.at(index).second; }
    VALUE& editValueAt(size_t index) { return mItems.at(index).second; }
    const VALUE& operator[](size_t index) const { return valueAt(index); }
    // The key must be present.
    const VALUE& valueFor(const KEY& key) const { return valueAt(checkedIndex(key)); }
    VALUE& editValueFor(const KEY& key) { return editValueAt(checkedIndex(key)); }

    // Adds or replaces; returns the entry's index.
    ssize_t add(const KEY& key, const VALUE& value) {
        auto it = lowerBound(key);
        if (it != mItems.end() && !(key < it->first)) {
            it->second = value;
        } else {
            it = mItems.insert(it, std::make_pair(key, value));
        }
        return it - mItems.begin();
    }
    // Replaces the value of an existing key or adds the entry; returns its index.
    ssize_t replaceValueFor(const KEY& key, const VALUE& value) { return add(key, value); }
    ssize_t replaceValueAt(size_t index, const VALUE& value) {
        if (index >= mItems.size()) return BAD_INDEX;
        mItems[index].second = value;
        return static_cast<ssize_t>(index);
    }

    // Removes the key; returns its former index or NAME_NOT_FOUND.
    ssize_t removeItem(const KEY& key) {
        const ssize_t index = indexOfKey(key);
        if (index >= 0) mItems.erase(mItems.begin() + index);
        return index;
    }

protected:
    typedef std::vector<std::pair<KEY, VALUE>> Items;

    static bool keyLess(const std::pair<KEY, VALUE>& entry, const KEY& key) {
        return entry.first < key;
    }

    typename Items::const_iterator lowerBound(const KEY& key) const {
        return std::lower_bound(mItems.begin(), mItems.end(), key, keyLess);
    }
    typename Items::iterator lowerBound(const KEY& key) {
        return std::lower_bound(mItems.begin(), mItems.end(), key, keyLess);
    }
    size_t checkedIndex(const KEY& key) const {
        const ssize_t index = indexOfKey(key);
        return index >= 0 ? static_cast<size_t>(index) : mItems.size();  // at() then throws
    }
};

// KeyedVector whose valueFor() answers a default value for missing keys.
template <typename KEY, typename VALUE>
class DefaultKeyedVector : public KeyedVector<KEY, VALUE> {
public:
    explicit DefaultKeyedVector(const VALUE& defValue = VALUE()) : mDefault(defValue) {}
    const VALUE& valueFor(const KEY& key) const {
        const ssize_t index = this->indexOfKey(key);
        return index >= 0 ? this->valueAt(static_cast<size_t>(index)) : mDefault;
    }

private:
    VALUE mDefault;
};

}  // namespace android
