// Mapping, reading and writing the shared property area.
#include "property_area.h"

#include "property_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvhost::props::area {

namespace {

constexpr uint32_t kMagic = 0x50564854;  // "THVP"
constexpr uint32_t kLayout = 1;

// The area in use. Areas this process mapped before are never unmapped: another thread may still
// be reading one.
std::atomic<Area*> gArea{nullptr};
// Serialises mapping within the process; taken after the writers' lock, never before it.
std::mutex gMapMutex;

std::string areaPath() { return files::storeDir() + "/.area"; }
std::string lockPath() { return files::storeDir() + "/.lock"; }

bool valid(const Area& area) {
    return area.header.magic == kMagic && area.header.layout == kLayout &&
           area.header.capacity == kCapacity && area.header.entrySize == sizeof(Entry);
}

// The area file as it stands, or nullptr when there is none or it is not one of this layout.
Area* mapExisting() {
    const int fd = open(areaPath().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* mapped = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(sizeof(Area))) {
        mapped = mmap(nullptr, sizeof(Area), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    close(fd);
    if (mapped == MAP_FAILED) return nullptr;
    Area* area = static_cast<Area*>(mapped);
    if (!valid(*area)) {
        munmap(mapped, sizeof(Area));
        return nullptr;
    }
    return area;
}

void storeValue(Slot& slot, const std::string& value) {
    uint64_t words[Slot::kWords] = {};
    unsigned char* bytes = reinterpret_cast<unsigned char*>(words);
    bytes[0] = static_cast<unsigned char>(value.size());
    memcpy(bytes + 1, value.data(), value.size());
    for (size_t i = 0; i < Slot::kWords; ++i) slot.words[i].store(words[i], std::memory_order_relaxed);
}

// The slot is published by the caller; until then no reader can reach it.
Entry* append(Area& area, const std::string& name, uint32_t hash, const std::string& value) {
    const uint32_t index = area.header.used.load(std::memory_order_relaxed);
    if (index >= kCapacity) return nullptr;
    Entry& entry = area.entries[index];
    entry.hash = hash;
    entry.nameLength = static_cast<uint32_t>(name.size());
    memcpy(entry.name, name.c_str(), name.size() + 1);
    storeValue(entry.slots[0], value);
    entry.current.store(0, std::memory_order_relaxed);
    entry.sequence.store(0, std::memory_order_relaxed);
    uint32_t bucket = hash & (kBuckets - 1);
    while (area.header.buckets[bucket].load(std::memory_order_relaxed) != 0) bucket = (bucket + 1) & (kBuckets - 1);
    area.header.buckets[bucket].store(index + 1, std::memory_order_release);
    area.header.used.store(index + 1, std::memory_order_release);
    return &entry;
}

// A fresh area holding `values`, renamed into place; the caller holds the writers' lock.
Area* create(const std::vector<std::pair<std::string, std::string>>& values, const Area* replacing) {
    const std::string tmp = files::storeDir() + "/.area.new";
    unlink(tmp.c_str());
    const int fd = open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    void* mapped = MAP_FAILED;
    if (ftruncate(fd, sizeof(Area)) == 0) {
        mapped = mmap(nullptr, sizeof(Area), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    close(fd);
    if (mapped == MAP_FAILED) {
        unlink(tmp.c_str());
        return nullptr;
    }
    Area* area = static_cast<Area*>(mapped);  // zero-filled: every counter and bucket starts at 0
    area->header.magic = kMagic;
    area->header.layout = kLayout;
    area->header.capacity = kCapacity;
    area->header.entrySize = sizeof(Entry);
    for (const auto& [name, value] : values) {
        size_t length = 0;
        if (append(*area, name, hashName(name.c_str(), &length), value) == nullptr) {
            fprintf(stderr, "properties: the area is full; '%s' and later values not loaded\n", name.c_str());
            break;
        }
    }
    // Readers keep what they derived from the store until the count moves, across areas too.
    const uint32_t before = replacing != nullptr ? replacing->header.changes.load() : 0;
    area->header.changes.store(before + 1, std::memory_order_release);
    if (rename(tmp.c_str(), areaPath().c_str()) != 0) {
        munmap(mapped, sizeof(Area));
        unlink(tmp.c_str());
        return nullptr;
    }
    return area;
}

bool usable(const Area* area) {
    return area != nullptr && area->header.replaced.load(std::memory_order_acquire) == 0;
}

// The area to use, the writers' lock held or not. Without the lock a missing area is not made.
Area* mapCurrent(bool lockHeld) {
    std::lock_guard<std::mutex> lock(gMapMutex);
    Area* area = gArea.load(std::memory_order_acquire);
    if (usable(area)) return area;
    // A fresh area can be renamed in between the open and the check; then look again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        area = mapExisting();
        if (area == nullptr) break;
        if (usable(area)) {
            gArea.store(area, std::memory_order_release);
            return area;
        }
        munmap(area, sizeof(Area));
    }
    if (!lockHeld) return nullptr;
    area = create(files::loadPersistent(), nullptr);
    if (area == nullptr) {
        fprintf(stderr, "properties: cannot make %s: %s\n", areaPath().c_str(), strerror(errno));
        return nullptr;
    }
    gArea.store(area, std::memory_order_release);
    return area;
}

}  // namespace

uint32_t hashName(const char* name, size_t* length) {
    uint32_t hash = 2166136261u;
    size_t n = 0;
    for (; name[n] != '\0' && n <= kMaxNameLength; ++n) {
        hash = (hash ^ static_cast<unsigned char>(name[n])) * 16777619u;
    }
    *length = n;
    return hash;
}

Area* current() {
    Area* area = gArea.load(std::memory_order_acquire);
    if (usable(area)) return area;
    if (Area* mapped = mapCurrent(false)) return mapped;
    // No area yet: make it under the writers' lock.
    Writer writer;
    return writer.area();
}

const Entry* find(const Area& area, const char* name, size_t length, uint32_t hash) {
    uint32_t bucket = hash & (kBuckets - 1);
    for (uint32_t probe = 0; probe < kBuckets; ++probe) {
        const uint32_t index = area.header.buckets[bucket].load(std::memory_order_acquire);
        if (index == 0 || index > kCapacity) return nullptr;
        const Entry& entry = area.entries[index - 1];
        if (entry.hash == hash && entry.nameLength == length && memcmp(entry.name, name, length) == 0) {
            return &entry;
        }
        bucket = (bucket + 1) & (kBuckets - 1);
    }
    return nullptr;
}

int readValue(const Entry& entry, char* out) {
    uint64_t words[Slot::kWords];
    for (;;) {
        const uint32_t before = entry.sequence.load(std::memory_order_acquire);
        const Slot& slot = entry.slots[entry.current.load(std::memory_order_acquire) & 1];
        for (size_t i = 0; i < Slot::kWords; ++i) words[i] = slot.words[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (entry.sequence.load(std::memory_order_relaxed) == before) break;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(words);
    const size_t length = std::min<size_t>(bytes[0], kMaxValueLength);
    memcpy(out, bytes + 1, length);
    out[length] = '\0';
    return static_cast<int>(length);
}

Writer::Writer() {
    lockFd_ = open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        fprintf(stderr, "properties: cannot open %s: %s\n", lockPath().c_str(), strerror(errno));
        return;
    }
    // Its own open file, so that it also excludes other threads of this process.
    int rc;
    while ((rc = flock(lockFd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        close(lockFd_);
        lockFd_ = -1;
        return;
    }
    area_ = mapCurrent(true);
}

Writer::~Writer() {
    if (lockFd_ >= 0) close(lockFd_);  // releases the lock
}

Entry* Writer::find(const char* name, size_t length, uint32_t hash) {
    return const_cast<Entry*>(area::find(*area_, name, length, hash));
}

void Writer::write(Entry& entry, const std::string& value) {
    const uint32_t next = (entry.current.load(std::memory_order_relaxed) + 1) & 1;
    // Pairs with the reader's fence: a reader that copied any of these words sees the sequence
    // count of the write before, and so retries.
    std::atomic_thread_fence(std::memory_order_release);
    storeValue(entry.slots[next], value);
    entry.current.store(next, std::memory_order_release);
    entry.sequence.fetch_add(1, std::memory_order_release);
}

Entry* Writer::add(const std::string& name, uint32_t hash, const std::string& value) {
    return append(*area_, name, hash, value);
}

void Writer::noteChange() {
    area_->header.changes.fetch_add(1, std::memory_order_release);
}

bool Writer::renew(const std::vector<std::pair<std::string, std::string>>& values) {
    if (area_ == nullptr) return false;
    std::lock_guard<std::mutex> lock(gMapMutex);
    Area* fresh = create(values, area_);
    if (fresh == nullptr) return false;
    gArea.store(fresh, std::memory_order_release);
    area_->header.replaced.store(1, std::memory_order_release);
    area_ = fresh;
    return true;
}

}  // namespace tvhost::props::area
