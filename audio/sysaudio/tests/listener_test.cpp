// The port-list listener against the simulated audio server: 0x1107 registers one more callback
// each time, a port change without a route is only logged, the route follows the platform's music
// output unless patches between its devices exist (found across patches), and a route made after
// the start takes the music output.
#include <functional>

#include <gtest/gtest.h>
#include <media/AudioSystem.h>
#include <tvhost/audio/test_hooks.h>
#include <tvhost/testing.h>

#include "audio_routing.h"
#include "audio_test_env.h"
#include "server_fixture.h"
#include "sysaudio_test_support.h"

namespace {

using audio_test::addPort;
using audio_test::serverRequest;
using namespace sysaudio_test;

// A patch made by someone else than the service.
audio_patch_handle_t makePatch(audio_devices_t source, audio_devices_t sink) {
    audio_patch patch = {};
    patch.num_sources = 1;
    // Ids are handed out by the server, so they are looked up by role and device type.
    patch.sources[0].id = portId(AUDIO_PORT_ROLE_SOURCE, source);
    patch.sources[0].role = AUDIO_PORT_ROLE_SOURCE;
    patch.sources[0].type = AUDIO_PORT_TYPE_DEVICE;
    patch.sources[0].ext.device.type = source;
    patch.num_sinks = 1;
    patch.sinks[0].id = portId(AUDIO_PORT_ROLE_SINK, sink);
    patch.sinks[0].role = AUDIO_PORT_ROLE_SINK;
    patch.sinks[0].type = AUDIO_PORT_TYPE_DEVICE;
    patch.sinks[0].ext.device.type = sink;
    // No handle on entry asks for a new patch instead of a change to an existing one.
    audio_patch_handle_t handle = AUDIO_PATCH_HANDLE_NONE;
    EXPECT_EQ(android::AudioSystem::createAudioPatch(&patch, &handle), android::OK);
    return handle;
}

// Counts handler runs by the line the handler logs at its end. A test calls start() first, then
// change() for each port change, and must not clear the log while change() is counting.
class PortListener : public ServerTest {
  protected:
    void start() { ASSERT_EQ(runCmd({0x1107}).ret, 0); }
    size_t runs() { return log.find("end ---->", "SysAudioBridge").size(); }
    // Sends one request that changes the port list and returns once the handler has run
    // `expectedRuns` times for it and nothing more is pending; the request's reply.
    std::string change(const std::vector<std::string>& request, size_t expectedRuns = 1) {
        // Taken before the request, because the handler may already have run when the reply
        // arrives.
        const size_t before = runs();
        std::string reply = serverRequest(request);
        // The wait accepts more runs than expected, so a surplus run shows up in the exact check
        // below and not as a timeout.
        EXPECT_TRUE(tvhost::testing::waitFor([&] { return runs() >= before + expectedRuns; })) << request[0];
        // One notice reaches every callback object at once: any further run is queued by now.
        tvhost::audio::waitForCallbacks();
        EXPECT_EQ(runs(), before + expectedRuns) << request[0];
        return reply;
    }
};

TEST_F(PortListener, EachStartRegistersOneMoreCallback) {
    start();
    auto registered = log.find("addAudioPortCallback success", "DroidSysAudioEventListener");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].priority, ANDROID_LOG_INFO);
    EXPECT_TRUE(log.contains("enter", "SysAudioBridge"));
    EXPECT_TRUE(gIsStartAudioEventListener);
    change({"add-port", "sink", hex(kBluetooth)}, 1);
    start();
    change({"add-port", "sink", "0x4000"}, 2);
    // One run for the first port with one callback registered, then two for the second port with
    // two: 1 + 2 = 3.
    EXPECT_EQ(log.find("start ---->").size(), 3u);
    // Each callback object logs its own entry.
    EXPECT_EQ(log.find("[onAudioPortListUpdate:", "DroidSysAudioEventListener").size(), 3u);
}

