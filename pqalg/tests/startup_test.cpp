// Start-up and alive watch, counted through the sleep hook of the OS stand-in: each sleep of the
// main thread is seen (and acted on) instead of waited for.
#include <log/log_capture.h>
#include <zhal/zhal_sim.h>
#include <zutils/zutils_sim.h>

#include <string>
#include <vector>

#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_hdr_mgr.h"
#include "alg_hdr_state.h"
#include "alg_startup.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::PqalgTest;
using zhal_sim::Call;
namespace pq = zutils_sim::pq;

// One sleep of the main thread: how long, and in which phase of start-up it came.
struct Sleep {
    uint32_t ms;
    int phase;  // 0 configuration, 1 registration, 2 after start-up
    // Calls to register the tvinput callback made so far when this sleep began, failed ones
    // included.
    int tvinputRegistrations;
};

class Startup : public PqalgTest {
protected:
    void SetUp() override {
        PqalgTest::SetUp();
        zutils_sim::setSleepHook([this](uint32_t ms) {
            // The phase is read from what has been logged so far. "loop2=" is tested first because
            // the log still holds "loop1=" by then. Clearing the log therefore puts later sleeps
            // back into phase 0.
            int phase = log.contains("loop2=") ? 2 : log.contains("loop1=") ? 1 : 0;
            sleeps.push_back({ms, phase, zhal_sim::calls(Call::AddTvinputCallback)});
            // The sleep is recorded before the case acts on it, so its registration count excludes
            // anything onSleep sets off.
            if (onSleep) onSleep(sleeps.back());
        });
    }
    void TearDown() override {
        zutils_sim::setSleepHook(nullptr);
        PqalgTest::TearDown();
    }

    int sleepsIn(int phase) const {
        int n = 0;
        for (const Sleep &s : sleeps) n += s.phase == phase;
        return n;
    }
    size_t count(const std::string &text) const { return log.find(text).size(); }

    tvhost::log::Capture log;
    std::vector<Sleep> sleeps;
    std::function<void(const Sleep &)> onSleep;
};

TEST_F(Startup, ConfigurationFailingEveryTimeIsTried102TimesThenStartUpGoesOn) {
    // Without a project id each attempt fails and logs one "can not get pid" line, which makes the
    // log a count of the attempts.
    zutils_sim::setProjectId(std::nullopt);
    alg_startup();
    EXPECT_EQ(count("can not get pid  set default 0"), 102u);
    // Passes 0 to 101 are 102 attempts with a sleep between neighbours, so 101 sleeps, and loop1
    // ends at 101.
    EXPECT_EQ(sleepsIn(0), 101);
    // This covers the registration sleeps too, as the list holds both phases.
    for (const Sleep &s : sleeps) EXPECT_EQ(s.ms, 100u);
    EXPECT_TRUE(log.contains("loop1=101, tag20241204"));
    EXPECT_EQ(g_dbc_run_state, DBC_STATE_RUN) << "the threads started anyway";
}

TEST_F(Startup, ConfigurationAtOnceNeedsNoSleep) {
    pqalg_test::IniChain().install();
    alg_startup();
    EXPECT_EQ(sleepsIn(0), 0);
    auto loop1 = log.find("loop1=");
    ASSERT_EQ(loop1.size(), 1u);
    // rfind with position 0 is a prefix test. The source line number that follows is left open, so
    // moving code in the daemon does not break the case.
    EXPECT_EQ(loop1[0].text.rfind("main, line=", 0), 0u);
    EXPECT_NE(loop1[0].text.find(", loop1=0, tag20241204"), std::string::npos);
}

TEST_F(Startup, WithoutEvent26AllFiftyTwoPassesRunAndTheCallbackRegistersOnce) {
    pqalg_test::IniChain().install();
    alg_startup();
    // Passes 0 to 51 with a sleep between neighbours: 51 sleeps, and loop2 ends at 51.
    EXPECT_EQ(sleepsIn(1), 51);
    EXPECT_EQ(pq::registrations(), 1);
    EXPECT_EQ(zhal_sim::calls(Call::AddTvinputCallback), 1);
    EXPECT_EQ(zhal_sim::calls(Call::AddDisplayCallback), 1);
    EXPECT_TRUE(log.contains("loop2=51"));
    // The HDR side was set up before the registration and its thread started after it.
    auto mapSo = log.find("enter [alg_hdr_map_so]");
    auto panel = log.find("alg_video_set_hdr_panel_data success");
    ASSERT_EQ(mapSo.size(), 1u);
    ASSERT_EQ(panel.size(), 1u);
    // In these flags 0 means usable.
    EXPECT_EQ(hdr_feature_flags.mapping_hdr_en, 0) << "the libraries were loaded";
    EXPECT_EQ(alg_hdr_mgr_state(), HDR_MGR_RUN);
    // The thread runs on its own time, so the case waits for its first sleep, which shows that it
    // really ran and not only that the state was set.
    EXPECT_TRUE(tvhost::testing::waitFor([] { return zutils_sim::sleeps("hdr_mgr_main") >= 1; }));
    EXPECT_EQ(g_ls_mgr_state, DBC_STATE_RUN);
    EXPECT_EQ(g_dbc_run_state, DBC_STATE_RUN);
    EXPECT_EQ(g_oc_mgr_state, DBC_STATE_RUN);
}

