// getCurrentSourceInputLock through tvhalAgent (client mutex, proxy, transport, stub, simulated
// server, result callback) against a raw Unix-socket round trip of one int32 measured in the
// same run; prints the ratio at the end. Starts its own hwservicemanager and tvhal_server in a
// private runtime directory.
#include <benchmark/benchmark.h>
#include <tvhost/bench_baseline.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/ServiceManagement.h>

#include "tvhalAgent.h"

namespace {

// Runs the two benchmarks against child processes launched from the benchmark's own directory.
// main sets gBinDir and the runtime environment first, because start reads the one and the
// children inherit the other. After the ratio is printed, the children are stopped and the
// directory is removed.
std::string gBinDir;

// Returns the child's pid without waiting for it to be ready. A failed exec shows only as the
// child's exit status 127; _exit keeps the child from running the parent's exit handlers.
pid_t start(const std::string& program) {
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string path = gBinDir + "/" + program;
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void BM_AgentGetCurrentSourceInputLock(benchmark::State& state) {
    tvhalAgent* agent = tvhalAgent::getInstance();
    for (auto _ : state) {
        if (agent->getCurrentSourceInputLock() == -1) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("call failed");
            break;
        }
    }
}
BENCHMARK(BM_AgentGetCurrentSourceInputLock);

void BM_RawSocketRoundTrip(benchmark::State& state) {
    tvhost::bench::rawSocketRoundTrip(state);
}
BENCHMARK(BM_RawSocketRoundTrip);


}  // namespace

int main(int argc, char** argv) {
    char self[4096];
    // readlink adds no terminator, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return 2;
    self[n] = '\0';
    // Cuts at the last slash: /a/b/bench gives /a/b.
    gBinDir = std::string(self).substr(0, std::string(self).rfind('/'));

    char dir[] = "/tmp/tvhal-agent-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 2;
    setenv("TVHOST_RUNTIME_DIR", dir, 1);
    setenv("TVHOST_ROOT", dir, 1);

    const pid_t manager = start("hwservicemanager");
    const pid_t server = start("tvhal_server");

    benchmark::Initialize(&argc, argv);
    tvhost::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_AgentGetCurrentSourceInputLock", "BM_RawSocketRoundTrip", "tvhalAgent getCurrentSourceInputLock / raw socket round trip");

    // Each child is reaped after its kill, so neither still uses the directory when it is deleted.
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    kill(manager, SIGKILL);
    waitpid(manager, nullptr, 0);
    const std::string cleanup = "rm -rf '" + std::string(dir) + "'";
    const int ignored = std::system(cleanup.c_str());
    (void)ignored;
    return 0;
}
