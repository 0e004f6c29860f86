// The shared control socket: requests with descriptors, replies, and the tool's exit codes.
#include <tvhost/control.h>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include <string>
#include <vector>

namespace {

using tvhost::control::Request;
using tvhost::control::Server;

// Exercises the control socket from both ends inside one process: a Server thread answers with
// echo while the test thread acts as client or as the shell tool. echo picks its reply by the
// line, so each exit code can be provoked, and writes into the descriptors it receives to prove
// that they arrived usable. The runTool wrapper turns a word list into argc and argv. The server
// tests use the same area and pid, hence the same socket path, which each Server removes when it
// is destroyed.
std::string echo(const Request& request) {
    if (request.line == "bad") return "usage: try again\n";
    if (request.line == "fail") return "error: failed\n";
    for (int fd : request.fds) {
        std::string text = "through " + request.line;
        EXPECT_EQ(ssize_t(text.size()), ::write(fd, text.data(), text.size()));
    }
    return "got " + request.line + " fds=" + std::to_string(request.fds.size()) + "\n";
}

int runTool(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return tvhost::control::runTool(int(argv.size()), argv.data(), "ctltest", "usage: ctltest WORD\n",
                                    "ctltest is not running");
}

TEST(ControlSocket, RequestsReachTheHandlerWithTheirDescriptors) {
    Server server("ctltest", echo);
    ASSERT_TRUE(server.start());
    // The path is built from the pid of the serving process, which is this one, so newestProcess
    // must find it too.
    EXPECT_EQ(tvhost::control::socketPath("ctltest", getpid()), server.path());
    EXPECT_EQ(getpid(), tvhost::control::newestProcess("ctltest"));
    // Only the owner reaches the socket: its folder is 0700 and the socket 0600.
    struct stat st {};
    ASSERT_EQ(0, ::stat(server.path().substr(0, server.path().rfind('/')).c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    ASSERT_EQ(0, ::stat(server.path().c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);

    std::string reply, error;
    ASSERT_TRUE(tvhost::control::request(server.path(), "hello world", {}, &reply, &error)) << error;
    EXPECT_EQ("got hello world fds=0\n", reply);

    int pipeFds[2];
    ASSERT_EQ(0, ::pipe(pipeFds));
    ASSERT_TRUE(tvhost::control::request(server.path(), "x", {pipeFds[1]}, &reply, &error)) << error;
    ::close(pipeFds[1]);
    // The count comes from the server's side: the one descriptor sent was received as one. By now
    // echo has also written its text, since it replies after writing.
    EXPECT_EQ("got x fds=1\n", reply);
    char buffer[64] = {};
    // The server closed its copy after the request, so this read ends at the text.
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    ::close(pipeFds[0]);
    // A failed read gives -1, which is turned into an empty string rather than a huge length.
    EXPECT_EQ("through x", std::string(buffer, n > 0 ? size_t(n) : 0));
}

TEST(ControlSocket, ToolExitCodesFollowTheReply) {
    Server server("ctltest", echo);
    ASSERT_TRUE(server.start());
    EXPECT_EQ(0, runTool({"ctltest", "ping"}));
    // Here the server is reached and its reply decides the code: "error:" gives 1 and "usage:"
    // gives 2. The two usage cases that follow are refused by the tool itself, before it connects.
    EXPECT_EQ(1, runTool({"ctltest", "fail"}));
    EXPECT_EQ(2, runTool({"ctltest", "bad"}));
    EXPECT_EQ(2, runTool({"ctltest"}));
    EXPECT_EQ(2, runTool({"ctltest", "-p", "x", "ping"}));
    EXPECT_EQ(0, runTool({"ctltest", "-p", std::to_string(getpid()), "ping"}));
}

TEST(ControlSocket, NoServerIsReportedNotWaitedFor) {
    EXPECT_EQ(-1, tvhost::control::newestProcess("ctl-nobody"));
    std::vector<std::string> words = {"t", "ping"};
    std::vector<char*> argv = {words[0].data(), words[1].data()};
    // With no live process in the area the tool returns 1 without trying to connect.
    EXPECT_EQ(1, tvhost::control::runTool(2, argv.data(), "ctl-nobody", "usage\n", "nobody runs"));
    std::string reply, error;
    // Goes past the process search and tries a socket file that does not exist, so connect fails
    // and fills in the reason.
    EXPECT_FALSE(tvhost::control::request(tvhost::control::socketPath("ctl-nobody", getpid()), "x", {},
                                          &reply, &error));
    EXPECT_FALSE(error.empty());
}

TEST(ControlSocket, ASilentClientDoesNotStopTheServer) {
    Server server("ctltest", echo);
    ASSERT_TRUE(server.start());
    // A client that connects and never sends its line is dropped, and the next one is served.
    int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", server.path().c_str());
    ASSERT_EQ(0, ::connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address));
    std::string reply, error;
    // The silent client is ahead in the queue, so this request waits until the server's 2000 ms
    // read limit drops it. The client's default limit of 10000 ms leaves room for that.
    EXPECT_TRUE(tvhost::control::request(server.path(), "after", {}, &reply, &error)) << error;
    EXPECT_EQ("got after fds=0\n", reply);
    ::close(silent);
}

}  // namespace
