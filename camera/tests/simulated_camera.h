// The simulated camera (zcamera_sim serve) as a process of a test, and the requests its tool
// makes to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tool_runner.h"

namespace android::zstreaming::testing {

class SimulatedCamera {
public:
    // Starts the camera on host:port (port 0: a free one) and waits until it listens.
    explicit SimulatedCamera(int port = 0, const std::string& host = "127.0.0.1");
    // Stops it.
    ~SimulatedCamera();
    SimulatedCamera(const SimulatedCamera&) = delete;
    SimulatedCamera& operator=(const SimulatedCamera&) = delete;

    int port() const { return mPort; }
    pid_t pid() const { return mProcess ? mProcess->pid() : -1; }
    // "listening HOST:PORT" came.
    bool listening() const { return mPort > 0; }

    // zcamera_sim -p PID words...
    ToolRun ask(const std::vector<std::string>& words) const;
    // ask() for a request that has to succeed; its output.
    std::string request(const std::vector<std::string>& words) const;
    // The command texts (or whole frames in hex) the camera got, oldest first.
    std::vector<std::string> journal(bool hex = false) const;
    int connections() const;
    // Asks it to stop and reaps it.
    void stop();

    // Points $TVHOST_NET_MAP (the camera's fixed endpoint) at this camera; call while no link
    // thread runs.
    void mapCameraEndpoint() const;

private:
    std::unique_ptr<RunningProgram> mProcess;
    int mPort = 0;
};

// A file with `content` in the test's runtime directory; its path.
std::string writeTestFile(const std::string& name, const std::string& content);

// A camera message as hex: header (A1, or A2 with `reply`), blocks of (param, body).
std::string messageHex(int kind, const std::vector<std::pair<uint32_t, std::string>>& blocks,
                       const std::string* reply = nullptr);
std::string hexOf(const std::string& bytes);

// Messages whose lengths claim 4 GiB: header (magic, kind, 6 + 4 bytes not interpreted, result
// length, block count), then for the first one block (4 bytes, param, body length).
inline constexpr char kHugeBodyHex[] = "FF0001A1" "0001" "000000000000" "00000000" "00000000" "00000001"
                                       "00000000" "00000000" "FFFFFFFF";
inline constexpr char kHugeReplyHex[] = "FF0001A2" "0000" "000000000000" "00000000" "FFFFFFFF" "00000000";

}  // namespace android::zstreaming::testing
