// The control socket shared by the platform's stand-ins: server thread, client request and the
// body of their shell tools.
#include <tvhost/control.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <tvhost/runtime.h>

namespace tvhost::control {
namespace {

// Carries one-line text requests between processes over Unix stream sockets named after the
// serving process's pid. Server::start binds the socket and starts a thread that takes clients one
// by one: readRequest collects the line and its descriptors, the handler makes the reply, and
// closing the connection marks the reply's end. On the other side runTool picks a process, through
// newestProcess unless a pid is given, and calls request, which sends the line and reads until
// that close. Both sides share the address, write and size helpers here.
constexpr size_t kMaxLine = 64 * 1024;
// Sizes the ancillary data buffer on both sides, so the sender's count and the receiver's room
// must change together.
constexpr size_t kMaxFds = 16;
// A client that connects and then says nothing cannot hold the server longer than this.
constexpr int kServerReadTimeoutMs = 2000;

bool fillAddress(const std::string& path, sockaddr_un* address) {
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    // The terminating NUL needs a place too: with Linux's 108-byte sun_path the longest path that
    // fits is 107 characters.
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Repeats send until all bytes are taken, since a stream socket may accept just a part.
// MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end the
// process.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Reads one line (and the descriptors sent with it) from a connected client.
bool readRequest(int fd, Request* request) {
    std::string& line = request->line;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, kServerReadTimeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        alignas(cmsghdr) char control[CMSG_SPACE(kMaxFds * sizeof(int))];
        iovec iov{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &iov;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t n = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            // cmsg_len counts the header as well. On 64-bit Linux two descriptors give 24, less
            // the 16 of CMSG_LEN(0) leaves 8 bytes, which is 2 ints.
            size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const unsigned char* data = CMSG_DATA(c);
            for (size_t i = 0; i < count; ++i) {
                int received;
                std::memcpy(&received, data + i * sizeof(int), sizeof(int));
                // Stored in the request at once, so that run can close them even when the line
                // later proves incomplete and this function returns false.
                request->fds.push_back(received);
            }
        }
        // The client closed or shut down its side: text without a newline still counts as a line,
        // but no text at all is no request.
        if (n == 0) return !line.empty();
        line.append(buffer, size_t(n));
        size_t end = line.find('\n');
        if (end != std::string::npos) {
            // Cuts off the newline and whatever came after it; one connection carries one request.
            line.resize(end);
            return true;
        }
        // Keeps a client that sends no newline from growing the line without end.
        if (line.size() > kMaxLine) return false;
    }
}

}  // namespace

std::string socketPath(const std::string& area, int pid) {
    return runtimePath(area + "/" + std::to_string(pid) + ".sock");
}

// State shared by the owner and the serving thread. The mutex covers start alone; the thread uses
// the handler and descriptors without it, which works because they are set before the thread
// exists and closed after it is joined.
struct Server::Impl {
    std::string area;
    Handler handler;
    std::mutex mutex;
    std::string path;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    std::thread thread;

