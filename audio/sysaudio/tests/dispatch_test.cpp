// The command table and the dispatcher: ids reach their named handlers, unknown ids and empty
// messages are refused without a record, commands never overlap, and the SIGUSR2 dump prints the
// history (then empties it) and the globals in its fixed form.
#include <signal.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <log/log_capture.h>

#include "SysAudioBridge.h"
#include "audio_effect.h"
#include "audio_effect_params.h"
#include "audio_fade.h"
#include "audio_event_listener.h"
#include "audio_hal_params.h"
#include "audio_routing.h"
#include "sysaudio_test_support.h"

namespace {

using sysaudio_test::runCmd;

// Drives the dispatcher through runCmd, or through dispatchCmdWith and a small table of its own,
// and judges it by three traces: the return value, the record in AudioCmdDataMap and the captured
// log. The locking tests plug in probe handlers that report what they see while running. The dump
// tests fill the history with fixed times and compare the whole output line by line. Since the
// dispatcher works on process-wide globals, each test starts with a reset, and code that reads the
// history takes gAudioCmdLock, which a running command also holds.
class Dispatch : public ::testing::Test {
  protected:
    void SetUp() override { sysaudio_test::resetSysAudio(); }
    bool recorded(uint32_t id) {
        // Takes the lock itself, so a test must not call it while holding gAudioCmdLock.
        std::lock_guard<std::mutex> lock(gAudioCmdLock);
        return AudioCmdDataMap.count(id) > 0;
    }
    tvhost::log::Capture log;
};

TEST_F(Dispatch, EachIdReachesItsNamedHandler) {
    struct Row {
        uint32_t id;
        AudioCmdFunc handler;
    };
    const Row expected[] = {
        {0x1001, droidAudioInit},
        {0x1002, droidAudioDeInit},
        {0x1003, droidAudioCreateAudioPatch},
        {0x1004, droidAudioReleaseAudioPatch},
        {0x1007, droidSetAudioHalAudioSourceMute},
        {0x1008, droidSetAudioHalArcMute},
        {0x1009, droidSetAudioHalSpdifMute},
        {0x100a, droidSetAudioCaseMute},
        {0x100b, droidSetAudioHalAedMasterVolume},
        {0x100c, droidSetAudioVolume},
        {0x100d, droidSetAudioHalSpdifVolume},
        {0x100e, droidSetAudioCastVolume},
        {0x100f, droidSetAudioHalParEQData},
        {0x1010, droidSetAudioHalMBDRCData},
        {0x1011, droidSetAudioHalFBDRCData},
        {0x1012, droidSetAudioHalParEQEnable},
        {0x1013, droidSetAudioHalMultiBandEnable},
        {0x1014, droidSetAudioHalFullBandEnable},
        {0x1015, droidSetAudioHalShortAudioDescriptor},
        {0x1016, droidSetAudioHalAudioDelay},
        {0x1017, droidSetAudioHalSpdifMode},
        {0x1018, droidSetAudioDeviceConnectionState},
        {0x1019, droidSetAudioHalSourceGain},
        {0x101a, droidSetAudioHalDTSCheckFlag},
        {0x101b, droidSetTsPlayerAudioParams},
        {0x104f, droidSetAudioHalBypassAudioEffect},
        {0x1050, droidSetAudioHalBtMute},
        {0x1100, droidSetEarcStatus},
        {0x1101, droidSetAdVolume_Mix_level},
        {0x1102, droidSetAtmosUiIndex},
        {0x1103, droidSetPreselection},
        {0x1107, droidStartAudioEventListener},
        {0x1108, droidSetAdVolume_level},
        {0x1109, droidSetAudioHalSpdifProtectionMode},
        {0x9001, droidGetAudioHalParEQEnable},
        {0x9002, droidGetAudioHalMultiBandEnable},
        {0x9003, droidGetAudioHalFullBandEnable},
        {0x9004, droidGetAudioHalAudioDelay},
        {0x9006, droidGetAudioHalHdmiinAudioType},
        {0x9007, droidGetAudioHalHdmiinAudioStable},
        {0x1104, droidAedMasterVolumeFadeInit},
        {0x1105, droidAedMasterVolumeFadeUnInit},
        {0x1106, droidAedMasterVolumeFadeStart},
        {0x2003, droidCreateAudioTrackBeforeCreateAudioEffect},
        {0x2004, droidReleaseAudioTrackAfterCreateAudioEffect},
        {0x2005, droidCreateAudioEffect},
        {0x2006, droidCreateAudioEffect},
        {0x2007, droidCreateAudioEffect},
        {0x2008, droidCreateAudioEffect},
        {0x2009, droidCreateAudioEffect},
        {0x200a, droidCreateAudioEffect},
        {0x200b, droidCreateAudioEffect},
        {0x200c, droidCreateAudioEffect},
        {0x200d, droidCreateAudioEffect},
        {0x200e, droidCreateAudioEffect},
        {0x200f, droidCreateAudioEffect},
        {0x3001, droidSetAudioEffectParameter_Balance},
        {0x3101, droidSetAudioEffectParameter_AVLOneParam},
        {0x3201, droidSetAudioEffectParameter_HPEQOneParam},
        {0x3202, droidSetAudioEffectParameter_HPEQUpdateOneBand},
        {0x3213, droidSetAudioEffectParameter_HPEQUpdateAllBand},
        {0x3501, droidSetAudioEffectParameter_VirtualXOneParam},
        {0x3502, droidSetAudioEffectParameter_VirtualXMultiParam},
        {0x3503, droidSetAudioEffectParameter_VirtualXAllEnable},
        {0x3601, droidSetAudioEffectParameter_DPEOneParam},
        {0x3701, droidSetAudioEffectParameter_DapV2OneParam},
        {0x3702, droidSetAudioEffectParameter_DapV2MultiParam},
        {0x3703, droidSetAudioEffectParameter_DapV2UserDatPath},
        {0x3704, droidSetAudioEffectParameter_DapV2AllEnable},
        {0x3901, droidSetAudioEffectParameter_QvlPeqV2OneParam},
        {0x3902, droidSetAudioEffectParameter_QvlPeqMultiParam},
        {0x3a01, droidSetAudioEffectParameter_HearAidOneParam},
        {0x3a02, droidSetAudioEffectParameter_HearAidMultiParam},
        {0xb200, droidGetAudioEffectParameter_HPEQOneParam},
    };
    // The handler is compared by address, so two ids swapped in the table fail here even if their
    // handlers behave alike. The eleven ids 0x2005 to 0x200f share one handler.
    for (const Row& row : expected) {
        auto found = AudioCmdFuncMap.find(row.id);
        // ASSERT rather than EXPECT: the end iterator must not be dereferenced on the next line.
        ASSERT_NE(found, AudioCmdFuncMap.end()) << std::hex << row.id;
        EXPECT_EQ(found->second, row.handler) << std::hex << row.id;
    }
    EXPECT_EQ(std::size(expected), 74u);
    // Together with the loop above, equal sizes prove that the map has no id beyond the expected
    // rows.
    EXPECT_EQ(AudioCmdFuncMap.size(), std::size(expected));
    // Every id of the table is listed once.
    std::set<uint32_t> ids;
    // Read from the raw table, because a map built from it would silently swallow a repeated id;
    // the set shrinks below the table size if one occurs.
    for (size_t i = 0; i < AudioCmdFuncTableSize; ++i) ids.insert(AudioCmdFuncTable[i].id);
    EXPECT_EQ(ids.size(), AudioCmdFuncTableSize);
}

TEST_F(Dispatch, UnknownIdsAreRefusedWithoutARecord) {
    // 0x1005 and 0x1006 lie in the gap between 0x1004 and 0x1007, so a lookup that took a
    // neighbouring id would show up.
    for (uint32_t id : {0x1005u, 0x1006u, 0x0u, 0x7777u, 0xffffu}) {
        // Cleared for each id, so that the count of one error line below belongs to this id alone.
        log.clear();
        EXPECT_EQ(runCmd({id, 1, 2}).ret, -1) << std::hex << id;
        auto lines = log.find("cmd not found", "SysAudioBridge");
        ASSERT_EQ(lines.size(), 1u) << std::hex << id;
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
        EXPECT_FALSE(recorded(id)) << std::hex << id;
    }
}

TEST_F(Dispatch, TheHighHalfOfTheCommandWordIsIgnored) {
    // The low half of 0x00011007 is 0x1007, decimal 4103. The 5 reaches the handler as its first
    // argument, without the command word.
    runCmd({0x00011007, 5});
    EXPECT_TRUE(log.contains("cmd = 4103(0x1007)"));
    EXPECT_TRUE(log.contains("mute = 5"));
    std::lock_guard<std::mutex> lock(gAudioCmdLock);
    // Checked before the subscript below, because operator[] on a map would insert an empty record
    // and hide a missing one. The last check shows that the record is filed under the masked id,
    // not the word as sent.
    ASSERT_EQ(AudioCmdDataMap.count(0x1007), 1u);
    EXPECT_EQ(AudioCmdDataMap[0x1007].in, std::vector<uint32_t>{5});
    EXPECT_EQ(AudioCmdDataMap.count(0x00011007), 0u);
}

TEST_F(Dispatch, AnEmptyMessageIsRefused) {
    EXPECT_EQ(runCmd({}).ret, -1);
    auto lines = log.find("input param invalid, in_size = 0", "SysAudioBridge");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    std::lock_guard<std::mutex> lock(gAudioCmdLock);
    EXPECT_TRUE(AudioCmdDataMap.empty());
}

TEST_F(Dispatch, ACommandWordAloneRunsTheHandlerWithNoArguments) {
    // One word is enough for the dispatcher, so here the refusal comes from the handler's own
    // argument check. Unlike an unknown id, the failed call leaves a record, with -1 and no
    // arguments.
    EXPECT_EQ(runCmd({0x1007}).ret, -1);
    auto lines = log.find("illegal parameter in, size = 0", "SysAudioBridge");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("[droidSetAudioHalAudioSourceMute:"), std::string::npos);
    std::lock_guard<std::mutex> lock(gAudioCmdLock);
    ASSERT_EQ(AudioCmdDataMap.count(0x1007), 1u);
    EXPECT_EQ(AudioCmdDataMap[0x1007].ret, -1);
    EXPECT_TRUE(AudioCmdDataMap[0x1007].in.empty());
}

