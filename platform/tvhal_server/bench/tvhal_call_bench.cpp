// One int32 TV HAL call (setVRRMode, code 27) through proxy, transport, stub and the simulated
// server, against a raw round trip of the same size over a Unix socket pair between two
// processes, measured in the same run; the ratio is printed at the end.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/ServiceManagement.h>
#include <tvhost/testing.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalServer.h>

namespace {

using ::vendor::quorvel::hardware::tvhalserver::V1_0::ITvhalServer;

android::sp<ITvhalServer> gServer;

void BM_RawSocketRoundTrip(benchmark::State& state) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    const pid_t echo = fork();
    if (echo == 0) {
        close(fds[0]);
        char message[64];
        ssize_t n;
        while ((n = read(fds[1], message, sizeof(message))) > 0) {
            if (write(fds[1], message, static_cast<size_t>(n)) != n) break;
        }
        _exit(0);
    }
    close(fds[1]);
    char message[8] = {};
    for (auto _ : state) {
        if (write(fds[0], message, sizeof(message)) != sizeof(message) ||
            read(fds[0], message, sizeof(message)) != sizeof(message)) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    close(fds[0]);
    waitpid(echo, nullptr, 0);
}
BENCHMARK(BM_RawSocketRoundTrip);

void BM_TvhalInt32Call(benchmark::State& state) {
    int32_t mode = 0;
    for (auto _ : state) {
        auto ret = gServer->setVRRMode(++mode);
        if (!ret.isOk()) {
            state.SkipWithError("call failed");
            break;
        }
        benchmark::DoNotOptimize(static_cast<int32_t>(ret));
    }
}
BENCHMARK(BM_TvhalInt32Call);

// Prints every run and, at the end, the call's time as a multiple of the raw round trip.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) mTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double raw = mTimes["BM_RawSocketRoundTrip"];
        const double call = mTimes["BM_TvhalInt32Call"];
        if (raw > 0 && call > 0) std::printf("TV HAL int32 call / raw socket round trip: %.1fx\n", call / raw);
    }

private:
    std::map<std::string, double> mTimes;
};

}  // namespace

int main(int argc, char** argv) {
    // A private runtime directory, as every test process gets one.
    char dir[] = "/tmp/tvhal-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 2;
    const std::string runtime = std::string(dir) + "/run";
    const std::string root = std::string(dir) + "/root";
    mkdir(runtime.c_str(), 0755);
    mkdir(root.c_str(), 0755);
    setenv("TVHOST_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TVHOST_ROOT", root.c_str(), 1);

    const pid_t manager = tvhost::testing::spawn("hwservicemanager");
    tvhost::testing::waitFor([] { return android::hardware::defaultServiceManager() != nullptr; });
    const pid_t server = tvhost::testing::spawn("tvhal_server");
    gServer = ITvhalServer::getService("default");
    int rc = 1;
    if (gServer != nullptr) {
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        rc = 0;
    }
    gServer = nullptr;
    tvhost::testing::killAndWait(server, SIGKILL);
    tvhost::testing::killAndWait(manager, SIGKILL);
    const std::string cleanup = std::string("rm -rf '") + dir + "'";
    if (system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir);
    return rc;
}
