// audioserver_sim: the simulated audio server and the supervisor that keeps it running.
//   audioserver_sim [--delay-ms N] [--restart-ms N] [--ports FILE]
// The process started is the supervisor. It runs the server as a child process, starts a new
// one with fresh state --restart-ms after the child died (default 1000), and never leaves a child
// behind: the child dies with it. Its control socket ("audioserver_supervisor") takes kill, down,
// up and status. The child registers "media.audio_flinger" and "media.audio_policy" with the
// service manager (--delay-ms N later than it could) and serves the control socket
// "audioserver". --ports FILE replaces the default ports ("sink|source TYPE [NAME]" per line).
// ("--serve --parent PID" is how the supervisor starts the child.)
#define LOG_TAG "audioserver_sim"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <log/log.h>
#include <tvhost/audio/service_names.h>
#include <tvhost/control.h>
#include <tvhost/runtime.h>

#include "control_words.h"
#include "server_state.h"
#include "services.h"

// One program plays two roles: the supervisor, and the server child that it starts by running its
// own executable again with --serve. The supervisor polls a signalfd and an eventfd, with the next
// restart time as the timeout. Its control handler changes the child's state under mMutex and
// wakes the loop when a start is due at once. A child's end arrives as SIGCHLD, is reaped, and
// schedules the next start. The child shares one ServerState between both services and its control
// handler, registers the services and then serves binder calls.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Counted in sleeps of 20 ms, so at most 500 attempts; time spent inside the calls comes on top.
constexpr int kServiceManagerWaitMs = 10000;
constexpr const char* kServerArea = "audioserver";
constexpr const char* kSupervisorArea = "audioserver_supervisor";

struct Options {
    long delayMs = 0;
    long restartMs = 1000;
    std::string portsFile;
    bool serve = false;
    // The supervisor's pid, which the child compares with its actual parent.
    long parent = 0;
};

// Returns false for an unknown word and for a missing, malformed or negative number. A final
// --ports without a file name falls through to the last branch and is refused as well.
bool parseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument by advancing i, so the loop does not see it again. Base 10
        // only: "0x10" stops at the x and is refused.
        auto number = [&](long* out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            *out = std::strtol(argv[++i], &end, 10);
            return *end == '\0' && *out >= 0;
        };
        if (arg == "--delay-ms") {
            if (!number(&options->delayMs)) return false;
        } else if (arg == "--restart-ms") {
            if (!number(&options->restartMs)) return false;
        } else if (arg == "--parent") {
            if (!number(&options->parent)) return false;
        } else if (arg == "--ports" && i + 1 < argc) {
            options->portsFile = argv[++i];
        } else if (arg == "--serve") {
            options->serve = true;
        } else {
            return false;
        }
    }
    return true;
}

bool loadPorts(const Options& options, std::vector<audio_sim::PortEntry>* ports) {
    if (options.portsFile.empty()) {
        *ports = audio_sim::defaultPorts();
        return true;
    }
    std::string error;
    if (audio_sim::readPortsFile(options.portsFile, ports, &error)) return true;
    fprintf(stderr, "audioserver_sim: %s\n", error.c_str());
    ALOGE("%s", error.c_str());
    return false;
}

// The child: the server itself.
int serve(const Options& options) {
    // Dies with the supervisor, also when that happened before this line.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the supervisor died before prctl, no death signal will come, but this process then has
    // another parent and the pids differ.
    if (getppid() != static_cast<pid_t>(options.parent)) return 1;
    std::vector<audio_sim::PortEntry> ports;
    if (!loadPorts(options, &ports)) return 2;

    using namespace android;
    ProcessState::self()->setThreadPoolMaxThreadCount(4);
    ProcessState::self()->startThreadPool();
    // Lives in this stack frame while both services and the control handler point to it, so serve
    // must not return while they are in use.
    audio_sim::ServerState state(ports);
    sp<audio_sim::AudioFlingerService> flinger = sp<audio_sim::AudioFlingerService>::make(&state);
    sp<audio_sim::AudioPolicyService> policy = sp<audio_sim::AudioPolicyService>::make(&state);
    // Holds back the control socket as well as both registrations.
    if (options.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));

    // Controllable from the moment it is registered.
    tvhost::control::Server control(kServerArea, [&state](const tvhost::control::Request& request) {
        std::vector<std::string> words;
        if (!audio_sim::decodeWords(request.line, &words)) return std::string("usage: bad request encoding\n");
        return state.control(words);
    });
    // Only logged: the audio services work without a control socket.
    if (!control.start()) ALOGE("no control socket");

    // At boot the service manager may come up after us; give it a while. The policy goes first:
    // a client that finds the flinger finds the policy too.
    status_t status = NO_INIT;
    for (int waited = 0; waited < kServiceManagerWaitMs; waited += 20) {
        status = defaultServiceManager()->addService(String16(tvhost::audio::kAudioPolicyService), policy);
        if (status == OK) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status == OK) {
        // Tried once, since the service manager has just accepted the policy.
        status = defaultServiceManager()->addService(String16(tvhost::audio::kAudioFlingerService), flinger);
    }
    if (status != OK) {
        ALOGE("cannot register the audio server: %d", status);
        return 1;
    }
    ALOGI("%s and %s registered", tvhost::audio::kAudioFlingerService, tvhost::audio::kAudioPolicyService);
    // Turns the main thread into a binder worker. Getting past this line counts as a failure, and
    // the supervisor starts a new child whatever the exit code.
    IPCThreadState::self()->joinThreadPool(true);
    return 1;
}