TEST_F(Dispatch, OnlyTheHdmiAudioTypeQueryIsLeftOutOfTheLog) {
    // The silent query must come first: the log is not cleared in between, and the second command
    // leaves the "cmd = " text that the first check excludes.
    runCmd({0x9006});
    EXPECT_FALSE(log.contains("cmd = "));
    runCmd({0x9001});
    EXPECT_TRUE(log.contains("cmd = 36865(0x9001)"));
}

TEST_F(Dispatch, ALaterRecordOfACommandReplacesTheEarlierOne) {
    runCmd({0x1007, 1});
    runCmd({0x1007, 2, 3});
    std::lock_guard<std::mutex> lock(gAudioCmdLock);
    // One record per id: the second call replaces the arguments {1} with {2, 3} instead of adding
    // to them.
    ASSERT_EQ(AudioCmdDataMap.size(), 1u);
    EXPECT_EQ(AudioCmdDataMap[0x1007].in, (std::vector<uint32_t>{2, 3}));
}

// Atomic because the probes would touch them from two threads at once if the lock failed, which is
// just the case to be counted.
std::atomic<int> gInside{0};
std::atomic<int> gOverlaps{0};
std::atomic<bool> gLockFree{false};

int32_t probe(std::vector<uint32_t>& in, std::vector<std::string>&, std::vector<uint32_t>& out,
              std::vector<std::string>&) {
    // fetch_add returns the value before the addition, so a non-zero result means another probe is
    // still inside.
    if (gInside.fetch_add(1) != 0) ++gOverlaps;
    // Yielding gives the other thread many chances to enter, so that a missing lock is likely to
    // be noticed.
    for (int i = 0; i < 20; ++i) std::this_thread::yield();
    // Echoes the first argument, which lets the sender see that its result was not mixed up with
    // the other thread's.
    out.push_back(in.empty() ? 0 : in[0]);
    gInside.fetch_sub(1);
    return 0;
}

