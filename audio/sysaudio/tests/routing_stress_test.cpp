// Routing commands from two threads against port-list changes that the simulated server makes
// and tells, with the listener following each: once every change is told and handled, exactly
// one patch is left, and it is the one the service holds.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <tvhost/audio/test_hooks.h>
#include <tvhost/testing.h>

#include "audio_routing.h"
#include "audio_test_env.h"
#include "server_fixture.h"
#include "sysaudio_test_support.h"

namespace {

using audio_test::serverRequest;
using sysaudio_test::runCmd;

// Each of the three threads runs this many rounds. The port thread makes two changes a round and
// two more when i is a multiple of 3, so 60 rounds give 60 * 2 + 20 * 2 = 160 changes.
constexpr int kRounds = 60;

class RoutingStress : public sysaudio_test::ServerTest {
  protected:
    // One matching log line counts as one finished run of the listener.
    size_t runs() { return log.find("end ---->", "SysAudioBridge").size(); }
};

TEST_F(RoutingStress, CommandsAgainstPortChangesEndWithTheOnePatchTheServiceHolds) {
    ASSERT_EQ(runCmd({0x1001, 0}).ret, 0);
    ASSERT_EQ(runCmd({0x1107}).ret, 0);
    ASSERT_EQ(runCmd({0x1003, AUDIO_DEVICE_IN_TV_TUNER, AUDIO_DEVICE_OUT_SPEAKER, 1}).ret, 0);

    std::atomic<size_t> changes{0};
    auto changed = [&](const std::vector<std::string>& request) {
        const std::string reply = serverRequest(request);
        // EXPECT does not stop the thread, so a refused request is reported and still counted.
        EXPECT_NE(reply.rfind("error", 0), 0u) << request[0] << ": " << reply;
        ++changes;
        return reply;
    };
    std::thread ports([&] {
        for (int i = 0; i < kRounds; ++i) {
            const std::string id = changed({"add-port", "sink", "0x80"});
            if (i % 3 == 0) {
                changed({"connect", "0x40000", "0"});
                changed({"connect", "0x40000", "1"});
            }
            // The add-port reply is the new id followed by one newline, which has to be cut off
            // before the id is sent back.
            changed({"remove-port", id.substr(0, id.size() - 1)});
        }
    });
    const std::vector<std::vector<uint32_t>> script = {
        {0x1003, AUDIO_DEVICE_IN_TV_TUNER, AUDIO_DEVICE_OUT_SPEAKER, 1},
        {0x100c, static_cast<uint32_t>(-500)},
        {0x1003, AUDIO_DEVICE_IN_HDMI, AUDIO_DEVICE_OUT_SPEAKER, 0, 1, 1},
        {0x100e, 0, static_cast<uint32_t>(-2000)},
        {0x100a, 0, 1},
        {0x100a, 0, 0},
        {0x1018, 1},
        {0x1018, 0},
        {0x1003, AUDIO_DEVICE_IN_TV_TUNER, AUDIO_DEVICE_OUT_HDMI_ARC, 1},
    };
    // Different starting points keep the threads on different commands. Over nine entries and 60
    // rounds, the first thread ends on entry 59 % 9 = 5 and the second on entry 63 % 9 = 0.
    // Results are ignored, because a command may meet a port that is just going.
    auto commands = [&](size_t first) {
        for (size_t i = 0; i < kRounds; ++i) runCmd(script[(first + i) % script.size()]);
    };
    std::thread one(commands, 0);
    std::thread two(commands, 4);
    one.join();
    two.join();
    // The count of changes is final only after this join, so the wait below has a fixed target.
    ports.join();

    // Each change reaches the one callback once.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return runs() >= changes.load(); }, std::chrono::seconds(60)));
    // The wait above ends as soon as the count is reached. Letting the callbacks finish first
    // gives a surplus run the chance to show in the exact comparison.
    tvhost::audio::waitForCallbacks();
    EXPECT_EQ(runs(), changes.load());
    const std::vector<std::string> left = patches();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].substr(0, left[0].find(' ')), std::to_string(sysaudio_test::routeState().handle));
}

}  // namespace
