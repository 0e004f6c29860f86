// The simulated camera process of a test.
#include "simulated_camera.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <tvhost/testing.h>

namespace android::zstreaming::testing {
namespace {

// Reads the first line of `fd` within `timeoutMs`.
std::string firstLine(int fd, int timeoutMs) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (line.find('\n') == std::string::npos) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                               .count());
        if (left <= 0) break;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, left) <= 0) continue;
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n <= 0) break;
        line += c;
    }
    return line;
}

void putBigEndian(std::string* out, uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out->push_back(char(value >> (8 * i)));
}

}  // namespace

SimulatedCamera::SimulatedCamera(int port, const std::string& host) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::string path = tvhost::testing::binDir() + "/zcamera_sim";
    std::string endpoint = host + ":" + std::to_string(port);
    mPid = fork();
    if (mPid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execl(path.c_str(), path.c_str(), "serve", "--listen", endpoint.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line = firstLine(out[0], 10000);
    close(out[0]);
    const std::string expected = "listening " + host + ":";
    if (line.compare(0, expected.size(), expected) == 0) mPort = atoi(line.c_str() + expected.size());
    EXPECT_GT(mPort, 0) << "zcamera_sim said: " << line;
}

SimulatedCamera::~SimulatedCamera() {
    stop();
}

ToolRun SimulatedCamera::ask(const std::vector<std::string>& words) const {
    std::vector<std::string> args = {"-p", std::to_string(mPid)};
    args.insert(args.end(), words.begin(), words.end());
    return runProgram("zcamera_sim", args);
}

std::string SimulatedCamera::request(const std::vector<std::string>& words) const {
    ToolRun run = ask(words);
    EXPECT_EQ(run.exitStatus, 0) << words[0] << ": " << run.err << run.out;
    return run.out;
}

std::vector<std::string> SimulatedCamera::journal(bool hex) const {
    std::vector<std::string> lines;
    std::istringstream in(request(hex ? std::vector<std::string>{"journal", "--hex"}
                                      : std::vector<std::string>{"journal"}));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int SimulatedCamera::connections() const {
    return atoi(request({"connections"}).c_str());
}

void SimulatedCamera::stop() {
    if (mPid <= 0) return;
    if (ask({"stop"}).exitStatus == 0) {
        int status = 0;
        while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        tvhost::testing::killAndWait(mPid, SIGKILL);
    }
    mPid = -1;
}

void SimulatedCamera::mapCameraEndpoint() const {
    std::string map = "192.168.111.10:10001=127.0.0.1:" + std::to_string(mPort);
    setenv("TVHOST_NET_MAP", map.c_str(), 1);
}

std::string writeTestFile(const std::string& name, const std::string& content) {
    std::string path = tvhost::testing::runtimeDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string messageHex(int kind, const std::vector<std::pair<uint32_t, std::string>>& blocks,
                       const std::string* reply) {
    std::string bytes = {char(0xFF), 0x00, 0x01, char(reply != nullptr ? 0xA2 : 0xA1)};
    putBigEndian(&bytes, uint32_t(kind), 2);
    bytes.append(10, '\0');
    putBigEndian(&bytes, reply != nullptr ? uint32_t(reply->size()) : 0, 4);
    putBigEndian(&bytes, uint32_t(blocks.size()), 4);
    for (const auto& [param, body] : blocks) {
        putBigEndian(&bytes, 0, 4);
        putBigEndian(&bytes, param, 4);
        putBigEndian(&bytes, uint32_t(body.size()), 4);
        bytes += body;
    }
    if (reply != nullptr) bytes += *reply;
    return hexOf(bytes);
}

std::string hexOf(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

}  // namespace android::zstreaming::testing
