// The forwarding pattern of tvhalAgent, expanded from the real row table into a small agent over
// a fake server: mutex held around the call, start lines, not-connected values, the result
// kinds and the transport check.
#define LOG_TAG "tvhal_agent"

#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>
#include <log/log_capture.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/types.h>

#include "agent_forward.h"
#include "tvhalAgent.forwards.h"

using namespace ::vendor::quorvel::hardware::tvhalserver::V1_0;

namespace {

// A proxy result: a value, or a failed transport.
template <class T>
struct FakeReturn {
    T value{};
    bool ok = true;
    bool isOk() const { return ok; }
    operator T() const { return value; }
};
template <>
struct FakeReturn<void> {
    bool ok = true;
    bool isOk() const { return ok; }
};

template <class T>
std::string text(T value) {
    if constexpr (std::is_enum<T>::value) {
        return std::to_string(static_cast<std::underlying_type_t<T>>(value));
    } else {
        return std::to_string(value);
    }
}
template <class... T>
std::string argumentsText(T... values) {
    std::string out;
    ((out += (out.empty() ? "" : ",") + text(values)), ...);
    return out;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

struct Call {
    std::string name;
    std::string arguments;
    bool mutexHeld;
};

// Answers every server operation the rows name with `answer`, or fails its transport.
class FakeServer {
public:
    explicit FakeServer(std::mutex& mutex) : mMutex(mutex) {}

    int32_t answer = 0;
    bool transportFails = false;
    std::vector<Call> calls;

    template <class T>
    FakeReturn<T> reply(const char* name, std::string arguments) {
        const bool held = !mMutex.try_lock();
        if (!held) mMutex.unlock();
        calls.push_back({name, std::move(arguments), held});
        FakeReturn<T> ret;
        ret.ok = !transportFails;
        if constexpr (!std::is_void<T>::value) ret.value = static_cast<T>(answer);
        return ret;
    }

#define FAKE_SERVER_OP(log, kind, name, serverName, nargs, types)                        \
    FakeReturn<::tvhal_agent::result::kind::Server> serverName(                          \
            TVHAL_AGENT_PARAMS(nargs, types)) {                                          \
        return reply<::tvhal_agent::result::kind::Server>(                               \
                #serverName, argumentsText(TVHAL_AGENT_NAMES_##nargs));                  \
    }
    TVHAL_AGENT_FORWARDS(FAKE_SERVER_OP)
#undef FAKE_SERVER_OP

private:
    std::mutex& mMutex;
};

// The agent side: the same expansion tvhalAgent uses.
class FakeAgent {
public:
    TVHAL_AGENT_FORWARDS(TVHAL_AGENT_DECLARE)

    std::mutex gMutex;
    std::unique_ptr<FakeServer> mServer;

    void connect() { mServer = std::make_unique<FakeServer>(gMutex); }
};

#define FAKE_AGENT_DEFINE(...) TVHAL_AGENT_DEFINE_IN(FakeAgent, __VA_ARGS__)
TVHAL_AGENT_FORWARDS(FAKE_AGENT_DEFINE)
#undef FAKE_AGENT_DEFINE

TEST(ForwardPattern, NotConnectedValuesByResultKind) {
    FakeAgent agent;
    EXPECT_EQ(agent.OpenTv(), -1);
    EXPECT_EQ(agent.setSourceSwitchInput(tv_source_input_t_hidl::SOURCE_HDMI1), -1);
    EXPECT_EQ(agent.display_set_mute(true, false), -1);
    EXPECT_TRUE(agent.getAllmMode());
    EXPECT_TRUE(agent.getBootFinished());
    EXPECT_EQ(agent.cpq_SetDisplayMode(tv_source_input_t_hidl::SOURCE_TV, 3), 0);
    agent.setHdmiStableStatus(true);
    agent.onDynamicRangeChangeCallback(2);
}

TEST(ForwardPattern, ArgumentsGoUnchangedAndInOrderUnderTheMutex) {
    FakeAgent agent;
    agent.connect();
    agent.mServer->answer = 42;
    EXPECT_EQ(agent.setVideoPattern(true, -1, 2, 3), 42);
    EXPECT_EQ(agent.getSourceConnectStatus(tv_source_input_t_hidl::SOURCE_INVALID), 42);
    agent.onDynamicRangeChangeCallback(-9);
    ASSERT_EQ(agent.mServer->calls.size(), 3u);
    EXPECT_EQ(agent.mServer->calls[0].name, "setVideoPattern");
    EXPECT_EQ(agent.mServer->calls[0].arguments, "1,-1,2,3");
    EXPECT_EQ(agent.mServer->calls[1].name, "getSourceConnectStatus");
    EXPECT_EQ(agent.mServer->calls[1].arguments, "-1");
    EXPECT_EQ(agent.mServer->calls[2].arguments, "-9");
    for (const Call& call : agent.mServer->calls) EXPECT_TRUE(call.mutexHeld) << call.name;
    // Released after each call.
    ASSERT_TRUE(agent.gMutex.try_lock());
    agent.gMutex.unlock();
}

TEST(ForwardPattern, ResultKindsReadTheServerValue) {
    FakeAgent agent;
    agent.connect();
    agent.mServer->answer = 0;
    EXPECT_FALSE(agent.getAllmMode());
    EXPECT_FALSE(agent.getBootFinished());
    EXPECT_EQ(agent.OpenTv(), 0);
    agent.mServer->answer = 9;
    EXPECT_TRUE(agent.getAllmMode());
    EXPECT_TRUE(agent.getBootFinished());
    EXPECT_EQ(agent.CloseTv(), 9);
    EXPECT_EQ(agent.cpq_SetDisplayMode(tv_source_input_t_hidl::SOURCE_DTV, 1), 0);
    EXPECT_EQ(agent.display_set_mute(false, true), 9);
}

TEST(ForwardPattern, FailedTransportGivesTheNotConnectedValue) {
    FakeAgent agent;
    agent.connect();
    agent.mServer->answer = 5;
    agent.mServer->transportFails = true;
    tvhost::log::Capture capture;
    EXPECT_EQ(agent.OpenTv(), -1);
    EXPECT_TRUE(agent.getAllmMode());
    EXPECT_TRUE(agent.getBootFinished());
    EXPECT_EQ(agent.cpq_SetDisplayMode(tv_source_input_t_hidl::SOURCE_DTV, 1), 0);
    EXPECT_FALSE(capture.contains("failed"));
    // Only the tested variant says so, at error priority.
    EXPECT_EQ(agent.display_set_mute(true, true), -1);
    const auto failed = capture.find("[display_set_mute:", "tvhal_agent");
    ASSERT_EQ(failed.size(), 2u);  // the start line and the failure
    EXPECT_EQ(failed[1].priority, ANDROID_LOG_ERROR);
    EXPECT_NE(failed[1].text.find("] failed"), std::string::npos);
    EXPECT_EQ(failed[1].text.rfind("[display_set_mute:", 0), 0u) << failed[1].text;
}

TEST(ForwardPattern, StartLineForms) {
    FakeAgent agent;
    tvhost::log::Capture capture;
    agent.getAllmMode();
    agent.getEdidDataVersion(tv_source_input_t_hidl::SOURCE_HDMI2);
    agent.OpenTv();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].tag, "tvhal_agent");
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_DEBUG);
    EXPECT_EQ(lines[0].text.rfind("[forward_test.cpp@getAllmMode:", 0), 0u) << lines[0].text;
    EXPECT_NE(lines[0].text.find("]: [getAllmMode:"), std::string::npos) << lines[0].text;
    EXPECT_TRUE(endsWith(lines[0].text, "] start")) << lines[0].text;
    EXPECT_EQ(lines[1].text.rfind("[getEdidDataVersion:", 0), 0u) << lines[1].text;
    EXPECT_TRUE(endsWith(lines[1].text, "] start")) << lines[1].text;
}

