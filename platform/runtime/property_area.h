// The memory-mapped area behind the property store, shared by every process of one runtime
// directory. Entries are only ever added; an entry's value is written into the slot readers are
// not using and then made current, with a sequence counter that moves after each write, so a
// reader copies a value without a lock and retries when a write finished during its copy. A
// writer that dies mid-write leaves the current value whole. Writers hold an flock on a lock file
// beside the area. A new host run replaces the whole area with a fresh one (renamed into place);
// the old one is marked, and every process maps the new one at its next access.
#pragma once

#include <tvhost/properties.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tvhost::props::area {

static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free,
              "the area's counters are shared between processes");

// A value: byte 0 its length, then the text and a NUL.
struct Slot {
    static constexpr size_t kWords = 12;
    std::atomic<uint64_t> words[kWords];
};
static_assert(sizeof(Slot) >= kMaxValueLength + 2, "a slot holds the longest value, its length and a NUL");

struct Entry {
    std::atomic<uint32_t> sequence;  // moves after each completed write of the value
    std::atomic<uint32_t> current;   // the slot holding the value
    uint32_t hash;                   // name, hash and length never change once published
    uint32_t nameLength;
    char name[kMaxNameLength + 1];
    Slot slots[2];
};

constexpr uint32_t kBuckets = 2 * kCapacity;  // at most half full, so probes stay short
static_assert((kBuckets & (kBuckets - 1)) == 0, "buckets are found by masking the hash");

struct Header {
    uint32_t magic;
    uint32_t layout;
    uint32_t capacity;
    uint32_t entrySize;
    std::atomic<uint32_t> replaced;  // set once a fresh area has taken this one's place
    std::atomic<uint32_t> changes;
    std::atomic<uint32_t> used;      // entries published
    std::atomic<uint32_t> buckets[kBuckets];  // entry index + 1; 0 for an empty bucket
};

struct Area {
    Header header;
    Entry entries[kCapacity];
};

// FNV-1a of the name; its length in *length (counting stops past kMaxNameLength).
uint32_t hashName(const char* name, size_t* length);

// The area this process reads, mapped (or made) on first use; nullptr when neither works.
Area* current();

const Entry* find(const Area& area, const char* name, size_t length, uint32_t hash);

// Copies the entry's value and a NUL into `out`; returns its length.
int readValue(const Entry& entry, char* out);

// Holds the writers' lock for its lifetime, with the current area mapped.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // nullptr when the lock or the area could not be had.
    Area* area() const { return area_; }

    Entry* find(const char* name, size_t length, uint32_t hash);
    void write(Entry& entry, const std::string& value);
    // The new entry, or nullptr when the area is full.
    Entry* add(const std::string& name, uint32_t hash, const std::string& value);
    void noteChange();

    // Puts a fresh area holding only `values` in place of the current one.
    bool renew(const std::vector<std::pair<std::string, std::string>>& values);

private:
    int lockFd_ = -1;
    Area* area_ = nullptr;
};

}  // namespace tvhost::props::area