int32_t lockProbe(std::vector<uint32_t>&, std::vector<std::string>&, std::vector<uint32_t>&,
                  std::vector<std::string>&) {
    // Another thread (a dump) cannot take the command lock while a command runs.
    gLockFree = std::async(std::launch::async, [] {
                    // The try has to come from a second thread, since try_lock on a std::mutex by
                    // the thread that owns it is undefined. If it succeeds, the lock is given back
                    // so that the failed test does not block the ones after it.
                    if (!gAudioCmdLock.try_lock()) return false;
                    gAudioCmdLock.unlock();
                    return true;
                }).get();
    return 0;
}

TEST_F(Dispatch, TwoThreadsNeverRunCommandsAtOnce) {
    const std::map<uint32_t, AudioCmdFunc> table = {{0x1234, probe}};
    gOverlaps = 0;
    auto sender = [&] {
        for (int i = 0; i < 2000; ++i) {
            // Fresh vectors for each call, as probe appends to its output. The loop number is the
            // argument, so call 7 must return exactly {7}.
            std::vector<uint32_t> in = {0x1234, static_cast<uint32_t>(i)}, out;
            std::vector<std::string> inStr, outStr;
            EXPECT_EQ(dispatchCmdWith(table, in, inStr, out, outStr), 0);
            EXPECT_EQ(out, std::vector<uint32_t>{static_cast<uint32_t>(i)});
        }
    };
    std::thread one(sender), two(sender);
    // Both threads must have ended before the overlap count is final; 4000 commands have run by
    // then.
    one.join();
    two.join();
    EXPECT_EQ(gOverlaps.load(), 0);
}