    void run() {
        for (;;) {
            pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            // Looked at before accept, so a stop takes precedence over clients still waiting in
            // the queue.
            if (fds[1].revents != 0) return;
            int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            Request request;
            if (readRequest(client, &request)) {
                std::string reply = handler(request);
                writeAll(client, reply.data(), reply.size());
            }
            // Runs for refused requests too. A handler that wants a descriptor beyond its call has
            // to duplicate it.
            for (int fd : request.fds) ::close(fd);
            ::close(client);
        }
    }
};

Server::Server(std::string area, Handler handler) : impl_(new Impl) {
    impl_->area = std::move(area);
    impl_->handler = std::move(handler);
}

// Stops the thread, then releases what it used. Without a thread there was no successful start,
// hence no pipe to write to.
Server::~Server() {
    if (!impl_->thread.joinable()) return;
    char stop = 1;
    ssize_t ignored = ::write(impl_->stopPipe[1], &stop, 1);
    (void)ignored;
    // A request in progress is finished first. The descriptors may be closed only after this,
    // because run still polls them until it returns.
    impl_->thread.join();
    ::close(impl_->listenFd);
    ::close(impl_->stopPipe[0]);
    ::close(impl_->stopPipe[1]);
    ::unlink(impl_->path.c_str());
}

bool Server::start() {
    Impl& s = *impl_;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.thread.joinable()) return true;
    s.path = socketPath(s.area, getpid());
    // bind creates the socket file but not its folder, and it fails when the name already exists,
    // so a file left by an earlier process with the same pid is removed as well.
    makeDirs(runtimePath(s.area));
    ::unlink(s.path.c_str());
    sockaddr_un address;
    if (!fillAddress(s.path, &address)) {
        fprintf(stderr, "control socket path too long: %s\n", s.path.c_str());
        return false;
    }
    s.listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The order matters: the mode is set before listen, so no client can connect while the file
    // still has its default permissions. The pipe comes last, so a failure on the way leaves no
    // pipe ends to close.
    if (s.listenFd < 0 || ::bind(s.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(s.path.c_str(), 0600) != 0 || ::listen(s.listenFd, 8) != 0 ||
        ::pipe2(s.stopPipe, O_CLOEXEC) != 0) {
        fprintf(stderr, "control socket %s: %s\n", s.path.c_str(), strerror(errno));
        if (s.listenFd >= 0) ::close(s.listenFd);
        s.listenFd = -1;
        return false;
    }
    // The reference stays valid because the Impl lives on the heap and the destructor joins the
    // thread before it is freed.
    s.thread = std::thread([&s] { s.run(); });
    return true;
}

const std::string& Server::path() const { return impl_->path; }

int newestProcess(const std::string& area) {
    std::string dir = runtimePath(area);
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return -1;
    int best = -1;
    timespec bestTime{};
    while (dirent* e = ::readdir(d)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        // "1234.sock" parses as 1234 with the rest equal to ".sock"; "." and ".." parse as 0 and
        // are skipped.
        if (pid <= 0 || end == nullptr || std::strcmp(end, ".sock") != 0) continue;
        struct stat st;
        if (::stat((dir + "/" + e->d_name).c_str(), &st) != 0) continue;
        // Signal 0 sends nothing and only tests for the process. Another error, such as EPERM,
        // means it exists, so just ESRCH rules out a leftover socket.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) continue;
        // Seconds decide first, then nanoseconds; with equal times the entry read later wins.
        bool newer = st.st_mtim.tv_sec > bestTime.tv_sec ||
                     (st.st_mtim.tv_sec == bestTime.tv_sec && st.st_mtim.tv_nsec >= bestTime.tv_nsec);
        if (best < 0 || newer) {
            best = int(pid);
            bestTime = st.st_mtim;
        }
    }
    ::closedir(d);
    return best;
}

bool request(const std::string& path, const std::string& line, const std::vector<int>& fds,
             std::string* reply, std::string* error, int timeoutMs) {
    sockaddr_un address;
    if (!fillAddress(path, &address)) {
        *error = "socket path too long: " + path;
        return false;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + strerror(errno);
        return false;
    }
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. The limit
    // applies to each blocking call, not to the exchange as a whole.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        *error = path + ": " + strerror(errno);
        ::close(fd);
        return false;
    }
    std::string text = line + "\n";
    bool sent;
    if (fds.empty()) {
        sent = writeAll(fd, text.data(), text.size());
    } else {
        // The descriptors travel with the first byte; the rest of the line follows plainly.
        alignas(cmsghdr) char control[CMSG_SPACE(kMaxFds * sizeof(int))] = {};
        size_t count = fds.size() < kMaxFds ? fds.size() : kMaxFds;
        iovec iov{text.data(), 1};
        msghdr message{};
        message.msg_iov = &iov;
        message.msg_iovlen = 1;
        message.msg_control = control;
        // The buffer length includes alignment padding and cmsg_len does not: for one descriptor
        // on 64-bit Linux these are 24 and 20.
        message.msg_controllen = CMSG_SPACE(count * sizeof(int));
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(count * sizeof(int));
        std::memcpy(CMSG_DATA(c), fds.data(), count * sizeof(int));
        ssize_t n;
        do n = ::sendmsg(fd, &message, MSG_NOSIGNAL); while (n < 0 && errno == EINTR);
        // The text has at least its newline, so there is a first byte to carry the descriptors;
        // for an empty line nothing is left to write after it.
        sent = n == 1 && writeAll(fd, text.data() + 1, text.size() - 1);
    }
    if (!sent) {
        *error = path + ": " + strerror(errno);
        ::close(fd);
        return false;
    }
    reply->clear();
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = path + ": no reply: " + strerror(errno);
            ::close(fd);
            return false;
        }
        // End of stream is the only mark of a complete reply, as the reply has no length or
        // terminator.
        if (n == 0) break;
        reply->append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}

int runTool(int argc, char** argv, const std::string& area, const std::string& usageText,
            const std::string& notRunning) {
    int first = 1;
    int pid = -1;
    if (argc > 1 && std::strcmp(argv[1], "-p") == 0) {
        char* end = nullptr;
        long value = argc > 2 ? std::strtol(argv[2], &end, 10) : 0;
        // argc is tested first because end is still null when no pid was given. "12x" fails on the
        // leftover "x".
        if (argc < 3 || *end != '\0' || value <= 0) {
            fputs(usageText.c_str(), stderr);
            return 2;
        }
        pid = int(value);
        first = 3;
    }
    // Also catches `-p PID` with no words after it, where first and argc are both 3.
    if (first >= argc) {
        fputs(usageText.c_str(), stderr);
        return 2;
    }
    if (pid < 0) pid = newestProcess(area);
    // Repeats the liveness test for a pid that came from `-p`; one from newestProcess has passed
    // it already.
    if (pid < 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) {
        fprintf(stderr, "%s\n", notRunning.c_str());
        return 1;
    }
    std::string line;
    for (int i = first; i < argc; ++i) line += std::string(i > first ? " " : "") + argv[i];
    std::string reply, error;
    if (!request(socketPath(area, pid), line, {}, &reply, &error)) {
        fprintf(stderr, "%s (%s)\n", notRunning.c_str(), error.c_str());
        return 1;
    }
    // compare takes at most six characters of the reply, so a shorter or empty one simply does not
    // match.
    if (reply.compare(0, 6, "usage:") == 0) {
        fputs(reply.c_str(), stderr);
        return 2;
    }
    fputs(reply.c_str(), stdout);
    return reply.compare(0, 6, "error:") == 0 ? 1 : 0;
}

}  // namespace tvhost::control
