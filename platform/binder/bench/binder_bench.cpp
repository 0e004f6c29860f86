// Round trips and oneway throughput of the transport, raw and through the NDK front end, each
// against a raw Unix-socket ping-pong of the same frame size measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <climits>
#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <android/binder_auto_utils.h>
#include <android/binder_manager.h>
#include <android/binder_parcel_utils.h>
#include <tvhost/binder/service_manager.h>
#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>

#include "../core/src/wire.h"
#include "../tests/ipc_test_protocol.h"
#include "../tests/ndk_test_interface.h"

using namespace tvhost::ipc;

namespace {

// Process IDs started through spawn(), which main() kills and reaps at the end. RawEcho children
// are not listed here, because each RawEcho reaps its own.
std::vector<pid_t> gChildren;

// The directory of the running executable, so that the servers are found next to it whatever the
// working directory is. readlink() writes no terminating zero, hence the string is built from the
// returned length: "/out/bin/bench" gives "/out/bin".
std::string binDir() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/'));
}

// The argument vector is built before fork() and points into `path` and `args`, so both must stay
// unchanged until execv() has run. `args` is taken by value because execv() wants mutable
// character pointers.
void spawn(const std::string& program, std::vector<std::string> args) {
    std::string path = binDir() + "/" + program;
    std::vector<char*> argv{path.data()};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execv(path.c_str(), argv.data());
        // Reached only if execv() fails. _exit() keeps the forked copy from running the parent's
        // exit handlers or flushing its buffered output a second time.
        _exit(127);
    }
    gChildren.push_back(pid);
}

template <typename Ready>
void waitUntil(Ready ready) {
    // Polls every 10 ms for at most 500 rounds, about 5 seconds, then returns without telling the
    // caller whether `ready` ever held.
    for (int i = 0; i < 500 && !ready(); ++i) usleep(10000);
}

// The core's frames: a header, then the payload.
constexpr size_t kHeader = sizeof(wire::Header);

std::shared_ptr<Remote> coreServer() {
    // The static initialiser starts the server on the first call only; later benchmarks and main()
    // share the same process and connection.
    static std::shared_ptr<Remote> remote = [] {
        spawn("ipc_test_server", {"bench-core", "pool"});
        std::shared_ptr<Remote> found;
        // The predicate stores what it looked up, so the lookup that ends the wait is also the one
        // returned.
        waitUntil([&] { return (found = Process::self().wellKnown("bench-core")) != nullptr; });
        return found;
    }();
    return remote;
}

const ndk::SpAIBinder& ndkServer() {
    static ndk::SpAIBinder binder = [] {
        spawn("servicemanager", {});
        // The service manager's endpoint has to answer before the test server starts and before
        // the lookup by name below.
        waitUntil([] { return Process::self().wellKnown(tvhost::binder::sm::kEndpoint) != nullptr; });
        spawn("ndk_test_server", {"bench.ndk", "pool"});
        ndk::SpAIBinder found(AServiceManager_getService("bench.ndk"));
        static AIBinder_Class* clazz = AIBinder_Class_define(
                ndktest::kDescriptor, nullptr, nullptr,
                [](AIBinder*, transaction_code_t, const AParcel*, AParcel*) -> binder_status_t { return STATUS_OK; });
        // The class serves the client side only: AIBinder_prepareTransaction() needs one
        // associated with the binder to write the interface token. No local object is created from
        // it, hence the null create and destroy callbacks.
        AIBinder_associateClass(found.get(), clazz);
        return found;
    }();
    return binder;
}