TEST_F(Dispatch, TheCommandLockIsHeldWhileAHandlerRuns) {
    const std::map<uint32_t, AudioCmdFunc> table = {{0x1234, lockProbe}};
    // Starts as the wrong answer, so the false expected below can only come from a lockProbe that
    // really ran.
    gLockFree = true;
    std::vector<uint32_t> in = {0x1234}, out;
    std::vector<std::string> inStr, outStr;
    ASSERT_EQ(dispatchCmdWith(table, in, inStr, out, outStr), 0);
    EXPECT_FALSE(gLockFree.load());
}

// The dump lines of the capture: tag "SysAudioBridge", in order.
std::vector<std::string> dumpLines(const tvhost::log::Capture& log) {
    // Filters by tag only, so every line the service logs under it counts, and a stray message
    // breaks the exact comparisons.
    std::vector<std::string> lines;
    for (const tvhost::log::Line& line : log.lines()) {
        if (line.tag == "SysAudioBridge") lines.push_back(line.text);
    }
    return lines;
}

// These are the initial values of the globals, for instance gOutDevice 0x2 for the speaker and a
// speaker step of 1. A changed default or a new line in the dump must be repeated here.
const std::vector<std::string> kGlobalsAtStart = {
    "Global variable dump start",
    "gInDevice = 0, gOutDevice = 0x2, gIsDtv = 0",
    "gUpdateGainWhenCreateAudioPatch = 0",
    "gUpdateGainUseDefaultValue = 1",
    "gSpeakerVolumeStep = 1, gBtVolumeStep = 0, gUsbVolumeStep = 0",
    "gIsDroidAudioInit = 0",
    "gIsStartAudioEventListener = 0",
    "gAedMasterVolumeFade:",
    "\tis_fade_inited = 0",
    "\tis_system_mute = 0",
    "\tis_current_mute = 0",
    "\texit_thread = 0",
    "\tfade_status = 0",
    "\tdefault_timeout_ms = 0",
    "\tcurrent_timeout_ms = 0",
    "\twait_stable_time_ms = 0",
    "Global variable dump end",
};

timespec at(time_t seconds, long nanoseconds) {
    timespec time;
    time.tv_sec = seconds;
    time.tv_nsec = nanoseconds;
    return time;
}

void fillFixedHistory() {
    // Released on return, before the caller starts the dump.
    std::lock_guard<std::mutex> lock(gAudioCmdLock);
    AudioCmdDataMap.clear();
    // 31 days after the epoch, which is 1 February 1970 in UTC, so the month and day columns
    // differ from the other records.
    const time_t feb1 = 31 * 86400;
    // From 7.123456789 to 8.623456789 seconds is 1.500 seconds of run time, and the start is
    // printed with .123.
    AudioCmdDataMap[0x1003] = {at(feb1 + 5 * 3600 + 6 * 60 + 7, 123456789),
                               at(feb1 + 5 * 3600 + 6 * 60 + 8, 623456789), 0, {0x80004000, 2, 1}, {}, {5}, {}};
    // Covers a negative result, empty lists and a short run: 9000000 ns is 0.009 s.
    AudioCmdDataMap[0x1007] = {at(0, 0), at(0, 9000000), -1, {}, {}, {}, {}};
    // 999999999 ns must print as .999: the milliseconds are cut, not rounded up into the next
    // second.
    AudioCmdDataMap[0x100f] = {at(23 * 3600 + 59 * 60 + 59, 999999999), at(23 * 3600 + 59 * 60 + 59, 999999999),
                               0, {}, {"1,2,3", "x y"}, {}, {}};
    // 600 values: the text stops growing once it is longer than 993 characters.
    AudioCmdDataMap[0x9001] = {at(364 * 86400 + 1, 0), at(364 * 86400 + 1 + 12345, 678000000), 0,
                               std::vector<uint32_t>(600, 1), {}, {42}, {"o"}};
}

