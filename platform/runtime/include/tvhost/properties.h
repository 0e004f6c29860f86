// The shared property store: one file per property under the runtime directory, so that every
// process of the host run sees the others' writes.
#pragma once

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

// Drops every property that is not "persist.": what a restart of the host run forgets.
void clearVolatile();

}  // namespace tvhost::props
