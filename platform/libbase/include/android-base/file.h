// Reading and writing whole files. Fixed absolute paths are mapped into the host run's tree;
// symbolic links are not followed unless asked.
#pragma once

#include <string>
#include <sys/types.h>

namespace android::base {

bool ReadFileToString(const std::string& path, std::string* content, bool follow_symlinks = false);
bool ReadFdToString(int fd, std::string* content);

// Creates or truncates the file (mode 0666 less the umask).
bool WriteStringToFile(const std::string& content, const std::string& path,
                       bool follow_symlinks = false);
// Creates or truncates the file with `mode` and, when they differ, the given owner and group.
bool WriteStringToFile(const std::string& content, const std::string& path, mode_t mode,
                       uid_t owner, gid_t group, bool follow_symlinks = false);
bool WriteStringToFd(const std::string& content, int fd);

bool ReadFully(int fd, void* data, size_t byte_count);
bool WriteFully(int fd, const void* data, size_t byte_count);

}  // namespace android::base