TEST_F(PortListener, WithoutARouteChangesAreOnlyLogged) {
    // The init fills the port list with 6 entries, which is the state the first change is compared
    // with.
    ASSERT_EQ(runCmd({0x1001, 0}).ret, 0);
    start();
    const std::string id = change({"add-port", "sink", hex(kBluetooth)});
    EXPECT_TRUE(log.contains("LastAudioPorts_size = 6, CurrentAudioPorts_size = 7, added_devices_size = 1, "
                             "removed_devices_size = 0"));
    EXPECT_TRUE(log.contains("added_devices:"));
    EXPECT_TRUE(log.contains("] 0x80"));
    EXPECT_TRUE(log.contains("gInDevice = 0, gOutDevice = 0x2, audio_patch_output_device = 0x80, connect_state = 1"));
    // The reply to add-port is the new port's id and a line end, which is cut off here.
    change({"remove-port", id.substr(0, id.size() - 1)});
    EXPECT_TRUE(log.contains("LastAudioPorts_size = 7, CurrentAudioPorts_size = 6, added_devices_size = 0, "
                             "removed_devices_size = 1"));
    EXPECT_TRUE(log.contains("removed_devices:"));
    // A source is no added device.
    change({"add-port", "source", hex(AUDIO_DEVICE_IN_BUILTIN_MIC)});
    // The two changes before each had a 1 in one of the counts, so this line can only come from
    // the microphone.
    EXPECT_TRUE(log.contains("added_devices_size = 0, removed_devices_size = 0"));
    EXPECT_FALSE(log.contains("createAudioPatch"));
    // With no route set, gInDevice is 0 and the handler has nothing to move, although the music
    // output did change.
    EXPECT_EQ(patches(), Lines{});
}

TEST_F(PortListener, ANewBluetoothSinkTakesTheRouteAndItsRemovalBringsItBack) {
    ASSERT_EQ(runCmd({0x1001, 0}).ret, 0);
    start();
    routed({kTuner, kSpeaker, 1});
    // Marks the end of the writes made by the first route, so that halSince() returns only those
    // of the re-route.
    size_t mark = halLog().size();
    const std::string id = change({"add-port", "sink", hex(kBluetooth)});
    RouteState state = routeState();
    // The list holds just one patch: the one to the speaker is gone and the current handle belongs
    // to the new one.
    EXPECT_EQ(patches(), Lines{patchLine(state.handle, kTuner, kBluetooth)});
    EXPECT_EQ(state.out, kBluetooth);
    // No speaker or ARC switch for a Bluetooth output.
    EXPECT_EQ(halSince(mark), (Lines{"hal_param_tuner_in=dtv", "tuner_in=dtv"}));
    EXPECT_TRUE(log.contains("createAudioPatch, ret = 0"));

    mark = halLog().size();
    change({"remove-port", id.substr(0, id.size() - 1)});
    state = routeState();
    EXPECT_EQ(patches(), Lines{patchLine(state.handle, kTuner, kSpeaker)});
    EXPECT_EQ(state.out, kSpeaker);
    // Back on the speaker, its two switches are written between the two tuner keys: speaker mute
    // off and ARC off.
    EXPECT_EQ(halSince(mark), (Lines{"hal_param_tuner_in=dtv", "speaker_mute=0", "HDMI ARC Switch=0", "tuner_in=dtv"}));
}

