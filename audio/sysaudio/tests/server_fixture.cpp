// One simulated audio server for the whole test process, reset before each test.
#include "server_fixture.h"

#include <media/AudioSystem.h>
#include <tvhost/testing.h>

#include <cstdio>
#include <mutex>

#include "audio_routing.h"
#include "audio_test_env.h"
#include "sysaudio_test_support.h"

namespace sysaudio_test {

namespace {

// It is created by the first suite that needs it and then shared by the later ones. It is not
// deleted here, so the pointer stays valid until the process ends.
audio_test::Child* gServer = nullptr;

}  // namespace

// Zero comes out as a plain 0, because the # flag adds 0x to nonzero values only. The longest
// result is ten characters, which fits the buffer.
std::string hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%#x", value);
    return text;
}

// A newline ends a line and does not start another: "a\nb\n" gives two entries, and empty text
// gives none. An empty line in the middle is kept as an empty entry.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void ServerTest::SetUpTestSuite() {
    if (gServer == nullptr) {
        gServer = new audio_test::Child();
        // The service's callbacks go before the server does.
        audio_test::atTestsEnd(resetSysAudio);
    }
    // A negative pid means no server is running, so a later suite reuses a live one.
    if (gServer->pid() < 0) audio_test::startAudioServer(gServer);
}

void ServerTest::restart() {
    // The resets below need a server that answers. A failed ASSERT leaves only this function, not
    // the test that called it.
    ASSERT_TRUE(tvhost::testing::waitFor(
            [] { return android::AudioSystem::checkAudioFlinger() == android::NO_ERROR; }));
    resetSysAudio();
    // Notices of the test before reach no callback of this one; the second reset puts the patch
    // handles back.
    ASSERT_EQ(audio_test::serverRequest({"reset"}), "ok\n");
    audio_test::drainServerNotices();
    ASSERT_EQ(audio_test::serverRequest({"reset"}), "ok\n");
    // The log is cleared last, so lines written by the resets are not found by the test.
    log.clear();
}

std::vector<std::string> ServerTest::halLog() {
    return splitLines(audio_test::serverRequest({"hal-log"}));
}

std::vector<std::string> ServerTest::patches() {
    return splitLines(audio_test::serverRequest({"patches"}));
}

std::vector<std::string> ServerTest::configs() {
    return splitLines(audio_test::serverRequest({"configs"}));
}

std::vector<std::string> ServerTest::halSince(size_t mark) {
    const std::vector<std::string> lines = halLog();
    // A mark beyond the end, as after a reset that shortened the log, gives an empty list instead
    // of a bad iterator.
    return mark <= lines.size() ? std::vector<std::string>(lines.begin() + mark, lines.end())
                                : std::vector<std::string>{};
}

// The caller must pass at least the input and the output, since the failure message reads both.
// Without an output word the result is 0.
audio_patch_handle_t ServerTest::routed(std::vector<uint32_t> args) {
    args.insert(args.begin(), 0x1003);
    CmdRun run = runCmd(args);
    EXPECT_EQ(run.ret, 0) << hex(args[1]) << " -> " << hex(args[2]);
    EXPECT_EQ(run.out.size(), 1u);
    return run.out.empty() ? 0 : static_cast<audio_patch_handle_t>(run.out[0]);
}

audio_port_handle_t portId(audio_port_role_t role, audio_devices_t type) {
    unsigned int count = 0, generation = 0;
    // The first call, with no array, only asks for the number of ports.
    if (android::AudioSystem::listAudioPorts(role, AUDIO_PORT_TYPE_DEVICE, &count, nullptr, &generation) !=
        android::OK) {
        return -1;
    }
    std::vector<audio_port_v7> ports(count);
    if (count == 0 || android::AudioSystem::listAudioPorts(role, AUDIO_PORT_TYPE_DEVICE, &count, ports.data(),
                                                           &generation) != android::OK) {
        return -1;
    }
    // The count may have grown between the two calls, so the loop also stops at the room that was
    // allocated. The type must match exactly, and of several equal ports the first is returned.
    for (unsigned int i = 0; i < count && i < ports.size(); ++i) {
        if (ports[i].ext.device.type == type) return ports[i].id;
    }
    return -1;
}

RouteState routeState() {
    // All values are copied under the service's lock, so they belong to one moment even while
    // commands run on other threads. Their order has to follow the fields of RouteState.
    std::lock_guard<std::mutex> lock(gAudioRoutingLock);
    return {gAudioPatchHandle, gInDevice, gOutDevice, gIsDtv, gSpeakerVolumeStep, gBtVolumeStep, gUsbVolumeStep};
}

std::string patchLine(audio_patch_handle_t handle, audio_devices_t source, audio_devices_t sink) {
    char text[64];
    snprintf(text, sizeof text, "%d %#x %#x", handle, source, sink);
    return text;
}

}  // namespace sysaudio_test
