// libtvhal_agent in a client process, against hwservicemanager and the simulated tvhal_server
// started as programs of the build tree. The agent lives as long as its process, so ctest runs
// each case in a process of its own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/ServiceManagement.h>
#include <log/log_capture.h>
#include <tvhost/testing.h>

#include "SourceManager.h"
#include "TvEvent.h"
#include "tvhalAgent.h"

namespace {

using namespace TvEvent;
using tvhost::testing::waitFor;

// The simulated server answers getCurrentSourceInputLock with this source.
constexpr int kServerSource = -114;

int runTool(const std::vector<std::string>& args) {
    const pid_t pid = tvhost::testing::spawn("tvhalctl", args);
    int status = -1;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t countLines(const tvhost::log::Capture& capture, const std::string& needle) {
    return capture.find(needle, "tvhal_agent").size();
}

// Keeps a copy of every TV event, by what its fields say.
class EventLog : public SourceManager::TvIObserver {
public:
    void onTvEvent(const CTvEv& event) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mTypes.push_back(event.mType);
        if (const auto* e = dynamic_cast<const SignalInfoEvent*>(&event)) mSignalInfo = *e;
        if (const auto* e = dynamic_cast<const SignalEvent*>(&event)) mSignal = *e;
        if (const auto* e = dynamic_cast<const VrrStatusChangeEvent*>(&event)) mVrr = *e;
        if (const auto* e = dynamic_cast<const DisplayStatusChangeEvent*>(&event)) mDisplay = *e;
        if (const auto* e = dynamic_cast<const EarcChangeEvent*>(&event)) mEarc = *e;
        if (const auto* e = dynamic_cast<const HDMIRxCECEvent*>(&event)) mCec = *e;
        if (const auto* e = dynamic_cast<const SignalMuteChangeEvent*>(&event)) mMute = *e;
        if (const auto* e = dynamic_cast<const ColorRangeChangeEvent*>(&event)) mColorRange = *e;
    }
    std::vector<int32_t> types() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTypes;
    }
    size_t count() { return types().size(); }

    std::mutex mMutex;
    std::vector<int32_t> mTypes;
    SignalInfoEvent mSignalInfo;
    SignalEvent mSignal;
    VrrStatusChangeEvent mVrr;
    DisplayStatusChangeEvent mDisplay;
    EarcChangeEvent mEarc;
    HDMIRxCECEvent mCec;
    SignalMuteChangeEvent mMute;
    ColorRangeChangeEvent mColorRange;
};

class AgentProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // The agent of an earlier case in this process would still be connected.
        static bool used = false;
        if (used) GTEST_SKIP() << "each case needs a process of its own (ctest runs them so)";
        used = true;
        mManager = tvhost::testing::spawn("hwservicemanager");
        ASSERT_TRUE(waitFor([] { return ::android::hardware::defaultServiceManager() != nullptr; }));
    }
    void TearDown() override {
        if (mServer > 0) tvhost::testing::killAndWait(mServer, SIGKILL);
        if (mManager > 0) tvhost::testing::killAndWait(mManager, SIGKILL);
    }

    void startServer(const std::vector<std::string>& args = {}) {
        mServer = tvhost::testing::spawn("tvhal_server", args);
    }
    // Waits until the server started last is the one registered as ITvhalServer/default (it
    // registers its control object first).
    void waitForRegistration() {
        const int32_t pid = mServer;
        ASSERT_TRUE(waitFor([pid] {
            int32_t registered = 0;
            auto manager = ::android::hardware::defaultServiceManager();
            if (manager == nullptr) return false;
            manager->debugDump([&](const auto& rows) {
                for (const auto& row : rows) {
                    if (std::string(row.interfaceName) == ITvhalServer::descriptor &&
                        std::string(row.instanceName) == "default") {
                        registered = row.pid;
                    }
                }
            });
            return registered == pid;
        }));
    }
    // Waits until the control object of a (re)started server answers.
    void waitForControl() {
        ASSERT_TRUE(waitFor([] { return runTool({"journal"}) == 0; }));
    }
    // Freezes the server; returns once it has stopped.
    void freezeServer() {
        ASSERT_EQ(kill(mServer, SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(waitpid(mServer, &status, WUNTRACED), mServer);
        ASSERT_TRUE(WIFSTOPPED(status));
    }
    bool journalHas(const std::string& line) {
        const pid_t pid = tvhost::testing::spawn("/bin/sh", {"-c", "\"$0\" journal | grep -qF -- \"$1\"",
                                                             tvhost::testing::binDir() + "/tvhalctl", line});
        int status = -1;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    pid_t mManager = -1;
    pid_t mServer = -1;
};

TEST_F(AgentProcess, FirstGetInstanceWaitsForALateServerAndConnectsOnce) {
    tvhost::log::Capture capture;
    startServer({"--delay-ms", "1200"});
    std::atomic<tvhalAgent*> first{nullptr};
    std::atomic<tvhalAgent*> second{nullptr};
    std::thread a([&] { first = tvhalAgent::getInstance(); });
    std::thread b([&] { second = tvhalAgent::getInstance(); });
    a.join();
    b.join();
    ASSERT_NE(first.load(), nullptr);
    EXPECT_EQ(first.load(), second.load());
    EXPECT_TRUE(first.load()->isConnected());
    // One connection sequence: each attempt logs one "connecting" line, and a pause between two.
    const size_t attempts = countLines(capture, "connecting server.... ");
    EXPECT_GE(attempts, 1u);
    EXPECT_EQ(countLines(capture, "reconnecting server....") + 1, attempts);
    EXPECT_EQ(countLines(capture, "server connected,pid:"), 1u);
    EXPECT_EQ(countLines(capture, "linkToDeath status: success"), 1u);
    EXPECT_EQ(capture.find("consctruct, this:", "tvhal_agent").size(), 1u);
    // Answers come from the server now.
    EXPECT_EQ(first.load()->getCurrentSourceInputLock(), kServerSource);
    EXPECT_TRUE(journalHas("282 setCallback(interface)"));
}

TEST_F(AgentProcess, TwoSourceManagerFirstUsesMakeOneManagerAndOneConnection) {
    tvhost::log::Capture capture;
    startServer({"--delay-ms", "300"});
    std::atomic<SourceManager*> first{nullptr};
    std::atomic<SourceManager*> second{nullptr};
    std::thread a([&] { first = SourceManager::getInstance(); });
    std::thread b([&] { second = SourceManager::getInstance(); });
    a.join();
    b.join();
    ASSERT_NE(first.load(), nullptr);
    EXPECT_EQ(first.load(), second.load());
    EXPECT_EQ(countLines(capture, "server connected,pid:"), 1u);
    EXPECT_EQ(capture.find("setSourceStateObserver", "tvhal_agent").size(), 1u);
}

// The server frozen with a call of the agent in flight, then killed: the call holds the client
// mutex from its start line until its transport fails, so the death comes mid-call.
struct InFlight {
    std::atomic<bool> done{false};
    std::atomic<int> result{0};
    std::thread thread;
};

TEST_F(AgentProcess, ReconnectsAfterEachDeathWithTheSameCallback) {
    startServer();
    tvhost::log::Capture capture;
    tvhalAgent* agent = tvhalAgent::getInstance();
    waitForControl();
    const auto registered = capture.find("setCallback:", "tvhal_agent");
    ASSERT_EQ(registered.size(), 1u);
    const std::string callback = registered[0].text.substr(registered[0].text.find("setCallback:"));

    // The replacement registers before the old server dies: the lookup here hands out a dead
    // server's registration until the manager has dropped it, and a proxy found that way can
    // never be linked (the library then stays on it, as it must).
    for (int death = 1; death <= 2; ++death) {
        SCOPED_TRACE(death);
        const pid_t old = mServer;
        freezeServer();
        InFlight call;
        if (death == 2) {
            // A call in flight when the server dies: it holds the client mutex from its start
            // line until its transport fails.
            const size_t starts = countLines(capture, "[setSourceSwitchInput:");
            call.thread = std::thread([&] {
                call.result = agent->setSourceSwitchInput(tv_source_input_t_hidl::SOURCE_HDMI2);
                call.done = true;
            });
            ASSERT_TRUE(waitFor([&] { return countLines(capture, "[setSourceSwitchInput:") > starts; }));
        }
        startServer();
        waitForRegistration();
        tvhost::testing::killAndWait(old, SIGKILL);
        if (death == 2) {
            call.thread.join();
            EXPECT_EQ(call.result.load(), -1);
        }
        ASSERT_TRUE(waitFor([&] { return countLines(capture, "reinit client .....") == size_t(death); }));
        EXPECT_EQ(countLines(capture, "server died,connect disconnected"), size_t(death));
        ASSERT_TRUE(waitFor([&] { return countLines(capture, "setCallback:") == size_t(death) + 1; }));
        ASSERT_TRUE(waitFor([&] { return agent->isConnected(); }));
        EXPECT_EQ(agent->getCurrentSourceInputLock(), kServerSource);
        // The same callback object went to the new server, and its death was linked.
        const auto again = capture.find("setCallback:", "tvhal_agent");
        EXPECT_EQ(again.back().text.substr(again.back().text.find("setCallback:")), callback);
        EXPECT_TRUE(waitFor([&] { return countLines(capture, "linkToDeath status: success") == size_t(death) + 1; }));
        EXPECT_TRUE(journalHas("282 setCallback(interface)"));
    }
    // One callback object for the life of the process.
    EXPECT_EQ(capture.find("consctruct, this:", "tvhal_agent").size(), 1u);
}

// One notification per code from tvhalctl, through the server's notifyCallback into the
// library, each with its right count, one with a wrong count and one empty.
TEST_F(AgentProcess, EventTableThroughTheServer) {
    startServer();
    SourceManager* manager = SourceManager::getInstance();
    EventLog events;
    manager->setTvObserver(&events);
    waitForControl();

    const struct {
        std::vector<std::string> args;
        bool delivered;
    } notifications[] = {
        {{"event", "28", "1,2"}, false},  // wrong count
        {{"event", "10"}, false},         // empty list
        {{"event", "42", "1"}, false},    // no event class
        {{"event", "4", "6,7"}, true},
        {{"event", "11", "16,32,48"}, true},
        {{"event", "26", "300,1,2,3,4"}, true},
        {{"event", "29", "7,1,0,257"}, true},
        {{"event", "38", "12"}, true},
        {{"event", "39", "2,9"}, true},
        {{"event", "41", "1,3,10,11,268"}, true},
        {{"event", "44", "0", "a,b"}, true},
    };
    std::vector<int32_t> expected;
    for (const auto& n : notifications) {
        ASSERT_EQ(runTool(n.args), 0);
        if (n.delivered) expected.push_back(std::stoi(n.args[1]));
    }
    // Oneway calls from one server thread arrive in order; wait for the last.
    ASSERT_TRUE(waitFor([&] { return events.count() >= expected.size(); }));
    EXPECT_EQ(events.types(), expected);

    std::lock_guard<std::mutex> lock(events.mMutex);
    EXPECT_EQ(events.mSignalInfo.mValue0, 6);
    EXPECT_EQ(events.mSignalInfo.mValue1, 7);
    EXPECT_EQ(events.mSignalInfo.mSourceInput, kServerSource);
    EXPECT_EQ(events.mCec.mCount, 3);
    EXPECT_EQ(events.mCec.mData[2], 48);
    EXPECT_EQ(events.mCec.mData[3], 0);
    EXPECT_EQ(events.mSignal.mValue0, 44);
    EXPECT_EQ(events.mSignal.mValue4, 4);
    EXPECT_EQ(events.mVrr.mValue0, 7);
    EXPECT_EQ(events.mVrr.mValue3, 1);
    EXPECT_EQ(events.mColorRange.mValue0, 12);
    EXPECT_TRUE(events.mDisplay.mStatus);
    EXPECT_EQ(events.mDisplay.mValue1, 9);
    EXPECT_EQ(events.mEarc.mValue0, 1);
    EXPECT_EQ(events.mEarc.mCount, 3);
    EXPECT_EQ(events.mEarc.mData[2], 12);
    EXPECT_FALSE(events.mMute.mStatus);
}

// The agent hands the strings of a notification on unchanged.
class StateLog : public tvhalAgent::ISourceStateObserver {
public:
    void onStateChange(int type, std::vector<int> ints, std::vector<std::string> strings) override {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back({type, std::move(ints), std::move(strings)});
    }
    struct Seen {
        int type;
        std::vector<int> ints;
        std::vector<std::string> strings;
    };
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }
    std::mutex mutex;
    std::vector<Seen> seen;
};

TEST_F(AgentProcess, NotificationsReachTheObserverWithTheirStrings) {
    startServer();
    tvhalAgent* agent = tvhalAgent::getInstance();
    StateLog log;
    agent->setSourceStateObserver(&log);
    waitForControl();
    ASSERT_EQ(runTool({"event", "5"}), 0);                     // no ints: dropped
    ASSERT_EQ(runTool({"event", "5", "", "x,y"}), 0);          // strings only: dropped
    ASSERT_EQ(runTool({"event", "99", "1,-2", "b,,a"}), 0);
    ASSERT_TRUE(waitFor([&] { return log.count() >= 1; }));
    agent->setSourceStateObserver(nullptr);
    std::lock_guard<std::mutex> lock(log.mutex);
    ASSERT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(log.seen[0].type, 99);
    EXPECT_EQ(log.seen[0].ints, (std::vector<int>{1, -2}));
    EXPECT_EQ(log.seen[0].strings, (std::vector<std::string>{"b", "", "a"}));
}

TEST_F(AgentProcess, AfterExitInstanceAnEventCallsNothing) {
    startServer();
    tvhost::log::Capture capture;
    EventLog events;
    SourceManager::getInstance()->setTvObserver(&events);
    waitForControl();
    ASSERT_EQ(runTool({"event", "44", "1"}), 0);
    ASSERT_TRUE(waitFor([&] { return events.count() == 1; }));

    SourceManager::exitInstance();
    ASSERT_EQ(runTool({"event", "44", "1"}), 0);
    // The agent logs the notification with no observer left; the destroyed manager is not called.
    ASSERT_TRUE(waitFor([&] { return capture.contains("handle notify ,boserver:0", "tvhal_agent") ||
                                     capture.contains("handle notify ,boserver:(nil)", "tvhal_agent"); }));
    EXPECT_EQ(events.count(), 1u);

    // A new manager takes over as the agent's observer.
    SourceManager::getInstance()->setTvObserver(&events);
    ASSERT_EQ(runTool({"event", "44", "1"}), 0);
    EXPECT_TRUE(waitFor([&] { return events.count() == 2; }));
    SourceManager::exitInstance();
}

// A signal-info event while the server is gone reads the source back as -1. The read-back waits
// behind a call in flight on the frozen server; when the server is killed it runs either on the
// dead proxy or in the gap before the reconnect (-1), or, if the reconnect takes the mutex
// first, it is answered by the restarted server.
TEST_F(AgentProcess, SignalInfoReadsNoSourceWithoutAServer) {
    startServer();
    tvhost::log::Capture capture;
    SourceManager* manager = SourceManager::getInstance();
    tvhalAgent* agent = tvhalAgent::getInstance();
    EventLog events;
    manager->setTvObserver(&events);
    waitForControl();

    freezeServer();
    InFlight call;
    call.thread = std::thread([&] { call.result = agent->setSourceSwitchInput(tv_source_input_t_hidl::SOURCE_TV); });
    ASSERT_TRUE(waitFor([&] { return countLines(capture, "[setSourceSwitchInput:") > 0; }));
    InFlight event;
    event.thread = std::thread([&] {
        manager->onStateChange(4, {1, 2}, {});
        event.done = true;
    });
    tvhost::testing::killAndWait(mServer, SIGKILL);
    mServer = -1;
    call.thread.join();
    EXPECT_EQ(call.result.load(), -1);
    const bool answeredWithoutServer = waitFor([&] { return event.done.load(); }, std::chrono::seconds(3));
    if (!answeredWithoutServer) startServer();
    event.thread.join();
    ASSERT_EQ(events.count(), 1u);
    EXPECT_EQ(events.mSignalInfo.mValue0, 1);
    EXPECT_EQ(events.mSignalInfo.mSourceInput, answeredWithoutServer ? -1 : kServerSource);
}

}  // namespace
