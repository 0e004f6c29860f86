// SysAudioBridge as a process among the others: the audio server, the bridge and audioctl as the
// sender. Start-up waits for a late bridge, commands travel end to end, an audio server death is
// watched, and SIGUSR1 and SIGUSR2 are answered.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>
#include <tvhost/testing.h>

#include "audio_test_env.h"

namespace {

using audio_test::logLines;
using audio_test::logLinesWith;
using audio_test::runTool;
using audio_test::waitForLog;

class SysAudioProcess : public ::testing::Test {
  protected:
    void TearDown() override {
        service.stop();
        bridge.stop();
        server.stop();
    }
    // The audio server, then the service, then the bridge: once it returns the service has
    // registered its dispatcher.
    void startAll(const std::vector<std::string>& bridgeArgs = {}) {
        audio_test::startAudioServer(&server);
        service.start("SysAudioBridge");
        audio_test::startBridge(&bridge, bridgeArgs, false);
        ASSERT_TRUE(waitForLog(bridge.pid(), "handler registered"));
    }
    audio_test::Child server, bridge, service;
};

// Milliseconds of the day of a threadtime line.
long long lineMs(const std::string& line) {
    int month, day, hour, minute, second, ms;
    if (sscanf(line.c_str(), "%d-%d %d:%d:%d.%d", &month, &day, &hour, &minute, &second, &ms) != 6) return -1;
    return ((hour * 60LL + minute) * 60 + second) * 1000 + ms;
}

size_t indexOf(const std::vector<std::string>& lines, const std::string& needle) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(needle) != std::string::npos) return i;
    }
    return lines.size();
}

