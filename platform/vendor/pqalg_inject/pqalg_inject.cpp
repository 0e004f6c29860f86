// Control tool of the PQ-service (libzutils), TV HAL (libzhal) and mapping-library (metamap)
// stand-ins inside a running zeppqalg: sends one request to the process (by default the newest
// live one) and prints the reply. "pq zcli" passes the write end of a pipe and prints what the daemon wrote to it.
#include <tvhost/control.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: pqalg_inject [-p PID] pq event TYPE [WORD...]     words: little-endian u32, none = NULL payload\n"
    "       pqalg_inject [-p PID] pq raw TYPE HEX             any payload bytes\n"
    "       pqalg_inject [-p PID] pq zcli LINE...             a test command; prints its reply\n"
    "       pqalg_inject [-p PID] pq sets | pq get ID RESULT [BYTE...] | pq deaf on|off | pq restart\n"
    "       pqalg_inject [-p PID] hal tvinput DEVICE EVENT [WORD...] | hal display WINDOW EVENT [WORD...]\n"
    "       pqalg_inject [-p PID] hal scene NAME | hal scene APL FIRST-LAST:PERCENT...\n"
    "       pqalg_inject [-p PID] hal script CALL RESULT [BYTE...] | hal writes [CALL] | hal clear\n"
    "       pqalg_inject [-p PID] map calls [PREFIX] | map clear | map result SYMBOL VALUE\n"
    "       pqalg_inject [-p PID] map support VALUE | map control INDEX VALUE | map demo [BYTE...]\n"
    "       pqalg_inject [-p PID] map callbacks LIBRARY | map call LIBRARY ID value N|null|none\n";

// Shared by both ways of sending, runZcli() and the control helper's runTool(), so a missing
// process reads the same in either.
const char kNotRunning[] =
    "pqalg_inject: no zeppqalg (or other process) serves the PQ-service, TV HAL or mapping-library stand-in";

// Exit status 2 means the command line itself was wrong, while a request that was sent and failed
// gives 1.
int usage() {
    fputs(kUsage, stderr);
    return 2;
}

// Reads the pipe until every write end is closed, within a bound.
bool drain(int fd, std::string *text) {
    char chunk[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The ten seconds apply to each wait and not to the whole reply, so a slow writer is fine
        // as long as something arrives in time. A timeout returns 0 and counts as failure.
        int ready = poll(&p, 1, 10000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t n = read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 bytes is the end of the pipe, the one successful way out. What arrived
        // before a failure stays in the text.
        if (n <= 0) return n == 0;
        text->append(chunk, static_cast<size_t>(n));
    }
}

// Needs its own path because the daemon answers twice: a status reply over the control socket and
// the command's output through the pipe.
int runZcli(int pid, const std::string &line) {
    if (pid < 0) pid = tvhost::control::newestProcess("zutils");
    // Signal 0 delivers nothing and only tests the pid. Only ESRCH counts as gone, since a process
    // owned by another user fails with EPERM and yet exists.
    if (pid < 0 || (kill(pid, 0) != 0 && errno == ESRCH)) {
        fprintf(stderr, "%s\n", kNotRunning);
        return 1;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        fprintf(stderr, "pqalg_inject: pipe: %s\n", strerror(errno));
        return 1;
    }
    std::string reply, error;
    bool asked = tvhost::control::request(tvhost::control::socketPath("zutils", pid), line, {fds[1]}, &reply, &error);
    // Our copy of the write end has to go before draining. While it stays open the pipe never
    // reports its end, and drain() would run into its timeout.
    close(fds[1]);
    std::string text;
    bool drained = asked && drain(fds[0], &text);
    close(fds[0]);
    if (!asked) {
        fprintf(stderr, "%s (%s)\n", kNotRunning, error.c_str());
        return 1;
    }
    // A refusal is printed as the daemon worded it, on standard output, and still gives exit
    // status 1.
    if (reply.compare(0, 6, "error:") == 0) {
        fputs(reply.c_str(), stdout);
        return 1;
    }
    // Partial output is printed even when the end never came; the message and status below tell
    // the two cases apart.
    fputs(text.c_str(), stdout);
    if (!drained) {
        fprintf(stderr, "pqalg_inject: the reply did not end\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    int first = 1;
    int pid = -1;
    if (argc > 1 && strcmp(argv[1], "-p") == 0) {
        char *end = nullptr;
        long value = argc > 2 ? strtol(argv[2], &end, 10) : 0;
        // The argc test comes first because end is still null when no pid was given. For "-p x"
        // end stays on the "x", and an empty or non-positive number fails on value.
        if (argc < 3 || *end != '\0' || value <= 0) return usage();
        pid = int(value);
        first = 3;
    }
    if (first >= argc) return usage();
    std::string target = argv[first];
    const char *area = target == "pq" ? "zutils" : target == "hal" ? "zhal" : target == "map" ? "metamap" : nullptr;
    if (area == nullptr || first + 1 >= argc) return usage();
    if (target == "pq" && strcmp(argv[first + 1], "zcli") == 0) {
        // Joins the arguments with single spaces, so "pq zcli pqalg.dbc_debug 1" is sent as "zcli
        // pqalg.dbc_debug 1".
        std::string line = "zcli";
        for (int i = first + 2; i < argc; ++i) line += std::string(" ") + argv[i];
        return runZcli(pid, line);
    }
    // The request without its "pq", "hal" or "map", for the control helper's tool body.
    std::vector<char *> args = {argv[0]};
    // Declared outside the if block because args keeps a pointer into its buffer until runTool()
    // returns.
    std::string pidText = std::to_string(pid);
    if (pid > 0) {
        args.push_back(const_cast<char *>("-p"));
        args.push_back(pidText.data());
    }
    for (int i = first + 1; i < argc; ++i) args.push_back(argv[i]);
    return tvhost::control::runTool(static_cast<int>(args.size()), args.data(), area, kUsage, kNotRunning);
}
