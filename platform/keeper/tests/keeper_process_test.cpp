// The keeper with real processes: a killed TV HAL server comes back and its client reconnects, a
// crash loop is held back, one-shot lines run once in their place, stopping goes in reverse order
// and leaves nothing, the background keeper leaves the terminal, and every program of the host
// run refuses an unsafe runtime directory.
#include "service_list.h"

#include <tvhost/runtime.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using tvhost::testing::waitFor;

// Runs the keeper and its companion programs as real processes and judges them from outside, by
// exit codes, printed text, the main log and /proc. runProgram collects a program that ends, and
// Reader follows one that keeps running. statusRows, rowOf and keeperPid turn `keeper status`
// output into values that tests poll, each call starting a new process, so two calls may see
// different moments. The KeeperRun fixture holds the keeper's pid in keeper_ and ends that keeper
// in TearDown, so a test that has already reaped it must first set keeper_ back to -1.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string mainLog() { return readFile(tvhost::runtimePath("log/main.log")); }

// Gone, or a zombie nobody has reaped yet.
bool ended(pid_t pid) {
    // Signal 0 sends nothing and only asks whether the pid exists. A failure other than ESRCH,
    // such as EPERM, means that the process is still there.
    if (kill(pid, 0) != 0) return errno == ESRCH;
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold blanks and parentheses, so the last ')' is the one
    // that counts. In "12 (a) b) Z" it is at index 8 and the state letter at 10. An empty text,
    // from a process that vanished after the kill, gives false.
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

struct Result {
    int status = -1;  // exit code; -1 when it did not exit in time or died of a signal
    std::string out, err;
};

// Runs a program (a build-tree name or a path) to its end, with extra environment settings, and
// collects what it printed; one that has not ended within `limit` is killed.
Result runProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& environment = {}, std::chrono::seconds limit = 30s) {
    const std::string path = program.find('/') == std::string::npos ? tvhost::testing::binDir() + "/" + program : program;
    int out[2], err[2];
    Result result;
    // O_CLOEXEC is set as the pipes are made because other threads may fork at the same moment. A
    // write end inherited by their programs would hold back the end of file here. The copies made
    // by dup2 do not carry the flag and survive the exec.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return result;
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // putenv keeps the pointer instead of copying, which is enough until the exec. Being done
        // in the child, it leaves the test's own environment as it was.
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execv(path.c_str(), argv.data());
        // Reached only when the exec failed. _exit skips the exit handlers and stdio buffers
        // copied from the test process, which would otherwise run or print twice.
        _exit(127);
    }
    // The parent has to give up its own write ends, or the reads below would never see the end of
    // the output.
    close(out[1]);
    close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Both streams are polled together, so a program that fills one pipe cannot block while the
    // test waits on the other.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    // Counts streams, not processes: a background process that still holds a pipe keeps the loop
    // going until the deadline. `keeper start` can therefore only give status 0 here if the keeper
    // it leaves has let go of both streams.
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || poll(fds, 2, int(left.count())) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            // poll skips negative descriptors and clears their revents, so a finished stream can
            // keep its slot. A bare hang-up also counts as an event, since the read that follows
            // it returns 0 and closes the stream.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& p : fds) {
        if (p.fd >= 0) close(p.fd);
    }
    int status = 0;
    // The kill has to come before waitpid, which has no time limit of its own.
    if (open > 0) kill(pid, SIGKILL);  // still running at the deadline
    waitpid(pid, &status, 0);
    if (open == 0 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// A child whose standard output the test reads line by line.
class Reader {
public:
    explicit Reader(const std::string& program) {
        int fds[2];
        // When the pipe cannot be made, pid_ and fd_ stay -1: the destructor then does nothing and
        // waitForLine finds no line.
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        const std::string path = tvhost::testing::binDir() + "/" + program;
        const std::string errPath = tvhost::runtimePath(program + ".err");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            // Errors go to a file in the runtime directory, so they never mix with the lines that
            // the test compares.
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (err >= 0) dup2(err, STDERR_FILENO);
            execl(path.c_str(), path.c_str(), nullptr);
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Reader() {
        // The program may run without end, so it is killed and reaped here instead of being waited
        // for.
        if (pid_ > 0) tvhost::testing::killAndWait(pid_, SIGKILL);
        if (fd_ >= 0) close(fd_);
    }
    // Waits for a line equal to `wanted`; the lines before it are dropped.
    bool waitForLine(const std::string& wanted, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            size_t end;
            // Lines already buffered are used up before polling, because one read can bring
            // several. If "connected" and "event" lines arrive together, the first call returns at
            // its match and the event line stays for the next call; polling first would wait for
            // data that is already here.
            while ((end = buffer_.find('\n')) != std::string::npos) {
                const std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (line == wanted) return true;
            }
            // The time left is worked out anew on each pass, so the limit covers the whole wait
            // and unrelated lines do not extend it.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return false;
            char chunk[1024];
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, size_t(n));
        }
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    // Text read but not yet handed out, which may end in half a line.
    std::string buffer_;
};

// The defaults stand for a service without a row: an empty state matches no state a test waits
// for, and pid -1 is no process.
struct Row {
    std::string state;
    pid_t pid = -1;
    unsigned restarts = 0;
    std::string note;
};

// `keeper status` by service name; empty when no keeper answers.
std::map<std::string, Row> statusRows() {
    std::map<std::string, Row> rows;
    const Result result = runProgram("keeper", {"status"});
    if (result.status != 0) return rows;
    // "held back" is the one state with a blank in it, so it is tried before the single word.
    // "crasher held back - 2 exit status 3" gives the state "held back", no pid, 2 restarts and
    // the rest as the note.
    static const std::regex row(R"(^(\S+) +(held back|\S+) +(\S+) +(\d+) *(.*)$)");
    std::istringstream lines(result.out);
    std::string line;
    std::getline(lines, line);  // keeper: pid N
    std::getline(lines, line);  // heading
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        // A "-" in the pid column means no running process and becomes -1; stoi would throw on it.
        rows[m[1]] = Row{m[2], m[3] == "-" ? -1 : pid_t(std::stoi(m[3])), unsigned(std::stoul(m[4])), m[5]};
    }
    return rows;
}

