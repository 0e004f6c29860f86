// The app configuration service: each operation is one library call under the service mutex;
// the library's own result is not looked at, only what it left in the out-value.
#define LOG_TAG "aio"

#include "ZepAioService.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <binder/IPCThreadState.h>
#include <binder/IResultReceiver.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <log/log.h>
#include <travine/travine.h>
#include <utils/String8.h>

#include "service_mutex.h"
#include "shell_commands.h"

namespace android {
namespace aio {

using ::android::binder::Status;

pthread_mutex_t gServiceMutex = PTHREAD_MUTEX_INITIALIZER;

namespace {

// The callers the shell commands answer: root, system and shell.
constexpr uid_t kRootUid = 0;
constexpr uid_t kSystemUid = 1000;
constexpr uid_t kShellUid = 2000;

// The "list" number as the standard string-to-double conversion reads it (leading blanks
// skipped, what follows the number ignored), truncated toward zero. False when there is no
// number or it lies outside a double or an int.
bool readListType(const String16& argument, int* type) {
    const String8 text(argument);
    errno = 0;
    char* end = nullptr;
    const double value = strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE) return false;
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0)) {
        return false;
    }
    *type = static_cast<int>(value);
    return true;
}

// A wrong command: the help text on the error stream.
status_t usage(int err) {
    cmdHelp(err);
    return BAD_VALUE;
}

struct ShellCommand {
    const char16_t* word;
    size_t argumentCount;  // the word included
    status_t (*run)(int out, int err, const Vector<String16>& args);
};

const ShellCommand kShellCommands[] = {
    {u"help", 1, [](int out, int, const Vector<String16>&) { return cmdHelp(out); }},
    {u"version", 1, [](int out, int, const Vector<String16>&) { return cmdPrintVersion(out); }},
    {u"list", 2,
     [](int out, int err, const Vector<String16>& args) {
         int type = 0;
         return readListType(args[1], &type) ? cmdPathList(out, type) : usage(err);
     }},
};

}  // namespace

status_t ZepAioService::start() {
    ALOGD("ZepAioService::start");
    IPCThreadState::self()->disableBackgroundScheduling(true);
    status_t ret = BinderService<ZepAioService>::publish();
    if (ret != OK) {
        ALOGD("return ret");
        // One more attempt under the interface's name; its result changes nothing.
        defaultServiceManager()->addService(IZepAioManager::SERVICE_NAME(), sp<ZepAioService>::make(), false,
                                            IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT);
        return ret;
    }
    sp<ProcessState> processState(ProcessState::self());
    processState->startThreadPool();
    processState->giveThreadPoolName();
    // Under the mutex, so that a request arriving meanwhile waits for a ready library.
    callLibrary([] { return initFunction(); });
    ALOGD("return android::OK");
    return OK;
}

Status ZepAioService::getCustPathList(int32_t type, std::vector<std::string>* pathListOut) {
    callLibrary([&] { return ::android::aio::getCustPathList(type, pathListOut); });
    ALOGD("getPathList type=%d pathListOut=%d", type, static_cast<int>(pathListOut->size()));
    return Status::ok();
}

Status ZepAioService::getAppPathList(int32_t type, std::vector<PackageEntry>* appPathListOut) {
    callLibrary([&] { return ::android::aio::getAppPathList(type, appPathListOut); });
    ALOGD("getPathList type=%d getAppPathList=%d", type, static_cast<int>(appPathListOut->size()));
    return Status::ok();
}

Status ZepAioService::rebuildAppPath() {
    callLibrary([] { return ::android::aio::rebuildAppPath(); });
    ALOGD("rebuildAppPath");
    return Status::ok();
}

Status ZepAioService::getConfigVer(int32_t type, std::string* version) {
    callLibrary([&] { return ::android::aio::getConfigVer(type, version); });
    ALOGD("getConfigVer type=%d version=%s", type, version->c_str());
    return Status::ok();
}

Status ZepAioService::isCfgCompatible(const std::string& cfg, bool* result) {
    *result = false;
    callLibrary([&] { return ::android::aio::isCfgCompatible(cfg, result); });
    ALOGD("isCfgCompatible result:%s", *result ? "true" : "false");
    return Status::ok();
}

Status ZepAioService::getComponentAbilityAssert(std::string* ability) {
    callLibrary([&] { return ::android::aio::getComponentAbilityAssert(ability); });
    ALOGD("getComponentAbilityAssert");
    return Status::ok();
}

status_t ZepAioService::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    if (code != SHELL_COMMAND_TRANSACTION) return BnZepAioManager::onTransact(code, data, reply, flags);
    const int in = data.readFileDescriptor();
    const int out = data.readFileDescriptor();
    const int err = data.readFileDescriptor();
    const int32_t argc = data.readInt32();
    Vector<String16> args;
    for (int32_t i = 0; i < argc && data.dataAvail() > 0; ++i) args.add(data.readString16());
    sp<IBinder> unusedCallback;
    sp<IBinder> resultReceiver;
    status_t status = data.readNullableStrongBinder(&unusedCallback);
    if (status != NO_ERROR) return status;
    status = data.readNullableStrongBinder(&resultReceiver);
    if (status != NO_ERROR) return status;
    status = shellCommand(in, out, err, args);
    if (resultReceiver != nullptr) interface_cast<IResultReceiver>(resultReceiver)->send(status);
    return NO_ERROR;
}

status_t ZepAioService::shellCommand(int /*in*/, int out, int err, const Vector<String16>& args) {
    const uid_t uid = IPCThreadState::self()->getCallingUid();
    if (uid != kRootUid && uid != kSystemUid && uid != kShellUid) return PERMISSION_DENIED;
    for (size_t i = 0; i < args.size(); ++i) ALOGD("  arg[%zu]: '%s'", i, String8(args[i]).c_str());
    for (const ShellCommand& command : kShellCommands) {
        if (args.size() == command.argumentCount && args[0].str() == command.word) {
            return command.run(out, err, args);
        }
    }
    return usage(err);
}

}  // namespace aio
}  // namespace android
