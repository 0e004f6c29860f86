// The routing commands against the simulated audio server: which devices a route takes, the HAL
// keys and decoder restart around it, the speaker gain of a new route, the speaker, Bluetooth and
// USB gains and the mute, the release, and the HDMI ARC connection change.
#include <climits>
#include <iterator>

#include <gtest/gtest.h>
#include <media/AudioSystem.h>

#include "audio_routing.h"
#include "audio_test_env.h"
#include "server_fixture.h"
#include "sysaudio_test_support.h"

namespace {

using audio_test::addPort;
using audio_test::serverRequest;
using namespace sysaudio_test;

// "PORT_ID 0x8 0x1 GAIN": a gain as the service applies it.
std::string gainLine(audio_port_handle_t port, int32_t gain) {
    return std::to_string(port) + " 0x8 0x1 " + std::to_string(gain);
}

// The server's one patch, as the framework lists it.
audio_patch onlyPatch() {
    // The count goes in as the room in the buffer, which is a single entry. EXPECT does not stop
    // the test, so with no patch at all the zeroed struct is returned and the caller's own checks
    // run on it.
    unsigned int count = 1, generation = 0;
    audio_patch patch = {};
    EXPECT_EQ(android::AudioSystem::listAudioPatches(&count, &patch, &generation), android::OK);
    EXPECT_EQ(count, 1u);
    return patch;
}

// route() hands back the raw result for runs that are meant to fail. The inherited routed()
// already expects a return of 0 and one output word, so it suits routes that must succeed.
class RouteCommands : public ServerTest {
  protected:
    // 0x1003 with these arguments.
    CmdRun route(std::vector<uint32_t> args) {
        args.insert(args.begin(), 0x1003);
        return runCmd(args);
    }
};

TEST_F(RouteCommands, EveryDeviceOfTheTwoTablesIsAccepted) {
    // The sizes pin the platform tables this test was written against. A table that grows or
    // shrinks stops the test here, before the loops run over a different set.
    ASSERT_EQ(std::size(AUDIO_DEVICE_IN_ALL_ARRAY), 29u);
    ASSERT_EQ(std::size(AUDIO_DEVICE_OUT_ALL_ARRAY), 33u);
    for (audio_devices_t in : AUDIO_DEVICE_IN_ALL_ARRAY) {
        // portId() gives -1 for a device the server does not list. Only those ports are added, so
        // a device that is already there does not get a second port.
        if (portId(AUDIO_PORT_ROLE_SOURCE, in) < 0) {
            ASSERT_GT(addPort({"source", hex(in)}), 0);
        }
    }
    for (audio_devices_t out : AUDIO_DEVICE_OUT_ALL_ARRAY) {
        if (portId(AUDIO_PORT_ROLE_SINK, out) < 0) {
            ASSERT_GT(addPort({"sink", hex(out)}), 0);
        }
    }
    for (audio_devices_t in : AUDIO_DEVICE_IN_ALL_ARRAY) {
        // Every route replaces the one before it, so the whole patch list must be this single
        // line. A patch left over from the previous device would show up as a second line.
        const audio_patch_handle_t handle = routed({in, kSpeaker, 0});
        EXPECT_EQ(patches(), Lines{patchLine(handle, in, kSpeaker)}) << hex(in);
    }
    for (audio_devices_t out : AUDIO_DEVICE_OUT_ALL_ARRAY) {
        const audio_patch_handle_t handle = routed({kTuner, out, 0});
        EXPECT_EQ(patches(), Lines{patchLine(handle, kTuner, out)}) << hex(out);
    }
    // The log is not cleared inside the loops, so this one check covers all 29 + 33 = 62 routes.
    EXPECT_FALSE(log.contains("illegal"));
}

TEST_F(RouteCommands, OtherDeviceValuesAreRefusedAndLeaveNoRoute) {
    struct Case {
        audio_devices_t in;
        audio_devices_t out;
        const char* line;
    };
    // A device must match one table entry exactly; sharing bits with valid ones is not enough. Two
    // valid inputs joined, 0x80004000 | 0x80000020, give 0x80004020 and are refused, and so are
    // two outputs, 0x2 | 0x4 = 0x6. The last and the third row use a device on the wrong side. The
    // zero output is logged as a plain 0, without the 0x prefix.
    const Case cases[] = {
        {0x80000000, kSpeaker, "illegal input device 0x80000000"},
        {kTuner | kHdmiIn, kSpeaker, "illegal input device 0x80004020"},
        {kSpeaker, kSpeaker, "illegal input device 0x2"},
        {kTuner, 0, "illegal output device 0"},
        {kTuner, kSpeaker | AUDIO_DEVICE_OUT_WIRED_HEADSET, "illegal output device 0x6"},
        {kTuner, kTuner, "illegal output device 0x80004000"},
    };
    for (const Case& c : cases) {
        restart();
        // A live route to the ARC is set up first so that the checks below can tell what a refusal
        // clears from what it keeps.
        routed({kTuner, kArc, 0});
        // The setup may log a release too, so the log is emptied to tie the lines found below to
        // the refused route alone.
        log.clear();
        CmdRun run = route({c.in, c.out, 0});
        EXPECT_EQ(run.ret, -1) << c.line;
        EXPECT_TRUE(run.out.empty()) << c.line;
        auto lines = log.find(c.line, "SysAudioBridge");
        ASSERT_EQ(lines.size(), 1u) << c.line;
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
        // The old route was released before the devices were looked at.
        EXPECT_TRUE(log.contains("release last audio patch success")) << c.line;
        EXPECT_EQ(patches(), Lines{}) << c.line;
        // The handle is zeroed by the release, but the stored output still names the ARC, because
        // a refused route does not get as far as storing its own devices.
        const RouteState state = routeState();
        EXPECT_EQ(state.handle, 0) << c.line;
        EXPECT_EQ(state.out, kArc) << c.line;
    }
}

TEST_F(RouteCommands, TheSinkIsTheFirstThatSharesABitWithTheOutput) {
    // The eARC type is 0x40001 and the ARC port is 0x40000, so they share a bit although they are
    // not equal. The patch takes the id of the port that was found but keeps the type that was
    // asked for, which is why the id and the type checked below belong to different devices.
    routed({kTuner, AUDIO_DEVICE_OUT_HDMI_EARC, 0});
    audio_patch patch = onlyPatch();
    EXPECT_EQ(patch.sinks[0].id, portId(AUDIO_PORT_ROLE_SINK, kArc));
    EXPECT_EQ(patch.sinks[0].ext.device.type, AUDIO_DEVICE_OUT_HDMI_EARC);
    // The route values of both ends.
    for (const audio_port_config& config : {patch.sources[0], patch.sinks[0]}) {
        EXPECT_EQ(config.config_mask, 0xfu);
        EXPECT_EQ(config.sample_rate, 48000u);
        EXPECT_EQ(config.channel_mask, 0xcu);
        EXPECT_EQ(config.format, 1u);
        EXPECT_EQ(config.type, AUDIO_PORT_TYPE_DEVICE);
    }
    EXPECT_EQ(patch.sources[0].id, portId(AUDIO_PORT_ROLE_SOURCE, kTuner));
    EXPECT_EQ(patch.sources[0].role, AUDIO_PORT_ROLE_SOURCE);
    EXPECT_EQ(patch.sinks[0].role, AUDIO_PORT_ROLE_SINK);

    // With the ARC port gone, the other bit of 0x40001 decides: the new earpiece port 0x1 shares
    // it, while the speaker 0x2 does not.
    ASSERT_EQ(serverRequest({"remove-port", std::to_string(portId(AUDIO_PORT_ROLE_SINK, kArc))}), "ok\n");
    const int earpiece = addPort({"sink", "0x1"});
    routed({kTuner, AUDIO_DEVICE_OUT_HDMI_EARC, 0});
    EXPECT_EQ(onlyPatch().sinks[0].id, earpiece);

    // No listed sink shares a bit with a wired headset.
    log.clear();
    // The wired headset is 0x4, which has no bit in common with the speaker 0x2 or the earpiece
    // 0x1. The source is still found, hence one source and no sink in the logged counts.
    EXPECT_EQ(route({kTuner, AUDIO_DEVICE_OUT_WIRED_HEADSET, 0}).ret, -1);
    EXPECT_TRUE(log.contains("illegal parameter, num_sinks = 0, num_sources = 1"));
}

TEST_F(RouteCommands, TheKeysAroundARouteAndTheDecoderRestart) {
    struct Case {
        const char* name;
        audio_devices_t in;
        audio_devices_t out;
        uint32_t dtv;
        bool playerStarted;
        Lines written;
    };
    // Read across the rows, the tuner key is written for a tuner input only, with dtv or atv after
    // the third argument. The mute and ARC switch pair is written for the speaker and the ARC,
    // with opposite values, and not for Bluetooth. The three decoder keys need both DTV and a
    // started player, so the ATV row has none although its player runs.
    const Case cases[] = {
        {"tuner DTV to the speaker", kTuner, kSpeaker, 1, false,
         {"hal_param_tuner_in=dtv", "speaker_mute=0", "HDMI ARC Switch=0", "tuner_in=dtv"}},
        {"tuner DTV with the player started", kTuner, kSpeaker, 1, true,
         {"hal_param_tuner_in=dtv", "speaker_mute=0", "HDMI ARC Switch=0", "tuner_in=dtv", "fmt=3",
          "has_dtv_video=1", "cmd=1"}},
        {"tuner ATV", kTuner, kSpeaker, 0, true, {"hal_param_tuner_in=atv", "speaker_mute=0", "HDMI ARC Switch=0"}},
        {"tuner DTV to HDMI ARC", kTuner, kArc, 1, false,
         {"hal_param_tuner_in=dtv", "speaker_mute=1", "HDMI ARC Switch=1", "tuner_in=dtv"}},
        {"HDMI in to the speaker", kHdmiIn, kSpeaker, 1, false, {"speaker_mute=0", "HDMI ARC Switch=0"}},
        {"tuner DTV to Bluetooth", kTuner, kBluetooth, 1, false, {"hal_param_tuner_in=dtv", "tuner_in=dtv"}},
    };
    for (const Case& c : cases) {
        restart();
        ASSERT_GT(addPort({"sink", hex(kBluetooth)}), 0);
        if (c.playerStarted) {
            // The 3 given here comes back as fmt=3 in the expected keys of the second row.
            ASSERT_EQ(runCmd({0x101b, 1, 3, 1}).ret, 0);
        }
        // The mark is taken after the setup, so keys written while the port was added or the
        // player started are not held against the route.
        const size_t mark = halLog().size();
        const audio_patch_handle_t handle = routed({c.in, c.out, c.dtv});
        // Whole lists are compared, so a key that is missing, extra or out of order fails the row.
        EXPECT_EQ(halSince(mark), c.written) << c.name;
        EXPECT_EQ(patches(), Lines{patchLine(handle, c.in, c.out)}) << c.name;
        const RouteState state = routeState();
        EXPECT_EQ(state.handle, handle) << c.name;
        EXPECT_EQ(state.in, c.in) << c.name;
        EXPECT_EQ(state.out, c.out) << c.name;
        EXPECT_EQ(state.dtv, c.dtv != 0) << c.name;
        // No gain update was asked for.
        EXPECT_EQ(configs(), Lines{}) << c.name;
    }
}

TEST_F(RouteCommands, TheSpeakerGainOfANewRoute) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        audio_devices_t out;
        uint32_t useDefault;
        bool gainApplied;
        int32_t gain;
        const char* logged;
    };
    // The gain is the volume in dB times 100, cut toward zero and held within int32. So -12.34
    // gives -1234, 12.349 gives 1234 and not 1235, and -0.005 gives -0.5 and then 0. NaN becomes
    // 0, and values out of range stop at INT32_MAX or INT32_MIN. With useDefault at 0 the volume
    // is not used: the stored step, 1 after a reset, is applied instead.
    const Case cases[] = {
        {"-12.34 dB", {"volume", "7", "-12.34"}, kSpeaker, 1, true, -1234,
         "getStreamVolumeIndex success, ui_index = 7, volume_db = -12.340000, volume_mb = -1234"},
        {"-0.005 dB", {"volume", "7", "-0.005"}, kSpeaker, 1, true, 0, "volume_mb = 0"},
        {"12.349 dB", {"volume", "7", "12.349"}, kSpeaker, 1, true, 1234, "volume_mb = 1234"},
        {"NaN", {"volume", "7", "nan"}, kSpeaker, 1, true, 0, "volume_mb = 0"},
        {"+inf", {"volume", "7", "inf"}, kSpeaker, 1, true, INT32_MAX, "volume_mb = 2147483647"},
        {"-1e30 dB", {"volume", "7", "-1e30"}, kSpeaker, 1, true, INT32_MIN, "volume_mb = -2147483648"},
        {"the index fails", {"fail", "getStreamVolumeIndex", "-38"}, kSpeaker, 1, false, 0,
         "getStreamVolumeIndex failed, status_gain = -38"},
        {"the stored step", {"volume", "7", "-12.34"}, kSpeaker, 0, true, 1, "setAudioPortConfig success"},
        {"the gain fails", {"fail", "setAudioPortConfig", "-22"}, kSpeaker, 1, false, 0,
         "setAudioPortConfig failed, status_gain = -22"},
        {"not the speaker", {"volume", "7", "-12.34"}, kArc, 1, false, 0, "createAudioPatch, ret = 0"},
    };
    for (const Case& c : cases) {
        restart();
        // restart() resets the server, so the scripted volume or failure has to be set after it.
        ASSERT_EQ(serverRequest(c.script), "ok\n") << c.name;
        // A gain failure does not fail the route.
        routed({kTuner, c.out, 1, 1, c.useDefault});
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
        // The gain of a route is set on its source port, the tuner, and not on the speaker it
        // plays to. When the index or the gain call fails, or the output is not the speaker, no
        // config is recorded.
        const Lines expected =
                c.gainApplied ? Lines{gainLine(portId(AUDIO_PORT_ROLE_SOURCE, kTuner), c.gain)} : Lines{};
        EXPECT_EQ(configs(), expected) << c.name;
        // The route's gain is not a step.
        EXPECT_EQ(routeState().speakerStep, 1) << c.name;
    }
}

