// The master-volume fade against the simulated audio server's HAL log, on a clock the test moves:
// init defaults, when the unmute comes, raised timeouts, the system mute, uninit, an init over a
// worker the first 0x1001 left running, and the settle wait of the effect commands. Then, on the
// steady clock, loops that race starts and stops against the worker's waits.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <log/log_capture.h>
#include <media/AudioSystem.h>
#include <tvhost/testing.h>

#include "SysAudioBridge.h"
#include "audio_fade.h"
#include "audio_fade_clock.h"
#include "audio_test_env.h"
#include "manual_fade_clock.h"
#include "server_fixture.h"
#include "sysaudio_test_support.h"

namespace {

using audio_test::serverRequest;
using sysaudio_test::ManualFadeClock;
using sysaudio_test::runBounded;
using sysaudio_test::runCmd;
using tvhost::testing::waitFor;

constexpr const char* kMute = "cmd_aed_master_volume_mute=1";
constexpr const char* kUnmute = "cmd_aed_master_volume_mute=0";

// A copy of the record's fields, taken under its lock.
struct FadeFields {
    bool is_system_mute, is_current_mute, is_fade_inited;
    int32_t fade_status;
    uint32_t default_timeout_ms, current_timeout_ms, wait_stable_time_ms;
};

FadeFields fadeFields() {
    aed_master_volume_fade_s& fade = gAedMasterVolumeFade;
    std::lock_guard<std::mutex> lock(fade.lock);
    return {fade.is_system_mute, fade.is_current_mute, fade.is_fade_inited, fade.fade_status,
            fade.default_timeout_ms, fade.current_timeout_ms, fade.wait_stable_time_ms};
}

class FadeTest : public sysaudio_test::ServerTest {
  protected:
    // Ends the worker before the test's clock goes.
    void TearDown() override { sysaudio_test::resetSysAudio(); }

