// Processes and probes for the tests of the simulated audio side: the service managers, the
// audio server under its supervisor, the bridge, requests to the server's control socket, runs of
// audioctl and the shared log of every process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace audio_test {

// A build-tree program run as a child until stop() (SIGKILL by default) or destruction. The audio
// servers and bridges still running when the tests end are stopped before the process exits;
// an audio server only once this process's audio framework has seen it die, so that no death
// notice is still being handled while the process tears itself down.
class Child {
  public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    void start(const std::string& program, const std::vector<std::string>& args = {});
    void stop(int signal = 9);
    pid_t pid() const { return mPid; }

  private:
    pid_t mPid = -1;
};

// servicemanager and hwservicemanager of this test process, started once, stopped at exit.
void startServiceManagers();

// Runs when the tests end, before the audio servers are stopped (a test module removes the
// callbacks of its own there).
void atTestsEnd(std::function<void()> hook);

// audioserver_sim (the supervisor) with `args`; returns once the server is registered.
void startAudioServer(Child* server, const std::vector<std::string>& args = {"--restart-ms", "200"});
// audiobridge_sim; returns once it is registered (unless `wait` is false).
void startBridge(Child* bridge, const std::vector<std::string>& args = {}, bool wait = true);

// One request to the audio server (or its supervisor); the reply, or "error: ..." when none.
std::string serverRequest(const std::vector<std::string>& words);
std::string supervisorRequest(const std::string& word);
// add-port with `args` (role, type, ...); the new port's id, or -1 when the server refused.
int addPort(const std::vector<std::string>& args);

// Returns once every notice the server queued for this process before the call (port and patch
// changes of earlier tests) has reached the framework's callbacks, so that a callback registered
// afterwards hears only what comes after. The server tells each client in order, so a patch
// change made now is told after all of them.
void drainServerNotices();

// Whether media.audio_flinger is registered now.
bool audioServerRegistered();

struct ToolRun {
    int status;  // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};
// Runs a build-tree program to its end, with `input` as its standard input (at its end, the
// program's input ends).
ToolRun runTool(const std::string& program, const std::vector<std::string>& args, const std::string& input = "");

// Lines of the shared log (<runtime>/log/main.log), optionally only those of one process.
std::vector<std::string> logLines(pid_t pid = -1);
// The log lines of `pid` holding `needle`.
std::vector<std::string> logLinesWith(pid_t pid, const std::string& needle);
// Waits until a line of `pid` holds `needle`.
bool waitForLog(pid_t pid, const std::string& needle,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace audio_test
