// The host run's runtime directory and path root: the only place that reads the environment.
#pragma once

#include <string>

namespace tvhost {

// Directory holding sockets, properties and logs ($TVHOST_RUNTIME_DIR, else /tmp/tvhost-<uid>).
// Created on first use.
const std::string& runtimeDir();

// A path inside the runtime directory; `name` is relative ("sockets/x", "log/main.log").
std::string runtimePath(const std::string& name);

// Maps one of the system's fixed absolute paths ("/zepconfig/json_sys.ini", "/dev/cec", ...) into
// the prepared tree named by $TVHOST_ROOT; identity when it is unset. Relative paths are unchanged.
std::string mapPath(const std::string& fixedPath);

// Creates a directory and its parents; true when it exists afterwards.
bool makeDirs(const std::string& path);

}  // namespace tvhost
