// A service on the NDK front end, for the front end's tests.
// Usage: ndk_test_server NAME pool|single
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <android/binder_auto_utils.h>
#include <android/binder_manager.h>
#include <android/binder_parcel_utils.h>
#include <android/binder_process.h>

#include "ndk_test_interface.h"

namespace {

// Answers each transaction by code: onTransact handles small calls inline and passes the longer
// ones to echo and callBack, while dump and shell requests arrive through their own hooks. Replies
// start with a status header, followed by the values. Calls may run on several pool threads at
// once, so gRecords is touched only under gMutex. main defines both classes before it registers
// the service under the given name, then gives its own thread to serving calls.
std::mutex gMutex;
std::vector<int32_t> gRecords;
// Set once in main before the service is registered and only read afterwards, so handlers use it
// without the lock.
AIBinder_Class* gCallbackClass = nullptr;

binder_status_t writeOk(AParcel* out) {
    return AParcel_writeStatusHeader(out, ndk::ScopedAStatus::ok().get());
}

// Each step runs only if the one before succeeded, so a short request returns its read error
// before anything is written. For 41 and "hi" the reply is an ok status, 42 and "hi".
binder_status_t echo(const AParcel* in, AParcel* out) {
    int32_t value = 0;
    std::string text;
    binder_status_t status = AParcel_readInt32(in, &value);
    if (status == STATUS_OK) status = ndk::AParcel_readString(in, &text);
    if (status == STATUS_OK) status = writeOk(out);
    if (status == STATUS_OK) status = AParcel_writeInt32(out, value + 1);
    if (status == STATUS_OK) status = ndk::AParcel_writeString(out, text);
    return status;
}

binder_status_t callBack(const AParcel* in, AParcel* out) {
    ndk::SpAIBinder callback;
    int32_t value = 0;
    binder_status_t status = ndk::AParcel_readRequiredStrongBinder(in, &callback);
    if (status == STATUS_OK) status = AParcel_readInt32(in, &value);
    if (status != STATUS_OK) return status;
    // A received binder has no class yet, and AIBinder_prepareTransaction needs one to write the
    // interface token. Association fails when the remote descriptor differs from
    // kCallbackDescriptor.
    if (!AIBinder_associateClass(callback.get(), gCallbackClass)) return STATUS_BAD_TYPE;
    AParcel* request = nullptr;
    status = AIBinder_prepareTransaction(callback.get(), &request);
    if (status != STATUS_OK) return status;
    AParcel_writeInt32(request, value);
    AParcel* reply = nullptr;
    status = AIBinder_transact(callback.get(), ndktest::kCallbackTimesTen, &request, &reply, 0);
    // AIBinder_transact takes over the request, but the reply belongs to the caller. Wrapping it
    // before the status check frees it on every return path.
    ndk::ScopedAParcel owned(reply);
    if (status != STATUS_OK) return status;
    int32_t answer = 0;
    status = AParcel_readInt32(reply, &answer);
    if (status == STATUS_OK) status = writeOk(out);
    return status == STATUS_OK ? AParcel_writeInt32(out, answer) : status;
}

binder_status_t onTransact(AIBinder*, transaction_code_t code, const AParcel* in, AParcel* out) {
    switch (code) {
        case ndktest::kEcho:
            return echo(in, out);
        case ndktest::kCallBack:
            return callBack(in, out);
        case ndktest::kReadFd: {
            ndk::ScopedFileDescriptor fd;
            binder_status_t status = ndk::AParcel_readRequiredParcelFileDescriptor(in, &fd);
            if (status != STATUS_OK) return status;
            char buffer[128];
            // Reading at offset 0 ignores and preserves the file position, which the sender's
            // descriptor may share. At most 128 bytes come back; an empty file or failed read
            // gives an empty string.
            ssize_t n = pread(fd.get(), buffer, sizeof buffer, 0);
            writeOk(out);
            return ndk::AParcel_writeString(out, std::string(buffer, n > 0 ? size_t(n) : 0));
        }
        // This call is oneway, so nothing is written to out; kRecords is how a test sees what
        // arrived.
        case ndktest::kRecord: {
            int32_t value = 0;
            binder_status_t status = AParcel_readInt32(in, &value);
            std::lock_guard<std::mutex> lock(gMutex);
            gRecords.push_back(value);
            return status;
        }
        case ndktest::kRecords: {
            // Held until the vector is written, so a kRecord call on another thread cannot change
            // it midway.
            std::lock_guard<std::mutex> lock(gMutex);
            writeOk(out);
            return ndk::AParcel_writeVector(out, gRecords);
        }
        case ndktest::kCaller:
            writeOk(out);
            AParcel_writeInt32(out, AIBinder_getCallingPid());
            return AParcel_writeInt32(out, static_cast<int32_t>(AIBinder_getCallingUid()));
        case ndktest::kThread:
            writeOk(out);
            return AParcel_writeInt32(out, static_cast<int32_t>(syscall(SYS_gettid)));
        case ndktest::kEchoBinder: {
            ndk::SpAIBinder binder;
            binder_status_t status = ndk::AParcel_readNullableStrongBinder(in, &binder);
            // Null is a legal value here and is sent back as null, unlike in callBack, which
            // requires a binder.
            if (status == STATUS_OK) status = writeOk(out);
            return status == STATUS_OK ? ndk::AParcel_writeNullableStrongBinder(out, binder) : status;
        }
        case ndktest::kSumArray: {
            std::vector<int32_t> values;
            binder_status_t status = ndk::AParcel_readVector(in, &values);
            if (status != STATUS_OK) return status;
            int32_t sum = 0;
            for (int32_t v : values) sum += v;
            writeOk(out);
            return AParcel_writeInt32(out, sum);
        }
        default:
            return STATUS_UNKNOWN_TRANSACTION;
    }
}

// Arguments "a" and "b" give "dump: a b" and a newline. A partial write counts as failure.
binder_status_t onDump(AIBinder*, int fd, const char** args, uint32_t numArgs) {
    std::string text = "dump:";
    for (uint32_t i = 0; i < numArgs; ++i) text += std::string(" ") + args[i];
    text += "\n";
    return write(fd, text.data(), text.size()) == ssize_t(text.size()) ? STATUS_OK : STATUS_UNKNOWN_ERROR;
}

binder_status_t onShellCommand(AIBinder*, int, int out, int, const char** argv, uint32_t argc) {
    std::string text = "cmd:";
    for (uint32_t i = 0; i < argc; ++i) text += std::string(" ") + argv[i];
    text += "\n";
    if (write(out, text.data(), text.size()) != ssize_t(text.size())) return STATUS_UNKNOWN_ERROR;
    // The argument count doubles as the command's result, so a caller can check that a nonzero
    // value travels back: two arguments return 2.
    return static_cast<binder_status_t>(argc);
}

binder_status_t callbackTransact(AIBinder*, transaction_code_t, const AParcel*, AParcel*) {
    return STATUS_UNKNOWN_TRANSACTION;  // the server only calls callbacks
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    gCallbackClass = AIBinder_Class_define(ndktest::kCallbackDescriptor, nullptr, nullptr,
                                           callbackTransact);
    AIBinder_Class* clazz = AIBinder_Class_define(ndktest::kDescriptor, nullptr, nullptr, onTransact);
    // Both hooks must be set before AIBinder_new creates an instance of the class.
    AIBinder_Class_setOnDump(clazz, onDump);
    AIBinder_Class_setHandleShellCommand(clazz, onShellCommand);
    bool single = strcmp(argv[2], "single") == 0;
    // With no extra threads allowed and the pool not started, the main thread joined below serves
    // every call, one at a time.
    if (single) ABinderProcess_setThreadPoolMaxThreadCount(0);
    ndk::SpAIBinder binder(AIBinder_new(clazz, nullptr));
    if (AServiceManager_addService(binder.get(), argv[1]) != EX_NONE) return 1;
    if (!single) ABinderProcess_startThreadPool();
    // Blocks while serving calls, so reaching the return after it means serving ended, and the
    // exit code reports failure.
    ABinderProcess_joinThreadPool();
    return 1;
}
