// File access of the libzutils stand-in: fixed paths go through the host's path mapping.
#include <zutils/zos_file.h>

#include <tvhost/runtime.h>

#include <unistd.h>

extern "C" {

int zos_file_access(const char *path, int mode) {
    if (path == nullptr) return -1;
    return access(tvhost::mapPath(path).c_str(), mode);
}

FILE *zos_file_fopen(const char *path, const char *mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    return fopen(tvhost::mapPath(path).c_str(), mode);
}

}  // extern "C"
