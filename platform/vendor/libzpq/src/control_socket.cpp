// The stand-in's control socket: lets a tool in another process inject events into, script and
// read the call record of the library inside a running service. One request line per connection.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include <tvhost/runtime.h>

#include "recorder.h"
#include "zpq/control.h"

namespace zpq::control {
std::string socketPath(int pid) { return tvhost::runtimePath("zpq/" + std::to_string(pid) + ".sock"); }
}  // namespace zpq::control

namespace zpq::detail {
namespace {

bool parseSource(const std::string& name, control::Source* source) {
    if (name == "display") *source = control::Source::Display;
    else if (name == "pq") *source = control::Source::Pq;
    else if (name == "ddc") *source = control::Source::Ddc;
    else return false;
    return true;
}

// Runs one request and returns the reply text.
std::string serve(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "event") {
        std::string sourceName;
        control::Source source;
        int window = 0, kind = 0;
        if (!(in >> sourceName >> window >> kind) || !parseSource(sourceName, &source)) {
            return "error: event display|pq|ddc WINDOW KIND [WORD...]\n";
        }
        std::vector<int32_t> words;
        long long word;
        while (in >> word) words.push_back(static_cast<int32_t>(word));
        control::injectWords(source, window, kind, words);
        return control::drainEvents() ? "ok\n" : "error: events not delivered\n";
    }
    if (command == "calls") {
        std::string text;
        for (const std::string& call : control::calls()) text += call + "\n";
        return text;
    }
    if (command == "script" || command == "fail") {
        std::string target, value;
        in >> target;
        std::getline(in >> std::ws, value);
        if (target.empty()) return "error: script TARGET VALUE | fail TARGET\n";
        if (command == "fail") {
            control::scriptFailure(target);
        } else {
            control::scriptResult(target, value);
        }
        return "ok\n";
    }
    return "error: unknown request '" + command + "'\n";
}

void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

class ControlSocket {
public:
    ~ControlSocket() {
        if (!thread_.joinable()) return;
        char stop = 1;
        ssize_t ignored = ::write(stopPipe_[1], &stop, 1);
        (void)ignored;
        thread_.join();
        ::close(listenFd_);
        ::close(stopPipe_[0]);
        ::close(stopPipe_[1]);
        ::unlink(path_.c_str());
    }

    void start() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (thread_.joinable()) return;
        path_ = control::socketPath(getpid());
        tvhost::makeDirs(tvhost::runtimePath("zpq"));
        ::unlink(path_.c_str());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path_.size() >= sizeof address.sun_path) {
            fprintf(stderr, "libzpq: control socket path too long: %s\n", path_.c_str());
            return;
        }
        std::strcpy(address.sun_path, path_.c_str());
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd_ < 0 ||
            ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listenFd_, 4) != 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
            fprintf(stderr, "libzpq: control socket %s: %s\n", path_.c_str(), strerror(errno));
            if (listenFd_ >= 0) ::close(listenFd_);
            return;
        }
        thread_ = std::thread([this] { run(); });
    }

private:
    void run() {
        for (;;) {
            pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string line;
            char c;
            while (line.size() < 4096 && ::read(client, &c, 1) == 1 && c != '\n') line += c;
            writeAll(client, serve(line));
            ::close(client);
        }
    }

    std::mutex mutex_;
    std::string path_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace

void startControlSocket() {
    static ControlSocket socket;
    socket.start();
}

}  // namespace zpq::detail