TEST_F(SysAudioProcess, ACommandTravelsFromAudioctlToTheHal) {
    startAll();
    audio_test::ToolRun run = runTool("audioctl", {"cmd", "0x1007", "5"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ret 0\n");
    run = runTool("audioctl", {"hal-log"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("SOURCE_MUTE=1\n"), std::string::npos) << run.out;
    // A getter's value comes back as out.
    run = runTool("audioctl", {"cmd", "0x9001"});
    EXPECT_EQ(run.out, "ret 0\nout 0\n");
    run = runTool("audioctl", {"cmd", "0x1005"});
    EXPECT_EQ(run.out, "ret -1\n");
    EXPECT_TRUE(waitForLog(service.pid(), "cmd not found"));
}

TEST_F(SysAudioProcess, WaitsForALateBridgeAndRegistersNothingBefore) {
    audio_test::startAudioServer(&server);
    service.start("SysAudioBridge");
    ASSERT_TRUE(waitForLog(service.pid(), "try again get DroidVndAudioServerHidl"));
    audio_test::startBridge(&bridge, {"--delay-ms", "1000"}, false);
    ASSERT_TRUE(waitForLog(bridge.pid(), "handler registered"));

    // The whole log in the order the lines were written, by every process.
    std::vector<std::string> all = logLines();
    std::vector<std::string> registeredLine = logLinesWith(bridge.pid(), "IDroidVndAudioServer/default registered");
    std::vector<std::string> foundLine =
            logLinesWith(service.pid(), "get DroidVndAudioServerHidl successfully, setCallback");
    ASSERT_EQ(registeredLine.size(), 1u);
    ASSERT_EQ(foundLine.size(), 1u);
    const size_t registered = indexOf(all, registeredLine[0]);
    EXPECT_GT(indexOf(all, foundLine[0]), registered);
    std::vector<std::string> tries = logLinesWith(service.pid(), "try again get DroidVndAudioServerHidl");
    ASSERT_GE(tries.size(), 2u);
    // A miss is logged after its answer: the lookup answered just before the registration may be
    // logged just after it, but no later lookup misses a registered bridge.
    const size_t missesAfter = std::count_if(tries.begin(), tries.end(),
                                             [&](const std::string& line) { return indexOf(all, line) > registered; });
    EXPECT_LE(missesAfter, 1u);
    // One try per wait of 200 ms: never more tries than the time between them allows.
    const long long span = lineMs(tries.back()) - lineMs(tries.front());
    EXPECT_LE(static_cast<long long>(tries.size()) - 1, span / 200 + 1);
    EXPECT_TRUE(waitForLog(service.pid(), "get IAudioFlinger successfully"));
}

// The one line of `audioctl patches` once it names these devices: "HANDLE SOURCE SINK".
bool waitForPatch(const std::string& devices, std::string* line) {
    return tvhost::testing::waitFor([&] {
        *line = runTool("audioctl", {"patches"}).out;
        return line->size() > devices.size() + 1 && line->find('\n') == line->size() - 1 &&
               line->compare(line->size() - devices.size() - 1, devices.size(), devices) == 0;
    });
}

// The tuner's DTV route to the speaker with the listener started; the route's handle.
std::string startTunerRoute() {
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x1001", "0"}).out, "ret 0\n");
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x1107"}).out, "ret 0\n");
    audio_test::ToolRun run = runTool("audioctl", {"cmd", "0x1003", "0x80004000", "2", "1"});
    EXPECT_EQ(run.out.rfind("ret 0\nout ", 0), 0u) << run.out;
    const size_t start = std::string("ret 0\nout ").size();
    return run.out.size() > start + 1 ? run.out.substr(start, run.out.size() - start - 1) : "";
}

TEST_F(SysAudioProcess, AnAddedSinkTakesARunningRouteAndItsRemovalBringsItBack) {
    startAll();
    const std::string handle = startTunerRoute();
    EXPECT_EQ(runTool("audioctl", {"patches"}).out, handle + " 0x80004000 0x2\n");
    audio_test::ToolRun added = runTool("audioctl", {"add-port", "sink", "0x80"});
    ASSERT_EQ(added.status, 0) << added.err;
    std::string line;
    EXPECT_TRUE(waitForPatch("0x80004000 0x80", &line)) << line;
    EXPECT_EQ(runTool("audioctl", {"remove-port", added.out.substr(0, added.out.size() - 1)}).status, 0);
    EXPECT_TRUE(waitForPatch("0x80004000 0x2", &line)) << line;
    // The way back writes the speaker's switches after the patch, then restarts the decoder.
    const std::vector<std::string> back = {"hal_param_tuner_in=dtv", "speaker_mute=0", "HDMI ARC Switch=0",
                                           "tuner_in=dtv"};
    std::vector<std::string> hal;
    EXPECT_TRUE(tvhost::testing::waitFor([&] {
        hal.clear();
        std::istringstream lines(runTool("audioctl", {"hal-log"}).out);
        for (std::string text; std::getline(lines, text);) hal.push_back(text);
        return hal.size() >= back.size() && std::equal(back.begin(), back.end(), hal.end() - back.size());
    })) << hal.size();
}

TEST_F(SysAudioProcess, AKilledAudioServerIsWatchedUntilItIsBack) {
    startAll();
    const std::string handle = startTunerRoute();
    audio_test::ToolRun run = runTool("audioctl", {"kill"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(waitForLog(service.pid(), "DEAD_OBJECT"));
    EXPECT_TRUE(waitForLog(service.pid(), "Audioserver died, waiting"));
    EXPECT_TRUE(waitForLog(service.pid(), "Audioserver restarted"));
    EXPECT_EQ(kill(service.pid(), 0), 0);
    // Commands reach the new server; the stale handle's release fails there first.
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x1008", "1"}).out, "ret 0\n");
    EXPECT_NE(runTool("audioctl", {"hal-log"}).out.find("cmd_arc_mute=1"), std::string::npos);
    run = runTool("audioctl", {"cmd", "0x1003", "0x80004000", "2", "1"});
    EXPECT_EQ(run.out.rfind("ret 0\nout ", 0), 0u) << run.out;
    EXPECT_TRUE(waitForLog(service.pid(), "release last audio patch failed, status = -22"));
    std::string line;
    EXPECT_TRUE(waitForPatch("0x80004000 0x2", &line)) << line;
    // The listener hears the new server.
    ASSERT_EQ(runTool("audioctl", {"add-port", "sink", "0x80"}).status, 0);
    EXPECT_TRUE(waitForPatch("0x80004000 0x80", &line)) << line;
    EXPECT_EQ(kill(service.pid(), 0), 0);
}

TEST_F(SysAudioProcess, EffectCommandsFromTheShellReachTheEffect) {
    startAll();
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x2003"}).out, "ret 0\n");
    EXPECT_NE(runTool("audioctl", {"tracks"}).out.find("volume=1,1 started=1\n"), std::string::npos);
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x2007", "5"}).out, "ret 0\n");
    const std::string effects = runTool("audioctl", {"effects"}).out;
    EXPECT_EQ(effects.rfind("1 5112a99e-b8b9-4c5e-91fd-a804d29c36b2 61821587-ce3c-4aac-9122-86d874ea1fb1 1 ", 0), 0u)
            << effects;
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x3502", "12", "2", "16384", "-32768"}).out, "ret 0\n");
    EXPECT_EQ(runTool("audioctl", {"effect-log"}).out,
              "1 5112a99e-b8b9-4c5e-91fd-a804d29c36b2 set param=12 psize=4 vsize=8 value=0000003f000080bf\n");
    // The effect's refusal comes back as the command's result.
    EXPECT_EQ(runTool("audioctl", {"effect-script", "1", "12", "-22"}).status, 0);
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x3502", "12", "1", "1"}).out, "ret -22\n");
    // Control lost: the slot is emptied and the next create makes a new effect.
    EXPECT_EQ(runTool("audioctl", {"effect-event", "1", "0"}).status, 0);
    EXPECT_TRUE(waitForLog(service.pid(), "set AudioEffect object[5] as null"));
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x2007", "5"}).out, "ret 0\n");
    EXPECT_NE(runTool("audioctl", {"effects"}).out.find("\n2 5112a99e-"), std::string::npos);
}

TEST_F(SysAudioProcess, AnswersSignalsWithLogLinesAndTheDump) {
    startAll();
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x1007", "5"}).out, "ret 0\n");
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x1015", "-s", "03 0f"}).out, "ret 0\n");
    kill(service.pid(), SIGUSR2);
    ASSERT_TRUE(waitForLog(service.pid(), "Global variable dump end"));
    EXPECT_EQ(logLinesWith(service.pid(), "AudioCmdDataMap size = 2").size(), 1u);
    EXPECT_EQ(logLinesWith(service.pid(), "SysAudioBridge: 0x1007  0     ").size(), 1u);
    EXPECT_EQ(logLinesWith(service.pid(), "\tin_params = 5 ").size(), 1u);
    EXPECT_EQ(logLinesWith(service.pid(), "\t\t03 0f").size(), 1u);
    EXPECT_EQ(logLinesWith(service.pid(), "SIGUSR2 response").size(), 1u);

    kill(service.pid(), SIGUSR2);
    ASSERT_TRUE(waitForLog(service.pid(), "AudioCmdDataMap size = 0"));
    kill(service.pid(), SIGUSR1);
    ASSERT_TRUE(waitForLog(service.pid(), "SIGUSR1 response"));
    EXPECT_EQ(logLinesWith(service.pid(), "signal_num = 10").size(), 1u);
    // The service still serves.
    EXPECT_EQ(runTool("audioctl", {"cmd", "0x1009", "1"}).out, "ret 0\n");
}

TEST(SysAudioProgram, NeedsTheTvHalInterfaceLibrary) {
    FILE* pipe = popen(("readelf -d " + tvhost::testing::binDir() + "/SysAudioBridge").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    pclose(pipe);
    EXPECT_NE(text.find("vendor.quorvel.hardware.tvhalserver@1.0.so]"), std::string::npos) << text;
}

}  // namespace
