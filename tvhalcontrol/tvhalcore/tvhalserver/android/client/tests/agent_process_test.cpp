// libtvhal_agent in a client process, against hwservicemanager and the simulated tvhal_server
// started as programs of the build tree. The agent lives as long as its process, so each case
// runs in a child process of its own: this binary started again for that one case.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <tuple>
#include <map>
#include <set>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/ServiceManagement.h>
#include <log/log_capture.h>
#include <tvhost/testing.h>

#include "CPQControl.h"
#include "PanelManager.h"
#include "PowerManager.h"
#include "PqUtils.h"
#include "SourceManager.h"
#include "VideoManager.h"
#include "energy.h"
#include "tvCoreUtils.h"
#include "TvEvent.h"
#include "agent_call.h"
#include "operation_table.h"
#include "sim_control.h"
#include "tvhalAgent.h"

namespace {

using namespace TvEvent;
using tvhal_agent_test::OperationRow;
using tvhal_agent_test::operationTable;
using tvhost::testing::waitFor;

// The simulated server answers getCurrentSourceInputLock with this source.
constexpr int kServerSource = -114;

int runTool(const std::vector<std::string>& args) {
    const pid_t pid = tvhost::testing::spawn("tvhalctl", args);
    int status = -1;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using tvhost::testing::ToolRun;

// Whether tvhalctl ARGS prints exactly `text`.
bool toolSays(const std::vector<std::string>& args, const std::string& text) {
    const ToolRun run = tvhost::testing::runTool("tvhalctl", args);
    return run.status == 0 && run.out == text;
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

// The case this process was started for, when it was started for one.
constexpr const char* kCaseVariable = "TVHAL_AGENT_PROCESS_CASE";

std::string currentCase() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

bool inCaseProcess() {
    const char* name = getenv(kCaseVariable);
    return name != nullptr && currentCase() == name;
}

// In the parent: runs the current case in a child process of its own and reports its outcome
// (its output goes to this one's); false. In that child: true, and the case runs.
bool inOwnProcess() {
    if (inCaseProcess()) return true;
    const std::string name = currentCase();
    const std::string filter = "--gtest_filter=" + name;
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(kCaseVariable, name.c_str(), 1);
        execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << name << " failed in its own process (its output is above)";
    return false;
}

class AgentProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!inCaseProcess()) return;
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
    if (!inOwnProcess()) return;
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
    if (!inOwnProcess()) return;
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
    if (!inOwnProcess()) return;
    startServer();
    tvhost::log::Capture capture;
    tvhalAgent* agent = tvhalAgent::getInstance();
    waitForControl();
    const auto registered = capture.find("setCallback:", "tvhal_agent");
    ASSERT_EQ(registered.size(), 1u);
    const std::string callback = registered[0].text.substr(registered[0].text.find("setCallback:"));

    // The replacement registers before the old server dies, so the lookup made on the death finds
    // it. Registered after, the lookup could hand out the dead server's registration until the
    // manager has dropped it, and a proxy found that way can never be linked (the library then
    // stays on it, as it must).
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
    if (!inOwnProcess()) return;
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
    if (!inOwnProcess()) return;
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
    if (!inOwnProcess()) return;
    startServer();
    tvhost::log::Capture capture;
    EventLog events;
    SourceManager::getInstance()->setTvObserver(&events);
    waitForControl();
    ASSERT_EQ(runTool({"event", "44", "1"}), 0);
    ASSERT_TRUE(waitFor([&] { return events.count() == 1; }));

    SourceManager::exitInstance();
    capture.clear();
    ASSERT_EQ(runTool({"event", "44", "1"}), 0);
    // The agent logs the notification with no observer left; the destroyed manager is not called.
    ASSERT_TRUE(waitFor([&] { return capture.contains("handle notify ,boserver:(nil)", "tvhal_agent"); }));
    EXPECT_EQ(events.count(), 1u);

    // A new manager takes over as the agent's observer.
    SourceManager::getInstance()->setTvObserver(&events);
    ASSERT_EQ(runTool({"event", "44", "1"}), 0);
    EXPECT_TRUE(waitFor([&] { return events.count() == 2; }));
    SourceManager::exitInstance();
}

// A signal-info event while the server is gone reads the source back as -1, and does not wait
// for a server to come back. The event arrives from the server while a call is held in it; the
// read-back waits behind that call for the client mutex. The process has one binder thread, the
// one delivering the event, so the death notice (and the reconnection holding the mutex) can only
// come after the read-back: it runs on the dead proxy.
TEST_F(AgentProcess, SignalInfoReadsNoSourceWithoutAServer) {
    if (!inOwnProcess()) return;
    ::android::hardware::configureRpcThreadpool(1, false /* callerWillJoin */);
    startServer();
    tvhost::log::Capture capture;
    SourceManager* manager = SourceManager::getInstance();
    tvhalAgent* agent = tvhalAgent::getInstance();
    EventLog events;
    manager->setTvObserver(&events);
    waitForControl();

    ASSERT_EQ(runTool({"hold", "8"}), 0);
    InFlight call;
    call.thread = std::thread([&] {
        call.result = agent->setSourceSwitchInput(tv_source_input_t_hidl::SOURCE_TV);
        call.done = true;
    });
    ASSERT_TRUE(waitFor([&] { return toolSays({"held"}, "1\n"); }));
    ASSERT_EQ(runTool({"event", "4", "1,2"}), 0);
    ASSERT_TRUE(waitFor([&] { return capture.contains("handle callback event msg_type 4", "zhalclient_SourceManager"); }));
    tvhost::testing::killAndWait(mServer, SIGKILL);
    mServer = -1;
    call.thread.join();
    EXPECT_EQ(call.result.load(), -1);
    // No server comes back: a read-back that waits for one fails here.
    ASSERT_TRUE(waitFor([&] { return events.count() == 1; }, std::chrono::seconds(10)))
            << "the read-back waited for a server";
    {
        std::lock_guard<std::mutex> lock(events.mMutex);
        EXPECT_EQ(events.mSignalInfo.mValue0, 1);
        EXPECT_EQ(events.mSignalInfo.mValue1, 2);
        EXPECT_EQ(events.mSignalInfo.mSourceInput, -1);
    }
    // The death notice came after the event; let the agent reconnect, so that the process does
    // not end inside its connection loop.
    ASSERT_TRUE(waitFor([&] { return countLines(capture, "reinit client .....") == 1; }));
    startServer();
    ASSERT_TRUE(waitFor([&] { return countLines(capture, "linkToDeath status: success") == 2; }));
}

// The fields of a journal answer: separated by ", " outside quotes and brackets; a quoted string
// without its quotes and escapes.
std::vector<std::string> answerFields(const std::string& answer) {
    std::vector<std::string> fields(1);
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < answer.size(); ++i) {
        const char c = answer[i];
        if (quoted) {
            if (c == '\\' && i + 1 < answer.size()) {
                const char next = answer[++i];
                fields.back() += next == 'n' ? '\n' : next == 't' ? '\t' : next;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            ++depth;
            fields.back() += c;
        } else if (c == ']') {
            --depth;
            fields.back() += c;
        } else if (depth == 0 && c == ',' && i + 1 < answer.size() && answer[i + 1] == ' ') {
            fields.emplace_back();
            ++i;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The expected output with $N, $nz1 filled in from the answer; "*" matches anything.
bool matches(const std::string& expect, const std::string& answer, const std::string& printed) {
    const std::vector<std::string> fields = answerFields(answer);
    std::vector<std::string> want;
    std::stringstream in(expect);
    for (std::string line; std::getline(in, line, '|');) want.push_back(line);
    std::vector<std::string> got;
    std::stringstream lines(printed);
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    if (want.size() != got.size()) return false;
    for (size_t i = 0; i < want.size(); ++i) {
        std::string w = want[i];
        const size_t eq = w.find('=');
        const std::string head = eq == std::string::npos ? "" : w.substr(0, eq + 1);
        std::string value = w.substr(head.size());
        if (value == "*") {
            if (got[i].rfind(head, 0) != 0) return false;
            continue;
        }
        if (value == "$nz1") {
            value = fields[0] != "0" ? "true" : "false";
        } else if (value.size() > 1 && value[0] == '$') {
            const size_t n = std::stoul(value.substr(1));
            if (n < 1 || n > fields.size()) return false;
            value = fields[n - 1];
        }
        if (got[i] != head + value) return false;
    }
    return true;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// One table over every operation, across processes: the journal shows the server operation with
// the arguments as converted, and the call gives the journal's answer (or its fixed value) with
// its outputs by its rule. The library never sends the codes it must not.
TEST_F(AgentProcess, EveryOperationCrossesAsConvertedAndAnswersByItsRule) {
    if (!inOwnProcess()) return;
    startServer();
    tvhalAgent* agent = tvhalAgent::getInstance();
    waitForControl();
    auto control = tvhal_sim::SimControl::connect(true);
    ASSERT_NE(control, nullptr);

    std::set<uint32_t> sent;
    std::vector<tvhal_sim::JournalEntry> entries;
    ASSERT_EQ(control->readJournal(&entries), ::android::OK);
    for (const auto& e : entries) sent.insert(e.code);

    const std::vector<OperationRow> table = operationTable();
    std::set<std::string> covered;
    for (const OperationRow& row : table) {
        SCOPED_TRACE(row.call);
        const std::vector<std::string> call = words(row.call);
        const tvhal_agent_call::Operation* op = tvhal_agent_call::find(call[0]);
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(covered.insert(op->name).second) << "a second row for " << op->name;
        ASSERT_EQ(control->clearJournal(), ::android::OK);
        if (!row.reply.empty()) {
            if (row.code == 320) {
                const size_t bar = row.reply.find('|');
                ASSERT_EQ(control->scriptTransactReply(std::stoi(row.reply.substr(0, bar)), row.reply.substr(bar + 1)),
                          ::android::OK);
            } else {
                ASSERT_EQ(control->scriptReply(row.code, row.reply), ::android::OK);
            }
        }
        const auto outcome = op->call(*agent, std::vector<std::string>(call.begin() + 1, call.end()), 0);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        ASSERT_EQ(control->readJournal(&entries), ::android::OK);
        std::string answer;
        if (row.code == 0) {
            EXPECT_TRUE(entries.empty());
        } else {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].code, row.code);
            EXPECT_EQ(entries[0].arguments, row.arguments);
            answer = entries[0].answer;
            sent.insert(entries[0].code);
        }
        const std::string printed = tvhal_agent_call::format(outcome);
        EXPECT_TRUE(matches(row.expect, answer, printed))
                << "answer: " << answer << "\nexpected: " << row.expect << "\nprinted:\n" << printed;
        if (!row.reply.empty()) {
            ASSERT_EQ(control->clearScripts(), ::android::OK);
        }
    }
    for (const auto& op : tvhal_agent_call::operations()) {
        EXPECT_EQ(covered.count(op.name), 1u) << op.name;
    }
    for (uint32_t never : {1u, 2u, 105u, 106u, 160u, 219u, 220u, 227u, 228u, 229u, 237u, 242u, 284u, 303u, 304u}) {
        EXPECT_EQ(sent.count(never), 0u) << "code " << never << " was sent";
    }
}

ToolRun runAgentCall(const std::vector<std::string>& args) {
    return tvhost::testing::runTool("tvhal_agent_call", args);
}

TEST_F(AgentProcess, TheToolCallsAnOperationByNameThroughTheAgent) {
    if (!inOwnProcess()) return;
    // Without a server: said so from the registry, before the agent starts waiting for one
    // (its "connecting server" lines would show that wait, which ends only at the tool's limit).
    const ToolRun alone = runAgentCall({"QVL_HAL_READ_Env", "K"});
    EXPECT_EQ(alone.status, 1) << alone.err;
    EXPECT_EQ(alone.out, "");
    EXPECT_NE(alone.err.find("tvhal_agent_call: tvhal_server is not running\n"), std::string::npos) << alone.err;
    EXPECT_EQ(alone.err.find("connecting server"), std::string::npos) << alone.err;
    EXPECT_EQ(runAgentCall({"no_such_operation"}).status, 2);
    EXPECT_EQ(runAgentCall({"QVL_HAL_READ_Env"}).status, 2);
    EXPECT_EQ(runAgentCall({"setVRRMode", "x"}).status, 2);
    EXPECT_EQ(runAgentCall({}).status, 2);
    const auto list = runAgentCall({"list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("\nQVL_HAL_READ_Env(text) -> int arg2:text\n"), std::string::npos);
    EXPECT_NE(list.out.find("\ncpq_SetBrightness@4(int, int, int, int) -> int\n"), std::string::npos);
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), long(tvhal_agent_call::operations().size()));

    startServer();
    waitForControl();
    const auto write = runAgentCall({"QVL_HAL_Write_Env", "K", "V"});
    EXPECT_EQ(write.status, 0);
    EXPECT_EQ(write.out, "0\n");
    const auto read = runAgentCall({"QVL_HAL_READ_Env", "K"});
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.out, "0\narg2=V\n");
    EXPECT_TRUE(journalHas("198 writeEnv(\"K\", \"V\") -> 0"));
    EXPECT_TRUE(journalHas("199 readEnv(\"K\") -> 0, \"V\""));
}

// The core utilities, the display managers and the energy functions in a client process.
TEST_F(AgentProcess, CoreUtilitiesAndDisplayManagersReachTheServer) {
    if (!inOwnProcess()) return;
    startServer();
    waitForControl();
    char mode[32] = {};
    EXPECT_EQ(tvCoreUtils::tvReadSysfs("/sys/class/display/mode", mode, sizeof mode), 0);
    EXPECT_STREQ(mode, "1080p60hz");
    EXPECT_EQ(VideoManager::getInstance()->setDisplayVFreq(50), 0);
    EXPECT_TRUE(toolSays({"sysfs", "/sys/class/display/mode"}, "1080p50hz\n"));
    ASSERT_EQ(runTool({"sysfs", "/sys/class/test/node", "on"}), 0);
    EXPECT_EQ(tvCoreUtils::tvReadSysfs("/sys/class/test/node", mode, sizeof mode), 0);
    EXPECT_STREQ(mode, "on");
    ASSERT_EQ(runTool({"script", "248", "0"}), 0);
    ASSERT_EQ(runTool({"script", "277", "0"}), 0);
    ASSERT_EQ(runTool({"script", "243", "-9"}), 0);
    EXPECT_EQ(PanelManager::getInstance()->QVL_HAL_PANEL_SetBacklight(40), 0);
    EXPECT_EQ(PowerManager::getInstance()->setSuspend(), 0);
    EXPECT_EQ(QVL_HAL_ENERGY_SetAnalogBacklight(7), 0);
    EXPECT_TRUE(journalHas("248 panelSetBacklight(40) -> 0"));
    EXPECT_TRUE(journalHas("277 setSuspend() -> 0"));
    EXPECT_TRUE(journalHas("243 energySetAnalogBacklight(7) -> -9"));
    EXPECT_TRUE(journalHas("195 tvWriteSysfs(\"/sys/class/display/mode\", \"1080p50hz\""));
}

// The picture-quality facade and its front end; then, with the server gone and the agent in
// its reconnect loop (holding the client mutex), the guarded and quiet operations still answer.
TEST_F(AgentProcess, ThePictureFacadeReachesTheServerAndAnswersWhileTheAgentReconnects) {
    if (!inOwnProcess()) return;
    startServer();
    waitForControl();
    tvhost::log::Capture capture;
    tvhalAgent* agent = tvhalAgent::getInstance();
    CPQControl* pq = CPQControl::getInstance();
    ASSERT_EQ(runTool({"script", "80", "0"}), 0);
    EXPECT_EQ(pq->Cpq_SetBrightness(50), 0);
    EXPECT_EQ(PqUtils::SetAutoGamma(0), 0);
    EXPECT_TRUE(journalHas("80 cpq_SetBrightness(50) -> 0"));
    EXPECT_TRUE(journalHas("94 cpq_SetGammaTbl_R([0 3 7 10 "));
    EXPECT_TRUE(journalHas("96 cpq_SetGammaTbl_B([0 3 7 10 "));

    tvhost::testing::killAndWait(mServer, SIGKILL);
    mServer = -1;
    ASSERT_TRUE(waitFor([&] { return countLines(capture, "reinit client .....") == 1; }));
    ASSERT_FALSE(agent->isConnected());
    auto answers = std::async(std::launch::async, [pq] {
        return std::make_tuple(pq->Cpq_SetBrightness(50), pq->SetLocalContrastEnable(1), PqUtils::SetAutoGamma(1),
                               pq->GetMemcVersion(nullptr, 0));
    });
    ASSERT_EQ(answers.wait_for(std::chrono::seconds(10)), std::future_status::ready)
            << "a guarded or quiet operation waited for the reconnection";
    EXPECT_EQ(answers.get(), std::make_tuple(-1, 0, 0, 1));
    startServer();
    ASSERT_TRUE(waitFor([&] { return countLines(capture, "linkToDeath status: success") == 2; }));
    waitForControl();
    ASSERT_EQ(runTool({"script", "80", "0"}), 0);
    EXPECT_EQ(pq->Cpq_SetBrightness(51), 0);
    EXPECT_TRUE(journalHas("80 cpq_SetBrightness(51) -> 0"));
}

}  // namespace
