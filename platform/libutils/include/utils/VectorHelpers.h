// Steps shared by Vector, SortedVector and KeyedVector.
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

}  // namespace android::vector_helpers
