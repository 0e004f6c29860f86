// A map guarded by its own mutex, for the runtime's process-wide tables (factories, stub cache).
#pragma once

#include <map>
#include <mutex>
#include <utility>

namespace android {
namespace hardware {

template <typename K, typename V>
class ConcurrentMap {
public:
    // Adds or replaces.
    void set(const K& key, V value) {
        std::lock_guard<std::mutex> lock(mMutex);
        mMap[key] = std::move(value);
    }

    V get(const K& key, const V& defaultValue = V()) const {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mMap.find(key);
        return it == mMap.end() ? defaultValue : it->second;
    }

    size_t erase(const K& key) {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMap.erase(key);
    }

    // Removes the entry only while it still holds `value`.
    size_t eraseIfEqual(const K& key, const V& value) {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mMap.find(key);
        if (it == mMap.end() || !(it->second == value)) return 0;
        mMap.erase(it);
        return 1;
    }

    // Removes the entry when `pred(value)` holds.
    template <typename Pred>
    size_t eraseIf(const K& key, Pred&& pred) {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mMap.find(key);
        if (it == mMap.end() || !pred(it->second)) return 0;
        mMap.erase(it);
        return 1;
    }

    size_t size() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mMap.size();
    }

    // Runs `fn(std::map<K, V>&)` under the lock, for a look-up and insert that must be one step.
    template <typename Fn>
    auto withLock(Fn&& fn) {
        std::lock_guard<std::mutex> lock(mMutex);
        return fn(mMap);
    }

private:
    mutable std::mutex mMutex;
    std::map<K, V> mMap;
};

}  // namespace hardware
}  // namespace android
