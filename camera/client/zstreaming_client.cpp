// zstreaming_client: drives "zstreamingservice" from the shell.
//   zstreaming_client CALL [ARG...]        one request call by its name; prints its result alone
//   zstreaming_client listen [--count N] [--save DIR]
// `listen` registers a listener, prints "listening", then one line per call it gets:
//   onAiData TEXT | onProtoBuf LEN PATH | onFrame A B LEN PATH
// (PATH is DIR/1.bin, DIR/2.bin ... in arrival order with --save, "-" without), and after N calls,
// or on SIGINT/SIGTERM, removes its listener and ends.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <binder/IPCThreadState.h>
#include <binder/ProcessState.h>
#include <zep/zstreaming/IZStreaming.h>

#include "client/call_command.h"

using ::android::sp;
using ::android::binder::Status;
using ::zep::zstreaming::BnZStreamingCallback;
using ::zep::zstreaming::IZStreaming;
namespace tool = ::zep::zstreaming::tool;

namespace {

constexpr char kService[] = "zstreamingservice";

const std::map<std::string, tool::Command<IZStreaming>>& commands() {
    static const auto* table = new std::map<std::string, tool::Command<IZStreaming>>{
#define ZSTREAMING_COMMAND(code, name, params, args) {#name, tool::makeCommand(kService, &IZStreaming::name)},
            ZEP_ZSTREAMING_REQUEST_CALLS(ZSTREAMING_COMMAND)
#undef ZSTREAMING_COMMAND
    };
    return *table;
}

int usage() {
    fprintf(stderr,
            "usage: zstreaming_client CALL [ARG...]\n"
            "       zstreaming_client listen [--count N] [--save DIR]\n"
            "calls:\n");
    tool::listCommands(commands());
    return 2;
}

// Prints what the service delivers; counts the calls until the limit.
class Listener : public BnZStreamingCallback {
public:
    Listener(long limit, std::string saveDir) : mLimit(limit), mSaveDir(std::move(saveDir)) {}

    Status onAiData(const std::string& data) override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!take()) return Status::ok();
        printf("onAiData %s\n", data.c_str());
        fflush(stdout);
        return Status::ok();
    }

    Status onProtoBuf(const std::vector<uint8_t>& data) override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!take()) return Status::ok();
        printf("onProtoBuf %zu %s\n", data.size(), save(data).c_str());
        fflush(stdout);
        return Status::ok();
    }

    Status onFrame(int32_t count, int32_t param, const std::vector<uint8_t>& data) override {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!take()) return Status::ok();
        printf("onFrame %d %d %zu %s\n", count, param, data.size(), save(data).c_str());
        fflush(stdout);
        return Status::ok();
    }

    // Until the limit is reached or `stop` is called.
    void waitDone() {
        std::unique_lock<std::mutex> lock(mMutex);
        mDone.wait(lock, [this] { return mStopped || (mLimit > 0 && mCalls >= mLimit); });
    }

    void stop() {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopped = true;
        mDone.notify_all();
    }

private:
    // Under mMutex: counts one call; false once the limit was reached.
    bool take() {
        if (mLimit > 0 && mCalls >= mLimit) return false;
        ++mCalls;
        if (mLimit > 0 && mCalls >= mLimit) mDone.notify_all();
        return true;
    }

    std::string save(const std::vector<uint8_t>& data) {
        if (mSaveDir.empty()) return "-";
        std::string path = mSaveDir + "/" + std::to_string(++mBodies) + ".bin";
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool written = fd >= 0 && write(fd, data.data(), data.size()) == ssize_t(data.size());
        if (fd >= 0) close(fd);
        if (!written) {
            fprintf(stderr, "zstreaming_client: cannot write %s: %s\n", path.c_str(), strerror(errno));
            return "-";
        }
        return path;
    }

    std::mutex mMutex;
    std::condition_variable mDone;
    const long mLimit;  // 0: no limit
    const std::string mSaveDir;
    long mCalls = 0;
    long mBodies = 0;
    bool mStopped = false;
};

int listen(int argc, char** argv) {
    long limit = 0;
    std::string saveDir;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) return usage();
        if (option == "--count") {
            char* end = nullptr;
            limit = strtol(argv[++i], &end, 10);
            if (*end != '\0' || limit <= 0) return usage();
        } else if (option == "--save") {
            saveDir = argv[++i];
            if (saveDir.empty()) return usage();
        } else {
            return usage();
        }
    }
    if (!saveDir.empty() && mkdir(saveDir.c_str(), 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "zstreaming_client: cannot make %s: %s\n", saveDir.c_str(), strerror(errno));
        return 1;
    }
    // The signals go to the thread that waits for them, not to the binder threads.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    sp<IZStreaming> service = tool::connect<IZStreaming>(kService);
    if (service == nullptr) {
        fprintf(stderr, "%s is not running\n", kService);
        return 1;
    }
    sp<Listener> listener = sp<Listener>::make(limit, saveDir);
    ::android::ProcessState::self()->startThreadPool();
    bool added = false;
    Status status = service->setCallback(listener, &added);
    if (!status.isOk() || !added) {
        fprintf(stderr, "%s: the listener was not added (%s)\n", kService, status.toString8().c_str());
        return 1;
    }
    printf("listening\n");
    fflush(stdout);
    std::thread([ending, listener] {
        int signal = 0;
        sigwait(&ending, &signal);
        listener->stop();
    }).detach();
    listener->waitDone();
    bool removed = false;
    service->removeCallback(listener, &removed);
    fflush(stdout);
    // Binder threads still run: end without unwinding them.
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (strcmp(argv[1], "listen") == 0) return listen(argc, argv);
    return tool::runCommand(argc, argv, kService, commands(), usage);
}
