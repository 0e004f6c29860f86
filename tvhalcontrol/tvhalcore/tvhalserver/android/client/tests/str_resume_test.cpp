// StrManager: the wait for the resume (the property set from another process, the wake-up
// mode, the suspend-finished node), the resume sequence on its own named thread and its later
// steps, and the RTC wake-up that keeps waiting; sleeps recorded and skipped.
#include <dirent.h>
#include <sys/wait.h>

#include <cutils/properties.h>
#include <tvhost/oscalls/sim/simulated_os.h>
#include <tvhost/testing.h>

#include <atomic>
#include <fstream>
#include <stdexcept>

#include "StrManager.h"
#include "agent_fixture.h"

namespace tvhal_agent_test {
namespace {

using namespace std::chrono_literals;
using tvhost::log::Capture;
using tvhost::testing::waitFor;

// Server-side path whose text must be exactly "1" before a resume can end the wait; the cases
// write it through setNode.
constexpr const char* kFinishedNode = "/sys/class/tarvo_pm/is_suspend_finish";

// Gives "<unset>" both for a property that was never written and for one set to the empty string,
// because property_get falls back to its default when the value has no length. Clearing a property
// in SetUp therefore reads back as "<unset>".
std::string property(const char* name) {
    char value[PROPERTY_VALUE_MAX] = {};
    property_get(name, value, "<unset>");
    return value;
}

// The names of this process's threads.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return names;
    while (dirent* entry = readdir(tasks)) {
        // Skips "." and "..", leaving one numeric directory per thread. A thread that ends before
        // its comm file is opened just adds an empty name, which no expectation looks for.
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    closedir(tasks);
    return names;
}

// Runs waitStrResume on the test's own thread and steers it from inside its pauses: the sleep hook
// changes properties and nodes between two polls, so no second thread or real delay is needed. The
// simulated OS records and skips the sleeps, and the server's map stands for sysfs. When the wait
// returns, the resume sequence may still be running on its own thread, so a case has to pass
// resumeEnded before it checks what that sequence leaves behind.
class StrResumeTest : public AgentTest {
protected:
    void SetUp() override {
        AgentTest::SetUp();
        os.skipSleeps(true);
        // A null hook still installs the counting wrapper, so cases that steer nothing are bounded
        // as well.
        setSleepHook(nullptr);
        // The manager is a single instance shared by the cases, so its status and first-line flag
        // are put back by hand; otherwise they would carry over from the case before.
        strManager = StrManager::GetInstance();
        strManager->setStatus(STR_STATE_NONE);
        strManager->setFirstLineinOpen(false);
        // The properties also outlast a case. A "resume" left in sys.suspend.state, for one, would
        // end the next wait at its first poll.
        for (const char* name : {"sys.suspend.state", "sys.zep.powerstatus", "qvl.hal.wakeup",
                                 "persist.sys.fpp_suspend", "sys.fpp_suspend.state"}) {
            property_set(name, "");
        }
    }

    void setNode(const std::string& path, const std::string& value) {
        // The map is shared with the server's handling of calls, which can come from the resume
        // thread, so tests touch it only under the server's mutex.
        std::lock_guard<std::mutex> lock(server->mMutex);
        server->mSysfs[path] = value;
    }
    std::string node(const std::string& path) {
        std::lock_guard<std::mutex> lock(server->mMutex);
        auto it = server->mSysfs.find(path);
        return it == server->mSysfs.end() ? "<unset>" : it->second;
    }
    // Waits for the resume thread to end its sequence.
    bool resumeEnded(const Capture& capture) {
        // The end is recognised by the sequence's last log line, so the capture must already be
        // open when waitStrResume starts the thread. The cases here create it before that call.
        return waitFor([&] { return capture.contains("StrResumeThreadFunc end\n", "StrManager"); });
    }

    // The wait polls for ever; with its sleeps skipped, a resume the code fails to see would spin
    // (and log) until the test is killed. Past a bound the case fails, and the throw ends the wait.
    void setSleepHook(std::function<void(std::chrono::microseconds)> hook) {
        // The simulated OS calls a copy of the hook, so the count lives in the fixture.
        mSleepsSeen = 0;
        // The case's own hook runs first and the count follows, so a hook can still act on the
        // sleep that reaches the bound. Sleeps 1 to 9999 return normally and the 10000th fails the
        // case.
        os.setSleepHook([this, hook = std::move(hook)](std::chrono::microseconds duration) {
            if (hook) hook(duration);
            if (++mSleepsSeen < kSleepBound) return;
            ADD_FAILURE() << "the wait for the resume did not end within " << kSleepBound << " sleeps";
            throw std::runtime_error("wait for the resume abandoned");
        });
    }

