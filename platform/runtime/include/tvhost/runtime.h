// The host run's runtime directory and path root: the only place that reads the environment.
#pragma once

#include <string>

namespace tvhost {

// Directory holding sockets, properties and logs ($TVHOST_RUNTIME_DIR, else /tmp/tvhost-<uid>).
// Created mode 0700 on first use. One that exists must be a directory (not a symbolic link),
// owned by this user and writable by no one else; otherwise the process ends at its first use,
// with one line on stderr naming the directory and what is wrong.
const std::string& runtimeDir();

// A path inside the runtime directory; `name` is relative ("sockets/x", "log/main.log").
std::string runtimePath(const std::string& name);

// Maps one of the system's fixed absolute paths ("/zepconfig/json_sys.ini", "/dev/cec", ...) into
// the prepared tree named by $TVHOST_ROOT; identity when it is unset. Relative paths are unchanged.
std::string mapPath(const std::string& fixedPath);

// A network endpoint: a dotted IPv4 address and a port.
struct InetEndpoint {
    std::string host;
    int port = 0;
};

// The endpoint to connect to for one of the system's fixed ones ("192.168.111.10", 10001).
// $TVHOST_NET_MAP lists replacements, "HOST:PORT=HOST:PORT" separated by commas or blanks. In the
// machine's own network namespace every address that is not loopback becomes 127.0.0.1 (its port
// kept), so nothing run on the host reaches another address; inside a namespace of its own
// (see inPrivateNetworkNamespace) the endpoint, or its replacement, is kept as it is.
InetEndpoint mapInetEndpoint(const std::string& host, int port);

// True when the calling thread's network namespace differs from that of process 1; false when
// that cannot be told (no right to look at process 1).
bool inPrivateNetworkNamespace();

// Creates a directory and its missing parents, each mode 0700; true when it exists afterwards.
bool makeDirs(const std::string& path);

// Why `dir` cannot serve as the runtime directory ("is a symbolic link", "is owned by uid 65534",
// ...), or "" when it can. Does not create anything.
std::string runtimeDirProblem(const std::string& dir);

}  // namespace tvhost
