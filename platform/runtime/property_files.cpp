// "persist." values on disk: one file per name, written to a temporary file renamed into place so
// that a crash never leaves half a value.
#include "property_files.h"

#include <tvhost/properties.h>
#include <tvhost/runtime.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace tvhost::props::files {

// Keeps persistent values as files in one folder, each named after its property and holding just
// the value's bytes. Loading scans the folder and skips names that fail the checks; saving fills a
// dot-named temporary file, which a scan passes over, and renames it onto the old value. Both use
// the folder path, worked out once on first call.
const std::string& storeDir() {
    static const std::string dir = [] {
        std::string d = runtimePath("properties");
        makeDirs(d);
        return d;
    }();
    return dir;
}

bool validName(const std::string& name) {
    // The store's own files, such as .area and .lock, start with a dot, so no property can
    // overwrite them.
    if (name.empty() || name.size() > kMaxNameLength || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-' || c == '@' || c == ':';
    });
}

bool isPersistent(const std::string& name) {
    return name.rfind("persist.", 0) == 0;
}

std::vector<std::pair<std::string, std::string>> loadPersistent() {
    std::vector<std::pair<std::string, std::string>> out;
    DIR* dir = opendir(storeDir().c_str());
    if (dir == nullptr) return out;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isPersistent(name) || !validName(name)) continue;
        const int fd = openat(dirfd(dir), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        char buffer[kMaxValueLength + 1];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        close(fd);
        // An overlong file is cut, not skipped: with a limit of 91, a 200-byte file yields 92
        // bytes, of which 91 are kept.
        if (n >= 0) out.emplace_back(name, std::string(buffer, std::min<size_t>(size_t(n), kMaxValueLength)));
    }
    closedir(dir);
    // readdir promises no order; sorting decides by name which values miss out when the area
    // fills.
    std::sort(out.begin(), out.end());
    return out;
}

bool savePersistent(const std::string& name, const std::string& value) {
    // Writers hold the store's lock, so one temporary name per process is enough.
    const std::string tmp = storeDir() + "/.persist." + std::to_string(getpid());
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    const bool written = write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    // close runs even after a short write, rename only when both succeeded, so a failure leaves
    // the old value in place.
    if (close(fd) != 0 || !written || rename(tmp.c_str(), (storeDir() + "/" + name).c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace tvhost::props::files
