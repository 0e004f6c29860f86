// `cmd SERVICE [ARGS...]`: runs a service's shell command with this program's standard input,
// output and error, and exits with the command's result (its low 8 bits).
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include <unistd.h>

#include <binder/IPCThreadState.h>
#include <binder/IResultReceiver.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <tvhost/binder/status_value.h>

using namespace android;

namespace {

// How long the result may take once the service has answered the transaction.
constexpr std::chrono::seconds kResultWait{10};

// Holds the result the service sends, or notes that the service died first.
class Receiver : public BnResultReceiver, public IBinder::DeathRecipient {
  public:
    void send(int32_t resultCode) override { finish(resultCode, false); }
    void binderDied(const wp<IBinder>&) override { finish(0, true); }

    // False when nothing came within the wait.
    bool wait(int32_t* result, bool* died) {
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mChanged.wait_for(lock, kResultWait, [&] { return mDone; })) return false;
        *result = mResult;
        *died = mDied;
        return true;
    }

  private:
    void finish(int32_t result, bool died) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mDone) return;
        mDone = true;
        mResult = result;
        mDied = died;
        mChanged.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mDone = false;
    bool mDied = false;
    int32_t mResult = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: cmd SERVICE [ARGS...]\n");
        return 2;
    }
    const char* name = argv[1];
    sp<IBinder> service = defaultServiceManager()->checkService(String16(name));
    if (service == nullptr) {
        fprintf(stderr, "cmd: Can't find service: %s\n", name);
        return 20;
    }
    // The result comes as a one-way call to this process.
    ProcessState::self()->startThreadPool();
    sp<Receiver> receiver = sp<Receiver>::make();
    service->linkToDeath(receiver);

    std::vector<String16> args;
    for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
    Parcel data;
    Parcel reply;
    data.writeFileDescriptor(STDIN_FILENO);
    data.writeFileDescriptor(STDOUT_FILENO);
    data.writeFileDescriptor(STDERR_FILENO);
    data.writeString16Vector(args);
    data.writeStrongBinder(nullptr);  // no shell callback
    data.writeStrongBinder(IInterface::asBinder(receiver));
    fflush(stdout);
    status_t status = service->transact(IBinder::SHELL_COMMAND_TRANSACTION, data, &reply);
    if (status != NO_ERROR) {
        fprintf(stderr, "cmd: Failure calling service %s: %s (%d)\n", name,
                tvhost::binder::statusToString(status).c_str(), status);
        return 1;
    }
    int32_t result = 0;
    bool died = false;
    if (!receiver->wait(&result, &died)) {
        fprintf(stderr, "cmd: no result from service %s\n", name);
        return 1;
    }
    if (died) {
        fprintf(stderr, "cmd: service %s died before it sent its result\n", name);
        return 1;
    }
    return result & 0xff;
}