TEST_F(RouteCommands, ARouteWithThreeArgumentsKeepsTheGainFlags) {
    ASSERT_EQ(serverRequest({"volume", "7", "-3.5"}), "ok\n");
    // The fourth argument turns the gain update on and the fifth picks the default volume. The
    // short route that follows leaves both as they are, so it applies -3.5 dB as -350 a second
    // time, which gives two equal lines.
    routed({kTuner, kSpeaker, 1, 1, 1});
    routed({kTuner, kSpeaker, 0});
    const std::string gain = gainLine(portId(AUDIO_PORT_ROLE_SOURCE, kTuner), -350);
    EXPECT_EQ(configs(), (Lines{gain, gain}));
    // Now the update is turned off and stays off for the short route after it, so the list keeps
    // its two lines. The fifth argument alone does not cause a gain.
    routed({kTuner, kSpeaker, 0, 0, 1});
    routed({kTuner, kSpeaker, 0});
    EXPECT_EQ(configs().size(), 2u);
}

TEST_F(RouteCommands, SpeakerGainsGoToTheRouteOrTheSpeakerRecord) {
    ASSERT_EQ(runCmd({0x1001, 0}).ret, 0);
    // Commands carry unsigned words, so a negative gain travels as its two's complement: -600 is
    // sent as 0xfffffda8 and must come back as -600 in the log and in the stored step.
    EXPECT_EQ(runCmd({0x100c, static_cast<uint32_t>(-600)}).ret, 0);
    EXPECT_TRUE(log.contains("volume_mb = -600"));
    EXPECT_TRUE(log.contains("set_volume_case = 0, volume_mb = -600"));
    // With no route the gain goes to the speaker's own sink port. Once a route exists, as below,
    // the same command sets the source port of the route.
    EXPECT_EQ(configs(), Lines{gainLine(portId(AUDIO_PORT_ROLE_SINK, kSpeaker), -600)});
    EXPECT_EQ(routeState().speakerStep, -600);

    routed({kTuner, kSpeaker, 0});
    EXPECT_EQ(runCmd({0x100c, static_cast<uint32_t>(-700)}).ret, 0);
    EXPECT_EQ(configs().back(), gainLine(portId(AUDIO_PORT_ROLE_SOURCE, kTuner), -700));

    // A refused gain fails the command; the step is stored first.
    ASSERT_EQ(serverRequest({"fail", "setAudioPortConfig", "-22"}), "ok\n");
    EXPECT_EQ(runCmd({0x100c, static_cast<uint32_t>(-800)}).ret, -1);
    EXPECT_TRUE(log.contains("setAudioPortConfig failed"));
    EXPECT_EQ(routeState().speakerStep, -800);
}

