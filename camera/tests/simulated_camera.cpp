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

// Appends the lowest size bytes of value, highest first: 0x0102 with size 4 gives 00 00 01 02,
// with size 2 just 01 02. The size must not exceed 4, as a larger shift of a 32-bit value is
// undefined.
void putBigEndian(std::string* out, uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out->push_back(char(value >> (8 * i)));
}

}  // namespace

SimulatedCamera::SimulatedCamera(int port, const std::string& host) {
    mProcess = std::make_unique<RunningProgram>(
            "zcamera_sim", std::vector<std::string>{"serve", "--listen", host + ":" + std::to_string(port)});
    std::string line;
    mProcess->nextLine(&line);
    const std::string expected = "listening " + host + ":";
    if (line.compare(0, expected.size(), expected) == 0) mPort = atoi(line.c_str() + expected.size());
    EXPECT_GT(mPort, 0) << "zcamera_sim said: " << line;
}

SimulatedCamera::~SimulatedCamera() {
    stop();
}

ToolRun SimulatedCamera::ask(const std::vector<std::string>& words) const {
    std::vector<std::string> args = {"-p", std::to_string(pid())};
    args.insert(args.end(), words.begin(), words.end());
    return runProgram("zcamera_sim", args);
}

// A failed request is recorded as a test failure, but its output is still returned. The words must
// not be empty, because the failure message names the first.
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

// Waits for the process only if it accepted the request, as it might otherwise not end. A second
// call does nothing, so the destructor may follow an explicit stop(). mPort keeps its value
// afterwards, while pid() becomes -1.
void SimulatedCamera::stop() {
    if (!mProcess) return;
    if (ask({"stop"}).exitStatus == 0) {
        EXPECT_EQ(mProcess->wait(), 0);
    }
    mProcess.reset();  // kills it when it did not end
}

void SimulatedCamera::mapCameraEndpoint() const {
    std::string map = "192.168.111.10:10001=127.0.0.1:" + std::to_string(mPort);
    setenv("TVHOST_NET_MAP", map.c_str(), 1);
}

std::string writeTestFile(const std::string& name, const std::string& content) {
    std::string path = tvhost::testing::runtimeDir() + "/" + name;
    // The temporary stream is closed at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string messageHex(int kind, const std::vector<std::pair<uint32_t, std::string>>& blocks,
                       const std::string* reply) {
    // Braces refuse a narrowing conversion, so values above 127 need the cast where char is
    // signed.
    std::string bytes = {char(0xFF), 0x00, 0x01, char(reply != nullptr ? 0xA2 : 0xA1)};
    putBigEndian(&bytes, uint32_t(kind), 2);
    bytes.append(10, '\0');
    // The header holds the reply's length, but its text comes after the blocks. A reply "ok"
    // without blocks gives length 2, block count 0, then 6F6B.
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
    // The byte has to be unsigned: a negative char would give a negative index into the digits.
    for (unsigned char byte : bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

}  // namespace android::zstreaming::testing