// A child process that answers every message of `size` bytes with one of the same size.
class RawEcho {
  public:
    explicit RawEcho(size_t size) : mBuffer(size, 'x') {
        int fds[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
        mPid = fork();
        if (mPid == 0) {
            // If the child kept its copy of the parent's end, it would never see end of file and
            // its loop would not finish.
            close(fds[0]);
            mFd = fds[1];
            while (receive()) {
                if (write(mFd, mBuffer.data(), mBuffer.size()) != ssize_t(mBuffer.size())) break;
            }
            _exit(0);
        }
        // With the child's end closed here, a child that has died shows up as end of file in
        // receive() instead of a read that blocks forever.
        close(fds[1]);
        mFd = fds[0];
    }
    ~RawEcho() {
        // Closing comes first: the end of file makes the child leave its loop, and only then can
        // waitpid() return.
        close(mFd);
        waitpid(mPid, nullptr, 0);
    }
    bool roundTrip() {
        return write(mFd, mBuffer.data(), mBuffer.size()) == ssize_t(mBuffer.size()) && receive();
    }

  private:
    // A stream socket may deliver one message in several pieces, so this reads until the whole
    // buffer is filled. End of file and read errors both give false.
    bool receive() {
        size_t got = 0;
        while (got < mBuffer.size()) {
            ssize_t n = read(mFd, mBuffer.data() + got, mBuffer.size() - got);
            if (n <= 0) return false;
            got += size_t(n);
        }
        return true;
    }
    std::vector<char> mBuffer;
    int mFd = -1;
    pid_t mPid = -1;
};

void rawPingPong(benchmark::State& state, size_t size) {
    RawEcho echo(size);
    for (auto _ : state) {
        if (!echo.roundTrip()) state.SkipWithError("echo failed");
    }
}

void BM_RawPing(benchmark::State& state) {
    rawPingPong(state, kHeader);
}
BENCHMARK(BM_RawPing);

void BM_RawInt(benchmark::State& state) {
    // Eight bytes of payload stand for the two 32-bit integers BM_CoreInt puts in each request.
    rawPingPong(state, kHeader + 8);
}
BENCHMARK(BM_RawInt);

void BM_CorePing(benchmark::State& state) {
    std::shared_ptr<Remote> remote = coreServer();
    for (auto _ : state) {
        Message data;
        Message reply;
        if (remote->transact(ipctest::kEcho, data, &reply, 0) != kOk) state.SkipWithError("call failed");
    }
}
BENCHMARK(BM_CorePing);

void BM_CoreInt(benchmark::State& state) {
    std::shared_ptr<Remote> remote = coreServer();
    int32_t sum = 0;
    for (auto _ : state) {
        Message data;
        ipctest::putInt(data, sum);
        ipctest::putInt(data, 1);
        Message reply;
        if (remote->transact(ipctest::kAdd, data, &reply, 0) != kOk) state.SkipWithError("call failed");
        // The result goes into the next request, so each call depends on the reply before it.
        sum = ipctest::getInt(reply, 0);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_CoreInt);

void BM_CoreOneway(benchmark::State& state) {
    std::shared_ptr<Remote> remote = coreServer();
    for (auto _ : state) {
        Message data;
        ipctest::putInt(data, 1);
        remote->transact(ipctest::kRecord, data, nullptr, kFlagOneway);
    }
    Message none;
    Message reply;
    remote->transact(ipctest::kPid, none, &reply, 0);  // the calls before it are all served
}
BENCHMARK(BM_CoreOneway);

// An NDK call with the runtime's token; the reply's status header and result are read.
void ndkCall(const ndk::SpAIBinder& binder, transaction_code_t code, int32_t value,
             binder_flags_t flags) {
    AParcel* in = nullptr;
    AIBinder_prepareTransaction(binder.get(), &in);
    AParcel_writeInt32(in, value);
    // kEcho takes a string after the integer; the other codes used here get the integer alone.
    if (code == ndktest::kEcho) ndk::AParcel_writeString(in, std::string());
    AParcel* out = nullptr;
    // The transaction takes ownership of `in`, so it is not deleted here. The reply parcel belongs
    // to the caller and is released by `reply` on either return path.
    AIBinder_transact(binder.get(), code, &in, &out, flags);
    ndk::ScopedAParcel reply(out);
    if (flags & FLAG_ONEWAY) return;
    AStatus* status = nullptr;
    // The status header precedes the result in the parcel and must be read first.
    AParcel_readStatusHeader(out, &status);
    AStatus_delete(status);
    int32_t result = 0;
    AParcel_readInt32(out, &result);
    benchmark::DoNotOptimize(result);
}

void BM_NdkPing(benchmark::State& state) {
    const ndk::SpAIBinder& binder = ndkServer();
    for (auto _ : state) AIBinder_ping(binder.get());
}
BENCHMARK(BM_NdkPing);

void BM_NdkInt(benchmark::State& state) {
    const ndk::SpAIBinder& binder = ndkServer();
    for (auto _ : state) ndkCall(binder, ndktest::kEcho, 1, 0);
}
BENCHMARK(BM_NdkInt);

void BM_NdkOneway(benchmark::State& state) {
    const ndk::SpAIBinder& binder = ndkServer();
    for (auto _ : state) ndkCall(binder, ndktest::kRecord, 1, FLAG_ONEWAY);
    // A closing two-way call as in BM_CoreOneway, outside the timed loop.
    ndkCall(binder, ndktest::kCaller, 0, 0);
}
BENCHMARK(BM_NdkOneway);

double nowNs() {
    return std::chrono::duration<double, std::nano>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

// Takes a copy because nth_element() reorders it. An even count yields the upper middle value: {5,
// 1, 9, 3} gives 5. The input must not be empty.
double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The ratio of a call to a raw round trip, measured in alternation so that both see the same
// load on a shared machine; `calls` calls make one sample.
double pairedRatio(RawEcho& raw, const std::function<void()>& call, int calls = 1) {
    constexpr int kSamples = 2000;
    std::vector<double> rawTimes;
    std::vector<double> callTimes;
    for (int i = 0; i < kSamples; ++i) {
        double t0 = nowNs();
        raw.roundTrip();
        double t1 = nowNs();
        for (int k = 0; k < calls; ++k) call();
        double t2 = nowNs();
        rawTimes.push_back(t1 - t0);
        // Time per call: if 20 calls take 60 us, the sample is 3 us, and against a raw median of
        // 10 us the ratio is 0.30.
        callTimes.push_back((t2 - t1) / calls);
    }
    return median(callTimes) / median(rawTimes);
}

}  // namespace

int main(int argc, char** argv) {
    char dir[] = "/tmp/tvhost-bench-XXXXXX";
    // Must happen before the first server is spawned, since children inherit the environment. A
    // directory already set by the caller is kept; otherwise mkdtemp() fills in the template in
    // place, which is why `dir` is a writable array.
    if (getenv("TVHOST_RUNTIME_DIR") == nullptr && mkdtemp(dir) != nullptr) {
        setenv("TVHOST_RUNTIME_DIR", dir, 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Reuses servers the benchmarks started, or starts them now if a filter left those benchmarks
    // out, so startup stays outside the samples.
    std::shared_ptr<Remote> core = coreServer();
    const ndk::SpAIBinder& ndk = ndkServer();
    RawEcho rawPing(kHeader);
    // This child inherits the parent's end of rawPing's socket. Destruction in reverse order ends
    // it first; declared the other way round or destroyed earlier, rawPing would wait for a child
    // that never sees end of file.
    RawEcho rawInt(kHeader + 8);
    auto corePing = [&] {
        Message data;
        Message reply;
        core->transact(ipctest::kEcho, data, &reply, 0);
    };
    auto coreInt = [&] {
        Message data;
        ipctest::putInt(data, 1);
        ipctest::putInt(data, 2);
        Message reply;
        core->transact(ipctest::kAdd, data, &reply, 0);
    };
    auto coreOneway = [&] {
        Message data;
        ipctest::putInt(data, 1);
        core->transact(ipctest::kRecord, data, nullptr, kFlagOneway);
    };
    struct Row {
        const char* what;
        RawEcho& raw;
        std::function<void()> call;
        // Calls per sample: the oneway rows average 20 sends, the round-trip rows time a single
        // call.
        int calls;
    };
    const Row rows[] = {
        {"core ping round trip", rawPing, corePing, 1},
        {"core int32 call", rawInt, coreInt, 1},
        {"core oneway call (per call)", rawPing, coreOneway, 20},
        {"NDK ping round trip", rawPing, [&] { AIBinder_ping(ndk.get()); }, 1},
        {"NDK int32 call", rawInt, [&] { ndkCall(ndk, ndktest::kEcho, 1, 0); }, 1},
        {"NDK oneway call (per call)", rawPing, [&] { ndkCall(ndk, ndktest::kRecord, 1, FLAG_ONEWAY); }, 20},
    };
    printf("\nmedian time against a raw Unix-socket round trip of the same frame size, alternated:\n");
    for (const Row& row : rows) printf("  %-30s %.2f x\n", row.what, pairedRatio(row.raw, row.call, row.calls));
    for (pid_t pid : gChildren) {
        // The servers are ended by force and then reaped, so none outlives the run or stays a
        // zombie.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return 0;
}