TEST_F(RouteCommands, BluetoothAndUsbGainsNeedTheirSinkAndAMuteKeepsTheStep) {
    ASSERT_EQ(runCmd({0x1001, 0}).ret, 0);
    // Without such a sink (and for other modes) nothing is called.
    for (const std::vector<uint32_t>& in : {std::vector<uint32_t>{0x100e, 0, static_cast<uint32_t>(-2000)},
                                            {0x100e, 1, static_cast<uint32_t>(-300)},
                                            {0x100e, 2, 5},
                                            {0x100a, 0, 1},
                                            {0x100a, 1, 1},
                                            {0x100a, 2, 0}}) {
        EXPECT_EQ(runCmd(in).ret, 0) << hex(in[0]) << " " << in[1];
    }
    EXPECT_EQ(configs(), Lines{});
    // A gain whose sink is missing is accepted with 0 but not stored, so adding the sink later
    // does not bring -2000 or -300 into force.
    EXPECT_EQ(routeState().btStep, 0);
    EXPECT_EQ(routeState().usbStep, 0);

    ASSERT_GT(addPort({"sink", hex(kBluetooth)}), 0);
    ASSERT_GT(addPort({"sink", hex(kUsb)}), 0);
    // A route with three arguments after a reset applies no gain, so every config counted at the
    // end comes from the steps.
    routed({kTuner, kBluetooth, 0});
    const audio_port_handle_t tuner = portId(AUDIO_PORT_ROLE_SOURCE, kTuner);
    struct Step {
        std::vector<uint32_t> in;
        int32_t applied;
        int32_t btStep;
        int32_t usbStep;
    };
    // A mute sends -10000 and leaves the stored step alone, and the unmute sends that step again:
    // -2000, then -10000, then -2000. The two sinks keep separate steps, so the USB rows leave the
    // Bluetooth step at -2000. The USB gains are applied although the route plays to Bluetooth:
    // the USB sink only has to be listed, and the config still goes to the tuner source.
    const Step steps[] = {
        {{0x100e, 0, static_cast<uint32_t>(-2000)}, -2000, -2000, 0},
        {{0x100a, 0, 1}, -10000, -2000, 0},
        {{0x100a, 0, 0}, -2000, -2000, 0},
        {{0x100e, 1, static_cast<uint32_t>(-300)}, -300, -2000, -300},
        {{0x100a, 1, 1}, -10000, -2000, -300},
        {{0x100a, 1, 0}, -300, -2000, -300},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(runCmd(step.in).ret, 0) << hex(step.in[0]) << " " << step.in[1] << " " << step.in[2];
        EXPECT_EQ(configs().back(), gainLine(tuner, step.applied)) << hex(step.in[0]) << " " << step.in[2];
        EXPECT_EQ(routeState().btStep, step.btStep);
        EXPECT_EQ(routeState().usbStep, step.usbStep);
    }
    // One config for each step also shows that no step sent its gain twice.
    EXPECT_EQ(configs().size(), std::size(steps));

    // With no route the gain goes to the last route's sink record.
    ASSERT_EQ(runCmd({0x1004, 0}).ret, 0);
    EXPECT_EQ(runCmd({0x100e, 0, static_cast<uint32_t>(-1500)}).ret, 0);
    EXPECT_EQ(configs().back(), gainLine(portId(AUDIO_PORT_ROLE_SINK, kBluetooth), -1500));
}

