// tvCoreUtils: sysfs through the server, local nodes and files through the platform's path
// mapping, the time in milliseconds, the system-control hooks and the constant answers.
#define LOG_TAG "zhalserver_tvCoreUtils"

#include "tvCoreUtils.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <log/log.h>
#include <systemcontrol/SystemControlClient.h>
#include <tvhost/runtime.h>

#include "tvhalAgent.h"

namespace {

// Gives callers sysfs nodes, files and the clock without keeping a descriptor open between calls.
// Local file access goes through mapped() first, while log lines and requests to the agent carry
// the path as the caller gave it. readSys is for text and tidies it with compact(); tvReadFile and
// tvWriteFile share transferFile and leave the bytes alone. To load a whole file, call
// tvGetFile_Size first and bring a buffer of at least that size.
std::string mapped(const char* path) {
    return tvhost::mapPath(path);
}

// Turns the n bytes read into one line in place: a zero byte before the last becomes a space,
// a newline goes; then the terminator. `buf` holds at least n + 1 bytes.
void compact(char* buf, int n) {
    // i never passes j, so copying in place overwrites only bytes already examined. Example with n
    // = 6: 'a', 'b', 0, 'c', newline, 0 becomes "ab c", as the inner zero turns into a space and
    // the last one stays a terminator.
    int i = 0;
    for (int j = 0; j < n; ++j) {
        if (buf[j] == '\0' && j < n - 1) {
            buf[i++] = ' ';
        } else if (buf[j] != '\n') {
            buf[i++] = buf[j];
        }
    }
    buf[i] = '\0';
}

enum class Access { Read, Write };

// tvReadFile and tvWriteFile: one read or write of `size` bytes on an existing file.
int transferFile(const char* function, const char* path, char* data, int size, Access direction) {
    // A negative size must stop here, because the cast to size_t below would turn it into a huge
    // count. Size 0 is let through.
    if (path == nullptr || data == nullptr || size < 0) {
        ALOGE("%s, bad argument (path %s, size %d)", function, path != nullptr ? path : "(null)", size);
        return -1;
    }
    const std::string file = mapped(path);
    if (access(file.c_str(), F_OK) != 0) {
        ALOGE("%s, file (%s) does not exist.\n", function, path);
        return -1;
    }
    errno = 0;
    // Without O_CREAT or O_TRUNC a write replaces bytes from the start and keeps the rest: 3 bytes
    // written to a regular 10-byte file leave its last 7 as they were.
    const int fd = open(file.c_str(), direction == Access::Read ? O_RDONLY : O_RDWR);
    if (fd < 0) {
        ALOGE("%s, open %s error(%s)", function, path, strerror(errno));
        return -1;
    }
    const ssize_t n = direction == Access::Read ? read(fd, data, static_cast<size_t>(size))
                                             : write(fd, data, static_cast<size_t>(size));
    // Saved before close, which may change errno, so that the log names the read or write error.
    const int error = errno;
    close(fd);
    if (n < 0) {
        if (direction == Access::Read) {
            ALOGE("%s, read %s error(%s)\n", function, path, strerror(error));
        } else {
            ALOGE("%s, write %s error(%s)\n", function, path, strerror(error));
        }
        return -1;
    }
    // There is no loop, so the count can be smaller than `size`; callers that need all the bytes
    // must compare.
    return static_cast<int>(n);
}

}  // namespace

int tvCoreUtils::tvReadSysfs(const char* path, char* buf) {
    tvhalAgent* agent = tvhalAgent::getInstance();
    return agent != nullptr ? agent->tvReadSysfs(path, buf) : -1;
}

int tvCoreUtils::tvReadSysfs(const char* path, char* buf, size_t size) {
    tvhalAgent* agent = tvhalAgent::getInstance();
    return agent != nullptr ? agent->tvReadSysfs(path, buf, size) : -1;
}

int tvCoreUtils::tvWriteSysfs(const char* path, const char* value) {
    tvhalAgent* agent = tvhalAgent::getInstance();
    if (agent != nullptr) agent->tvWriteSysfs(path, value);
    return 0;
}

int tvCoreUtils::tvWriteSysfsInt(const char*, int) {
    return 0;
}

int tvCoreUtils::isSysfsExist(const char* path) {
    if (path == nullptr) return -1;
    // F_OK tests existence only: a node that this process may not read still gives 0.
    return access(mapped(path).c_str(), F_OK) == 0 ? 0 : -1;
}

