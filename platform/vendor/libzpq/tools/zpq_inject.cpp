// Control tool of the libzpq stand-in: sends one request to the library inside a running process
// (by default the one whose control socket is newest) and prints the reply.
//   zpq_inject [-p PID] event display|pq|ddc WINDOW KIND [WORD...]   words are little-endian int32
//   zpq_inject [-p PID] calls | script TARGET VALUE | fail TARGET
#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <tvhost/runtime.h>

#include "zpq/control.h"

namespace {

// The newest control socket whose process is alive, or -1.
int newestProcess() {
    std::string dir = tvhost::runtimePath("zpq");
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return -1;
    int best = -1;
    time_t bestTime = 0;
    while (dirent* e = readdir(d)) {
        int pid = atoi(e->d_name);
        struct stat st;
        if (pid <= 0 || stat((dir + "/" + e->d_name).c_str(), &st) != 0) continue;
        if (kill(pid, 0) != 0 && errno == ESRCH) continue;
        if (best < 0 || st.st_mtime >= bestTime) {
            best = pid;
            bestTime = st.st_mtime;
        }
    }
    closedir(d);
    return best;
}

int usage() {
    fprintf(stderr,
            "usage: zpq_inject [-p PID] event display|pq|ddc WINDOW KIND [WORD...]\n"
            "       zpq_inject [-p PID] calls | script TARGET VALUE | fail TARGET\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    int pid = -1;
    if (argc > 2 && strcmp(argv[1], "-p") == 0) {
        pid = atoi(argv[2]);
        first = 3;
    }
    if (first >= argc) return usage();
    if (pid < 0) pid = newestProcess();
    if (pid < 0) {
        fprintf(stderr, "zpq_inject: no process serves a libzpq control socket\n");
        return 1;
    }
    std::string request;
    for (int i = first; i < argc; ++i) request += std::string(i > first ? " " : "") + argv[i];
    request += "\n";

    std::string path = zpq::control::socketPath(pid);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return usage();
    strcpy(address.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fprintf(stderr, "zpq_inject: %s: %s\n", path.c_str(), strerror(errno));
        return 1;
    }
    if (write(fd, request.data(), request.size()) != ssize_t(request.size())) {
        fprintf(stderr, "zpq_inject: write: %s\n", strerror(errno));
        return 1;
    }
    std::string reply;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) reply.append(buffer, size_t(n));
    close(fd);
    fputs(reply.c_str(), stdout);
    return reply.compare(0, 6, "error:") == 0 ? 1 : 0;
}
