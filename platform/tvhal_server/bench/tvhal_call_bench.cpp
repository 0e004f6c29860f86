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
#include <tvhost/bench_baseline.h>

#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/ServiceManagement.h>
#include <tvhost/testing.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalServer.h>

namespace {

using ::vendor::quorvel::hardware::tvhalserver::V1_0::ITvhalServer;

android::sp<ITvhalServer> gServer;

void BM_RawSocketRoundTrip(benchmark::State& state) {
    tvhost::bench::rawSocketRoundTrip(state);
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
        tvhost::bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatio("BM_TvhalInt32Call", "BM_RawSocketRoundTrip", "TV HAL int32 call / raw socket round trip");
        rc = 0;
    }
    gServer = nullptr;
    tvhost::testing::killAndWait(server, SIGKILL);
    tvhost::testing::killAndWait(manager, SIGKILL);
    const std::string cleanup = std::string("rm -rf '") + dir + "'";
    if (system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir);
    return rc;
}
