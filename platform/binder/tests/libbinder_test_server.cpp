// Two libbinder services in one process, for the libbinder front end's tests.
// Usage: libbinder_test_server NAME [mode]; serves NAME and NAME.second.
#include <thread>

#include <binder/BinderService.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <binder/IResultReceiver.h>

#include "libbinder_test_interface.h"

using namespace android;
using bindertest::IEchoCallback;
using bindertest::Status;

namespace {

// Serves the echo interface under two names from one process. main registers two EchoService
// objects that differ in their name alone, then gives its threads to binder, which calls the
// methods through BnEcho::onTransact. Shell commands are caught before that stub and answered on a
// descriptor from the request. The objects keep no state beyond the name fixed at construction, so
// calls on several pool threads need no lock.
class EchoService : public bindertest::BnEcho {
  public:
    explicit EchoService(std::string name) : mName(std::move(name)) {}

    // The stub passes the same objects as input and output, so these are self-assignments there,
    // which the standard string and vector allow.
    Status echo(const std::string& text, const std::vector<int32_t>& values, std::string* textOut,
                std::vector<int32_t>* valuesOut) override {
        *textOut = text;
        *valuesOut = values;
        return Status::ok();
    }
    // The call goes back to the client while it still waits for this one to reply.
    Status callBack(const sp<IEchoCallback>& callback, int32_t value, int32_t* result) override {
        if (callback == nullptr) return Status::fromExceptionCode(Status::EX_NULL_POINTER);
        *result = callback->timesTen(value);
        return Status::ok();
    }
    Status notifyLater(const sp<IEchoCallback>& callback, const std::string& text) override {
        // The lambda copies the strong pointer and the text, because the thread may outlive this
        // call and the references it was given.
        std::thread([callback, text] { callback->notify(text); }).detach();
        return Status::ok();
    }
    Status fail(int32_t code) override {
        return Status::fromServiceSpecificError(code, "asked to fail");
    }
    Status who(std::string* name) override {
        *name = mName;
        return Status::ok();
    }
    status_t dump(int fd, const Vector<String16>& args) override {
        std::string text = "echo " + mName + " args=" + std::to_string(args.size()) + "\n";
        // A partial write counts as a failure, so a cut dump is not reported as complete.
        return write(fd, text.data(), text.size()) == ssize_t(text.size()) ? OK : UNKNOWN_ERROR;
    }

  protected:
    // The shell command answers its arguments on the output, and their count as the result.
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        // This code lies outside the range BnEcho accepts and would end up in BBinder's default
        // handling.
        if (code != SHELL_COMMAND_TRANSACTION) return BnEcho::onTransact(code, data, reply, flags);
        // The input descriptor, like the error one below, is read just to move past it; the
        // arguments come after all three.
        data.readFileDescriptor();
        // Remains the property of the parcel, so it is not closed here.
        int out = data.readFileDescriptor();
        data.readFileDescriptor();
        std::vector<String16> args;
        sp<IBinder> shellCallback;
        sp<IBinder> resultReceiver;
        status_t status = data.readString16Vector(&args);
        if (status == OK) status = data.readNullableStrongBinder(&shellCallback);
        if (status == OK) status = data.readNullableStrongBinder(&resultReceiver);
        if (status != OK) return status;
        std::string text = "cmd";
        for (const auto& arg : args) text += std::string(" ") + String8(arg).c_str();
        text += "\n";
        if (write(out, text.data(), text.size()) != ssize_t(text.size())) return UNKNOWN_ERROR;
        if (resultReceiver != nullptr) {
            // Sent after the output has been written, so a client that sees the count can rely on
            // the text being in the pipe.
            interface_cast<IResultReceiver>(resultReceiver)->send(static_cast<int32_t>(args.size()));
        }
        return OK;
    }

  private:
    std::string mName;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string name = argv[1];
    sp<IServiceManager> sm = defaultServiceManager();
    sm->addService(String16(name.c_str()), sp<EchoService>::make(name));
    sm->addService(String16((name + ".second").c_str()), sp<EchoService>::make(name + ".second"));
    ProcessState::self()->startThreadPool();
    // Lends the main thread to the pool and blocks there, which keeps the process alive and
    // serving.
    IPCThreadState::self()->joinThreadPool();
    return 0;
}