// The supervisor: starts, watches and restarts the child.
class Supervisor {
  public:
    Supervisor(const Options& options, const char* self) : mOptions(options), mSelf(self) {
        mWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }

    int run() {
        sigset_t signals;
        sigemptyset(&signals);
        for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
        // Blocked before the control server starts, because new threads inherit the mask. An
        // unblocked SIGTERM would end the process by default and bypass stop().
        sigprocmask(SIG_BLOCK, &signals, nullptr);
        const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
        if (signalFd < 0 || mWake < 0) {
            ALOGE("supervisor: %s", strerror(errno));
            return 1;
        }
        tvhost::control::Server control(kSupervisorArea, [this](const tvhost::control::Request& request) {
            std::vector<std::string> words;
            if (!audio_sim::decodeWords(request.line, &words) || words.size() != 1) return usage();
            return command(words[0]);
        });
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Comes before the control socket opens, so the first command already finds a child or
            // a scheduled retry.
            startChildLocked();
        }
        control.start();
        for (;;) {
            pollfd fds[2] = {{signalFd, POLLIN, 0}, {mWake, POLLIN, 0}};
            // An interrupted poll leaves revents at the initial 0, so the pass goes straight on to
            // the restart check.
            if (poll(fds, 2, timeoutMs()) < 0 && errno != EINTR) return 1;
            if (fds[0].revents & POLLIN) {
                signalfd_siginfo info;
                // Empties the non-blocking descriptor. SIGTERM, SIGINT or SIGHUP ends the
                // supervisor; SIGCHLD only leads to the reap below.
                while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                    if (info.ssi_signo != SIGCHLD) return stop();
                }
                reap();
            }
            if (fds[1].revents & POLLIN) {
                uint64_t count;
                // Resets the counter to 0; otherwise the next poll would return at once.
                ssize_t ignored = read(mWake, &count, sizeof count);
                (void)ignored;
            }
            std::lock_guard<std::mutex> lock(mMutex);
            // Checked on every pass, whatever ended the poll, since a command may have changed the
            // state in the meantime.
            if (mRestartPending && Clock::now() >= mRestartAt && mChild < 0 && mWantUp) startChildLocked();
        }
    }

  private:
    static std::string usage() { return "usage: kill | down | up | status\n"; }

    std::string command(const std::string& word) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (word == "kill") {
            if (mChild < 0) return "error: audioserver_sim is down\n";
            // mChild stays set until reap() collects the process under this same mutex, so the pid
            // cannot have been reused. reap() also schedules the successor.
            kill(mChild, SIGKILL);
            ALOGI("killed the server, pid %d", mChild);
            return "ok: killed pid " + std::to_string(mChild) + ", a new server in " +
                   std::to_string(mOptions.restartMs) + " ms\n";
        }
        if (word == "down") {
            mWantUp = false;
            // Cancels a start already scheduled, while the cleared mWantUp keeps reap() from
            // scheduling another.
            mRestartPending = false;
            if (mChild > 0) kill(mChild, SIGKILL);
            ALOGI("held down");
            return "ok: down\n";
        }
        if (word == "up") {
            mWantUp = true;
            // After a quick down and up the killed child may not be reaped yet. Nothing is
            // scheduled here then; reap() finds mWantUp set and starts a new server after the
            // usual delay.
            if (mChild < 0) {
                mRestartPending = true;
                mRestartAt = Clock::now();
                // The loop may be sleeping without a timeout and would not notice the new start
                // time.
                wake();
            }
            return "ok: up\n";
        }
        if (word == "status") {
            if (mChild > 0) return "up, pid " + std::to_string(mChild) + "\n";
            return mWantUp ? "restarting\n" : "down\n";
        }
        return usage();
    }

    void wake() {
        uint64_t one = 1;
        ssize_t ignored = write(mWake, &one, sizeof one);
        (void)ignored;
    }

    // Gives poll its timeout: -1 waits without limit, 0 means overdue. The cast drops fractions,
    // so 12.7 ms left becomes 12 and then 13; without the added 1 the loop would wake early and
    // spin until the time came.
    int timeoutMs() {
        std::lock_guard<std::mutex> lock(mMutex);
        if (!mRestartPending) return -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(mRestartAt - Clock::now()).count();
        return left < 0 ? 0 : static_cast<int>(left) + 1;
    }

    // The caller holds mMutex and has made sure that no child is running.
    void startChildLocked() {
        mRestartPending = false;
        std::vector<std::string> args = {mSelf, "--serve", "--parent", std::to_string(getpid()),
                                         "--delay-ms", std::to_string(mOptions.delayMs)};
        if (!mOptions.portsFile.empty()) {
            args.push_back("--ports");
            args.push_back(mOptions.portsFile);
        }
        std::vector<char*> argv;
        // These pointers go into the strings of args, so args must be complete before this loop
        // and outlive the spawn.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        // The child would otherwise inherit the supervisor's blocked signals; the flag on the next
        // line puts this mask into effect.
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        pid_t pid = -1;
        // Runs the same binary even when mSelf is a relative name; mSelf only serves as argv[0].
        // The error comes back as the return value, not through errno.
        int error = posix_spawn(&pid, "/proc/self/exe", nullptr, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) {
            ALOGE("cannot start the server: %s", strerror(error));
            // A failed start is retried after the normal delay, by default once a second.
            mRestartPending = true;
            mRestartAt = Clock::now() + std::chrono::milliseconds(mOptions.restartMs);
            return;
        }
        mChild = pid;
        ALOGI("server started, pid %d", pid);
    }

    void reap() {
        std::lock_guard<std::mutex> lock(mMutex);
        for (;;) {
            int status = 0;
            // Loops because one SIGCHLD can stand for several ended children. WNOHANG gives 0 when
            // the remaining ones still run, and -1 when there are none.
            pid_t pid = waitpid(-1, &status, WNOHANG);
            if (pid <= 0) return;
            if (pid != mChild) continue;
            mChild = -1;
            // A killed child cannot remove its control socket.
            unlink(tvhost::control::socketPath(kServerArea, pid).c_str());
            ALOGW("server pid %d ended (status %#x)", pid, status);
            // After down this is false, and the supervisor stays idle until up.
            if (mWantUp) {
                mRestartPending = true;
                mRestartAt = Clock::now() + std::chrono::milliseconds(mOptions.restartMs);
            }
        }
    }

    int stop() {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mChild > 0) {
            kill(mChild, SIGKILL);
            // Collects the killed child first, so that it is gone before its socket file is
            // removed.
            waitpid(mChild, nullptr, 0);
            unlink(tvhost::control::socketPath(kServerArea, mChild).c_str());
        }
        ALOGI("supervisor ends");
        return 0;
    }

    const Options mOptions;
    const std::string mSelf;
    // Guards the child's pid, the wanted state and the restart schedule, which the main loop and
    // the control handler share.
    std::mutex mMutex;
    // -1 while there is no child; a killed one keeps its pid here until it is reaped.
    pid_t mChild = -1;
    bool mWantUp = true;
    bool mRestartPending = false;
    // Has meaning only while mRestartPending is set.
    Clock::time_point mRestartAt;
    int mWake = -1;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        fprintf(stderr, "usage: audioserver_sim [--delay-ms N] [--restart-ms N] [--ports FILE]\n");
        return 2;
    }
    if (options.serve) return serve(options);
    std::vector<audio_sim::PortEntry> ports;
    // Loaded only as a check, since each child reads the file again. A bad file ends the program
    // here with 2 instead of making one child after another fail.
    if (!loadPorts(options, &ports)) return 2;
    // An unsafe runtime directory is refused here, once, before any server child could say it too.
    tvhost::runtimeDir();
    Supervisor supervisor(options, argv[0]);
    return supervisor.run();
}
