// Runtime directory and fixed-path mapping of the host run.
#include <tvhost/runtime.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Ends the process: nothing of the host run may go into a directory another user controls.
[[noreturn]] void refuse(const std::string& dir, const std::string& problem) {
    fflush(stdout);
    const std::string line = "tvhost: refusing the runtime directory " + dir + ": it " + problem + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    // _exit: handlers run by exit() could come back here while this directory is being chosen.
    _exit(1);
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
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string runtimeDirProblem(const std::string& dir) {
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) return std::string("cannot be examined (") + strerror(errno) + ")";
    if (S_ISLNK(st.st_mode)) return "is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return "is not a directory";
    if (st.st_uid != geteuid()) {
        return "is owned by uid " + std::to_string(st.st_uid) + ", not by this user (uid " +
               std::to_string(geteuid()) + ")";
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("is writable by ") + ((st.st_mode & S_IWOTH) != 0 ? "others" : "its group") +
               " (mode " + mode + ")";
    }
    return "";
}

// The two paths are never destroyed: threads that log or look a path up while the process exits
// (a binder thread delivering a death notice, say) must not read a freed string.
const std::string& runtimeDir() {
    static const std::string& dir = *new std::string([] {
        std::string d = stripTrailingSlash(
                envOr("TVHOST_RUNTIME_DIR", "/tmp/tvhost-" + std::to_string(getuid())));
        // Parents first; the directory itself only when its name is free, so that one made by
        // someone else in the meantime is examined rather than taken.
        const size_t slash = d.rfind('/');
        if (slash != std::string::npos && slash > 0) makeDirs(d.substr(0, slash));
        if (mkdir(d.c_str(), 0700) != 0 && errno != EEXIST) {
            refuse(d, std::string("cannot be created (") + strerror(errno) + ")");
        }
        const std::string problem = runtimeDirProblem(d);
        if (!problem.empty()) refuse(d, problem);
        return d;
    }());
    return dir;
}

std::string runtimePath(const std::string& name) {
    return runtimeDir() + "/" + name;
}

std::string mapPath(const std::string& fixedPath) {
    static const std::string& root = *new std::string(stripTrailingSlash(envOr("TVHOST_ROOT", "")));
    if (root.empty() || fixedPath.empty() || fixedPath[0] != '/') return fixedPath;
    if (fixedPath.compare(0, root.size(), root) == 0 &&
        (fixedPath.size() == root.size() || fixedPath[root.size()] == '/')) {
        return fixedPath;  // already mapped
    }
    return root + fixedPath;
}

}  // namespace tvhost
