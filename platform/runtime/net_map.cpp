// Network endpoints of the host run: the system's fixed camera address and port reach a loopback
// port on this machine, the real address only inside a network namespace made for it.
#include <tvhost/runtime.h>

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tvhost {
namespace {

constexpr char kLoopback[] = "127.0.0.1";

bool isLoopback(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// "HOST:PORT" with a dotted IPv4 host and a port of 1..65535.
bool parseEndpoint(const std::string& text, InetEndpoint* out) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    std::string host = text.substr(0, colon);
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
    char* end = nullptr;
    long port = strtol(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || port < 1 || port > 65535) return false;
    *out = InetEndpoint{host, int(port)};
    return true;
}

// The replacement $TVHOST_NET_MAP gives for `from`, or `from` itself.
InetEndpoint replacement(const InetEndpoint& from) {
    const char* map = getenv("TVHOST_NET_MAP");
    if (map == nullptr) return from;
    std::string entries(map);
    for (char& c : entries) {
        if (c == ',' || c == ' ' || c == '\t' || c == '\n') c = ',';
    }
    size_t start = 0;
    while (start < entries.size()) {
        size_t end = entries.find(',', start);
        if (end == std::string::npos) end = entries.size();
        std::string entry = entries.substr(start, end - start);
        start = end + 1;
        size_t equals = entry.find('=');
        InetEndpoint key, value;
        if (equals == std::string::npos || !parseEndpoint(entry.substr(0, equals), &key) ||
            !parseEndpoint(entry.substr(equals + 1), &value)) {
            continue;
        }
        if (key.port == from.port && key.host == from.host) return value;
    }
    return from;
}

// The parent of `pid` as its status file names it, or 0.
pid_t parentOf(pid_t pid) {
    FILE* status = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) return 0;
    char line[256];
    long parent = 0;
    while (fgets(line, sizeof line, status) != nullptr) {
        if (strncmp(line, "PPid:", 5) == 0) {
            parent = strtol(line + 5, nullptr, 10);
            break;
        }
    }
    fclose(status);
    return pid_t(parent);
}

bool sameNamespace(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

// The machine's namespace is taken to be that of the oldest ancestor whose namespace can be
// looked at (process 1's often cannot); a thread or process that left it, as a test does with
// unshare, is in one of its own.
bool inPrivateNetworkNamespace() {
    struct stat own {}, oldest {};
    if (stat("/proc/thread-self/ns/net", &own) != 0 || stat("/proc/self/ns/net", &oldest) != 0) return false;
    for (pid_t pid = parentOf(getpid()); pid > 0; pid = parentOf(pid)) {
        struct stat ancestor {};
        if (stat(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), &ancestor) == 0) oldest = ancestor;
        if (pid == 1) break;
    }
    return !sameNamespace(own, oldest);
}

InetEndpoint mapInetEndpoint(const std::string& host, int port) {
    InetEndpoint endpoint = replacement(InetEndpoint{host, port});
    if (!isLoopback(endpoint.host) && !inPrivateNetworkNamespace()) endpoint.host = kLoopback;
    return endpoint;
}

}  // namespace tvhost
