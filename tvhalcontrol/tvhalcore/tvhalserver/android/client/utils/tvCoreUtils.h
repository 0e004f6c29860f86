// tvCoreUtils: small stateless helpers for sysfs nodes, files and time. tvReadSysfs and
// tvWriteSysfs ask the TV HAL server to reach the node (callers without access to it still do);
// the others work in the calling process, on paths as the platform maps them.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>

// The functions kept for callers of the interface that do nothing but answer.
//   TV_CORE_CONSTANT(result type, name, (parameter types), answer)
#define TV_CORE_CONSTANTS(X)                                                          \
    X(void, setBootEnv, (const char*, const char*), )                                 \
    X(void, getTimeSpecTimeout, (int, timespec*), )                                   \
    X(int, tvFlashRead, (const char*, long, char*, uint32_t), 0)                      \
    X(int, tvFlashWrite, (const char*, long, char*, uint32_t), 0)                     \
    X(int, tvSSMReadNTypes, (int, int, int*, int), 0)                                 \
    X(int, tvSSMWriteNTypes, (int, int, int, int), 0)                                 \
    X(int, get_digital_format_from_str, (char*), 0)                                   \
    X(int, get_different_base_value_from_str, (char*, int, long*), 0)                 \
    X(int, tvWriteDisplayMode, (const char*), 0)                                      \
    X(int, getPidByProcessName, (char*), 0)                                           \
    X(int, getKernelReleaseVersion, (), 0)                                            \
    X(int, isVideoInuse, (), 1)                                                       \
    X(float, getUptimeSeconds, (), 1.0f)

class tvCoreUtils {
public:
    // ---- Through the TV HAL server ----
    // The node's text, copied without a terminator (the caller passes a zeroed buffer large
    // enough); -1 for a null pointer, no server or an empty text, the buffer then unchanged.
    static int tvReadSysfs(const char* path, char* buf);
    // The same into a buffer of `size` bytes: at most size - 1 of them, then a terminator.
    static int tvReadSysfs(const char* path, char* buf, size_t size);
    // 0 whatever the server did.
    static int tvWriteSysfs(const char* path, const char* value);
    static int tvWriteSysfsInt(const char* path, int value);

    // ---- In this process ----
    // 0 when the path exists, -1 otherwise.
    static int isSysfsExist(const char* path);
    // Reads at most count - 1 bytes of the node, turns zero bytes inside it into spaces, drops
    // newlines and terminates the text; returns the number of bytes read (count <= 1: 0 and, for
    // count 1, an empty text).
    static int readSys(const char* path, char* buf, int count);
    // Writes the text (without its terminator) in one write; its result, -1 when the open fails.
    static int writeSys(const char* path, const char* value);
    static int tvGetFile_Size(const char* path);
    // One read of up to size bytes, no terminator added; the byte count or -1.
    static int tvReadFile(const char* path, char* buf, int size);
    // One write of len bytes into a file that must exist; the byte count or -1.
    static int tvWriteFile(const char* path, char* data, int len);

    // Wall-clock milliseconds, the sub-millisecond part dropped.
    static int64_t getMillsTickCount();

    // ---- System-control hooks: they log when the system-control client is there ----
    static void createSurface(int stream_id, int source_input);
    static void destroySurface(int stream_id, int source_input);
    static void addStream(int stream_id);
    static void removeStream(int stream_id);
    static void setCrop(int stream_id, int x, int y, int width, int height);

#define TV_CORE_DECLARE_CONSTANT(type, name, params, answer) static type name params;
    TV_CORE_CONSTANTS(TV_CORE_DECLARE_CONSTANT)
#undef TV_CORE_DECLARE_CONSTANT
};