TEST_F(RouteCommands, TheReleaseTakesTheStoredHandle) {
    const audio_patch_handle_t handle = routed({kTuner, kSpeaker, 1});
    // The number 999 is only logged. The release uses the handle the service stored, so the patch
    // goes even though the caller named another one.
    EXPECT_EQ(runCmd({0x1004, 999}).ret, 0);
    EXPECT_TRUE(log.contains("last real handle = " + std::to_string(handle) + ", want to release handle = 999"));
    EXPECT_EQ(patches(), Lines{});
    const RouteState state = routeState();
    EXPECT_EQ(state.handle, 0);
    EXPECT_EQ(state.in, 0u);
    EXPECT_FALSE(state.dtv);
    // Nothing is stored now, whatever handle is named.
    EXPECT_EQ(runCmd({0x1004, static_cast<uint32_t>(handle)}).ret, -1);
}

TEST_F(RouteCommands, TheOldPatchIsReleasedFirst) {
    // A patch the server no longer has: its release fails, the new route is made.
    routed({kTuner, kSpeaker, 0});
    // The reset drops the patch in the server while the service still holds its handle. The next
    // route therefore tries to release a patch that is unknown there, gets -22 and goes on.
    ASSERT_EQ(serverRequest({"reset"}), "ok\n");
    const audio_patch_handle_t handle = routed({kTuner, kSpeaker, 0});
    EXPECT_TRUE(log.contains("release last audio patch failed, status = -22"));
    EXPECT_EQ(patches(), Lines{patchLine(handle, kTuner, kSpeaker)});

    // A failed listing ends the route after the release.
    ASSERT_EQ(serverRequest({"fail", "listAudioPorts", "-19"}), "ok\n");
    // Earlier routes logged releases too; clearing here makes the success line below belong to the
    // failing route.
    log.clear();
    // The release comes before the ports are listed, so a failure in the listing cannot bring the
    // old route back: no patch is left and the handle is 0.
    EXPECT_EQ(route({kTuner, kSpeaker, 0}).ret, -1);
    EXPECT_TRUE(log.contains("release last audio patch success"));
    EXPECT_EQ(patches(), Lines{});
    EXPECT_EQ(routeState().handle, 0);
}

