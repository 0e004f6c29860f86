// configctl: asks the configuration services from the shell and prints their answers alone.
//   configctl version | info | check COMPONENT_FILE REVISION_FILE      (componentverifyd)
//   configctl paths TYPE | apps TYPE | configver TYPE | compatible TEXT | ability | rebuild   (aio)
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <android/aio/IZepAioManager.h>
#include <android/binder_manager.h>
#include <binder/IServiceManager.h>

#include <aidl/com/zep/component/IZepComponentService.h>

namespace {

using aidl::com::zep::component::IZepComponentService;
using android::aio::IZepAioManager;
using android::aio::PackageEntry;

// Turns one shell command into one binder call and prints the answer. main looks the command up by
// name and exact argument count in a table, and the entry's function converts the arguments, finds
// the service, calls it and prints. Problems travel as exceptions: a Failure ends in exit 1 with
// its reason, a BadRequest in exit 2 with the usage. Answers go to standard output and errors to
// standard error, so a script can read the output as it is.
constexpr char kUsage[] =
    "usage: configctl version | info | check COMPONENT_FILE REVISION_FILE\n"
    "       configctl paths TYPE | apps TYPE | configver TYPE | compatible TEXT | ability | rebuild\n";

// The reason the command could not be answered; the tool exits 1 with it.
struct Failure {
    std::string message;
};

// A request the tool cannot make sense of; the tool exits 2 with the usage.
struct BadRequest {};

using Arguments = std::vector<std::string>;

void printText(const std::string& text) {
    fputs(text.c_str(), stdout);
    // Adds a line feed only where the text lacks one, so file contents are not followed by a blank
    // line. An empty text still prints an empty line.
    if (text.empty() || text.back() != '\n') fputc('\n', stdout);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    if (file) text << file.rdbuf();
    // Tests the file stream, not the string stream: copying an empty file marks only the latter as
    // failed, so an empty file correctly yields an empty text. EIO stands in when the failure left
    // no errno.
    if (!file) throw Failure{"cannot read " + path + ": " + strerror(errno != 0 ? errno : EIO)};
    return text.str();
}

std::shared_ptr<IZepComponentService> componentService() {
    // checkService returns at once instead of waiting for a registration, and fromBinder turns a
    // null binder into a null pointer, so a stopped service is reported immediately.
    std::shared_ptr<IZepComponentService> service = IZepComponentService::fromBinder(
        ::ndk::SpAIBinder(AServiceManager_checkService("com.zep.component.IZepComponentService/default")));
    if (service == nullptr) throw Failure{"componentverifyd is not running"};
    return service;
}

void succeeded(const ::ndk::ScopedAStatus& status, const char* service) {
    if (!status.isOk()) throw Failure{std::string(service) + " did not answer: " + status.getDescription()};
}

android::sp<IZepAioManager> aioService() {
    android::sp<IZepAioManager> service = android::interface_cast<IZepAioManager>(
        android::defaultServiceManager()->checkService(IZepAioManager::SERVICE_NAME()));
    if (service == nullptr) throw Failure{"aiomgrd is not running"};
    return service;
}

// The counterpart for libbinder's status type. The two services use different binder libraries,
// and the overload lets the commands for both be written alike.
void succeeded(const android::binder::Status& status, const char* service) {
    if (!status.isOk()) throw Failure{std::string(service) + " did not answer: " + status.toString8().c_str()};
}

int typeOf(const std::string& word) {
    // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    long value = strtol(word.c_str(), &end, 10);
    // An empty word needs its own test, because strtol then stops at the terminator just as it
    // does after a full number. "12x" stops at the x and is refused; 2147483648 fits a 64-bit long
    // but not an int, so the range test catches it.
    if (word.empty() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        throw BadRequest{};
    }
    return static_cast<int>(value);
}

struct Command {
    const char* name;
    // The exact number of words after the command name; one more or one less means the usage is
    // shown and run is not called.
    size_t arguments;
    std::function<void(const Arguments&)> run;
};

const Command kCommands[] = {
    {"version", 0,
     [](const Arguments&) {
         std::string version;
         succeeded(componentService()->doGetConfigComponentVersion(&version), "componentverifyd");
         printText(version);
     }},
    {"info", 0,
     [](const Arguments&) {
         std::string info;
         succeeded(componentService()->doGetConfigComponentInfo(&info), "componentverifyd");
         // An empty component text, as when the service could not read its file, prints nothing at
         // all, where printText would give a blank line.
         if (!info.empty()) printText(info);
     }},
    {"check", 2,
     [](const Arguments& args) {
         // Both files are read before the service is looked up, so an unreadable file is reported
         // even when the service is not running.
         const std::string component = readFile(args[0]);
         const std::string revision = readFile(args[1]);
         bool passes = false;
         succeeded(componentService()->doCheckConfigComponentVersion(component, revision, &passes),
                   "componentverifyd");
         printText(passes ? "true" : "false");
     }},
    {"paths", 1,
     [](const Arguments& args) {
         // Converted before the service is looked up, so a malformed number gives the usage and
         // exit 2 whether or not aiomgrd runs.
         const int type = typeOf(args[0]);
         std::vector<std::string> paths;
         succeeded(aioService()->getCustPathList(type, &paths), "aiomgrd");
         for (const std::string& path : paths) printText(path);
     }},
    {"apps", 1,
     [](const Arguments& args) {
         const int type = typeOf(args[0]);
         std::vector<PackageEntry> entries;
         succeeded(aioService()->getAppPathList(type, &entries), "aiomgrd");
         for (const PackageEntry& entry : entries) {
             printText(entry.name + " " + entry.path + " " + (entry.value ? "true" : "false"));
         }
     }},
    {"configver", 1,
     [](const Arguments& args) {
         const int type = typeOf(args[0]);
         std::string version;
         succeeded(aioService()->getConfigVer(type, &version), "aiomgrd");
         printText(version);
     }},
    {"compatible", 1,
     [](const Arguments& args) {
         bool compatible = false;
         succeeded(aioService()->isCfgCompatible(args[0], &compatible), "aiomgrd");
         printText(compatible ? "true" : "false");
     }},
    {"ability", 0,
     [](const Arguments&) {
         std::string ability;
         succeeded(aioService()->getComponentAbilityAssert(&ability), "aiomgrd");
         printText(ability);
     }},
    {"rebuild", 0, [](const Arguments&) { succeeded(aioService()->rebuildAppPath(), "aiomgrd"); }},
};

}  // namespace

int main(int argc, char** argv) {
    const Arguments words(argv + 1, argv + argc);
    for (const Command& command : kCommands) {
        // The empty test must come first: without it words[0] would be out of bounds and size() -
        // 1 would wrap around.
        if (words.empty() || words[0] != command.name || words.size() - 1 != command.arguments) continue;
        try {
            command.run(Arguments(words.begin() + 1, words.end()));
            // Output is buffered, so a failed write, for example to a full disk, may show only at
            // the flush; it turns an otherwise good answer into exit 1.
            return fflush(stdout) == 0 ? 0 : 1;
        } catch (const Failure& failure) {
            fprintf(stderr, "configctl: %s\n", failure.message.c_str());
            return 1;
        } catch (const BadRequest&) {
            // Leaves the loop for the same usage message that an unknown command reaches.
            break;
        }
    }
    fputs(kUsage, stderr);
    return 2;
}
