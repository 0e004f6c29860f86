// The property store over the shared area: the store's rules ("ro." set once, "persist." kept on
// disk, a full area refusing new names) and the typed readings of values.
#include <tvhost/properties.h>

#include "property_area.h"
#include "property_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tvhost::props {

// Serves property reads from a shared memory area and applies the store's rules to writes. Reads
// hash the name, find its entry and copy the value out, and get() wraps that lookup for
// std::string callers. Writes go through an area::Writer: checks come first, then the file of a
// persistent property, then the shared entry, and last the change count. When the area is
// unavailable, lookups report the property as not set and the list is empty. The parsing helpers
// at the end work on plain text and do not touch the store.
int read(const char* name, char* value) {
    if (name == nullptr) return -1;
    const area::Area* shared = area::current();
    if (shared == nullptr) return -1;
    size_t length = 0;
    const uint32_t hash = area::hashName(name, &length);
    if (length > kMaxNameLength) return -1;
    const area::Entry* entry = area::find(*shared, name, length, hash);
    return entry != nullptr ? area::readValue(*entry, value) : -1;
}

bool get(const std::string& name, std::string* value) {
    // A NUL inside the name would cut it at c_str(), so "a\0b" would wrongly look up "a".
    if (name.find('\0') != std::string::npos) return false;
    char buffer[kMaxValueLength + 1];
    const int length = read(name.c_str(), buffer);
    if (length < 0) return false;
    value->assign(buffer, static_cast<size_t>(length));
    return true;
}

// The checks run before anything is stored, so a refusal leaves the old value in place. set()
// folds each refusal into -1; call this one when the reason matters.
SetResult trySet(const std::string& name, const std::string& value) {
    if (!files::validName(name)) return SetResult::kInvalidName;
    if (value.size() > kMaxValueLength) return SetResult::kValueTooLong;
    area::Writer writer;
    if (writer.area() == nullptr) return SetResult::kFailed;
    size_t length = 0;
    const uint32_t hash = area::hashName(name.c_str(), &length);
    area::Entry* entry = writer.find(name.c_str(), length, hash);
    // Only an existing entry is refused, so the first write of a "ro." name goes through and later
    // ones fail, even with the same value.
    if (entry != nullptr && name.rfind("ro.", 0) == 0) return SetResult::kReadOnly;
    // Applies to new names only: with 1024 names in use, an existing property can still be
    // changed.
    if (entry == nullptr && writer.area()->header.used.load() >= kCapacity) {
        fprintf(stderr, "properties: cannot add '%s': %s\n", name.c_str(), describe(SetResult::kFull).c_str());
        return SetResult::kFull;
    }
    // Disk first: a value that could not be kept is not shown either.
    if (files::isPersistent(name) && !files::savePersistent(name, value)) return SetResult::kFailed;
    if (entry != nullptr) {
        writer.write(*entry, value);
    } else {
        writer.add(name, hash, value);
    }
    // Comes after the value is stored, so a reader alerted by the count finds the new value.
    writer.noteChange();
    return SetResult::kOk;
}

int set(const std::string& name, const std::string& value) {
    return trySet(name, value) == SetResult::kOk ? 0 : -1;
}

std::string describe(SetResult result) {
    switch (result) {
        case SetResult::kOk: return "set";
        case SetResult::kInvalidName: return "invalid property name";
        case SetResult::kValueTooLong:
            return "value too long (at most " + std::to_string(kMaxValueLength) + " characters)";
        case SetResult::kReadOnly: return "read-only property already set";
        case SetResult::kFull:
            return "the property area is full (" + std::to_string(kCapacity) + " names)";
        case SetResult::kFailed: return "the property store could not be written";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "unknown result";
}

std::vector<std::pair<std::string, std::string>> list() {
    std::vector<std::pair<std::string, std::string>> out;
    const area::Area* shared = area::current();
    if (shared == nullptr) return out;
    // Acquire ordering makes entries published before the count visible here, and the clamp keeps
    // the loop inside the array whatever the count says.
    const uint32_t used = std::min<uint32_t>(shared->header.used.load(std::memory_order_acquire), kCapacity);
    char value[kMaxValueLength + 1];
    for (uint32_t i = 0; i < used; ++i) {
        const area::Entry& entry = shared->entries[i];
        const int length = area::readValue(entry, value);
        out.emplace_back(std::string(entry.name, entry.nameLength), std::string(value, size_t(length)));
    }
    // Pairs compare by name first, which gives the order by name.
    std::sort(out.begin(), out.end());
    return out;
}

uint32_t changeCount() {
    if (const area::Area* shared = area::current()) {
        return shared->header.changes.load(std::memory_order_acquire);
    }
    // Without the shared area every read must look at the store again.
    static std::atomic<uint32_t> unshared{0};
    // Each call returns a different number, so a caller comparing counts sees a change and drops
    // its cached values.
    return unshared.fetch_add(1);
}

bool clearVolatile() {
    area::Writer writer;
    // The persistent values are loaded from their files and handed to the new area, so they
    // outlast the reset while the rest is dropped.
    if (writer.renew(files::loadPersistent())) return true;
    fprintf(stderr, "properties: cannot start a fresh area: %s\n", strerror(errno));
    return false;
}

// Matches whole strings and case: "TRUE" or "1 " gives -1, which lets the caller tell an
// unreadable value from a false one.
int parseBool(const std::string& value) {
    static const char* const kTrue[] = {"1", "y", "yes", "on", "true"};
    static const char* const kFalse[] = {"0", "n", "no", "off", "false"};
    for (const char* t : kTrue) {
        if (value == t) return 1;
    }
    for (const char* f : kFalse) {
        if (value == f) return 0;
    }
    return -1;
}

bool parseInteger(const std::string& value, long long minimum, long long maximum, long long* out) {
    if (value.empty()) return false;
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 picks the radix from the prefix: "0x1F" is 31 and "010" is 8, while "08" stops at the
    // 8 and is refused below.
    const long long parsed = strtoll(value.c_str(), &end, 0);
    // Rejects overflow, text without digits and trailing characters, such as "12ms".
    if (errno != 0 || end == value.c_str() || *end != '\0') return false;
    // Both limits are allowed values. On this or an earlier refusal, `out` keeps what it held.
    if (parsed < minimum || parsed > maximum) return false;
    *out = parsed;
    return true;
}

}  // namespace tvhost::props
