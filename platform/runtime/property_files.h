// The property store's files: the folder in the runtime directory, and the "persist." values kept
// there one file per name, which outlive the shared area of a host run.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tvhost::props::files {

// <runtime>/properties, created on first use.
const std::string& storeDir();

// Letters, digits and "._-@:", not starting with "."; at most kMaxNameLength characters.
bool validName(const std::string& name);

bool isPersistent(const std::string& name);

// Every "persist." value on disk.
std::vector<std::pair<std::string, std::string>> loadPersistent();

// Replaces the value on disk whole; false when it could not be written.
bool savePersistent(const std::string& name, const std::string& value);

}  // namespace tvhost::props::files