Row rowOf(const std::string& name) {
    auto rows = statusRows();
    return rows.count(name) != 0 ? rows[name] : Row{};
}

pid_t keeperPid() {
    const Result result = runProgram("keeper", {"status"});
    int pid = -1;
    // Without an answering keeper the text does not match, sscanf converts nothing and the result
    // is -1.
    return sscanf(result.out.c_str(), "keeper: pid %d", &pid) == 1 ? pid : -1;
}

// The pid lshal shows for ITvhalServer/default, or -1.
pid_t registeredTvhalServer() {
    const Result result = runProgram("lshal", {});
    std::istringstream lines(result.out);
    std::string interface, instance;
    int pid;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        // Lines whose third word is not a number, such as headings, or that have fewer words, are
        // passed over.
        if (!(words >> interface >> instance >> pid)) continue;
        const std::string suffix = "::ITvhalServer";
        // Only the end of the interface name is compared, so its package and version do not
        // matter. The size check comes first because the subtraction would wrap around for a
        // shorter name.
        if (instance == "default" && interface.size() > suffix.size() &&
            interface.compare(interface.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return pid;
        }
    }
    return -1;
}

class KeeperRun : public ::testing::Test {
protected:
    // A services file of its own for each case.
    std::string servicesFile(const std::string& text) {
        static int files = 0;
        const std::string path = tvhost::testing::runtimeDir() + "/services." + std::to_string(++files) + ".txt";
        std::ofstream(path) << text;
        return path;
    }
    std::string scratch(const std::string& name) {
        static int count = 0;
        return tvhost::testing::runtimeDir() + "/" + name + "." + std::to_string(++count);
    }
    // Runs `keeper run` on the lines; returns once every named service has left "waiting".
    void startKeeper(const std::string& text, const std::vector<std::string>& names) {
        // The path of the new services file is passed along; keeper_ is set before anything can
        // fail, so that TearDown still ends the keeper.
        keeper_ = tvhost::testing::spawn("keeper", {"run", servicesFile(text)});
        ASSERT_GT(keeper_, 0);
        ASSERT_TRUE(waitFor(
                [&] {
                    const auto rows = statusRows();
                    for (const std::string& name : names) {
                        auto it = rows.find(name);
                        // A missing row counts as not started, which also covers a keeper that
                        // does not answer yet. Having left "waiting" does not mean running: the
                        // service may be done, failed or held back, so tests that need one state
                        // wait for it separately.
                        if (it == rows.end() || it->second.state == "waiting") return false;
                    }
                    return true;
                },
                20s))
                << "the keeper did not start its services";
    }
    // Processes orphaned here (a background keeper, services of a killed one) come to this process,
    // which reaps them, rather than to an init that may not.
    void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override {
        if (keeper_ > 0) tvhost::testing::killAndWait(keeper_, SIGTERM);
        // Reaps the adopted processes that have ended, without blocking: 0 means that the
        // remaining children still run, -1 that there are none.
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    // Waits for a state (and, when given, a restart count) of one service.
    void waitForState(const std::string& name, const std::string& state, int restarts = -1,
                      std::chrono::milliseconds limit = 20s) {
        // Kept outside the lambda so that a timeout can report the last row seen.
        Row last;
        const bool reached = waitFor(
                [&] {
                    last = rowOf(name);
                    return last.state == state && (restarts < 0 || last.restarts == unsigned(restarts));
                },
                limit);
        ASSERT_TRUE(reached) << name << " is " << last.state << " after " << last.restarts << " restarts ("
                             << last.note << "), not " << state;
    }

    pid_t keeper_ = -1;
};

TEST_F(KeeperRun, AKilledTvHalServerIsStartedAgainAndItsClientReconnects) {
    startKeeper("hwservicemanager hwservicemanager\ntvhal_server tvhal_server\n", {"hwservicemanager", "tvhal_server"});
    waitForState("tvhal_server", "running", 0);
    const pid_t first = rowOf("tvhal_server").pid;
    // A running process may not have registered yet. The client is started only once the
    // registration shows this pid, so its first connection is to the server killed below.
    ASSERT_TRUE(waitFor([&] { return registeredTvhalServer() == first; }, 20s));
    Reader client("keeper_tvhal_client");
    ASSERT_TRUE(client.waitForLine("connected -114", 20s));

    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] {
        const Row r = rowOf("tvhal_server");
        // The pid must differ as well, since a status taken just after the kill could still show
        // the old process as running.
        return r.state == "running" && r.pid > 0 && r.pid != first;
    }, 20s));
    const Row restarted = rowOf("tvhal_server");
    EXPECT_EQ(restarted.restarts, 1u);
    // 137 is 128 plus the signal number 9.
    EXPECT_EQ(restarted.note, "exit status 137, killed by signal 9");
    EXPECT_NE(mainLog().find("restarting tvhal_server (exit status 137, killed by signal 9)"), std::string::npos);
    ASSERT_TRUE(waitFor([&] { return registeredTvhalServer() == restarted.pid; }, 20s));

    // The client registered its callback with the new server: an event from it arrives.
    ASSERT_TRUE(waitFor([] {
        // The client reconnects in its own time, so the event is sent again until one callback is
        // reported; sends that reach nobody print a different text.
        return runProgram("tvhalctl", {"event", "7", "1,2", "a"}).out == "delivered to 1 callback(s)\n";
    }, 20s));
    EXPECT_TRUE(client.waitForLine("event 7 1,2 a", 10s));
    EXPECT_EQ(rowOf("hwservicemanager").restarts, 0u);
    // Still one restart at the end, so serving the reconnected client did not bring the new server
    // down.
    EXPECT_EQ(rowOf("tvhal_server").restarts, 1u);
}

