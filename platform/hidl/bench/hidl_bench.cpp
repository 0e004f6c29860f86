// HIDL two-way call with one int32 argument and result between two processes, against a raw
// Unix-socket round trip of one int32 measured in the same run; prints the ratio at the end.
#include <benchmark/benchmark.h>
#include <tvhost/bench_baseline.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <hidl/HidlTransportSupport.h>

#include "../tests/test_service.h"

using namespace android;
using namespace android::hardware;

namespace {

// Starts a private service manager and test server as child processes, fetches the test service's
// binder, and times two benchmarks against each other. main fills gBinDir before start() uses it
// to find the programs, and sets gService before the benchmarks run, since the call benchmark
// sends its transactions on that binder. Afterwards main kills and reaps both children and deletes
// their runtime directory.
std::string gBinDir;
sp<IBinder> gService;

// Returns the child's pid to the parent at once; a failed exec shows up only as the child's exit
// status 127.
pid_t start(const std::string& program, const std::string& arg = "") {
    pid_t pid = fork();
    if (pid == 0) {
        std::string path = gBinDir + "/" + program;
        if (arg.empty()) {
            execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        } else {
            execl(path.c_str(), path.c_str(), arg.c_str(), static_cast<char*>(nullptr));
        }
        // _exit skips the exit handlers and stdio flushing that the forked copy inherited from the
        // parent.
        _exit(127);
    }
    return pid;
}

void BM_HidlInt32Call(benchmark::State& state) {
    int32_t value = 0;
    for (auto _ : state) {
        int32_t answer = 0;
        status_t err = hidltest::call(
                gService, hidltest::ECHO_INT, [&](Parcel& p) { return p.writeInt32(value); },
                [&](const Parcel& r) {
                    Status status;
                    if (readFromParcel(status, r) == OK && status.isOk()) answer = r.readInt32();
                });
        // Each answer must be the argument plus one and becomes the next argument (0 gives 1, then
        // 1 gives 2), so a stale or unread reply, which leaves answer at 0, is caught.
        if (err != OK || answer != value + 1) {
            state.SkipWithError("call failed");
            break;
        }
        value = answer;
    }
}
BENCHMARK(BM_HidlInt32Call);

void BM_RawSocketRoundTrip(benchmark::State& state) {
    tvhost::bench::rawSocketRoundTrip(state);
}
BENCHMARK(BM_RawSocketRoundTrip);


}  // namespace

int main(int argc, char** argv) {
    char self[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return 1;
    self[n] = '\0';
    gBinDir = std::string(self).substr(0, std::string(self).rfind('/'));
    // A private runtime directory, so the run touches neither the host run nor other runs.
    char dir[] = "/tmp/hidl-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    // Must precede both starts, because the children inherit the environment at fork.
    setenv("TVHOST_RUNTIME_DIR", dir, 1);

    pid_t manager = start("hwservicemanager");
    pid_t server = start("hidl_test_server");
    sp<hidl::base::V1_0::IBase> service =
            details::getRawServiceInternal(hidltest::ITest::descriptor, "default", true, false);
    gService = getOrCreateCachedBinder(service.get());
    int rc = 1;
    if (gService != nullptr) {
        benchmark::Initialize(&argc, argv);
        tvhost::bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printRatio("BM_HidlInt32Call", "BM_RawSocketRoundTrip", "HIDL int32 call / raw socket round trip");
        rc = 0;
    }
    kill(server, SIGKILL);
    kill(manager, SIGKILL);
    // Reaping both children first ensures that neither still uses the directory when it is
    // removed.
    waitpid(server, nullptr, 0);
    waitpid(manager, nullptr, 0);
    std::string cleanup = std::string("rm -rf '") + dir + "'";
    if (system(cleanup.c_str()) != 0) rc = 1;
    return rc;
}