    static constexpr int kSleepBound = 10000;
    // Atomic because the hook runs on whichever thread sleeps, not just the one inside
    // waitStrResume.
    std::atomic<int> mSleepsSeen{0};
    tvhost::os::sim::SimulatedOs os;
    StrManager* strManager = nullptr;
};

TEST_F(StrResumeTest, AResumeSetFromAnotherProcessStartsTheResumeSequenceWithinOnePoll) {
    // Needed for the wait to accept the resume; with "0" here the resume would be consumed and the
    // polling would go on.
    setNode(kFinishedNode, "1");
    {
        std::lock_guard<std::mutex> lock(server->mMutex);
        server->mWatchdogOn = true;
    }
    // At the first poll's pause another process says the system resumed.
    bool said = false;
    setSleepHook([&said](std::chrono::microseconds duration) {
        // Acts once, and only at the 50 ms pause between polls; sleeps of other lengths pass
        // through. The flag is set before the spawn so that later pauses do not start a second
        // setprop.
        if (said || duration != 50ms) return;
        said = true;
        const pid_t pid = tvhost::testing::spawn("setprop", {"sys.suspend.state", "resume"});
        // Waiting for the child makes sure the property is written before the pause ends, so the
        // very next poll must see it and the count of one sleep is exact.
        waitpid(pid, nullptr, 0);
    });
    // Calls of tvWriteSysfs wait in the server: the resume thread stops at its first one.
    server->hold(195);
    Capture capture;
    EXPECT_EQ(strManager->waitStrResume(), 0);
    EXPECT_EQ(os.sleepsOf(50ms), 1u) << "returned at the poll after the resume";
    // The wait takes the resume out of the property as it accepts it, so the same resume cannot be
    // seen twice.
    EXPECT_EQ(property("sys.suspend.state"), "none");
    EXPECT_EQ(property("sys.fpp_suspend.state"), "end");
    EXPECT_TRUE(strManager->getFirstLineinOpen());
    EXPECT_TRUE(capture.contains("resume ing....."));

    // Once the server holds a call, the resume thread is known to exist and to be stopped, which
    // makes the listing of thread names below free of races.
    ASSERT_TRUE(waitFor([&] { return server->held() == 1; }));
    const auto names = threadNames();
    // Linux keeps at most 15 characters of a thread name, and this one has exactly 15.
    EXPECT_NE(std::find(names.begin(), names.end(), "QvlStrResumeThr"), names.end());
    // Drops the calls made by the wait itself, such as its reads of the finished node, so the list
    // below holds only the resume sequence. It must come before the release, or the thread could
    // already have added calls that would then be lost.
    server->clearJournal();
    server->release();
    ASSERT_TRUE(resumeEnded(capture));

    std::vector<std::string> calls;
    for (const auto& entry : journal()) calls.push_back(entry.name + "(" + entry.arguments + ")");
    // The order is part of the check: input_state is "1" before the other steps and returns to "0"
    // only after the backlight is on and the finished node is reset. The stimer write follows
    // wdgGetOnOff because the watchdog was switched on above.
    EXPECT_EQ(calls, (std::vector<std::string>{
                             "tvWriteSysfs(\"/sys/class/tarvo_pm/input_state\", \"1\")",
                             "getWakeUpMode()",
                             "tvWriteSysfs(\"/sys/class/remote/qvremote/wake_event\", \"1\")",
                             "panelSetBacklight(1)",
                             "tvWriteSysfs(\"/sys/class/tarvo_pm/is_suspend_finish\", \"0\")",
                             "tvWriteSysfs(\"/sys/class/tarvo_pm/input_state\", \"0\")",
                             "wdgGetOnOff()",
                             "tvWriteSysfs(\"/sys/class/watchdog/watchdog0/stimer\", \"off\")",
                             "writeEnv(\"ubootenv.var.suspend\", \"off\")",
                     }));
    EXPECT_EQ(strManager->getStatus(), STR_STATE_RESUMED);
    EXPECT_EQ(property("sys.zep.powerstatus"), "wakeup");
    EXPECT_EQ(property("qvl.hal.wakeup"), "default");
    EXPECT_EQ(property("persist.sys.fpp_suspend"), "off");
    EXPECT_TRUE(capture.contains("wake_up_mode = 1"));
}

TEST_F(StrResumeTest, WithTheWatchdogOffItsNodeIsLeftAlone) {
    setNode(kFinishedNode, "1");
    // Set before the wait begins, so the first poll finds it and no pause is taken.
    ASSERT_EQ(property_set("sys.suspend.state", "resume"), 0);
    Capture capture;
    EXPECT_EQ(strManager->waitStrResume(), 0);
    EXPECT_EQ(os.sleepsOf(50ms), 0u) << "resumed at the first poll";
    ASSERT_TRUE(resumeEnded(capture));
    EXPECT_EQ(node("/sys/class/watchdog/watchdog0/stimer"), "<unset>");
    EXPECT_EQ(property("persist.sys.fpp_suspend"), "off");
}

TEST_F(StrResumeTest, AnRtcWakeUpSettlesResetsTheNodeAndKeepsWaiting) {
    setNode(kFinishedNode, "1");
    // Mode 3 is the one the wait treats as a wake-up by the clock; the hook later changes it to 1
    // so that the second resume counts as the user's.
    server->setWakeUpMode(3);
    struct Seen {
        int polls = 0;
        bool rtcSeen = false;
        std::string nodeAfterSettling;
        std::string cause;
    } seen;
    Capture capture;
    // A whole cycle of polls passes, then a resume by the clock; after its settling time a
    // resume by the user ends the wait.
    setSleepHook([&](std::chrono::microseconds duration) {
        // The 5 s sleep is the settling time. It is kept out of the poll count and only marks that
        // the clock branch was taken.
        if (duration == 5s) {
            seen.rtcSeen = true;
            return;
        }
        ++seen.polls;
        // The 21st pause lies just past one full cycle of 20 polls, so the per-cycle log line has
        // been written once before the first resume arrives.
        if (seen.polls == 21) {
            property_set("sys.suspend.state", "resume");
        } else if (seen.rtcSeen && seen.nodeAfterSettling.empty()) {
            // This is the first poll pause after the settling, where the node and the cause can be
            // seen before the second resume changes them. Storing the node's text also keeps this
            // branch from running again.
            seen.nodeAfterSettling = node(kFinishedNode);
            seen.cause = property("qvl.hal.wakeup");
            EXPECT_FALSE(capture.contains("StrResumeThreadFunc Running")) << "no resume thread";
            server->setWakeUpMode(1);
            // The clock branch has put the node back to "0", so it must be "1" again or the second
            // resume would be consumed without ending the wait.
            setNode(kFinishedNode, "1");
            property_set("sys.suspend.state", "resume");
        }
    });
    EXPECT_EQ(strManager->waitStrResume(), 0);
    EXPECT_TRUE(seen.rtcSeen);
    EXPECT_EQ(os.sleepsOf(5s), 1u);
    EXPECT_EQ(seen.nodeAfterSettling, "0");
    EXPECT_EQ(seen.cause, "RTC_WAKEUP");
    EXPECT_TRUE(capture.contains("RTC_WAKEUP", "StrManager"));
    // There are 22 poll pauses in all, 21 up to the first resume and one after settling, which is
    // more than one cycle of 20 and less than two.
    EXPECT_EQ(capture.find("waitStrResume,enter wait resume loop, getSysSuspendStatus is 0\n").size(), 1u)
            << "one line per cycle of 20 polls";
    ASSERT_TRUE(resumeEnded(capture));
    EXPECT_EQ(property("qvl.hal.wakeup"), "default");
}

TEST_F(StrResumeTest, AResumeBeforeTheNodeSaysFinishedIsConsumedAndTheWaitGoesOn) {
    setNode(kFinishedNode, "0");
    int polls = 0;
    setSleepHook([&](std::chrono::microseconds) {
        ++polls;
        // This resume comes while the node still says "0". The poll after it must reset the
        // property and continue, which the third pause confirms before giving a resume that
        // counts.
        if (polls == 1) property_set("sys.suspend.state", "resume");
        if (polls == 3) {
            EXPECT_EQ(property("sys.suspend.state"), "none") << "consumed";
            setNode(kFinishedNode, "1");
            property_set("sys.suspend.state", "resume");
        }
    });
    Capture capture;
    EXPECT_EQ(strManager->waitStrResume(), 0);
    // The second resume is set during pause 3 and taken by the poll right after it, so a fourth
    // pause would mean it was missed.
    EXPECT_EQ(polls, 3);
    ASSERT_TRUE(resumeEnded(capture));
}

TEST_F(StrResumeTest, InputStateAndTheFinishedNode) {
    struct Input {
        input_state state;
        const char* written;
    };
    // Only INPUT_STATE_DONE writes "0"; any other value, here the cast 0 as well, is written as
    // "1".
    for (const Input& i : {Input{INPUT_STATE_DONE, "0"}, Input{INPUT_STATE_RESUMING, "1"},
                           Input{static_cast<input_state>(0), "1"}}) {
        EXPECT_EQ(setInputState(i.state), 0);
        EXPECT_EQ(node("/sys/class/tarvo_pm/input_state"), i.written);
    }
    struct Finished {
        const char* text;
        int finished;
    };
    // The whole text is compared and nothing is trimmed, so "11" and a "1" with a newline both
    // count as not finished.
    for (const Finished& f : {Finished{"1", 1}, Finished{"0", 0}, Finished{"11", 0}, Finished{"1\n", 0}}) {
        setNode(kFinishedNode, f.text);
        EXPECT_EQ(isSuspendFinish(), f.finished) << f.text;
    }
    // A long server text stays within the read buffer.
    setNode(kFinishedNode, std::string(100, '1'));
    EXPECT_EQ(isSuspendFinish(), 0);
    disconnect();
    // Without a server there is no text to compare, and the answer falls to "not finished", which
    // keeps a wait going rather than ending it.
    EXPECT_EQ(isSuspendFinish(), 0);
    EXPECT_EQ(setInputState(INPUT_STATE_DONE), 0) << "the write's result is 0 whatever happened";
}

}  // namespace
}  // namespace tvhal_agent_test
