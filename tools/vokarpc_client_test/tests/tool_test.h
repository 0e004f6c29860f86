// Fixture of the DSP test tool's tests: runs the real program (or a flow in this process) in the
// test's private runtime directory and path root, against the simulated DSPs. alsa-lib reads an
// empty configuration, so no test reaches a sound card or a device node.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <tvhost/runtime.h>
#include <vokarpc/sim.h>

#include "dsp_fixture.h"
#include "program_run.h"

namespace tooltest {

inline dsptest::Run tool(const std::vector<std::string>& args, const std::string& input = "") {
    return dsptest::runProgram("vokarpc_client_test", args, input, std::chrono::seconds(120));
}

struct FlowRun {
    int result;
    std::string out;
};

// Calls a flow in this process with `words`, capturing what it prints.
template <typename Flow>
FlowRun callFlow(Flow flow, std::vector<std::string> words) {
    std::vector<char*> args;
    for (std::string& word : words) args.push_back(&word[0]);
    args.push_back(nullptr);
    ::testing::internal::CaptureStdout();
    const int result = flow(int(words.size()), args.data());
    return FlowRun{result, ::testing::internal::GetCapturedStdout()};
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

inline bool matches(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
}

// A byte string whose bytes follow a pattern that repeats only after 251 bytes.
inline std::string patterned(size_t bytes, unsigned seed = 0) {
    std::string out(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) out[i] = char((i * 7 + seed) % 251);
    return out;
}

inline uint32_t le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

inline uint32_t le16(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

inline std::string put32(uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

inline std::string put16(uint32_t v) { return std::string{char(v), char(v >> 8)}; }

class ToolTest : public dsptest::DspTest {
protected:
    void SetUp() override {
        dsptest::DspTest::SetUp();
        dir_ = dsptest::scratchDir("tool");
        const std::string alsa = dir_ + "/alsa-empty.conf";
        dsptest::writeFile(alsa, "");
        setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
        tvhost::makeDirs(tvhost::mapPath("/data"));
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const { dsptest::writeFile(path(name), bytes); }
    std::string read(const std::string& name) const { return dsptest::readFile(path(name)); }

    std::string dir_;
};

}  // namespace tooltest
