// Runtime directory and fixed-path mapping of the host run.
#include <tvhost/runtime.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tvhost {

namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* value = getenv(name);
    return (value != nullptr && value[0] != '\0') ? std::string(value) : fallback;
}

std::string stripTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

bool makeDirs(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const std::string& runtimeDir() {
    static const std::string dir = [] {
        std::string d = stripTrailingSlash(
                envOr("TVHOST_RUNTIME_DIR", "/tmp/tvhost-" + std::to_string(getuid())));
        makeDirs(d);
        return d;
    }();
    return dir;
}

std::string runtimePath(const std::string& name) {
    return runtimeDir() + "/" + name;
}

std::string mapPath(const std::string& fixedPath) {
    static const std::string root = stripTrailingSlash(envOr("TVHOST_ROOT", ""));
    if (root.empty() || fixedPath.empty() || fixedPath[0] != '/') return fixedPath;
    if (fixedPath.compare(0, root.size(), root) == 0 &&
        (fixedPath.size() == root.size() || fixedPath[root.size()] == '/')) {
        return fixedPath;  // already mapped
    }
    return root + fixedPath;
}

}  // namespace tvhost