TEST_F(RouteCommands, AFailedKeyWriteFailsTheRouteButThePatchStays) {
    routed({kTuner, kArc, 0});
    ASSERT_EQ(serverRequest({"fail", "setParameters", "-22"}), "ok\n");
    // The new patch is made and its handle stored before the keys are written, and the output is
    // stored after them. When the write fails, the patch list shows the speaker while the stored
    // output is still the ARC. The caller gets -1 and no handle.
    CmdRun run = route({kTuner, kSpeaker, 0});
    EXPECT_EQ(run.ret, -1);
    EXPECT_TRUE(run.out.empty());
    const RouteState state = routeState();
    EXPECT_EQ(state.out, kArc);
    EXPECT_EQ(patches(), Lines{patchLine(state.handle, kTuner, kSpeaker)});
}

TEST_F(RouteCommands, TheArcConnectionChange) {
    // Nothing to do when the platform already agrees.
    size_t mark = halLog().size();
    // The command compares its argument with the connection state the platform reports and acts
    // only when they differ. After a reset the ARC is reported as connected, so a 1 changes
    // nothing; once the state is set to 0, a 0 changes nothing either.
    EXPECT_EQ(runCmd({0x1018, 1}).ret, 0);
    auto lines = log.find("current status is correct, do nothing");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_INFO);
    EXPECT_TRUE(log.contains("is_connect = 1, current_state = 1"));
    ASSERT_EQ(serverRequest({"connect", hex(kArc), "0"}), "ok\n");
    EXPECT_EQ(runCmd({0x1018, 0}).ret, 0);
    EXPECT_EQ(log.find("current status is correct, do nothing").size(), 2u);
    EXPECT_EQ(halSince(mark), Lines{});

    // Without a route only the switches move.
    EXPECT_EQ(runCmd({0x1018, 1}).ret, 0);
    // The mark can stay where it was, because the two calls above wrote no keys.
    EXPECT_EQ(halSince(mark), (Lines{"speaker_mute=1", "HDMI ARC Switch=1"}));
    EXPECT_TRUE(log.contains("set speaker_mute, HDMI ARC Switch, ret = 0"));
    EXPECT_EQ(patches(), Lines{});

    // A DTV tuner route follows the ARC as it comes...
    routed({kTuner, kSpeaker, 1});
    mark = halLog().size();
    EXPECT_EQ(runCmd({0x1018, 1}).ret, 0);
    // The switches come first here and the tuner key after them, while a plain route writes the
    // tuner key first. The switch pair is written once, not again by the re-route.
    EXPECT_EQ(halSince(mark), (Lines{"speaker_mute=1", "HDMI ARC Switch=1", "hal_param_tuner_in=dtv", "tuner_in=dtv"}));
    RouteState state = routeState();
    EXPECT_EQ(patches(), Lines{patchLine(state.handle, kTuner, kArc)});
    EXPECT_EQ(state.out, kArc);

    // ...and goes back to the speaker as it goes, while the platform still reports it.
    ASSERT_EQ(serverRequest({"connect", hex(kArc), "1"}), "ok\n");
    mark = halLog().size();
    EXPECT_EQ(runCmd({0x1018, 0}).ret, 0);
    EXPECT_EQ(halSince(mark), (Lines{"speaker_mute=0", "HDMI ARC Switch=0", "hal_param_tuner_in=dtv", "tuner_in=dtv"}));
    state = routeState();
    EXPECT_EQ(patches(), Lines{patchLine(state.handle, kTuner, kSpeaker)});
    EXPECT_EQ(state.out, kSpeaker);

    // A failed re-route leaves the output of the last good one.
    ASSERT_EQ(serverRequest({"fail", "createAudioPatch", "-22"}), "ok\n");
    // Reporting the ARC as gone makes the 1 below a real change. The command then releases the old
    // patch before createAudioPatch fails, so no patch is left while the stored output still names
    // the speaker.
    ASSERT_EQ(serverRequest({"connect", hex(kArc), "0"}), "ok\n");
    EXPECT_EQ(runCmd({0x1018, 1}).ret, -1);
    EXPECT_EQ(routeState().out, kSpeaker);
    EXPECT_EQ(patches(), Lines{});
}

TEST_F(RouteCommands, TooFewArgumentsAreRefused) {
    struct Case {
        std::vector<uint32_t> in;
        const char* logged;
    };
    // The logged size counts the arguments without the command word, so the first row, with three
    // words, reports 2.
    const Case cases[] = {
        {{0x1003, kTuner, kSpeaker}, "illegal parameter in, size = 2"},
        {{0x1004}, "illegal parameter in, size = 0"},
        {{0x100a, 0}, "illegal parameter in, size = 1"},
        {{0x100c}, "illegal parameter in, size = 0"},
        {{0x100e, 0}, "illegal parameter in, size = 1"},
        {{0x1018}, "illegal parameter in, size = 0"},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(runCmd(c.in).ret, -1) << hex(c.in[0]);
        EXPECT_TRUE(log.contains(c.logged)) << hex(c.in[0]);
    }
    // Nothing reached the server.
    EXPECT_EQ(serverRequest({"calls"}), "");
}

}  // namespace
