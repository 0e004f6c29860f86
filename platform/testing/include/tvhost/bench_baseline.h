// The baseline every IPC benchmark measures in the same run: one int32 echoed by a child process
// over a Unix socket pair, and a reporter that prints a call's time as a multiple of it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tvhost::bench {

inline void rawSocketRoundTrip(benchmark::State& state) {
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

// Keeps each benchmark's time per iteration (the mean when repetitions are aggregated).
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

    // Prints "<label>: <call / baseline>x" when both ran.
    void printRatio(const std::string& call, const std::string& baseline, const char* label) const {
        const auto c = mTimes.find(call);
        const auto b = mTimes.find(baseline);
        if (c == mTimes.end() || b == mTimes.end() || b->second <= 0) return;
        std::printf("\n%s: %.2fx\n", label, c->second / b->second);
    }

private:
    std::map<std::string, double> mTimes;
};

}  // namespace tvhost::bench
