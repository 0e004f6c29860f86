// The shared property store: one file per property under the runtime directory, so that every
// process of the host run sees the others' writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvhost::props {

// Longest value the store keeps, not counting the terminating NUL.
constexpr size_t kMaxValueLength = 91;

// True and the value when the property is set.
bool get(const std::string& name, std::string* value);

// 0 on success; -1 when the name is invalid, the value too long, or a "ro." property is already set.
int set(const std::string& name, const std::string& value);

// Every set property as (name, value), sorted by name.
std::vector<std::pair<std::string, std::string>> list();

// Moves whenever any process changes the store; equal counts mean nothing has changed between
// them, so a reader can keep values it derived until the count moves.
uint32_t changeCount();

// Drops every property that is not "persist.": what a restart of the host run forgets.
void clearVolatile();

// Reading values: 1 for "1", "y", "yes", "on", "true"; 0 for "0", "n", "no", "off", "false";
// -1 for anything else.
int parseBool(const std::string& value);

// Decimal, or hexadecimal with "0x", or octal with "0"; false when malformed or outside
// [minimum, maximum].
bool parseInteger(const std::string& value, long long minimum, long long maximum, long long* out);

}  // namespace tvhost::props
