// The fixture of the library's unit tests: the process's one tvhalAgent over a local simulated
// server (or none), operations called by name as the tool calls them, and the server's journal.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <log/log_capture.h>

#include "agent_call.h"
#include "agent_test_peer.h"
#include "local_server.h"

namespace tvhal_agent_test {

class AgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = new LocalServer();
        agent = tvhal_agent::TestPeer::useServer(server);
    }
    void TearDown() override { tvhal_agent::TestPeer::useServer(nullptr); }

    void disconnect() { tvhal_agent::TestPeer::useServer(nullptr); }

    // Calls an operation by name, its output places prefilled with `fill`.
    tvhal_agent_call::Outcome call(const std::string& name, const std::vector<std::string>& args,
                                   uint8_t fill = 0) {
        const tvhal_agent_call::Operation* op = tvhal_agent_call::find(name);
        EXPECT_NE(op, nullptr) << "no operation " << name;
        if (op == nullptr) return {};
        tvhal_agent_call::Outcome outcome = op->call(*agent, args, fill);
        EXPECT_TRUE(outcome.ok) << name << ": " << outcome.error;
        return outcome;
    }

    std::vector<tvhal_sim::JournalEntry> journal() { return server->journal(); }
    // The one entry a call left, or an entry with code 0 when it left none or several.
    tvhal_sim::JournalEntry onlyEntry() {
        const auto entries = journal();
        EXPECT_EQ(entries.size(), 1u);
        return entries.size() == 1 ? entries[0] : tvhal_sim::JournalEntry{0, "", "", ""};
    }
    void reply(uint32_t code, const std::string& results) {
        std::string error;
        ASSERT_TRUE(server->scriptReply(code, results, &error)) << error;
    }
    void transactReply(int32_t command, const std::string& results) {
        std::string error;
        ASSERT_TRUE(server->scriptTransactReply(command, results, &error)) << error;
    }

    ::android::sp<LocalServer> server;
    tvhalAgent* agent = nullptr;
};

// A line "[file@function:line]: text" of `function`, or "[function:line] text" without the prefix.
inline bool prefixed(const tvhost::log::Line& line, const std::string& function) {
    return std::regex_search(line.text, std::regex("^\\[[A-Za-z_.]+@" + function + ":[0-9]+\\]: "));
}

// `count` bytes of `byte`, as the tool prints a buffer.
inline std::string hexOf(size_t count, const std::string& byte) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += byte;
    return text;
}

}  // namespace tvhal_agent_test