TEST_F(KeeperRun, AServiceThatExitsAtOnceIsHeldBack) {
    startKeeper("steady keeper_test_service wait\ncrasher keeper_test_service exit 3\n", {"steady", "crasher"});
    waitForState("crasher", "held back");
    const Row crasher = rowOf("crasher");
    // The third quick exit brings the first hold, and the two before it were each followed by a
    // restart. It is a lower bound because this row is read later than the one that ended the
    // wait, and another start may lie between.
    EXPECT_GE(crasher.restarts, 2u);
    // rfind from position 0 tests for a prefix; the time that follows it changes from call to
    // call.
    EXPECT_EQ(crasher.note.rfind("exit status 3; next start in ", 0), 0u) << crasher.note;
    const std::string log = mainLog();
    EXPECT_NE(log.find("restarting crasher (exit status 3)"), std::string::npos);
    EXPECT_NE(log.find("holding back crasher for 1000 ms: it ended 3 times in a row"), std::string::npos);
    const Row steady = rowOf("steady");
    EXPECT_EQ(steady.state, "running");
    EXPECT_EQ(steady.restarts, 0u);
}

TEST_F(KeeperRun, OneShotLinesRunOnceBeforeTheLinesAfterThem) {
    const std::string marker = scratch("seeded");
    startKeeper("oneshot seed keeper_test_service touch " + marker + "\n" +
                        "after keeper_test_service expect-file " + marker + "\n" +
                        "oneshot broken keeper_test_service exit 5\n" +
                        "last keeper_test_service wait\n",
                {"seed", "after", "broken", "last"});
    // The lines start in order, so once the last one runs the others have had their turn. It also
    // shows that a failed one-shot line does not stop the lines after it.
    waitForState("last", "running", 0);
    const auto rows = statusRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.at("seed").state, "done");
    EXPECT_EQ(rows.at("seed").note, "exit status 0");
    EXPECT_EQ(rows.at("broken").state, "failed");
    EXPECT_EQ(rows.at("broken").note, "exit status 5");
    // Started before the seed had run, it would have exited 4 and been restarted.
    EXPECT_EQ(rows.at("after").state, "running");
    for (const auto& [name, row] : rows) EXPECT_EQ(row.restarts, 0u) << name;
}

