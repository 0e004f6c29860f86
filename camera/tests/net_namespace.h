// Network namespaces of the tests: which one a path names, and commands run in the calling
// thread's one (the programs a thread starts inherit its namespace).
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace android::zstreaming::testing {

// The namespace /proc/.../ns/net names, or 0.
inline ino_t namespaceOf(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 ? info.st_ino : 0;
}

// Runs a shell command line of the test's own in the calling thread's namespace; its output
// with its errors.
inline std::string run(const std::string& command) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    if (pipe != nullptr) pclose(pipe);
    return output;
}

}  // namespace android::zstreaming::testing
