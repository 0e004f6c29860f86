// Whole-file reads and writes. Paths go through the host run's path mapping, so the system's
// fixed paths ("/zepconfig/...") land in the prepared tree.
#include <android-base/file.h>
#include <tvhost/runtime.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace android::base {

namespace {

// Opens files by mapped path and moves whole contents through loops that carry on after short
// reads and writes. The path functions open a descriptor, hand it to the descriptor functions and
// let FdCloser close it, so a caller still finds the errno of the step that failed. Unless links
// are allowed, a path whose last part is a symbolic link fails to open.
int openFlags(int base, bool follow_symlinks) {
    return base | O_CLOEXEC | (follow_symlinks ? 0 : O_NOFOLLOW);
}

// Closes the descriptor on every path out of a function, keeping errno.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) {
            const int saved = errno;
            close(fd);
            errno = saved;
        }
    }
};

}  // namespace

bool ReadFdToString(int fd, std::string* content) {
    content->clear();
    char buffer[4096];
    for (;;) {
        // A read interrupted by a signal is tried again and not taken for an error. After a real
        // error, content holds what had arrived so far.
        const ssize_t n = TEMP_FAILURE_RETRY(read(fd, buffer, sizeof buffer));
        if (n < 0) return false;
        if (n == 0) return true;
        content->append(buffer, static_cast<size_t>(n));
    }
}

bool ReadFileToString(const std::string& path, std::string* content, bool follow_symlinks) {
    // Cleared before the open, so a file that cannot be opened leaves no old text behind.
    content->clear();
    FdCloser fd{TEMP_FAILURE_RETRY(
            open(tvhost::mapPath(path).c_str(), openFlags(O_RDONLY, follow_symlinks)))};
    if (fd.fd < 0) return false;
    return ReadFdToString(fd.fd, content);
}

bool WriteFully(int fd, const void* data, size_t byte_count) {
    const char* p = static_cast<const char*>(data);
    while (byte_count > 0) {
        const ssize_t n = TEMP_FAILURE_RETRY(write(fd, p, byte_count));
        // A write may take only part of the data, so the loop advances by what was taken. A result
        // of 0 also ends it, as it would otherwise spin without progress.
        if (n <= 0) return false;
        p += n;
        byte_count -= static_cast<size_t>(n);
    }
    return true;
}

bool ReadFully(int fd, void* data, size_t byte_count) {
    char* p = static_cast<char*>(data);
    while (byte_count > 0) {
        const ssize_t n = TEMP_FAILURE_RETRY(read(fd, p, byte_count));
        if (n <= 0) {
            // The end of the file is no error to read and leaves errno alone, so ENODATA marks
            // input that was too short.
            if (n == 0) errno = ENODATA;
            return false;
        }
        p += n;
        byte_count -= static_cast<size_t>(n);
    }
    return true;
}

bool WriteStringToFd(const std::string& content, int fd) {
    return WriteFully(fd, content.data(), content.size());
}

bool WriteStringToFile(const std::string& content, const std::string& path, bool follow_symlinks) {
    FdCloser fd{TEMP_FAILURE_RETRY(open(tvhost::mapPath(path).c_str(),
                                        openFlags(O_WRONLY | O_CREAT | O_TRUNC, follow_symlinks),
                                        0666))};
    return fd.fd >= 0 && WriteStringToFd(content, fd.fd);
}

bool WriteStringToFile(const std::string& content, const std::string& path, mode_t mode,
                       uid_t owner, gid_t group, bool follow_symlinks) {
    FdCloser fd{TEMP_FAILURE_RETRY(open(tvhost::mapPath(path).c_str(),
                                        openFlags(O_WRONLY | O_CREAT | O_TRUNC, follow_symlinks),
                                        mode))};
    if (fd.fd < 0) return false;
    // The mode given to open applies only to a new file and is reduced by the umask; this sets it
    // exactly, for existing files as well.
    if (fchmod(fd.fd, mode) != 0) return false;
    struct stat st {};
    if (fstat(fd.fd, &st) != 0) return false;
    // Changing the owner usually needs privileges, so it is skipped when owner and group already
    // match.
    if ((st.st_uid != owner || st.st_gid != group) && fchown(fd.fd, owner, group) != 0) {
        return false;
    }
    return WriteStringToFd(content, fd.fd);
}

}  // namespace android::base
