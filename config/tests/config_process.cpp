// Process helpers for the configuration services' tests.
#include "config_process.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tvhost/binder/service_manager.h>
#include <tvhost/ipc/process.h>
#include <tvhost/testing.h>

// Runs programs for tests in two ways that share one fork-and-exec step. Child keeps a process
// going in the background with the test's own standard streams, while runTool feeds a program its
// input, gathers both output streams and waits for its end. The service manager is itself a Child,
// kept in a static pointer and killed by an exit handler. It has to be started before
// waitForService can find a name, since that lookup asks the manager. The remaining helpers make
// separate runtime directories and read the log inside one.
extern char** environ;

namespace configtest {

namespace {

// A name without a slash is taken from the build's program directory; one with a slash, such as
// "./tool", is used as it stands. The result must be a usable path because execve does not search
// PATH.
std::string programPath(const std::string& program) {
    return program.find('/') == std::string::npos ? tvhost::testing::binDir() + "/" + program : program;
}

// The test's environment with `env` laid over it.
std::vector<std::string> environmentWith(const std::vector<std::string>& env) {
    std::vector<std::string> out;
    // Names are compared whole, up to the first '='. With "PATH=/x" in `env`, the inherited
    // "PATH=/usr/bin" is dropped but "PATHEXT=1" stays. An entry without '=' counts as a name in
    // full.
    auto overridden = [&](const std::string& entry) {
        std::string name = entry.substr(0, entry.find('='));
        for (const std::string& e : env) {
            if (e.substr(0, e.find('=')) == name) return true;
        }
        return false;
    };
    // Overridden entries are left out rather than followed by a second one, so the child does not
    // get two values for one name and depend on which its lookup finds first.
    for (char** e = environ; *e != nullptr; ++e) {
        if (!overridden(*e)) out.emplace_back(*e);
    }
    out.insert(out.end(), env.begin(), env.end());
    return out;
}

// The pointers lead into the strings themselves, so `strings` must outlive the result and must not
// be changed while it is in use. The closing null is how execve finds the end of the array.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Forks and runs the program; `stdio` gives the child's descriptors 0, 1 and 2 (-1 keeps the
// test's). Everything the child needs is built before the fork.
pid_t spawnWith(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env, const int stdio[3]) {
    // The resolved path becomes argv[0] and is also the file that execve opens.
    std::vector<std::string> argStrings{programPath(program)};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = environmentWith(env);
    std::vector<char*> argv = pointers(argStrings);
    std::vector<char*> envp = pointers(envStrings);
    // After a fork in a process with several threads only the forking thread exists in the child,
    // and a lock held by another one, the allocator's for instance, stays locked. That is why the
    // child branch makes only system calls.
    pid_t pid = fork();
    if (pid == 0) {
        for (int fd = 0; fd < 3; ++fd) {
            // The descriptor made by dup2 does not inherit close-on-exec. The pipe ends opened
            // with O_CLOEXEC therefore vanish at execve while their copies on 0, 1 and 2 stay
            // open.
            if (stdio[fd] >= 0) dup2(stdio[fd], fd);
        }
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers copied from the test, one
        // of which may kill the test's service manager, and does not flush the test's buffered
        // output a second time.
        _exit(127);
    }
    return pid;
}

// Folds a wait status into one number as a shell does: exit code 3 gives 3, and death by SIGKILL
// (9) gives 128 + 9 = 137. A status that is neither gives -1.
int exitCode(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

}  // namespace

void startServiceManager() {
    static Child* manager = nullptr;
    if (manager != nullptr) return;
    // The object is never deleted, so it is still there when the exit handler runs. The handler
    // may be registered before the start because killing a Child without a process does nothing.
    manager = new Child();
    std::atexit([] { manager->kill(); });
    manager->start("servicemanager");
    // A successful start only means that the fork worked. Waiting for the endpoint keeps the
    // caller from looking up or registering services before the manager can be reached.
    tvhost::testing::waitFor([] {
        return tvhost::ipc::Process::self().wellKnown(tvhost::binder::sm::kEndpoint) != nullptr;
    });
}

// Asks the service manager again until the name leads to the wanted process, so the manager must
// be running first. The answer is that of waitFor.
bool waitForService(const std::string& name, pid_t pid) {
    return tvhost::testing::waitFor([&] {
        tvhost::ipc::Object binder = tvhost::binder::sm::checkService(name);
        // The kind is tested first because `remote` is dereferenced by the two tests after it.
        return binder.kind == tvhost::ipc::Object::Kind::Remote && binder.remote->pid() == pid &&
               binder.remote->isAlive();
    });
}

bool Child::start(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env) {
    // Ends the child of an earlier start; otherwise its pid would be overwritten and nothing could
    // stop or reap it.
    kill();
    const int keep[3] = {-1, -1, -1};
    mPid = spawnWith(program, args, env, keep);
    // True says that the fork succeeded, not that the program ran. A program that cannot be
    // executed shows up later as exit code 127 in the status from waitExit.
    return mPid > 0;
}

bool Child::waitExit(int* status, std::chrono::milliseconds timeout) {
    if (mPid <= 0) return false;
    // WNOHANG makes waitpid return 0 while the child runs, so each try is short and the timeout
    // can take effect. On success `status` holds the raw wait status, to be read with WIFEXITED
    // and the like, not a number from exitCode.
    bool ended = tvhost::testing::waitFor(
        [&] { return waitpid(mPid, status, WNOHANG) == mPid; }, timeout);
    // The child has been reaped and the system may give its pid to another process. Forgetting it
    // keeps a later kill() or the destructor from signalling a stranger.
    if (ended) mPid = -1;
    return ended;
}

// May be called at any time and repeatedly: without a child it only sets the pid to -1 again.
void Child::kill() {
    if (mPid > 0) tvhost::testing::killAndWait(mPid, SIGKILL);
    mPid = -1;
}

ToolResult runTool(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const std::string& input) {
    ToolResult result;
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) return result;
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return result;
    const int stdio[3] = {in[0], out[1], err[1]};
    pid_t pid = spawnWith(program, args, env, stdio);
    // The parent must drop its copies of the child's ends. While it held the write ends of `out`
    // and `err`, the reads below would never see the end of the streams.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The input is small; a tool that does not read it still gets its end.
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) result.err = "write failed";
    // Closing the write end is what gives a tool reading its standard input the end of file.
    close(in[1]);
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int open = 2;
    // Both streams are watched together, so a tool that fills one pipe while the other is silent
    // cannot block for good. The 30000 ms start anew with each poll, so they limit a silence and
    // not the whole run.
    while (open > 0 && poll(fds, 2, 30000) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else {
                // A read of 0 or an error ends this stream. poll skips negative descriptors and
                // clears their revents, so the entry can stay in the array while the other stream
                // goes on; the loop ends when `open` reaches 0.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const auto& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    if (open > 0) ::kill(pid, SIGKILL);  // no end within 30 s: the tool hangs
    int status = 0;
    // A signal arriving in the test can interrupt the wait; trying again makes sure the tool is
    // reaped and `status` is filled in.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool killed here for its silence reports -1, not 137, so a caller can tell it from one
    // that died of SIGKILL by other means.
    result.status = open > 0 ? -1 : exitCode(status);
    return result;
}

std::string freshRuntimeDir() {
    static std::atomic<int> sequence{0};
    // The counter is raised before use, so a runtime directory "/tmp/rt" gives "/tmp/rt-other1",
    // then "/tmp/rt-other2". Being atomic, it gives threads different names.
    std::string dir = tvhost::testing::runtimeDir() + "-other" + std::to_string(++sequence);
    // mkdir fails on a path that already exists, so a leftover directory yields the empty string
    // instead of being reused with its old contents.
    return mkdir(dir.c_str(), 0700) == 0 ? dir : "";
}

// Returns what the log holds at this moment. A log that cannot be opened gives an empty string,
// the same as an empty log.
std::string readLog(const std::string& runtimeDir) {
    std::ifstream file(runtimeDir + "/log/main.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace configtest
