// The shared property store: one memory-mapped area under the runtime directory that every process
// of the host run maps, so that a read is a lookup in memory; "persist." values are also kept in
// files beside it and survive a new host run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvhost::props {

// Longest value the store keeps, not counting the terminating NUL.
constexpr size_t kMaxValueLength = 91;
// Longest name.
constexpr size_t kMaxNameLength = 255;
// How many names one host run can hold.
constexpr size_t kCapacity = 1024;

// True and the value when the property is set.
bool get(const std::string& name, std::string* value);

// Copies the value and a NUL into `value` (kMaxValueLength + 1 bytes) and returns its length, or
// -1 when the property is not set. Takes no lock and makes no system call once the area is mapped.
int read(const char* name, char* value);

enum class SetResult {
    kOk,
    kInvalidName,
    kValueTooLong,
    kReadOnly,     // a "ro." property that is already set
    kFull,         // a new name, and the area holds kCapacity names
    kFailed,       // the store or a "persist." file could not be written
};

// Sets a property; on any result but kOk nothing changed.
SetResult trySet(const std::string& name, const std::string& value);

// 0 on success; -1 for any refusal of trySet.
int set(const std::string& name, const std::string& value);

// A line saying why a write was refused ("the property area is full (1024 names)", ...).
std::string describe(SetResult result);

// Every set property as (name, value), sorted by name.
std::vector<std::pair<std::string, std::string>> list();

// Moves whenever any process changes the store; equal counts mean nothing has changed between
// them, so a reader can keep values it derived until the count moves.
uint32_t changeCount();

// Drops every property that is not "persist.": what a restart of the host run forgets. False when
// the store could not be renewed (nothing changed then).
bool clearVolatile();

// Reading values: 1 for "1", "y", "yes", "on", "true"; 0 for "0", "n", "no", "off", "false";
// -1 for anything else.
int parseBool(const std::string& value);

// Decimal, or hexadecimal with "0x", or octal with "0"; false when malformed or outside
// [minimum, maximum].
bool parseInteger(const std::string& value, long long minimum, long long maximum, long long* out);

}  // namespace tvhost::props
