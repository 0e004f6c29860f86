// The shell commands' texts and reports. Spellings are the system's own.
#define LOG_TAG "aio"

#include "shell_commands.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <log/log.h>
#include <travine/travine.h>

#include "service_mutex.h"

namespace android {
namespace aio {

namespace {

// Each command hands its report to withStream, which gives it a buffered stream on a duplicate of
// the caller's descriptor and answers BAD_VALUE, with no library call made, when that stream
// cannot be opened. The version and path reports fetch into local variables through callLibrary,
// so the service mutex covers the fetch and is free again while text is written. Headers and
// version lines come from the tables, which fix both wording and order.
constexpr char kHelpText[] =
    "AIO Service commands :\n"
    "  help\n"
    "    Print this help text.\n"
    "\n"
    "  version\n"
    "    Print tvcust component version info and files version info.\n"
    "\n"
    "  list [option]\n"
    "    Dump all fcm directory-level configuration for different storage methods.\n"
    "    option is one of :\n"
    "    0: type is SystemPropety.\n"
    "    1: type is SystemFeature.\n"
    "    2: type is Bootanim.\n"
    "    3: type is SettingsProvider.\n"
    "    4: get app install path list.\n"
    "    5: get app removable path list.\n"
    "    6: type is DynamicFeature.\n";

// The version types in report order, with the line each one writes.
struct VersionLine {
    int type;
    // Given to fprintf as the format with the version as its one argument, so it must hold exactly
    // one %s and no other conversion.
    const char* format;
};
constexpr VersionLine kVersionLines[] = {
    {0, "    SystemPropety    version: %s \n"},
    {1, "    SystemFeature    version: %s \n"},
    {3, "    SystemConfig     version: %s \n"},
    {4, "    App pre-install  version: %s \n"},
    {5, "    App removable    version: %s \n"},
    {102, "    File config      version: %s \n"},
    {100, "    Tvcust component version: %s \n"},
    {101, "    Tvcust build date: %s \n"},
};

// The header of each path list type, by type.
constexpr const char* kPathListHeaders[] = {
    "Type is SystemPropety, and Printf directory-level info:\n\n",
    "Type is SystemFeature, and Printf directory-level info:\n\n",
    "Type is Bootanim, and Printf directory-level info:\n\n",
    "Type is SystemConfig, and Printf directory-level info:\n\n",
    "Get app install path list:\n\n",
    "Get app removable path List:\n\n",
    "Type is DyanmicFeature, and Printf directory-level info:\n\n",
};

// These two types are answered by getAppPathList with name, path and flag; other types go to
// getCustPathList.
bool isAppPathListType(int type) {
    return type == 4 || type == 5;
}

// Runs `report` on a write stream over a duplicate of `fd`; the descriptor itself stays open.
template <typename Report>
status_t withStream(int fd, Report report) {
    // fclose closes the descriptor under its stream, so the stream gets a copy and the caller's
    // `fd` survives.
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE* stream = copy >= 0 ? fdopen(copy, "w") : nullptr;
    if (stream == nullptr) {
        // Saved before close, which may overwrite errno. When fdopen fails it has not taken over
        // the copy, so it is closed here.
        const int error = errno;
        if (copy >= 0) close(copy);
        ALOGD("ERROR: failed to create out stream: %s (%d)", strerror(error), error);
        return BAD_VALUE;
    }
    report(stream);
    fclose(stream);
    return OK;
}

}  // namespace

status_t cmdHelp(int fd) {
    return withStream(fd, [](FILE* out) { fputs(kHelpText, out); });
}

status_t cmdPrintVersion(int fd) {
    return withStream(fd, [](FILE* out) {
        for (const VersionLine& line : kVersionLines) {
            // Fresh for each type, so a type the library has no version of shows as empty instead
            // of repeating the one before.
            std::string version;
            callLibrary([&] { return getConfigVer(line.type, &version); });
            if (version.empty()) {
                ALOGD("ERROR: version get fail! type: %d", line.type);
            } else {
                fprintf(out, line.format, version.c_str());
            }
            ALOGD("cmdPrintVersion, version:%s", version.c_str());
        }
    });
}

void printType(FILE* out, int type) {
    // The type comes unchecked from the shell: 7 or -1 gets no header, yet cmdPathList still asks
    // the library for its paths.
    if (type >= 0 && type < static_cast<int>(std::size(kPathListHeaders))) fputs(kPathListHeaders[type], out);
}

status_t cmdPathList(int fd, int type) {
    return withStream(fd, [type](FILE* out) {
        printType(out, type);
        if (isAppPathListType(type)) {
            std::vector<PackageEntry> entries;
            callLibrary([&] { return getAppPathList(type, &entries); });
            for (const PackageEntry& entry : entries) {
                fprintf(out, "    name: %s, path: %s, value: %s\n", entry.name.c_str(), entry.path.c_str(),
                        entry.value ? "true" : "false");
            }
        } else {
            std::vector<std::string> paths;
            callLibrary([&] { return getCustPathList(type, &paths); });
            for (const std::string& path : paths) fprintf(out, "    %s \n", path.c_str());
        }
    });
}

}  // namespace aio
}  // namespace android