    // The writes of the fade's key, in order.
    std::vector<std::string> muteWrites() {
        std::vector<std::string> writes;
        for (const std::string& line : halLog()) {
            if (line.rfind("cmd_aed_master_volume_mute=", 0) == 0) writes.push_back(line);
        }
        return writes;
    }
    size_t countLog(const std::string& needle) { return log.find(needle, "SysAudioBridge").size(); }
};

// On the test's clock.
class Fade : public FadeTest {
  protected:
    void SetUp() override {
        FadeTest::SetUp();
        setAedFadeClock(&clock);
    }
    // 0x1104; returns once the worker waits for a start.
    void init(std::vector<uint32_t> args = {}) {
        args.insert(args.begin(), 0x1104);
        const uint64_t entered = clock.waitsEntered();
        ASSERT_EQ(runCmd(args).ret, 0);
        ASSERT_TRUE(clock.awaitWaiting(entered + 1));
    }
    // 0x1106 that reaches the worker; returns once it times again.
    void start(std::vector<uint32_t> args = {}) {
        args.insert(args.begin(), 0x1106);
        const uint64_t entered = clock.waitsEntered();
        ASSERT_EQ(runCmd(args).ret, 0);
        ASSERT_TRUE(clock.awaitWaiting(entered + 1));
    }
    // Moves the clock on by `ms` that end the fade; returns once the worker waits again.
    void timeOut(uint64_t ms) {
        const uint64_t entered = clock.waitsEntered();
        ASSERT_TRUE(clock.advance(ms));
        ASSERT_TRUE(clock.awaitWaiting(entered + 1));
    }
    ManualFadeClock clock;
};

TEST_F(Fade, InitTakesItsDefaultsOnceUntilUninit) {
    struct Case {
        std::vector<uint32_t> args;
        uint32_t timeout, settle;
        const char* logged;
    };
    const Case cases[] = {
        {{}, 100, 60, "default_timeout_ms = 100, wait_stable_time_ms = 60"},
        {{250}, 250, 60, "default_timeout_ms = 250, wait_stable_time_ms = 60"},
        {{250, 30}, 250, 30, "default_timeout_ms = 250, wait_stable_time_ms = 30"},
    };
    for (const Case& c : cases) {
        log.clear();
        init(c.args);
        FadeFields fields = fadeFields();
        EXPECT_TRUE(fields.is_fade_inited);
        EXPECT_EQ(fields.default_timeout_ms, c.timeout);
        EXPECT_EQ(fields.current_timeout_ms, c.timeout);
        EXPECT_EQ(fields.wait_stable_time_ms, c.settle);
        EXPECT_EQ(fields.fade_status, 2);
        EXPECT_EQ(countLog(c.logged), 1u) << c.logged;
        EXPECT_EQ(countLog("volume = 0"), 1u);
        EXPECT_EQ(countLog("start, timeout_ms = " + std::to_string(c.timeout) + "(unused)"), 1u);
        // A second init changes nothing.
        EXPECT_EQ(runCmd({0x1104, 999, 9}).ret, 0);
        EXPECT_EQ(countLog("fade has been inited"), 1u);
        EXPECT_EQ(fadeFields().default_timeout_ms, c.timeout);
        ASSERT_EQ(runCmd({0x1105}).ret, 0);
    }
}

TEST_F(Fade, TheUnmuteComesTheTimeoutAfterTheLastStart) {
    init();
    start();
    EXPECT_EQ(muteWrites(), std::vector<std::string>{kMute});
    ASSERT_TRUE(clock.advance(80));
    start();
    ASSERT_TRUE(clock.advance(99));
    EXPECT_EQ(clock.now(), 179u);
    EXPECT_EQ(muteWrites(), std::vector<std::string>{kMute});
    EXPECT_TRUE(fadeFields().is_current_mute);
    timeOut(1);
    EXPECT_EQ(muteWrites(), (std::vector<std::string>{kMute, kUnmute}));
    FadeFields fields = fadeFields();
    EXPECT_FALSE(fields.is_current_mute);
    EXPECT_EQ(fields.fade_status, 2);
    EXPECT_EQ(countLog("receive notify again ---->"), 1u);
    EXPECT_EQ(countLog("timeout, unmute ----> ret = 0"), 1u);
}

TEST_F(Fade, ALongerTimeoutHoldsForOneFadeAndAShorterOneIsIgnored) {
    init();
    start({500});
    EXPECT_EQ(countLog("update current_timeout_ms as 500"), 1u);
    ASSERT_TRUE(clock.advance(499));
    EXPECT_EQ(muteWrites(), std::vector<std::string>{kMute});
    timeOut(1);
    EXPECT_EQ(muteWrites(), (std::vector<std::string>{kMute, kUnmute}));
    EXPECT_EQ(fadeFields().current_timeout_ms, 100u);

    // The next fade times 100 again; 50 does not shorten it.
    start({50});
    EXPECT_EQ(countLog("update current_timeout_ms as"), 1u);
    EXPECT_EQ(fadeFields().current_timeout_ms, 100u);
    ASSERT_TRUE(clock.advance(99));
    EXPECT_EQ(muteWrites().size(), 3u);
    timeOut(1);
    EXPECT_EQ(muteWrites(), (std::vector<std::string>{kMute, kUnmute, kMute, kUnmute}));
}

TEST_F(Fade, RepeatedStartsMuteOnceAndTheWritesComeInOrder) {
    init();
    for (int i = 0; i < 3; ++i) {
        start();
        ASSERT_TRUE(clock.advance(10));
    }
    EXPECT_EQ(countLog("mute ----> ret = 0, start fade"), 1u);
    EXPECT_EQ(countLog("current is mute, wait fade"), 2u);
    EXPECT_EQ(muteWrites(), std::vector<std::string>{kMute});
    EXPECT_EQ(fadeFields().fade_status, 0);
    // 100 after the last start (t = 20).
    ASSERT_TRUE(clock.advance(89));
    EXPECT_EQ(muteWrites(), std::vector<std::string>{kMute});
    timeOut(1);
    EXPECT_EQ(muteWrites(), (std::vector<std::string>{kMute, kUnmute}));
    // A new fade mutes again.
    start();
    timeOut(100);
    EXPECT_EQ(muteWrites(), (std::vector<std::string>{kMute, kUnmute, kMute, kUnmute}));
}

TEST_F(Fade, ASystemMuteOverridesTheFade) {
    init();
    // A start during a system mute only logs.
    ASSERT_EQ(runCmd({0x100b, 1}).ret, 0);
    const uint64_t entered = clock.waitsEntered();
    EXPECT_EQ(runCmd({0x1106}).ret, 0);
    EXPECT_EQ(countLog("system is mute, donothing"), 1u);
    EXPECT_EQ(muteWrites(), std::vector<std::string>{kMute});
    EXPECT_EQ(fadeFields().fade_status, 2);
    EXPECT_TRUE(clock.advance(1000));
    EXPECT_EQ(clock.waitsEntered(), entered);
    ASSERT_EQ(runCmd({0x100b, 0}).ret, 0);
    EXPECT_EQ(muteWrites(), (std::vector<std::string>{kMute, kUnmute}));

    // The user mutes during a fade: the fade's timeout leaves that mute alone.
    start();
    ASSERT_EQ(runCmd({0x100b, 1}).ret, 0);
    timeOut(100);
    EXPECT_EQ(muteWrites(), (std::vector<std::string>{kMute, kUnmute, kMute, kMute}));
    EXPECT_EQ(countLog("timeout, system is mute, keep it"), 1u);
    FadeFields fields = fadeFields();
    EXPECT_TRUE(fields.is_system_mute);
    EXPECT_FALSE(fields.is_current_mute);
    EXPECT_EQ(fields.fade_status, 2);
    EXPECT_EQ(fields.current_timeout_ms, 100u);

    // Unmuting the system during a fade unmutes at once; the fade's timeout unmutes again.
    ASSERT_EQ(runCmd({0x100b, 0}).ret, 0);
    start();
    ASSERT_EQ(runCmd({0x100b, 0}).ret, 0);
    EXPECT_EQ(muteWrites().back(), kUnmute);
    timeOut(100);
    EXPECT_EQ(muteWrites(),
              (std::vector<std::string>{kMute, kUnmute, kMute, kMute, kUnmute, kMute, kUnmute, kUnmute}));
}

TEST_F(Fade, UninitJoinsAtOnceAndUnmutesUnlessSystemMuted) {
    // During a fade: the worker leaves its timed wait without the clock moving.
    init();
    start();
    runBounded("0x1105 during a fade", [] { EXPECT_EQ(runCmd({0x1105}).ret, 0); });
    EXPECT_FALSE(gAedMasterVolumeFade.worker.joinable());
    EXPECT_EQ(countLog("join start"), 1u);
    EXPECT_EQ(countLog("join end"), 1u);
    EXPECT_EQ(countLog("break"), 1u);
    EXPECT_EQ(countLog("unmute_ret = 0"), 1u);
    EXPECT_EQ(muteWrites(), (std::vector<std::string>{kMute, kUnmute}));
    FadeFields fields = fadeFields();
    EXPECT_FALSE(fields.is_fade_inited);
    EXPECT_EQ(fields.fade_status, 2);
    EXPECT_EQ(runCmd({0x1105}).ret, 0);
    EXPECT_EQ(countLog("fade does not inited, do not need to uninit"), 1u);
    EXPECT_EQ(runCmd({0x1106}).ret, 0);
    EXPECT_EQ(countLog("init first"), 1u);

    // Waiting for a start, system-muted: joined at once, no unmute.
    init();
    ASSERT_EQ(runCmd({0x100b, 1}).ret, 0);
    runBounded("0x1105 while idle", [] { EXPECT_EQ(runCmd({0x1105}).ret, 0); });
    EXPECT_EQ(muteWrites(), (std::vector<std::string>{kMute, kUnmute, kMute}));
    EXPECT_EQ(countLog("unmute_ret"), 1u);
    EXPECT_EQ(clock.now(), 0u);
}

TEST_F(Fade, AnUnreadableKeyFailsTheInit) {
    for (const char* reply : {"", "other_key=1", "cmd_aed_master_volume_mute"}) {
        log.clear();
        ASSERT_EQ(serverRequest({"hal-reply", "cmd_aed_master_volume_mute", reply}), "ok\n");
        EXPECT_EQ(runCmd({0x1104, 300}).ret, -1) << reply;
        auto lines = log.find("get cmd_aed_master_volume_mute failed, do not support fade", "SysAudioBridge");
        ASSERT_EQ(lines.size(), 1u) << reply;
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
        EXPECT_EQ(countLog("] end"), 1u);
        EXPECT_FALSE(gAedMasterVolumeFade.worker.joinable());
        FadeFields fields = fadeFields();
        EXPECT_FALSE(fields.is_fade_inited);
        // What was set before the read stays.
        EXPECT_EQ(fields.default_timeout_ms, 300u);
        EXPECT_EQ(fields.fade_status, 2);
        EXPECT_EQ(runCmd({0x1106}).ret, 0);
        EXPECT_EQ(countLog("init first"), 1u);
        EXPECT_EQ(muteWrites(), std::vector<std::string>{});
    }
}

TEST_F(Fade, AnInitAfterTheFirstDroidAudioInitEndsTheOldWorker) {
    init();
    // The first 0x1001 clears is_fade_inited under the running worker.
    ASSERT_EQ(runCmd({0x1001, 0}).ret, 0);
    EXPECT_FALSE(fadeFields().is_fade_inited);
    init({200});
    auto joined = log.find("join end", "SysAudioBridge");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_NE(joined[0].text.find("[droidAedMasterVolumeFadeInit:"), std::string::npos) << joined[0].text;
    EXPECT_EQ(countLog("start, timeout_ms = 100(unused)"), 1u);
    EXPECT_EQ(countLog("start, timeout_ms = 200(unused)"), 1u);
    EXPECT_EQ(countLog("break"), 1u);
    // One worker times the next fade.
    start();
    timeOut(200);
    EXPECT_EQ(muteWrites(), (std::vector<std::string>{kMute, kUnmute}));
    runBounded("0x1105", [] { EXPECT_EQ(runCmd({0x1105}).ret, 0); });
    EXPECT_EQ(countLog("break"), 2u);
}

TEST_F(Fade, TheSettleWaitSleepsOncePerFadeInEachOfItsCommands) {
    struct Case {
        std::vector<uint32_t> in;
        std::vector<std::string> inStr;
    };
    const Case cases[] = {
        {{0x3202, 0, 1}, {}},
        {{0x3701, 0, 1}, {}},
        {{0x3702, 12}, {}},
        {{0x3703}, {"/userdata/dap.dat"}},
    };
    for (const Case& c : cases) {
        const uint32_t id = c.in[0];
        const size_t before = clock.sleeps().size();
        auto slept = [&] {
            std::vector<uint32_t> all = clock.sleeps();
            return std::vector<uint32_t>(all.begin() + static_cast<long>(before), all.end());
        };
        // Without a fade: no sleep.
        runCmd(c.in, c.inStr);
        init({100, 45});
        runCmd(c.in, c.inStr);
        EXPECT_EQ(slept(), std::vector<uint32_t>{}) << std::hex << id;
        // Too few arguments: refused before the wait.
        start();
        runCmd({id});
        EXPECT_EQ(slept(), std::vector<uint32_t>{}) << std::hex << id;
        EXPECT_EQ(fadeFields().fade_status, 0);
        log.clear();
        runCmd(c.in, c.inStr);
        EXPECT_EQ(slept(), std::vector<uint32_t>{45}) << std::hex << id;
        EXPECT_EQ(countLog("wait 45 ms for AED master volume stable"), 1u) << std::hex << id;
        // 0x3702 12 is refused only after the wait.
        if (id == 0x3702) {
            EXPECT_EQ(countLog("not supported"), 1u);
        }
        EXPECT_EQ(fadeFields().fade_status, 1);
        runCmd(c.in, c.inStr);
        EXPECT_EQ(slept(), std::vector<uint32_t>{45}) << std::hex << id;
        // The sleep was on the fade's time: the unmute is 100 after the start.
        timeOut(55);
        EXPECT_EQ(muteWrites().back(), kUnmute);
        start();
        runCmd(c.in, c.inStr);
        EXPECT_EQ(slept(), (std::vector<uint32_t>{45, 45})) << std::hex << id;
        runBounded("0x1105", [] { EXPECT_EQ(runCmd({0x1105}).ret, 0); });
    }
    EXPECT_NE(serverRequest({"hal-log"}).find("qvl_dap_user_dat_path=/userdata/dap.dat"), std::string::npos);
}

TEST_F(Fade, AWorkerStillWaitingDoesNotAbortTheExit) {
    // The probe returns from main with its worker waiting for a start.
    const pid_t probe = tvhost::testing::spawn("sysaudio_fade_exit_probe");
    ASSERT_GT(probe, 0);
    int status = -1;
    const bool ended = waitFor([&] { return waitpid(probe, &status, WNOHANG) == probe; });
    if (!ended) status = tvhost::testing::killAndWait(probe, SIGKILL);
    EXPECT_TRUE(ended) << "the probe did not exit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << std::hex << status;
}

// On the steady clock, the worker's waits raced by commands.
using FadeStress = FadeTest;

TEST_F(FadeStress, InitStartUninitLoopsEndEveryWorker) {
    runBounded("init, start, uninit loops", [this] {
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(runCmd({0x1104, static_cast<uint32_t>(i % 3)}).ret, 0);
            for (int starts = 0; starts < i % 4; ++starts) ASSERT_EQ(runCmd({0x1106}).ret, 0);
            ASSERT_EQ(runCmd({0x1105}).ret, 0);
            ASSERT_FALSE(gAedMasterVolumeFade.worker.joinable());
        }
    });
    EXPECT_EQ(countLog("join end"), 200u);
    EXPECT_EQ(countLog("unmute_ret = 0"), 200u);
    EXPECT_EQ(muteWrites().back(), kUnmute);
}

TEST_F(FadeStress, EveryStartGetsItsUnmuteAsTheWorkerReturnsToItsWait) {
    constexpr int kStarts = 300;
    // Timeout 0: each fade ends at once and the worker goes back to wait for a start, which the
    // next start races.
    ASSERT_EQ(runCmd({0x1104, 0}).ret, 0);
    runBounded("starts", [] {
        for (int i = 0; i < kStarts; ++i) {
            ASSERT_EQ(runCmd({0x1106}).ret, 0);
            // The next start goes the moment this unmute is seen, as the worker heads for its wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (fadeFields().is_current_mute) {
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "start " << i << " got no unmute";
            }
        }
    });
    runBounded("0x1105", [] { EXPECT_EQ(runCmd({0x1105}).ret, 0); });
    const std::vector<std::string> writes = muteWrites();
    ASSERT_EQ(writes.size(), 2u * kStarts + 1);
    for (int i = 0; i < kStarts; ++i) {
        EXPECT_EQ(writes[2 * i], kMute) << i;
        EXPECT_EQ(writes[2 * i + 1], kUnmute) << i;
    }
}

}  // namespace
