// getCurrentSourceInputLock through tvhalAgent (client mutex, proxy, transport, stub, simulated
// server, result callback) against a raw Unix-socket round trip of one int32 measured in the
// same run; prints the ratio at the end. Starts its own hwservicemanager and tvhal_server in a
// private runtime directory.
#include <benchmark/benchmark.h>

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

std::string gBinDir;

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
            state.SkipWithError("call failed");
            break;
        }
    }
}
BENCHMARK(BM_AgentGetCurrentSourceInputLock);

void BM_RawSocketRoundTrip(benchmark::State& state) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) {
        state.SkipWithError("socketpair");
        return;
    }
    const pid_t echo = fork();
    if (echo == 0) {
        close(fds[0]);
        int32_t word;
        while (read(fds[1], &word, sizeof(word)) == sizeof(word)) {
            ++word;
            if (write(fds[1], &word, sizeof(word)) != sizeof(word)) break;
        }
        _exit(0);
    }
    close(fds[1]);
    int32_t value = 0;
    for (auto _ : state) {
        int32_t answer = 0;
        if (write(fds[0], &value, sizeof(value)) != sizeof(value) ||
            read(fds[0], &answer, sizeof(answer)) != sizeof(answer) || answer != value + 1) {
            state.SkipWithError("round trip failed");
            break;
        }
        value = answer;
    }
    close(fds[0]);
    waitpid(echo, nullptr, 0);
}
BENCHMARK(BM_RawSocketRoundTrip);

// Keeps each benchmark's time per iteration for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (mean || run.run_type == Run::RT_Iteration) {
                mTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio() const {
        const auto agent = mTimes.find("BM_AgentGetCurrentSourceInputLock");
        const auto raw = mTimes.find("BM_RawSocketRoundTrip");
        if (agent == mTimes.end() || raw == mTimes.end() || raw->second <= 0) return;
        std::printf("\ntvhalAgent getCurrentSourceInputLock / raw socket round trip: %.2fx\n",
                    agent->second / raw->second);
    }

private:
    std::map<std::string, double> mTimes;
};

}  // namespace

int main(int argc, char** argv) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return 2;
    self[n] = '\0';
    gBinDir = std::string(self).substr(0, std::string(self).rfind('/'));

    char dir[] = "/tmp/tvhal-agent-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 2;
    setenv("TVHOST_RUNTIME_DIR", dir, 1);
    setenv("TVHOST_ROOT", dir, 1);

    const pid_t manager = start("hwservicemanager");
    const pid_t server = start("tvhal_server");

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();

    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    kill(manager, SIGKILL);
    waitpid(manager, nullptr, 0);
    const std::string cleanup = "rm -rf '" + std::string(dir) + "'";
    const int ignored = std::system(cleanup.c_str());
    (void)ignored;
    return 0;
}