std::vector<std::string> expectedFixedDump() {
    std::string cut;
    // Each value takes two characters. After 496 values the text has 992, not yet more than 993,
    // so one more is added; at 994 it stops. The remaining 103 values are dropped, while the size
    // column still says 600.
    for (int i = 0; i < 497; ++i) cut += "1 ";
    std::vector<std::string> lines = {
        "AudioCmdDataMap dump start",
        "AudioCmdDataMap size = 4",
        "cmd     ret   start_time          exe_time   params_size(in,out,inStr,outStr)",
        "0x1003  0     02-01 05:06:07.123  1.500      3  1  0  0      ",
        "\tin_params = 0x80004000 2 1 ",
        "\tout_params = 5 ",
        "0x1007  -1    01-01 00:00:00.000  0.009      0  0  0  0      ",
        "0x100f  0     01-01 23:59:59.999  0.000      0  0  2  0      ",
        "\tinStr_params:",
        "\t\t1,2,3",
        "\t\tx y",
        "0x9001  0     12-31 00:00:01.000  12345.678  600 1  0  1     ",
        "\tin_params = " + cut,
        "\tout_params = 42 ",
        "\toutStr_params:",
        "\t\to",
        "AudioCmdDataMap dump end",
    };
    // The globals follow the history in the same dump. Records come in order of their id, and a
    // record's empty lists get no line of their own.
    lines.insert(lines.end(), kGlobalsAtStart.begin(), kGlobalsAtStart.end());
    return lines;
}

TEST_F(Dispatch, TheDumpPrintsAFixedHistoryInItsFixedForm) {
    fillFixedHistory();
    dumpAudioCmdDataMap();
    EXPECT_EQ(dumpLines(log), expectedFixedDump());
}

TEST_F(Dispatch, TheDumpTextIsTheSameInEveryTimeZone) {
    const char* saved = getenv("TZ");
    // Copied, because the pointer from getenv may no longer be valid after setenv.
    const std::string previous = saved != nullptr ? saved : "";
    // In POSIX notation UTC-8 lies eight hours east of Greenwich and UTC+5 five hours west. Local
    // time would move the record at 01-01 00:00 into the previous day for the latter.
    for (const char* zone : {"UTC-8", "UTC+5", "UTC"}) {
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ before the times are formatted.
        tzset();
        log.clear();
        // Filled again for each zone because the dump empties the history.
        fillFixedHistory();
        dumpAudioCmdDataMap();
        EXPECT_EQ(dumpLines(log), expectedFixedDump()) << zone;
    }
    // An unset variable is removed again rather than left empty. The loop uses only EXPECT, so
    // this restore runs even after a mismatch.
    if (saved != nullptr) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(Dispatch, ASecondDumpFindsAnEmptyHistoryAndStillPrintsTheGlobals) {
    fillFixedHistory();
    // Calls the handling directly instead of raising the signal, so the dump is complete when the
    // call returns. This first one serves to empty the history.
    handleSignal(SIGUSR2);
    log.clear();
    handleSignal(SIGUSR2);
    std::vector<tvhost::log::Line> lines = log.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_INFO);
    // SIGUSR2 is 12 on common Linux platforms, and SIGUSR1 in the next test is 10.
    EXPECT_NE(lines[0].text.find("signal_num = 12"), std::string::npos);
    EXPECT_EQ(lines[1].priority, ANDROID_LOG_INFO);
    EXPECT_NE(lines[1].text.find("SIGUSR2 response"), std::string::npos);
    // With no records the column heading is left out as well.
    std::vector<std::string> expected = {"AudioCmdDataMap dump start", "AudioCmdDataMap size = 0",
                                         "AudioCmdDataMap dump end"};
    expected.insert(expected.end(), kGlobalsAtStart.begin(), kGlobalsAtStart.end());
    std::vector<std::string> texts = dumpLines(log);
    // Skips the two signal lines checked above; what remains is the dump.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.end()), expected);
    // The signal lines are logged at info level and the whole dump at debug level.
    for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].priority, ANDROID_LOG_DEBUG) << lines[i].text;
}

TEST_F(Dispatch, SignalUsr1OnlyLogsTwoLines) {
    handleSignal(SIGUSR1);
    std::vector<tvhost::log::Line> lines = log.lines();
    // Exactly two lines, so SIGUSR1 starts no dump.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("signal_num = 10"), std::string::npos);
    EXPECT_NE(lines[1].text.find("SIGUSR1 response"), std::string::npos);
    EXPECT_EQ(lines[1].priority, ANDROID_LOG_INFO);
    // A signal outside the two known ones is logged and otherwise left without a response.
    handleSignal(SIGHUP);
    EXPECT_TRUE(log.contains("unknown signal"));
}

}  // namespace