int tvCoreUtils::readSys(const char* path, char* buf, int count) {
    if (buf == nullptr) {
        ALOGE("buf is NULL");
        return -1;
    }
    const int fd = path != nullptr ? open(mapped(path).c_str(), O_RDONLY) : -1;
    if (fd < 0) {
        ALOGE("readSys, open %s error(%s)", path != nullptr ? path : "(null)", strerror(errno));
        return -1;
    }
    // The terminator needs a byte of the count: at most count - 1 bytes are read.
    if (count <= 1) {
        // Leaving early also keeps a count of 0 from becoming -1 and then a huge size_t in the
        // read below. With a count of 0 or less the buffer is not touched.
        if (count == 1) buf[0] = '\0';
        close(fd);
        return 0;
    }
    const ssize_t n = read(fd, buf, static_cast<size_t>(count - 1));
    if (n < 0) {
        const int error = errno;
        ALOGE("read %s error, %s\n", path, strerror(error));
        close(fd);
        return static_cast<int>(n);
    }
    // n is at most count - 1, which leaves compact() the extra byte it needs for the terminator.
    compact(buf, static_cast<int>(n));
    close(fd);
    // This is the raw count, not the text's length: "ab" plus a newline returns 3 although the
    // text left in buf has 2 characters.
    return static_cast<int>(n);
}

int tvCoreUtils::writeSys(const char* path, const char* value) {
    const int fd = path != nullptr ? open(mapped(path).c_str(), O_RDWR) : -1;
    if (fd < 0) {
        ALOGE("writeSys, open %s error(%s)", path != nullptr ? path : "(null)", strerror(errno));
        return -1;
    }
    // A null value still opens the node but writes nothing and returns 0.
    const ssize_t n = value != nullptr ? write(fd, value, strlen(value)) : 0;
    close(fd);
    return static_cast<int>(n);
}

int tvCoreUtils::tvGetFile_Size(const char* path) {
    if (path == nullptr) {
        ALOGE("%s, file_path is NULL", __func__);
        return -1;
    }
    ALOGD("%s, file_path = %s", __func__, path);
    FILE* file = fopen(mapped(path).c_str(), "rb");
    if (file == nullptr) {
        ALOGE("%s, can't open %s", __func__, path);
        return -1;
    }
    fseek(file, 0, SEEK_END);
    // The position at the end of the file is its size, 0 for an empty one. If ftell fails, its -1
    // reaches the caller like the answer for a missing file.
    const long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    fclose(file);
    return static_cast<int>(size);
}

int tvCoreUtils::tvReadFile(const char* path, char* buf, int size) {
    return transferFile(__func__, path, buf, size, Access::Read);
}

int tvCoreUtils::tvWriteFile(const char* path, char* data, int len) {
    return transferFile(__func__, path, data, len, Access::Write);
}

int64_t tvCoreUtils::getMillsTickCount() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    // Seconds are widened before the multiplication, which would overflow a 32-bit time_t. 12 s
    // and 345678 us give 12345. The clock can be set, so a difference between two calls may even
    // be negative.
    return static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_usec) / 1000;
}

void tvCoreUtils::createSurface(int stream_id, int source_input) {
    // The client is only tested for presence and is passed nothing; without it the call returns
    // silently. The other four hooks follow the same pattern.
    if (SystemControlClient::getInstance() == nullptr) return;
    ALOGD("%s, stream_id = %d source_input = %d", __func__, stream_id, source_input);
}

void tvCoreUtils::destroySurface(int stream_id, int source_input) {
    if (SystemControlClient::getInstance() == nullptr) return;
    ALOGD("%s, stream_id = %d source_input = %d", __func__, stream_id, source_input);
}

void tvCoreUtils::addStream(int stream_id) {
    if (SystemControlClient::getInstance() == nullptr) return;
    ALOGD("%s, stream_id = %d", __func__, stream_id);
}

void tvCoreUtils::removeStream(int stream_id) {
    if (SystemControlClient::getInstance() == nullptr) return;
    ALOGD("%s, stream_id = %d", __func__, stream_id);
}

void tvCoreUtils::setCrop(int stream_id, int, int, int, int) {
    if (SystemControlClient::getInstance() == nullptr) return;
    ALOGD("%s, stream_id = %d", __func__, stream_id);
}

// `params` carries its own parentheses, so the commas inside do not split the macro's arguments.
// The isVideoInuse row becomes a function returning 1; void rows leave the answer empty, which
// yields a plain return.
#define TV_CORE_DEFINE_CONSTANT(type, name, params, answer) \
    type tvCoreUtils::name params { return answer; }
// The class declares its constant functions from this same list, so changing a row changes both
// sides at once.
TV_CORE_CONSTANTS(TV_CORE_DEFINE_CONSTANT)
#undef TV_CORE_DEFINE_CONSTANT