// Event 26 arrives during the first registration sleep; tvinput fails twice.
TEST_F(Startup, RegistrationEndsWithEvent26AndRetriesOnlyTheFailedTvHal) {
    pqalg_test::IniChain().install();
    zhal_sim::script(Call::AddTvinputCallback, -1);
    zhal_sim::script(Call::AddTvinputCallback, -1);
    onSleep = [](const Sleep &s) {
        if (s.phase != 1) return;
        pq::postEvent(26, {1});
        // Waiting until the event is handled makes its effect certain before the next pass starts.
        ASSERT_TRUE(pq::waitIdle());
    };
    alg_startup();
    // Event 26 is in after pass 0, yet pass 1 does not end the loop because tvinput failed again;
    // pass 2 does. The assertion also guards the two indexes below, which are registration sleeps
    // since the configuration needed none.
    ASSERT_EQ(sleepsIn(1), 2);
    EXPECT_EQ(sleeps[0].tvinputRegistrations, 1) << "pass 0";
    EXPECT_EQ(sleeps[1].tvinputRegistrations, 2) << "pass 1";
    EXPECT_EQ(zhal_sim::calls(Call::AddTvinputCallback), 3) << "pass 2, and never again";
    EXPECT_EQ(zhal_sim::calls(Call::AddDisplayCallback), 1);
    EXPECT_EQ(pq::registrations(), 1);
    EXPECT_TRUE(log.contains("loop2=2"));
    EXPECT_EQ(count("zhal_tvinput_add_callback failed,  ret =-1"), 2u);
}

// Runs start-up to its end first, so each case begins with one registered callback and an empty
// log.
class AliveWatch : public Startup {
protected:
    void SetUp() override {
        Startup::SetUp();
        pqalg_test::IniChain().install();
        onSleep = [this](const Sleep &s) {
            if (s.phase == 1) {
                pq::postEvent(26, {1});
            }
            // Lets the answer to a ping arrive before the sleep ends; otherwise a slow answer
            // could count as a missed one.
            ASSERT_TRUE(pq::waitIdle());
            // Only the watch sleeps 2000 ms, start-up sleeps 100 ms, so this length marks a round.
            if (s.ms != 2000) return;
            ++round;
            if (duringWatch) duringWatch(round);
        };
        alg_startup();
        // Drops start-up's lines from the counts below. It also returns the phase to 0, so the
        // hook posts no event 26 during the watch.
        log.clear();
    }
    int pings() const {
        int n = 0;
        // A ping is a write of id 4 without data.
        for (const auto &w : pq::writes()) n += w.id == 4 && w.data.empty();
        return n;
    }
    int round = 0;
    std::function<void(int)> duringWatch;
};

TEST_F(AliveWatch, AnsweredPingsRegisterNothing) {
    alg_alive_watch(3);
    EXPECT_EQ(round, 3);
    EXPECT_EQ(pings(), 3);
    for (const auto &line : log.lines()) EXPECT_NE(line.priority, 6) << line.text;
    EXPECT_EQ(pq::registrations(), 1);
    EXPECT_EQ(alg_get_alive_test(), 0u);
}

// The service restarts during the first round: the second ping goes unanswered, and the callback
// is registered again at the end of that round, one 2 s sleep after the missed ping.
TEST_F(AliveWatch, AServiceRestartIsRepairedAtTheEndOfTheMissedRound) {
    std::vector<int> registrationsAfterRound;
    duringWatch = [&](int r) {
        // The count is taken during the round's sleep, before the callbacks are dropped: 1 in
        // round 1, still 1 in round 2 while the ping is missed, and 2 in round 3 after the repair.
        registrationsAfterRound.push_back(pq::registrations());
        if (r == 1) pq::dropCallbacks();
    };
    alg_alive_watch(3);
    EXPECT_EQ(registrationsAfterRound, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(count("PQALG_GET_DISPLAY_ALIVE error! add callback again"), 1u);
    EXPECT_EQ(count("callback_reg_status = 0"), 1u);
    EXPECT_EQ(pq::registrations(), 2);
    EXPECT_EQ(alg_get_alive_test(), 0u) << "the third ping was answered";
}

TEST_F(AliveWatch, ADeafServiceIsRegisteredAgainEveryRound) {
    pq::setDeaf(true);
    alg_alive_watch(2);
    EXPECT_EQ(count("PQALG_GET_DISPLAY_ALIVE error! add callback again"), 2u);
    // One registration from start-up plus one for each of the two unanswered rounds.
    EXPECT_EQ(pq::registrations(), 3);
}

}  // namespace