TEST_F(PortListener, TheRouteStaysWhenItsPatchesExistOrTheOutputCannotBeUsed) {
    struct Case {
        const char* name;
        // Run after the route to the speaker, before the change.
        std::function<void(audio_patch_handle_t route)> setUp;
        std::vector<std::string> change;
        bool reRoutes;
        // Fills of the patch list.
        size_t listings;
        std::vector<std::string> logged;
    };
    const std::vector<std::string> addMic = {"add-port", "source", hex(AUDIO_DEVICE_IN_BUILTIN_MIC)};
    // The handler goes through the patches and notes whether the route's input and its output each
    // appear in some patch. Once both are found it leaves the route alone; otherwise it creates
    // the patch again. If the music output is missing or not connected, the patches are not listed
    // at all and the route stays, with the same "already exists" line.
    const Case cases[] = {
        {"a patch between the route's devices", [](audio_patch_handle_t) {}, addMic, false, 1,
         {"is_in_exist = 1, is_out_exist = 1", "AudioPatch is already exists, does not need to create again"}},
        {"two patches that hold the devices between them",
         [](audio_patch_handle_t route) {
             ASSERT_EQ(android::AudioSystem::releaseAudioPatch(route), android::OK);
             // Neither patch is the route: the first holds only its input and the second only its
             // output. The marks are kept from patch to patch, so the log goes from 1 and 0 to 1
             // and 1.
             makePatch(kTuner, kArc);
             makePatch(kHdmiIn, kSpeaker);
         },
         addMic, false, 1,
         {"is_in_exist = 1, is_out_exist = 0", "is_in_exist = 1, is_out_exist = 1",
          "AudioPatch is already exists, does not need to create again"}},
        {"only the input's patch",
         [](audio_patch_handle_t route) {
             ASSERT_EQ(android::AudioSystem::releaseAudioPatch(route), android::OK);
             // The speaker is in no patch, so the output mark stays 0 and the route is made again.
             makePatch(kTuner, kArc);
         },
         addMic, true, 1, {"is_in_exist = 1, is_out_exist = 0", "createAudioPatch, ret = 0"}},
        {"a patch list that keeps changing: the last fill",
         [](audio_patch_handle_t) { ASSERT_EQ(serverRequest({"churn", "6", "patches"}), "ok\n"); }, addMic, false, 6,
         {"attempts = 4, status = 0", "attempts = -1, status = 0", "AudioPatch is already exists"}},
        {"a failed patch listing", [](audio_patch_handle_t) {
             // A failed listing finds neither device, which leads to a new patch just as an empty
             // list would.
             ASSERT_EQ(serverRequest({"fail", "listAudioPatches", "-19"}), "ok\n");
         },
         addMic, true, 0, {"listAudioPatches error = -19", "createAudioPatch, ret = 0"}},
        {"an output that is not available",
         [](audio_patch_handle_t) { ASSERT_EQ(serverRequest({"music-output", hex(kBluetooth)}), "ok\n"); },
         {"add-port", "sink", hex(kBluetooth), "unavailable"}, false, 0,
         {"audio_patch_output_device = 0x80, connect_state = 0",
          "AudioPatch is already exists, does not need to create again"}},
        {"no music output", [](audio_patch_handle_t) { ASSERT_EQ(serverRequest({"music-output", "0"}), "ok\n"); },
         addMic, false, 0, {"AudioDeviceTypeAddrVector, size = 1", "audio_patch_output_device = 0, connect_state = 0"}},
    };
    for (const Case& c : cases) {
        // Each case begins from a fresh start, since the one before leaves patches, ports or
        // scripted failures behind.
        restart();
        start();
        const audio_patch_handle_t route = routed({kTuner, kSpeaker, 1});
        c.setUp(route);
        // Taken after the set-up, which may itself release or add patches.
        const Lines before = patches();
        const audio_patch_handle_t handleBefore = routeState().handle;
        // Drops the lines of the route and the set-up, so the listings and patch creations counted
        // below belong to the change alone.
        log.clear();
        change(c.change);
        for (const std::string& line : c.logged) EXPECT_TRUE(log.contains(line)) << c.name << ": " << line;
        // A patch list that changes six times is filled six times and the last fill is used,
        // whereas the port listing gives up after as many changes.
        EXPECT_EQ(log.find("numPatches = ").size(), c.listings) << c.name;
        EXPECT_EQ(log.contains("createAudioPatch"), c.reRoutes) << c.name;
        if (c.reRoutes) {
            EXPECT_NE(patches(), before) << c.name;
            // Patches made by others stay in the list, so the service's new one is looked for at
            // its end.
            EXPECT_EQ(patches().back(), patchLine(routeState().handle, kTuner, kSpeaker)) << c.name;
        } else {
            EXPECT_EQ(patches(), before) << c.name;
            EXPECT_EQ(routeState().handle, handleBefore) << c.name;
        }
        EXPECT_EQ(routeState().out, kSpeaker) << c.name;
        for (const tvhost::log::Line& line : log.find("AudioPatch is already exists")) {
            EXPECT_EQ(line.priority, ANDROID_LOG_INFO) << c.name;
        }
    }
}