// The hand-written forms: results through a callback, and an argument check.
struct Place {
    std::mutex gMutex;
    std::unique_ptr<FakeServer> mServer;
};

TEST(ForwardPattern, ResultCallbackPlaceStartsAtItsPreset) {
    Place p;
    auto call = [](FakeServer& server, int& place) {
        auto ret = server.reply<void>("getCurrentSourceInputLock", "");
        place = server.answer;
        return ret;
    };
    using tvhal_agent::StartLog;
    EXPECT_EQ(tvhal_agent::forwardInto(p.gMutex, p.mServer, StartLog::None, TVHAL_AGENT_SITE, -1, call), -1);
    p.mServer = std::make_unique<FakeServer>(p.gMutex);
    p.mServer->answer = 11;
    EXPECT_EQ(tvhal_agent::forwardInto(p.gMutex, p.mServer, StartLog::None, TVHAL_AGENT_SITE, -1, call), 11);
    // A failed transport keeps the preset even when the callback ran.
    p.mServer->transportFails = true;
    EXPECT_EQ(tvhal_agent::forwardInto(p.gMutex, p.mServer, StartLog::None, TVHAL_AGENT_SITE, -1, call), -1);
    EXPECT_TRUE(p.mServer->calls.at(0).mutexHeld);
}

TEST(ForwardPattern, FailedArgumentCheckSkipsTheCall) {
    Place p;
    p.mServer = std::make_unique<FakeServer>(p.gMutex);
    p.mServer->answer = 3;
    auto call = [](FakeServer& server) { return server.reply<int32_t>("setEdidData", ""); };
    using tvhal_agent::StartLog;
    using tvhal_agent::result::Int;
    tvhost::log::Capture capture;
    EXPECT_EQ(tvhal_agent::forwardChecked<Int>(p.gMutex, p.mServer, StartLog::s, TVHAL_AGENT_SITE,
                                               {false, StartLog::s, 0}, call), 0);
    EXPECT_TRUE(p.mServer->calls.empty());
    EXPECT_TRUE(capture.contains("] param error", "tvhal_agent"));
    EXPECT_EQ(tvhal_agent::forwardChecked<Int>(p.gMutex, p.mServer, StartLog::s, TVHAL_AGENT_SITE,
                                               {true, StartLog::s, 0}, call), 3);
    EXPECT_EQ(p.mServer->calls.size(), 1u);
}

}  // namespace
