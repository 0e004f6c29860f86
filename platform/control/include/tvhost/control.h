// One control-socket helper for every simulated part of the platform: a stand-in serves
// <runtime>/<area>/<pid>.sock (one request line per connection, a text reply, descriptors
// passed beside the line), and its shell tool finds the newest live process and asks it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvhost::control {

// One request as the server sees it: the line without its newline, and the descriptors that
// came with it (owned by the handler for the length of the call; closed afterwards).
struct Request {
    std::string line;
    std::vector<int> fds;
};

// Answers a request. A reply starting with "error:" makes the tool exit 1, one starting with
// "usage:" makes it exit 2.
using Handler = std::function<std::string(const Request&)>;

// <runtime>/<area>/<pid>.sock
std::string socketPath(const std::string& area, int pid);

// Serves one socket on a thread of its own until destroyed. Requests are served one at a time.
class Server {
public:
    Server(std::string area, Handler handler);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds <runtime>/<area>/<pid>.sock for this process and starts serving; true when it serves
    // (also when it already did).
    bool start();
    const std::string& path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The live process whose socket under `area` is newest, or -1 when none is.
int newestProcess(const std::string& area);

// Sends `line` (and `fds`) to the socket at `path` and reads the whole reply. False with a reason
// in `error` when nothing serves there or the reply does not come within `timeoutMs`.
bool request(const std::string& path, const std::string& line, const std::vector<int>& fds,
             std::string* reply, std::string* error, int timeoutMs = 10000);

// The body of a stand-in's shell tool: `tool [-p PID] WORDS...`. The words are joined into one
// request line for the newest live process of `area` (or PID). Prints the reply on stdout and
// returns 0, 1 for an "error:" reply or when no process serves ("<notRunning>" on stderr), 2 and
// `usageText` on stderr when there are no words or the reply starts with "usage:".
int runTool(int argc, char** argv, const std::string& area, const std::string& usageText,
            const std::string& notRunning);

}  // namespace tvhost::control