TEST_F(KeeperRun, StopEndsTheServicesInReverseOrderAndLeavesNothing) {
    const std::string order = scratch("order"), kid = scratch("kid");
    startKeeper("a keeper_test_service log-term " + order + " a\n" +
                        "stubborn keeper_test_service ignore-term\n" +
                        "forker keeper_test_service fork-child " + kid + "\n" +
                        "b keeper_test_service log-term " + order + " b\n" +
                        "c keeper_test_service log-term " + order + " c\n",
                {"a", "stubborn", "forker", "b", "c"});
    ASSERT_TRUE(waitFor([&] {
        const std::string text = readFile(kid);
        // The file can exist before its pid is complete. The newline is written last, so its
        // presence means that stoi below gets the whole number.
        return !text.empty() && text.back() == '\n';
    }));
    // The forker's child is no service and has no row in the status, so its pid is taken from the
    // file.
    std::vector<pid_t> pids{pid_t(std::stoi(readFile(kid)))};
    for (const auto& [name, row] : statusRows()) {
        EXPECT_EQ(row.state, "running") << name;
        pids.push_back(row.pid);
    }
    // Five services and the forker's child.
    ASSERT_EQ(pids.size(), 6u);

    const Result stop = runProgram("keeper", {"stop"});
    EXPECT_EQ(stop.status, 0) << stop.err;
    int status = 0;
    // The keeper is this process's own child, so it is reaped here for its exit status. keeper_ is
    // then cleared, or TearDown would signal a pid that may belong to another process by now.
    ASSERT_EQ(waitpid(keeper_, &status, 0), keeper_);
    keeper_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Each service appends its name when SIGTERM reaches it, so the file shows the order of
    // stopping: the lines a, b, c end as c, b, a. The other two services do not write to it.
    EXPECT_EQ(readFile(order), "c\nb\na\n");
    for (pid_t pid : pids) EXPECT_TRUE(ended(pid)) << pid;
    EXPECT_NE(mainLog().find("stubborn did not end within 5 s of SIGTERM; killing it"), std::string::npos);
    EXPECT_EQ(runProgram("keeper", {"status"}).status, 1);
}

TEST_F(KeeperRun, ServicesDieWithAKilledKeeper) {
    startKeeper("a keeper_test_service wait\nb keeper_test_service ignore-term\n", {"a", "b"});
    const auto rows = statusRows();
    ASSERT_EQ(rows.size(), 2u);
    // SIGKILL leaves the keeper no chance to stop anything itself, and b ignores SIGTERM, so the
    // services have to end by some means that needs neither.
    tvhost::testing::killAndWait(keeper_, SIGKILL);
    keeper_ = -1;
    for (const auto& [name, row] : rows) {
        ASSERT_GT(row.pid, 0) << name;
        // The orphans now belong to this process and stay zombies until TearDown reaps them, which
        // is why ended() accepts a zombie.
        EXPECT_TRUE(waitFor([pid = row.pid] { return ended(pid); })) << name;
    }
}