TEST_F(PortListener, AFailedReRouteKeepsTheOutputOfTheLastRoute) {
    start();
    routed({kTuner, kSpeaker, 0});
    // Set only after the first route is made, which needs createAudioPatch to succeed.
    ASSERT_EQ(serverRequest({"fail", "createAudioPatch", "-22"}), "ok\n");
    change({"add-port", "sink", hex(kBluetooth)});
    EXPECT_TRUE(log.contains("createAudioPatch, ret = -1"));
    // The output is taken over only when the new patch succeeds, so it still names the speaker
    // here.
    EXPECT_EQ(routeState().out, kSpeaker);
    // The old patch went first.
    EXPECT_EQ(patches(), Lines{});
}

TEST_F(PortListener, ARouteAfterTheStartTakesTheMusicOutput) {
    start();
    // There is no route yet, so this only makes Bluetooth the music output.
    change({"add-port", "sink", hex(kBluetooth)});
    audio_patch_handle_t handle = routed({kTuner, kSpeaker, 0});
    // The device asked for is logged before it is replaced: 0x2 is the speaker, while the patch
    // below goes to Bluetooth.
    EXPECT_TRUE(log.contains("before createAudioPatch, in_device = 0x80004000, out_device = 0x2"));
    EXPECT_EQ(patches(), Lines{patchLine(handle, kTuner, kBluetooth)});
    EXPECT_EQ(routeState().out, kBluetooth);

    // This changes the output without changing any port, so the route command has to find the new
    // output by itself.
    ASSERT_EQ(serverRequest({"music-output", hex(kArc)}), "ok\n");
    const size_t mark = halLog().size();
    handle = routed({kTuner, kBluetooth, 0});
    EXPECT_EQ(patches(), Lines{patchLine(handle, kTuner, kArc)});
    // ARC gets the opposite switches to the speaker: speaker mute on and ARC on. With 0 as the
    // third argument the tuner key says atv and no tuner_in follows.
    EXPECT_EQ(halSince(mark), (Lines{"hal_param_tuner_in=atv", "speaker_mute=1", "HDMI ARC Switch=1"}));
}

TEST_F(PortListener, AFailedRegistrationStillStartsTheListener) {
    ASSERT_EQ(audio_test::supervisorRequest("down"), "ok: down\n");
    // Gone once the framework has seen the policy service die.
    const bool gone = tvhost::testing::waitFor([] { return android::AudioSystem::get_audio_policy_service() == nullptr; });
    const int32_t ret = runCmd({0x1107}).ret;
    // The server is brought back before the first check that can end the test, so a failure does
    // not leave it down for the tests that follow.
    ASSERT_EQ(audio_test::supervisorRequest("up"), "ok: up\n");
    ASSERT_TRUE(gone);
    EXPECT_EQ(ret, 0);
    auto failed = log.find("addAudioPortCallback failed", "DroidSysAudioEventListener");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].priority, ANDROID_LOG_ERROR);
    // The flag says that the start command ran, not that the registration succeeded; the command
    // returns 0 as well.
    EXPECT_TRUE(gIsStartAudioEventListener);
}

}  // namespace
