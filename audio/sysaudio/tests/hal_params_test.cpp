// The HAL parameter commands against the simulated audio server's HAL log and store: what each
// setter writes, how getters read replies (good, empty, another key, no "=", too long, no digits),
// the TS player's writes per sub-command, and the start-up commands' port listing.
#include <climits>
#include <cstdlib>

#include <gtest/gtest.h>
#include <log/log_capture.h>
#include <media/AudioSystem.h>
#include <tvhost/testing.h>

#include "SysAudioBridge.h"
#include "audio_fade.h"
#include "audio_hal_params.h"
#include "audio_routing.h"
#include "audio_test_env.h"
#include "server_fixture.h"
#include "sysaudio_test_support.h"

namespace {

using audio_test::serverRequest;
using sysaudio_test::runCmd;
using tvhost::testing::waitFor;

// Sends command words through runCmd(), the command id first and its arguments after it, and
// checks the result from three sides: the return value with its output words, the writes the
// server's HAL saw, and the service's own log lines. The server is prepared through
// serverRequest(), which scripts replies, failures and list changes before a command runs. The
// start-up tests also look straight at the globals the commands leave behind, such as gAudioPorts,
// gNumPorts and gIsDroidAudioInit. HAL writes and log lines pile up within a test, so loops over
// cases reset or clear what they compare exactly.
class HalCommands : public sysaudio_test::ServerTest {};

TEST_F(HalCommands, EachSetterWritesItsKey) {
    struct Case {
        std::vector<uint32_t> in;
        std::vector<std::string> inStr;
        const char* written;
        const char* logged;
    };
    // On and off commands write 1 for a non-zero argument, so 5 becomes SOURCE_MUTE=1 while the
    // log keeps the 5. Levels, modes and formats are written unchanged. Numbers go out as signed
    // decimals: 0xFFFFFFF6 is written as -10, and the delay word 0x00020064 as 131072 + 100 =
    // 131172.
    const Case cases[] = {
        {{0x1007, 5}, {}, "SOURCE_MUTE=1", "mute = 5"},
        {{0x1007, 0}, {}, "SOURCE_MUTE=0", "mute = 0"},
        {{0x1008, 7}, {}, "cmd_arc_mute=1", "mute = 7"},
        {{0x1009, 7}, {}, "cmd_spdif_mute=1", "mute = 7"},
        {{0x100b, 7}, {}, "cmd_aed_master_volume_mute=1", "volume = 7"},
        {{0x100d, 7}, {}, "spdif_volume=7", "volume = 7"},
        {{0x100f}, {"1,2,3"}, "qvl_par_eq_data=1,2,3", "str = 1,2,3"},
        {{0x1010}, {"a b"}, "qvl_mb_drc_data=a b", "str = a b"},
        {{0x1011}, {"9"}, "qvl_fb_drc_data=9", "str = 9"},
        {{0x1012, 7}, {}, "qvl_par_eq_enable=1", "enable = 7"},
        {{0x1013, 7}, {}, "qvl_mb_drc_enable=1", "enable = 7"},
        {{0x1014, 7}, {}, "qvl_fb_drc_enable=1", "enable = 7"},
        {{0x1015}, {"03 0f"}, "set_ARC_format=03 0f", "str = 03 0f"},
        {{0x1016, 0x00020064}, {}, "hal_param_out_dev_delay_time_ms=131172",
         "delay_type = 2, delay_time_ms = 100(0x64)"},
        {{0x1017, 7}, {}, "hdmi_format=7", "mode = 7"},
        {{0x1109, 7}, {}, "hal_param_dtv_spdif_protection_mode=7", "mode = 7"},
        {{0x1019, 0xFFFFFFF6}, {}, "SOURCE_GAIN=-10", "gain = -10"},
        {{0x101a, 7}, {}, "qvl_dts_check=1", "enable = 7"},
        {{0x104f, 7}, {}, "qvl_bypass_audio_effect=1", "bypass = 7"},
        {{0x1050, 7}, {}, "a2dp_mute=1", "mute = 7"},
        {{0x1100, 7}, {}, "hal_param_earctx_earc_mode=7", "value = 7"},
        {{0x1108, 7}, {}, "dual_decoder_advol_level=7", "value = 7"},
        {{0x1101, 7}, {}, "hal_param_dual_dec_mix_level=7", "value = 7"},
        {{0x1102, 7}, {}, "qvl_atmos_ui_index=7", "value = 7"},
        {{0x1103, 0xffffffff}, {}, "hal_param_dtv_media_presentation_id=-1", "value = -1"},
    };
    for (const Case& c : cases) {
        // The exact comparison with halLog() below needs an empty log, or the writes of earlier
        // cases would be counted too.
        ASSERT_EQ(serverRequest({"reset"}), "ok\n");
        log.clear();
        EXPECT_EQ(runCmd(c.in, c.inStr).ret, 0) << std::hex << c.in[0];
        EXPECT_EQ(halLog(), std::vector<std::string>{c.written}) << std::hex << c.in[0];
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
}

// The upper 16 bits are the delay type and the lower 16 the milliseconds. 0x00020064 splits into 2
// and 0x64 = 100. The type is signed, so the 0xfffe of 0xfffe0010 reads as -2, with 0x10 = 16 ms.
TEST_F(HalCommands, TheDelayWordIsLoggedInItsTwoHalves) {
    runCmd({0x1016, 0x00020064});
    EXPECT_TRUE(log.contains("cmd_delay_time_ms = 0x20064"));
    EXPECT_TRUE(log.contains("delay_type = 2, delay_time_ms = 100(0x64)"));
    runCmd({0x1016, 0xfffe0010});
    EXPECT_TRUE(log.contains("delay_type = -2, delay_time_ms = 16(0x10)"));
}

TEST_F(HalCommands, SettersRefuseMissingArgumentsAndPairSplittingTexts) {
    struct Case {
        std::vector<uint32_t> in;
        std::vector<std::string> inStr;
        const char* logged;
    };
    // The logged size leaves out the command word, so a bare command has size 0. A text command
    // looks at its strings alone: the number given to 0x1015 does not make up for the missing
    // text.
    const Case cases[] = {
        {{0x1007}, {}, "illegal parameter in, size = 0"},
        {{0x1016}, {}, "illegal parameter in, size = 0"},
        {{0x100f}, {}, "illegal parameter inStr, size = 0"},
        {{0x1015, 1}, {}, "illegal parameter inStr, size = 0"},
        // A value with ";" would write SOURCE_MUTE too.
        {{0x1015}, {"x;SOURCE_MUTE=1"}, "illegal parameter value(x;SOURCE_MUTE=1) of set_ARC_format, it holds ';'"},
        {{0x100f}, {";"}, "it holds ';'"},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(runCmd(c.in, c.inStr).ret, -1) << c.logged;
        // A refusal logs its reason exactly once, as an error under the service's tag.
        auto lines = log.find(c.logged, "SysAudioBridge");
        ASSERT_EQ(lines.size(), 1u) << c.logged;
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    }
    EXPECT_EQ(halLog(), std::vector<std::string>{});
    // The store is asked as well as the log: the part after the semicolon must not have taken
    // effect as a pair of its own.
    EXPECT_EQ(android::AudioSystem::getParameters(0, android::String8("SOURCE_MUTE")), android::String8(""));
}

// The server's -22 reaches the log as a failed write and the caller as a plain -1. One scripted
// failure covers both commands, so it outlasts a single call.
TEST_F(HalCommands, AFailedWriteFailsTheSetter) {
    ASSERT_EQ(serverRequest({"fail", "setParameters", "-22"}), "ok\n");
    EXPECT_EQ(runCmd({0x1007, 5}).ret, -1);
    EXPECT_TRUE(log.contains("set SOURCE_MUTE as 1 failed"));
    EXPECT_EQ(runCmd({0x100f}, {"abc"}).ret, -1);
    EXPECT_TRUE(log.contains("set qvl_par_eq_data as abc failed"));
}

// One command has two effects: the HAL write checked in the setter table and the two mute flags in
// the fade state, which follow the argument both ways.
TEST_F(HalCommands, TheMasterVolumeMuteAlsoSetsTheSystemMute) {
    runCmd({0x100b, 3});
    {
        // The flags are read under the fade state's own lock. The scope gives it up before the
        // next command changes the same flags.
        std::lock_guard<std::mutex> lock(gAedMasterVolumeFade.lock);
        EXPECT_TRUE(gAedMasterVolumeFade.is_system_mute);
        EXPECT_TRUE(gAedMasterVolumeFade.is_current_mute);
    }
    runCmd({0x100b, 0});
    std::lock_guard<std::mutex> lock(gAedMasterVolumeFade.lock);
    EXPECT_FALSE(gAedMasterVolumeFade.is_system_mute);
    EXPECT_FALSE(gAedMasterVolumeFade.is_current_mute);
}

TEST_F(HalCommands, GettersReadTheLeadingNumberOfTheirKeysValue) {
    struct Getter {
        uint32_t id;
        const char* key;
    };
    const Getter getters[] = {
        {0x9001, "qvl_par_eq_enable"},       {0x9002, "qvl_mb_drc_enable"},
        {0x9003, "qvl_fb_drc_enable"},       {0x9004, "hal_param_out_dev_delay_time_ms"},
        {0x9006, "HDMIIN Audio Type"},       {0x9007, "cmd_hdmiin_audio_stable"},
    };
    for (const Getter& g : getters) {
        ASSERT_EQ(serverRequest({"hal-reply", g.key, std::string(g.key) + "=42"}), "ok\n");
        // The extra 1 is there for 0x9004, which refuses to run without an argument. The other
        // getters accept it and still answer.
        sysaudio_test::CmdRun run = runCmd({g.id, 1});
        EXPECT_EQ(run.ret, 0) << g.key;
        EXPECT_EQ(run.out, std::vector<uint32_t>{42}) << g.key;
    }
    // Written values are read back from the store.
    ASSERT_EQ(serverRequest({"hal-reply", "qvl_par_eq_enable"}), "ok\n");
    // With the scripted reply taken away, the getter sees what 0x1012 wrote under the same key.
    runCmd({0x1012, 1});
    EXPECT_EQ(runCmd({0x9001}).out, std::vector<uint32_t>{1});
}

TEST_F(HalCommands, GetterRepliesThatAreNotTheKeysValue) {
    const std::string key = "qvl_par_eq_enable";
    struct Case {
        std::string reply;
        int32_t ret;
        std::vector<uint32_t> out;
    };
    // A reply counts when it starts with the key and an "=". What follows is read up to the first
    // character that is no digit, so "12abc" gives 12 and "abc" gives 0, both as a success. A
    // reply that does not count gives -1 and no output word. The key has 17 characters, so with
    // its "=" it leaves 1005 of the 1023 for digits, still far beyond int32. In the last case the
    // "=" sits behind 1117 characters and is cut off.
    const Case cases[] = {
        {key + "=1", 0, {1}},
        {"", -1, {}},
        {"qvl_mb_drc_enable=1", -1, {}},
        {key, -1, {}},
        {key + "=abc", 0, {0}},
        {key + "=12abc", 0, {12}},
        {key + "=-5", 0, {static_cast<uint32_t>(-5)}},
        // Beyond int32 the number saturates.
        {key + "=99999999999", 0, {static_cast<uint32_t>(INT32_MAX)}},
        {key + "=-99999999999", 0, {static_cast<uint32_t>(INT32_MIN)}},
        // Only the first 1023 characters are read: the digits there, or no "=" at all.
        {key + "=" + std::string(2000, '7'), 0, {static_cast<uint32_t>(INT32_MAX)}},
        {key + std::string(1100, 'x') + "=1", -1, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(serverRequest({"hal-reply", key, c.reply}), "ok\n");
        sysaudio_test::CmdRun run = runCmd({0x9001});
        // The message shows at most 40 characters, since some replies are over a thousand long.
        EXPECT_EQ(run.ret, c.ret) << c.reply.substr(0, 40);
        EXPECT_EQ(run.out, c.out) << c.reply.substr(0, 40);
    }
    ASSERT_EQ(serverRequest({"hal-reply", key, ""}), "ok\n");
    log.clear();
    runCmd({0x9001});
    EXPECT_TRUE(log.contains("get qvl_par_eq_enable failed"));
}

// The argument is the delay type, and it is demanded before the query runs. The key asked for is
// the one in the getter table above.
TEST_F(HalCommands, TheDelayQueryNeedsItsType) {
    EXPECT_EQ(runCmd({0x9004}).ret, -1);
    EXPECT_TRUE(log.contains("illegal parameter in, size = 0"));
    EXPECT_EQ(runCmd({0x9004, 3}).ret, 0);
    EXPECT_TRUE(log.contains("delay_type = 3"));
}

TEST_F(HalCommands, TsPlayerRowsWriteTheirKeysInOrder) {
    struct Case {
        std::vector<uint32_t> in;
        std::vector<std::string> written;
    };
    // Each row is a sub-command and its two parameters, and the order of the writes is part of the
    // check: sub-command 5 sends cmd before its values, while 1 and 14 send it last. Parameters
    // are written as signed numbers, so 0xfffffffd becomes gain=-3. Sub-command 21 acts on 0 and 1
    // only; a 2 writes nothing and still returns 0.
    const Case cases[] = {
        {{1, 3, 1}, {"fmt=3", "has_dtv_video=1", "cmd=1"}},
        {{2, 0, 0}, {"cmd=2"}},
        {{3, 0, 0}, {"cmd=3"}},
        {{4, 0, 0}, {"cmd=4"}},
        {{5, 7, 8}, {"cmd=5", "subafmt=7", "subapid=8"}},
        {{6, 1, 1}, {}},
        {{7, 1, 0}, {"TV-Mute=1"}},
        {{8, 2, 0}, {"cmd=8", "mode=2"}},
        {{9, 0xfffffffd, 0}, {"cmd=9", "gain=-3"}},
        {{10, 1, 0}, {"cmd=10", "mute=1"}},
        {{12, 0, 0}, {}},
        {{13, 0, 0}, {}},
        {{14, 100, 2}, {"pid=100", "demux_id=2", "cmd=14"}},
        {{20, 0, 0}, {}},
        {{21, 1, 0}, {"dual_decoder_support=1", "associate_audio_mixing_enable=1"}},
        {{21, 0, 9}, {"dual_decoder_support=0", "associate_audio_mixing_enable=0"}},
        {{21, 2, 0}, {}},
        // The mixing level is the second parameter.
        {{22, 5, 9}, {"dual_decoder_mixing_level=9"}},
        {{23, 0, 0}, {}},
        {{24, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(serverRequest({"reset"}), "ok\n");
        // The command word goes in front of the row, so the service sees three arguments after it.
        std::vector<uint32_t> in = {0x101b};
        in.insert(in.end(), c.in.begin(), c.in.end());
        EXPECT_EQ(runCmd(in).ret, 0) << c.in[0];
        EXPECT_EQ(halLog(), c.written) << c.in[0];
    }
    // The loop never clears the service's log, so lines from earlier rows can still be found here.
    EXPECT_TRUE(log.contains("QVL_TS_PLAYER_SUB_AUDIO_CMD_ADEC_SET_VOLUME, do nothing"));
    EXPECT_TRUE(log.contains("QVL_TS_PLAYER_SUB_AUDIO_CMD_MSG_MIX_AD_SET_ASSOCIATE, do nothing"));
}

TEST_F(HalCommands, TsPlayerUnknownSubCommandsSendNothing) {
    // 11 lies in the gap between the known 10 and 12, the others below, between or above known
    // numbers. The last one is logged as -1, because the sub-command is printed as a signed
    // number.
    for (uint32_t sub : {11u, 0u, 15u, 19u, 25u, 0xffffffffu}) {
        log.clear();
        EXPECT_EQ(runCmd({0x101b, sub, 1, 1}).ret, 0);
        auto lines = log.find("unknown sub_cmd(" + std::to_string(static_cast<int32_t>(sub)) + ")");
        ASSERT_EQ(lines.size(), 1u) << sub;
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    }
    EXPECT_EQ(halLog(), std::vector<std::string>{});
    // An unknown sub-command is logged and still returns 0, but a missing argument fails the
    // command: three are needed and only two are given.
    EXPECT_EQ(runCmd({0x101b, 1, 2}).ret, -1);
    EXPECT_TRUE(log.contains("illegal parameter in, size = 2"));
}

// Stopping clears only the started flag. The format 6 and the video flag 1 from the start stay in
// their globals.
TEST_F(HalCommands, TsPlayerStartThenStopKeepsTheFormat) {
    runCmd({0x101b, 1, 6, 1});
    EXPECT_TRUE(gTsPlayerStarted);
    runCmd({0x101b, 4, 0, 0});
    EXPECT_FALSE(gTsPlayerStarted);
    EXPECT_EQ(gTsPlayerFmt, 6);
    EXPECT_EQ(gTsPlayerHasDtvVideo, 1);
}

// Sub-command 14 writes to the HAL, so the scripted failure turns into -1. 6 writes nothing and 11
// is unknown, so neither meets the failure and both return 0.
TEST_F(HalCommands, TsPlayerFailsAfterAFailedWrite) {
    ASSERT_EQ(serverRequest({"fail", "setParameters", "-22"}), "ok\n");
    EXPECT_EQ(runCmd({0x101b, 14, 1, 2}).ret, -1);
    EXPECT_TRUE(log.contains("sub_cmd = 14, ret = -1"));
    EXPECT_EQ(runCmd({0x101b, 6, 0, 0}).ret, 0);
    EXPECT_EQ(runCmd({0x101b, 11, 0, 0}).ret, 0);
}

TEST_F(HalCommands, TheFirstInitListsThePortsAndPicksTheSpeakerSink) {
    // The high half of the command word is ignored: this is 0x1001.
    EXPECT_EQ(runCmd({0x00011001, 0}).ret, 0);
    EXPECT_TRUE(log.contains("cmd = 4097(0x1001)"));
    {
        std::lock_guard<std::mutex> lock(gAudioCmdLock);
        // The command is recorded under its low half, 0x1001, and not under the full word that was
        // sent.
        EXPECT_EQ(AudioCmdDataMap.count(0x1001), 1u);
    }
    EXPECT_TRUE(gIsDroidAudioInit);
    EXPECT_TRUE(log.contains("gNumPorts = 6, generation_1 = "));
    EXPECT_TRUE(log.contains("attempts = 4, status = 0"));
    EXPECT_TRUE(log.contains("updateAudioPortList, ret = 6"));
    // This stops the test on a wrong count, because the search below walks gNumPorts entries of
    // gAudioPorts.
    ASSERT_EQ(gNumPorts, 6u);
    const audio_port_v7* speaker = nullptr;
    for (uint32_t i = 0; i < gNumPorts; ++i) {
        if (gAudioPorts[i].ext.device.type == AUDIO_DEVICE_OUT_SPEAKER) speaker = &gAudioPorts[i];
    }
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(gAudioPatch.num_sinks, 1u);
    const audio_port_config& sink = gAudioPatch.sinks[0];
    // The init prepares the sink half of gAudioPatch from the listed port, so its id must be the
    // one the server gave the speaker.
    EXPECT_EQ(sink.id, speaker->id);
    EXPECT_EQ(sink.role, AUDIO_PORT_ROLE_SINK);
    EXPECT_EQ(sink.type, AUDIO_PORT_TYPE_DEVICE);
    EXPECT_EQ(sink.config_mask, 0xfu);
    EXPECT_EQ(sink.sample_rate, 48000u);
    EXPECT_EQ(sink.channel_mask, 0x10u);
    EXPECT_EQ(sink.format, 1u);

    // A second init only logs.
    log.clear();
    EXPECT_EQ(runCmd({0x1001, 0}).ret, 0);
    EXPECT_TRUE(log.contains("droid audio has been inited"));
    // Without this line the ports were not listed a second time.
    EXPECT_FALSE(log.contains("gNumPorts ="));
}

TEST_F(HalCommands, TheFirstInitRegistersTheErrorCallback) {
    EXPECT_EQ(runCmd({0x1001, 0}).ret, 0);
    ASSERT_EQ(audio_test::supervisorRequest("down"), "ok: down\n");
    // The death is reported from another thread, so the line is polled for. -32 is the value of
    // DEAD_OBJECT.
    EXPECT_TRUE(waitFor([&] { return log.contains("Audioserver died, waiting"); }));
    EXPECT_TRUE(log.contains("err = -32"));
    EXPECT_TRUE(log.contains("DEAD_OBJECT"));
    EXPECT_TRUE(log.contains("create pthread success, thread_id = "));
    ASSERT_EQ(audio_test::supervisorRequest("up"), "ok: up\n");
    // The restart can be seen only after the supervisor has brought the server up again, so the
    // waits come after that request.
    EXPECT_TRUE(waitFor([&] { return log.contains("Audioserver restarted"); }));
    EXPECT_TRUE(waitFor([&] { return log.contains("NO_ERROR"); }));
}

TEST_F(HalCommands, TheInitCommandNeedsItsArgument) {
    EXPECT_EQ(runCmd({0x1001}).ret, -1);
    EXPECT_TRUE(log.contains("illegal parameter in, size = 0"));
    // A refused init does not set the flag, so the next valid 0x1001 still counts as the first.
    EXPECT_FALSE(gIsDroidAudioInit);
}

TEST_F(HalCommands, ThePortListingRetriesWhileTheListChanges) {
    struct Case {
        int churn;
        int ret;
        const char* logged;
    };
    // The churn number says how often the list changes while it is being read. The logged attempts
    // start at 4 for a quiet list and drop by one per change: 3 after one, -1 after five, which
    // still succeeds. The sixth change ends the listing with -110, a timeout, and the function
    // returns -1.
    const Case cases[] = {
        {0, 6, "attempts = 4, status = 0"},
        {1, 6, "attempts = 3, status = 0"},
        {5, 6, "attempts = -1, status = 0"},
        {6, -1, "attempts = -2, status = -110"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(serverRequest({"churn", std::to_string(c.churn)}), "ok\n");
        log.clear();
        EXPECT_EQ(updateAudioPortList(), c.ret) << c.churn;
        EXPECT_TRUE(log.contains(c.logged)) << c.churn;
        EXPECT_EQ(log.contains("listAudioPorts error"), c.ret < 0) << c.churn;
    }
    // An error other than a changing list is also logged with its own code and returned as -1.
    ASSERT_EQ(serverRequest({"fail", "listAudioPorts", "-19"}), "ok\n");
    EXPECT_EQ(updateAudioPortList(), -1);
    EXPECT_TRUE(log.contains("listAudioPorts error = -19"));
}

// The init does not depend on the listing: the command returns 0 and sets the flag even when
// updateAudioPortList() gives -1. Later inits then take the path that only logs.
TEST_F(HalCommands, AChurningListAtInitStillInitialises) {
    ASSERT_EQ(serverRequest({"churn", "6"}), "ok\n");
    EXPECT_EQ(runCmd({0x1001, 0}).ret, 0);
    EXPECT_TRUE(log.contains("attempts = -2, status = -110"));
    EXPECT_TRUE(log.contains("updateAudioPortList, ret = -1"));
    EXPECT_TRUE(gIsDroidAudioInit);
}

// 0x1002 empties the port list but leaves gIsDroidAudioInit set, so the 0x1001 after it takes the
// already-inited path.
TEST_F(HalCommands, DeInitFreesThePortListAndKeepsTheInitFlag) {
    runCmd({0x1001, 0});
    ASSERT_EQ(gNumPorts, 6u);
    EXPECT_EQ(runCmd({0x1002}).ret, 0);
    EXPECT_EQ(gNumPorts, 0u);
    EXPECT_TRUE(gAudioPorts.empty());
    EXPECT_TRUE(gIsDroidAudioInit);
    log.clear();
    runCmd({0x1001, 0});
    EXPECT_TRUE(log.contains("droid audio has been inited"));
}

}  // namespace