TEST_F(KeeperRun, StartLeavesTheTerminalAndOneKeeperRunsPerDirectory) {
    const std::string file = servicesFile("steady keeper_test_service wait\n");
    // The process that ran `start` has ended; the keeper it left goes on in a session of its own.
    const Result start = runProgram("keeper", {"start", file});
    ASSERT_EQ(start.status, 0) << start.err;
    const pid_t pid = keeperPid();
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(ended(pid));
    // A process whose session id is its own pid leads that session.
    EXPECT_EQ(getsid(pid), pid);
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // Skipping past the name and the blank after it leaves the state as the first field and the
    // terminal as the fifth, where 0 means none. tty starts at -1 so that a failed parse cannot
    // pass.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state;
    long parent = 0, group = 0, session = 0, tty = -1;
    fields >> state >> parent >> group >> session >> tty;
    EXPECT_EQ(tty, 0) << "a controlling terminal";
    const Row steady = rowOf("steady");
    EXPECT_EQ(steady.state, "running");

    const Result again = runProgram("keeper", {"start", file});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.err.find("keeper: already running (pid " + std::to_string(pid) + ")"), std::string::npos) << again.err;
    // Unlike a second `start`, which succeeds and reports the running keeper, a second `run`
    // fails.
    EXPECT_EQ(runProgram("keeper", {"run", file}).status, 1);

    const Result stop = runProgram("keeper", {"stop"});
    EXPECT_EQ(stop.status, 0) << stop.err;
    // Checked without waiting: `stop` may return only after the keeper and its services have
    // ended.
    EXPECT_TRUE(ended(pid));
    EXPECT_TRUE(ended(steady.pid));
    const Result none = runProgram("keeper", {"status"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "keeper is not running\n");
}

// Status probes asked while a keeper starts must not look to it like another keeper.
TEST_F(KeeperRun, StatusProbesDuringAStartDoNotTurnTheKeeperAway) {
    const std::string file = servicesFile("steady keeper_test_service wait\n");
    std::atomic<bool> done{false};
    std::vector<std::thread> probes;
    for (int i = 0; i < 8; ++i) {
        probes.emplace_back([&done] {
            while (!done) runProgram("keeper", {"status"});
        });
    }
    // The loop leaves at the first failure but still reaches the joins. The checks inside are
    // EXPECTs for the same reason: an ASSERT would return with threads still joinable, and
    // destroying those ends the whole test program.
    for (int round = 0; round < 40 && !HasFailure(); ++round) {
        const Result start = runProgram("keeper", {"start", file});
        EXPECT_EQ(start.status, 0) << "round " << round << ": " << start.err;
        EXPECT_EQ(start.err.find("already running"), std::string::npos) << "round " << round << ": " << start.err;
        const Result stop = runProgram("keeper", {"stop"});
        EXPECT_EQ(stop.status, 0) << stop.err;
    }
    done = true;
    for (std::thread& probe : probes) probe.join();
}

// An unsafe runtime directory stops every program of the host run before it does anything.
TEST(KeeperPrograms, EveryProgramRefusesAnUnsafeRuntimeDirectory) {
    std::vector<tvhost::keeper::ServiceLine> lines;
    std::string error;
    ASSERT_TRUE(tvhost::keeper::readServices(TVHOST_SERVICES_FILE, &lines, &error)) << error;
    std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
            {"keeper", {"check"}}, {"getprop", {}}, {"setprop", {"sys.x", "1"}}, {"lshal", {}}};
    // The services come from the host run's own list, so a program added there is covered without
    // a change here.
    for (const auto& line : lines) programs.emplace_back(line.program, line.args);

    const std::string base = tvhost::testing::runtimeDir() + "/unsafe." + std::to_string(getpid());
    const std::string theirs = base + "/theirs", link = base + "/link";
    ASSERT_TRUE(tvhost::makeDirs(theirs));
    // The link leads to an ordinary directory, so being a link is the only ground for refusing it.
    ASSERT_EQ(symlink(theirs.c_str(), link.c_str()), 0);
    for (const auto& [program, args] : programs) {
        const std::string path = tvhost::testing::binDir() + "/" + program;
        // A missing program is reported by name and skipped; running it would only show exit
        // status 127. Absolute paths are not part of the build tree and are not checked.
        if (program[0] != '/' && access(path.c_str(), X_OK) != 0) {
            ADD_FAILURE() << program << " of the host run is not built";
            continue;
        }
        // A service that accepted the directory could run on without end; the limit turns that
        // into status -1 instead of a hang.
        const Result result = runProgram(program, args, {"TVHOST_RUNTIME_DIR=" + link}, 20s);
        EXPECT_EQ(result.status, 1) << program;
        EXPECT_EQ(result.err, "tvhost: refusing the runtime directory " + link + ": it is a symbolic link\n") << program;
    }
    // -A lists hidden entries too, so empty output means that no program wrote through the link.
    EXPECT_EQ(runProgram("/bin/ls", {"-A", theirs}).out, "") << "something was put into the other directory";
    ASSERT_EQ(system(("rm -rf '" + base + "'").c_str()), 0);
}

}  // namespace
