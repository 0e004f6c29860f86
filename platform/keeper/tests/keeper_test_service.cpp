// A service for the keeper's tests, doing what its arguments say:
//   exit N               exits at once with status N
//   wait                 runs until a signal ends it
//   touch FILE           creates FILE and exits 0
//   expect-file FILE     exits 4 when FILE is missing at its start, else waits
//   log-term FILE NAME   waits; on SIGTERM appends NAME to FILE and exits 0
//   ignore-term          waits, ignoring SIGTERM
//   fork-child PIDFILE   waits, beside a child of its own whose pid it writes to PIDFILE
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* gTermFile = nullptr;
const char* gTermName = nullptr;

void onTerm(int) {
    const int fd = open(gTermFile, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        ssize_t ignored = write(fd, gTermName, strlen(gTermName));
        ignored = write(fd, "\n", 1);
        (void)ignored;
        close(fd);
    }
    _exit(0);
}

[[noreturn]] void waitForever() {
    for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "exit" && argc == 3) return atoi(argv[2]);
    if (command == "wait" && argc == 2) waitForever();
    if (command == "touch" && argc == 3) {
        const int fd = open(argv[2], O_WRONLY | O_CREAT, 0600);
        return fd >= 0 && close(fd) == 0 ? 0 : 1;
    }
    if (command == "expect-file" && argc == 3) {
        struct stat st;
        if (stat(argv[2], &st) != 0) return 4;
        waitForever();
    }
    if (command == "log-term" && argc == 4) {
        gTermFile = argv[2];
        gTermName = argv[3];
        signal(SIGTERM, onTerm);
        waitForever();
    }
    if (command == "ignore-term" && argc == 2) {
        signal(SIGTERM, SIG_IGN);
        waitForever();
    }
    if (command == "fork-child" && argc == 3) {
        const pid_t child = fork();
        if (child == 0) waitForever();
        FILE* out = fopen(argv[2], "w");
        if (out == nullptr) return 1;
        fprintf(out, "%d\n", int(child));
        fclose(out);
        waitForever();
    }
    fprintf(stderr, "keeper_test_service: bad arguments\n");
    return 2;
}
