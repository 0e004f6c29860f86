// The simulated audio server through the audio client framework, across processes: port listing
// and its generation, patch handles, the HAL key store and its log, scripted failures, callbacks
// on framework threads, effects, tracks, and the server's death and restart.
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <media/AudioEffect.h>
#include <media/AudioParameter.h>
#include <media/AudioSystem.h>
#include <media/AudioTrack.h>
#include <tvhost/audio/binder_call.h>
#include <tvhost/control.h>
#include <tvhost/runtime.h>
#include <tvhost/testing.h>

#include "audio_test_env.h"

namespace {

using namespace android;
using audio_test::serverRequest;
using audio_test::supervisorRequest;
using tvhost::testing::waitFor;

// One server for the whole test process; each test starts from its reset state.
class AudioServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The server lives in a pointer that is not freed: EndOfTests stops it after the last
        // test. Its pid is then -1, so a repeated run of the suite starts it again.
        if (sServer == nullptr) sServer = new audio_test::Child();
        if (sServer->pid() < 0) audio_test::startAudioServer(sServer);
    }
    void SetUp() override {
        // The test before may have left the server just coming up, as AudioctlExitCodes does with
        // its final "up", so this waits until the flinger answers.
        ASSERT_TRUE(waitFor([] { return AudioSystem::checkAudioFlinger() == NO_ERROR; }));
        // The notices of the test before are in by then; the second reset puts the patch handles back.
        ASSERT_EQ(serverRequest({"reset"}), "ok\n");
        // Needs the reset before it, because a failure still scripted for a port or patch call
        // would fail its assertions. It makes a patch itself, which is why the handles have moved
        // afterwards.
        audio_test::drainServerNotices();
        ASSERT_EQ(serverRequest({"reset"}), "ok\n");
    }
    static audio_test::Child* sServer;
};
audio_test::Child* AudioServer::sServer = nullptr;

// Asks twice: first with a null buffer for the count, then with room for that many. The generation
// returned is that of the second call. On input the count is the room, on output the number
// filled, and the resize drops slots left unused.
std::vector<audio_port_v7> listPorts(unsigned int* generation) {
    unsigned int count = 0;
    EXPECT_EQ(AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_NONE, &count, nullptr, generation), OK);
    std::vector<audio_port_v7> ports(count);
    unsigned int filled = count;
    EXPECT_EQ(AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_NONE, &filled, ports.data(), generation), OK);
    ports.resize(filled);
    return ports;
}

// Returns the first port of the type, or null. The pointer goes into the caller's vector and holds
// only while that vector is alive and unchanged.
const audio_port_v7* findPort(const std::vector<audio_port_v7>& ports, audio_devices_t type) {
    for (const audio_port_v7& port : ports) {
        if (port.ext.device.type == type) return &port;
    }
    return nullptr;
}

audio_patch tunerToSpeaker(const std::vector<audio_port_v7>& ports) {
    audio_patch patch;
    // Clears padding and unused slots as well, so the whole structure has known bytes when a test
    // compares it with what the server recorded. The list passed in must hold both a tuner and a
    // speaker.
    std::memset(&patch, 0, sizeof patch);
    patch.num_sources = 1;
    patch.sources[0] = findPort(ports, AUDIO_DEVICE_IN_TV_TUNER)->active_config;
    patch.num_sinks = 1;
    patch.sinks[0] = findPort(ports, AUDIO_DEVICE_OUT_SPEAKER)->active_config;
    return patch;
}

TEST_F(AudioServer, ListsTheDefaultPortsWithCountAndFill) {
    unsigned int generation = 0;
    std::vector<audio_port_v7> ports = listPorts(&generation);
    ASSERT_EQ(ports.size(), 6u);
    const audio_port_v7* speaker = findPort(ports, AUDIO_DEVICE_OUT_SPEAKER);
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker->role, AUDIO_PORT_ROLE_SINK);
    EXPECT_EQ(speaker->type, AUDIO_PORT_TYPE_DEVICE);
    ASSERT_NE(findPort(ports, AUDIO_DEVICE_IN_TV_TUNER), nullptr);
    EXPECT_EQ(findPort(ports, AUDIO_DEVICE_IN_TV_TUNER)->role, AUDIO_PORT_ROLE_SOURCE);

    // A buffer smaller than the list gets what fits; the count says how many were filled.
    std::vector<audio_port_v7> two(2);
    unsigned int count = 2;
    ASSERT_EQ(AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_NONE, &count, two.data(), &generation), OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(two[0].id, ports[0].id);
    // Filtered by role.
    count = 0;
    // NONE in either filter matches everything, so this restricts the role alone: three of the six
    // default ports are sinks.
    ASSERT_EQ(AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_SINK, AUDIO_PORT_TYPE_NONE, &count, nullptr, &generation), OK);
    EXPECT_EQ(count, 3u);
}

TEST_F(AudioServer, ChurnMovesTheGenerationBetweenCountAndFill) {
    // Asks for two moves. Were the generation 5 at the start, the three listings would give 5 and
    // 6, then 6 and 7, then 7 and 7.
    ASSERT_EQ(serverRequest({"churn", "2"}), "ok\n");
    auto listing = [] {
        unsigned int count = 0, first = 0, second = 0;
        EXPECT_EQ(AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_NONE, &count, nullptr, &first), OK);
        std::vector<audio_port_v7> ports(count);
        EXPECT_EQ(AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_NONE, &count, ports.data(), &second), OK);
        return std::make_pair(first, second);
    };
    auto one = listing();
    auto two = listing();
    auto three = listing();
    EXPECT_NE(one.first, one.second);
    EXPECT_NE(two.first, two.second);
    EXPECT_EQ(three.first, three.second);
    // Shows that a move falls between a count and its fill, not between one listing and the next.
    EXPECT_EQ(two.first, one.second);

    // The patch list churns on its own.
    ASSERT_EQ(serverRequest({"churn", "1", "patches"}), "ok\n");
    auto patchListing = [] {
        unsigned int count = 0, first = 0, second = 0;
        EXPECT_EQ(AudioSystem::listAudioPatches(&count, nullptr, &first), OK);
        // A reset server has no patches, and the data pointer of an empty vector may be null,
        // which would ask for the count again. One slot makes the second call a real fill.
        std::vector<audio_patch> patches(1);
        count = 1;
        EXPECT_EQ(AudioSystem::listAudioPatches(&count, patches.data(), &second), OK);
        return std::make_pair(first, second);
    };
    auto churned = patchListing();
    EXPECT_NE(churned.first, churned.second);
    auto settled = patchListing();
    EXPECT_EQ(settled.first, settled.second);
    // The port list stays still meanwhile.
    ASSERT_EQ(serverRequest({"churn", "1", "patches"}), "ok\n");
    auto ports = listing();
    EXPECT_EQ(ports.first, ports.second);
    // Searching backwards from position 0 can match only at the start, so comparing with 0 is a
    // prefix test. Many usage and error texts below are checked this way.
    EXPECT_EQ(serverRequest({"churn", "1", "effects"}).rfind("usage: churn", 0), 0u);
}

TEST_F(AudioServer, AddedAndRemovedPortsMoveTheGeneration) {
    unsigned int before = 0, added = 0, removed = 0;
    listPorts(&before);
    // 0x80 is the Bluetooth A2DP output looked up below. The words are role, device type and name.
    const int id = audio_test::addPort({"sink", "0x80", "BT Headset"});
    ASSERT_GT(id, 0);
    std::vector<audio_port_v7> ports = listPorts(&added);
    EXPECT_NE(added, before);
    const audio_port_v7* headset = findPort(ports, AUDIO_DEVICE_OUT_BLUETOOTH_A2DP);
    ASSERT_NE(headset, nullptr);
    EXPECT_EQ(headset->id, id);
    EXPECT_STREQ(headset->name, "BT Headset");
    EXPECT_EQ(AudioSystem::getDeviceConnectionState(AUDIO_DEVICE_OUT_BLUETOOTH_A2DP, ""),
              AUDIO_POLICY_DEVICE_STATE_AVAILABLE);
    ASSERT_EQ(serverRequest({"remove-port", std::to_string(headset->id)}), "ok\n");
    EXPECT_EQ(listPorts(&removed).size(), 6u);
    EXPECT_NE(removed, added);
    EXPECT_EQ(AudioSystem::getDeviceConnectionState(AUDIO_DEVICE_OUT_BLUETOOTH_A2DP, ""),
              AUDIO_POLICY_DEVICE_STATE_UNAVAILABLE);
    // The vector listed before the removal is still alive, so the id can be read from it; the
    // server no longer knows the id and answers with an error.
    EXPECT_EQ(serverRequest({"remove-port", std::to_string(headset->id)}).rfind("error:", 0), 0u);
}

TEST_F(AudioServer, PatchesGetHandlesAndCanBeReplacedAndReleased) {
    unsigned int generation = 0;
    std::vector<audio_port_v7> ports = listPorts(&generation);
    audio_patch patch = tunerToSpeaker(ports);
    audio_patch_handle_t first = AUDIO_PATCH_HANDLE_NONE;
    // The handle is read as well as written: AUDIO_PATCH_HANDLE_NONE asks for a new patch, an
    // existing handle for the replacement of that one.
    ASSERT_EQ(AudioSystem::createAudioPatch(&patch, &first), OK);
    EXPECT_GT(first, 0);
    audio_patch_handle_t second = AUDIO_PATCH_HANDLE_NONE;
    ASSERT_EQ(AudioSystem::createAudioPatch(&patch, &second), OK);
    EXPECT_NE(second, first);
    // A handle given is the patch replaced.
    audio_patch_handle_t replaced = first;
    ASSERT_EQ(AudioSystem::createAudioPatch(&patch, &replaced), OK);
    EXPECT_EQ(replaced, first);

    unsigned int count = 0, patchGeneration = 0;
    ASSERT_EQ(AudioSystem::listAudioPatches(&count, nullptr, &patchGeneration), OK);
    // Three creations leave two patches, since the third took the place of the first and kept its
    // position in the list.
    EXPECT_EQ(count, 2u);
    std::vector<audio_patch> listed(count);
    ASSERT_EQ(AudioSystem::listAudioPatches(&count, listed.data(), &patchGeneration), OK);
    EXPECT_EQ(listed[0].id, first);
    EXPECT_EQ(listed[0].sources[0].ext.device.type, AUDIO_DEVICE_IN_TV_TUNER);
    EXPECT_EQ(listed[0].sinks[0].ext.device.type, AUDIO_DEVICE_OUT_SPEAKER);

    EXPECT_EQ(AudioSystem::releaseAudioPatch(first), OK);
    EXPECT_EQ(AudioSystem::releaseAudioPatch(first), BAD_VALUE);
    // Handle, source type and sink type: 0x80004000 is the TV tuner input and 0x2 the speaker.
    EXPECT_EQ(serverRequest({"patches"}), std::to_string(second) + " 0x80004000 0x2\n");

    // A patch must name listed ports of the right roles.
    audio_patch wrong = patch;
    std::swap(wrong.sources[0], wrong.sinks[0]);
    audio_patch_handle_t refused = AUDIO_PATCH_HANDLE_NONE;
    EXPECT_EQ(AudioSystem::createAudioPatch(&wrong, &refused), BAD_VALUE);
    wrong = patch;
    wrong.num_sinks = 0;
    EXPECT_EQ(AudioSystem::createAudioPatch(&wrong, &refused), BAD_VALUE);
    // What arrived is recorded byte for byte.
    std::string calls = serverRequest({"calls", "createAudioPatch"});
    EXPECT_NE(calls.find(tvhost::audio::hexBytes(&patch, sizeof patch)), std::string::npos);
}

TEST_F(AudioServer, EveryAppliedPortConfigurationIsKeptInOrder) {
    unsigned int generation = 0;
    std::vector<audio_port_v7> ports = listPorts(&generation);
    const audio_port_handle_t speaker = findPort(ports, AUDIO_DEVICE_OUT_SPEAKER)->id;
    const audio_port_handle_t tuner = findPort(ports, AUDIO_DEVICE_IN_TV_TUNER)->id;
    audio_port_config config = findPort(ports, AUDIO_DEVICE_OUT_SPEAKER)->active_config;
    // The mask tells which fields count. For the speaker only the gain is set, which the server
    // prints as 0x8 with joint mode 0x1.
    config.config_mask = AUDIO_PORT_CONFIG_GAIN;
    config.gain.mode = AUDIO_GAIN_MODE_JOINT;
    config.gain.values[0] = -1234;
    EXPECT_EQ(AudioSystem::setAudioPortConfig(&config), OK);
    config.gain.values[0] = -500;
    EXPECT_EQ(AudioSystem::setAudioPortConfig(&config), OK);
    audio_port_config source = findPort(ports, AUDIO_DEVICE_IN_TV_TUNER)->active_config;
    source.config_mask = AUDIO_PORT_CONFIG_ALL;
    // The tuner keeps the gain mode of its active configuration, printed as 0 below, and the full
    // mask is printed as 0xf.
    source.gain.values[0] = 7;
    EXPECT_EQ(AudioSystem::setAudioPortConfig(&source), OK);
    // Only listed ports take one.
    config.id = 999;
    EXPECT_EQ(AudioSystem::setAudioPortConfig(&config), BAD_VALUE);

    // One line per accepted call: port id, mask, gain mode, first gain value. Both speaker
    // settings stay, and the refused id 999 leaves no line.
    EXPECT_EQ(serverRequest({"configs"}), std::to_string(speaker) + " 0x8 0x1 -1234\n" + std::to_string(speaker) +
                                                  " 0x8 0x1 -500\n" + std::to_string(tuner) + " 0xf 0 7\n");
    // The port list shows each port's latest one.
    EXPECT_NE(serverRequest({"ports"}).find("Speaker (config_mask 0x8, gain -500)"), std::string::npos);
    ASSERT_EQ(serverRequest({"reset"}), "ok\n");
    EXPECT_EQ(serverRequest({"configs"}), "");
}

TEST_F(AudioServer, HalStoreKeepsWhatIsWrittenAndLogsEachText) {
    ASSERT_EQ(AudioSystem::setParameters(0, String8("SOURCE_MUTE=1")), OK);
    // One text with two pairs: each key can be read on its own afterwards, while the log below
    // keeps the text as one line.
    ASSERT_EQ(AudioSystem::setParameters(0, String8("fmt=3;cmd=1")), OK);
    EXPECT_EQ(AudioSystem::getParameters(0, String8("SOURCE_MUTE")), String8("SOURCE_MUTE=1"));
    EXPECT_EQ(AudioSystem::getParameters(0, String8("cmd")), String8("cmd=1"));
    // The answer puts cmd before fmt although both the write and the question name fmt first.
    EXPECT_EQ(AudioSystem::getParameters(0, String8("fmt;cmd")), String8("cmd=1;fmt=3"));
    EXPECT_EQ(AudioSystem::getParameters(0, String8("never_written")), String8(""));
    EXPECT_EQ(serverRequest({"hal-log"}), "SOURCE_MUTE=1\nfmt=3;cmd=1\n");

    // Scripted answers, for keys with blanks and empty ones too, until cleared.
    ASSERT_EQ(serverRequest({"hal-reply", "HDMIIN Audio Type", "HDMIIN Audio Type=7"}), "ok\n");
    EXPECT_EQ(AudioSystem::getParameters(0, String8("HDMIIN Audio Type")), String8("HDMIIN Audio Type=7"));
    // An empty third word scripts an empty answer. Leaving the word out, as below, removes the
    // script, and the stored 1 is answered again; the script did not touch the store.
    ASSERT_EQ(serverRequest({"hal-reply", "SOURCE_MUTE", ""}), "ok\n");
    EXPECT_EQ(AudioSystem::getParameters(0, String8("SOURCE_MUTE")), String8(""));
    ASSERT_EQ(serverRequest({"hal-reply", "SOURCE_MUTE"}), "ok\n");
    EXPECT_EQ(AudioSystem::getParameters(0, String8("SOURCE_MUTE")), String8("SOURCE_MUTE=1"));
}

TEST_F(AudioServer, AnyCallCanBeScriptedToFail) {
    // The scripted status reaches the client unchanged and stays in force until a status of 0
    // clears it.
    ASSERT_EQ(serverRequest({"fail", "listAudioPorts", "-19"}), "ok\n");
    unsigned int count = 0, generation = 0;
    EXPECT_EQ(AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_NONE, &count, nullptr, &generation), -19);
    ASSERT_EQ(serverRequest({"fail", "setParameters", "-22"}), "ok\n");
    EXPECT_EQ(AudioSystem::setParameters(0, String8("a=1")), -22);
    ASSERT_EQ(serverRequest({"fail", "getParameters", "-22"}), "ok\n");
    // This call returns text and has no status, so the failure can be seen only as an empty
    // answer.
    EXPECT_EQ(AudioSystem::getParameters(0, String8("cmd_aed_master_volume_mute")), String8(""));
    ASSERT_EQ(serverRequest({"fail", "getStreamVolumeIndex", "-38"}), "ok\n");
    // Starts at -1 so the check below can tell that the failed call left it alone.
    int index = -1;
    EXPECT_EQ(AudioSystem::getStreamVolumeIndex(AUDIO_STREAM_MUSIC, &index, AUDIO_DEVICE_OUT_DEFAULT), -38);
    EXPECT_EQ(index, -1);

    ASSERT_EQ(serverRequest({"fail", "listAudioPorts", "0"}), "ok\n");
    EXPECT_EQ(AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_NONE, &count, nullptr, &generation), OK);
    EXPECT_EQ(serverRequest({"fail", "noSuchCall", "-1"}).rfind("usage:", 0), 0u);
    EXPECT_EQ(serverRequest({"fail", "setParameters", "abc"}).rfind("usage:", 0), 0u);
}

TEST_F(AudioServer, TheMusicIndexAndItsLevelAreScripted) {
    int index = 0;
    ASSERT_EQ(AudioSystem::getStreamVolumeIndex(AUDIO_STREAM_MUSIC, &index, AUDIO_DEVICE_OUT_DEFAULT), OK);
    // 10 and -15 dB are the values after a reset; the volume request replaces index and level
    // together.
    EXPECT_EQ(index, 10);
    EXPECT_FLOAT_EQ(AudioSystem::getStreamVolumeDB(AUDIO_STREAM_MUSIC, index, AUDIO_DEVICE_OUT_DEFAULT), -15.0f);
    ASSERT_EQ(serverRequest({"volume", "7", "-12.34"}), "ok\n");
    ASSERT_EQ(AudioSystem::getStreamVolumeIndex(AUDIO_STREAM_MUSIC, &index, AUDIO_DEVICE_OUT_DEFAULT), OK);
    EXPECT_EQ(index, 7);
    EXPECT_FLOAT_EQ(AudioSystem::getStreamVolumeDB(AUDIO_STREAM_MUSIC, index, AUDIO_DEVICE_OUT_DEFAULT), -12.34f);
    // Any float crosses as it is.
    ASSERT_EQ(serverRequest({"volume", "7", "nan"}), "ok\n");
    // NaN is unequal to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(AudioSystem::getStreamVolumeDB(AUDIO_STREAM_MUSIC, 7, AUDIO_DEVICE_OUT_DEFAULT)));
    ASSERT_EQ(serverRequest({"volume", "7", "-inf"}), "ok\n");
    EXPECT_EQ(AudioSystem::getStreamVolumeDB(AUDIO_STREAM_MUSIC, 7, AUDIO_DEVICE_OUT_DEFAULT), -INFINITY);
    ASSERT_EQ(serverRequest({"volume", "7", "1e30"}), "ok\n");
    EXPECT_FLOAT_EQ(AudioSystem::getStreamVolumeDB(AUDIO_STREAM_MUSIC, 7, AUDIO_DEVICE_OUT_DEFAULT), 1e30f);
    // Three malformed requests: a level that is no number, an index that is no number, and one
    // word too many.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"volume", "7", "loud"}, {"volume", "x", "1"}, {"volume", "3", "7", "-1"}}) {
        EXPECT_EQ(serverRequest(bad).rfind("usage: volume INDEX DB", 0), 0u) << bad[1];
    }

    EXPECT_EQ(AudioSystem::getForceUse(AUDIO_POLICY_FORCE_FOR_MEDIA), AUDIO_POLICY_FORCE_NONE);
    // Usage 1 is the media use and setting 10 the one that avoids A2DP, as the next check shows.
    ASSERT_EQ(serverRequest({"force-use", "1", "10"}), "ok\n");
    EXPECT_EQ(AudioSystem::getForceUse(AUDIO_POLICY_FORCE_FOR_MEDIA), AUDIO_POLICY_FORCE_NO_BT_A2DP);
}

// The devices the policy picks for the attributes of the first music group, or for `usage`.
std::vector<audio_devices_t> routeFor(audio_usage_t usage = AUDIO_USAGE_MEDIA) {
    AudioProductStrategyVector strategies;
    EXPECT_EQ(AudioSystem::listAudioProductStrategies(strategies), OK);
    AudioAttributes attributes;
    for (const AudioProductStrategy& strategy : strategies) {
        for (const AudioAttributes& group : strategy.getAudioAttributes()) {
            // A negative group id marks attributes not yet chosen, so the first group with the
            // usage is taken and later matches are passed over.
            if (attributes.getGroupId() < 0 && group.getAttributes().usage == usage) attributes = group;
        }
    }
    EXPECT_GE(attributes.getGroupId(), 0) << usage;
    AudioDeviceTypeAddrVector devices;
    EXPECT_EQ(AudioSystem::getDevicesForAttributes(attributes, &devices), OK);
    std::vector<audio_devices_t> types;
    for (const AudioDeviceTypeAddr& device : devices) types.push_back(device.mType);
    return types;
}

using Devices = std::vector<audio_devices_t>;

TEST_F(AudioServer, MediaPlaysOnTheNewestAvailableSinkAndFallsBack) {
    // The TV's own ports: sources tuner, HDMI and line, sinks speaker and HDMI ARC, all available.
    for (audio_devices_t device : {AUDIO_DEVICE_IN_TV_TUNER, AUDIO_DEVICE_IN_HDMI, AUDIO_DEVICE_IN_LINE,
                                   AUDIO_DEVICE_OUT_SPEAKER, AUDIO_DEVICE_OUT_HDMI_ARC}) {
        EXPECT_EQ(AudioSystem::getDeviceConnectionState(device, ""), AUDIO_POLICY_DEVICE_STATE_AVAILABLE) << device;
    }
    // The HDMI ARC sink is available too, yet media goes to the speaker alone until the
    // music-output request further down names ARC.
    EXPECT_EQ(routeFor(), Devices{AUDIO_DEVICE_OUT_SPEAKER});
    const int headset = audio_test::addPort({"sink", "0x80"});
    ASSERT_GT(headset, 0);
    ASSERT_GT(audio_test::addPort({"sink", "0x4000", "USB DAC"}), 0);
    // 0x4000 was added after 0x80 and comes first; the speaker stays last as the fallback.
    EXPECT_EQ(routeFor(), (Devices{0x4000, 0x80, AUDIO_DEVICE_OUT_SPEAKER}));
    // A sink that is listed but not available plays nothing until it connects.
    const int soundbar = audio_test::addPort({"sink", "0x400", "unavailable"});
    ASSERT_GT(soundbar, 0);
    EXPECT_EQ(AudioSystem::getDeviceConnectionState(0x400, ""), AUDIO_POLICY_DEVICE_STATE_UNAVAILABLE);
    // The port was added without a name, so it is called "sink 0x400" after its role and type, and
    // that text appears twice in its line.
    EXPECT_NE(serverRequest({"ports"}).find(std::to_string(soundbar) + " sink 0x400 sink 0x400 unavailable"),
              std::string::npos);
    EXPECT_EQ(routeFor(), (Devices{0x4000, 0x80, AUDIO_DEVICE_OUT_SPEAKER}));
    ASSERT_EQ(serverRequest({"connect", "0x400", "1"}), "ok\n");
    EXPECT_EQ(AudioSystem::getDeviceConnectionState(0x400, ""), AUDIO_POLICY_DEVICE_STATE_AVAILABLE);
    EXPECT_EQ(routeFor(), (Devices{0x400, 0x4000, 0x80, AUDIO_DEVICE_OUT_SPEAKER}));
    // Going hands the route back to the one before.
    ASSERT_EQ(serverRequest({"connect", "0x400", "0"}), "ok\n");
    EXPECT_EQ(routeFor(), (Devices{0x4000, 0x80, AUDIO_DEVICE_OUT_SPEAKER}));
    ASSERT_EQ(serverRequest({"remove-port", std::to_string(headset)}), "ok\n");
    EXPECT_EQ(routeFor(), (Devices{0x4000, AUDIO_DEVICE_OUT_SPEAKER}));
    // Other uses stay on the speaker.
    EXPECT_EQ(routeFor(AUDIO_USAGE_VOICE_COMMUNICATION), Devices{AUDIO_DEVICE_OUT_SPEAKER});

    // Pins media to one device, here HDMI ARC (0x40000), with no fallback behind it. "auto"
    // returns to the order of the connected sinks.
    ASSERT_EQ(serverRequest({"music-output", "0x40000"}), "ok\n");
    EXPECT_EQ(routeFor(), Devices{AUDIO_DEVICE_OUT_HDMI_ARC});
    ASSERT_EQ(serverRequest({"music-output", "auto"}), "ok\n");
    EXPECT_EQ(routeFor(), (Devices{0x4000, AUDIO_DEVICE_OUT_SPEAKER}));

    ASSERT_EQ(serverRequest({"connect", "0x40000", "0"}), "ok\n");
    EXPECT_EQ(AudioSystem::getDeviceConnectionState(AUDIO_DEVICE_OUT_HDMI_ARC, ""),
              AUDIO_POLICY_DEVICE_STATE_UNAVAILABLE);
    // A well-formed request for a type that has no port gets an error; the state 2 in the next
    // line is malformed and gets the usage text.
    EXPECT_EQ(serverRequest({"connect", "0x8", "1"}), "error: no port of type 0x8\n");
    EXPECT_EQ(serverRequest({"connect", "0x40000", "2"}).rfind("usage: connect", 0), 0u);
    EXPECT_EQ(serverRequest({"music-output", "speaker"}).rfind("usage: music-output", 0), 0u);
    EXPECT_EQ(serverRequest({"add-port", "sink", "0x80", "one", "two"}).rfind("usage: add-port", 0), 0u);
}

// Records where and when each port callback came.
class PortEvents : public AudioSystem::AudioPortCallback {
  public:
    void onAudioPortListUpdate() override { note(&mPortUpdates); }
    void onAudioPatchListUpdate() override { note(&mPatchUpdates); }
    void onServiceDied() override { note(&mDeaths); }
    int portUpdates() const { return mPortUpdates; }
    int patchUpdates() const { return mPatchUpdates; }
    int deaths() const { return mDeaths; }
    // Needs the mutex because a callback may be writing the id on a framework thread; the counters
    // are atomic and are read without it.
    std::thread::id lastThread() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mThread;
    }

  private:
    // Writes the thread before raising the counter. A test that has waited for a count can
    // therefore read lastThread and get the thread of that callback or of a later one.
    void note(std::atomic<int>* counter) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mThread = std::this_thread::get_id();
        }
        ++*counter;
    }
    std::mutex mMutex;
    std::thread::id mThread;
    std::atomic<int> mPortUpdates{0}, mPatchUpdates{0}, mDeaths{0};
};

TEST_F(AudioServer, PortAndPatchChangesReachCallbacksOnAFrameworkThread) {
    auto events = sp<PortEvents>::make();
    ASSERT_EQ(AudioSystem::addAudioPortCallback(events), OK);
    // One object can be registered once; the repeat is refused and does not double the notices, as
    // the exact count of 1 below confirms.
    EXPECT_EQ(AudioSystem::addAudioPortCallback(events), INVALID_OPERATION);
    ASSERT_GT(audio_test::addPort({"sink", "0x4000"}), 0);
    EXPECT_TRUE(waitFor([&] { return events->portUpdates() == 1; }));
    EXPECT_NE(events->lastThread(), std::this_thread::get_id());

    unsigned int generation = 0;
    audio_patch patch = tunerToSpeaker(listPorts(&generation));
    audio_patch_handle_t handle = AUDIO_PATCH_HANDLE_NONE;
    ASSERT_EQ(AudioSystem::createAudioPatch(&patch, &handle), OK);
    EXPECT_TRUE(waitFor([&] { return events->patchUpdates() == 1; }));
    EXPECT_NE(events->lastThread(), std::this_thread::get_id());
    // A churning list is not a change anyone is told of.
    ASSERT_EQ(serverRequest({"churn", "3"}), "ok\n");
    // Takes one of the three churn steps, so the generation moves. Had that been told, the next
    // added port would bring the count to 3 instead of 2.
    listPorts(&generation);
    ASSERT_GT(audio_test::addPort({"sink", "0x80"}), 0);
    EXPECT_TRUE(waitFor([&] { return events->portUpdates() == 2; }));
    EXPECT_EQ(events->portUpdates(), 2);
    // Ends the registration here, since the framework is shared by the whole process and later
    // tests' changes would otherwise reach this object.
    ASSERT_EQ(AudioSystem::removeAudioPortCallback(events), OK);
}

TEST_F(AudioServer, ConnectionChangesAreToldAsPortListChanges) {
    auto events = sp<PortEvents>::make();
    ASSERT_EQ(AudioSystem::addAudioPortCallback(events), OK);
    unsigned int before = 0, after = 0;
    listPorts(&before);
    // 0x40000 is the HDMI ARC sink. No port is added or removed; only its state changes, and that
    // still moves the generation and sends one notice per change.
    ASSERT_EQ(serverRequest({"connect", "0x40000", "0"}), "ok\n");
    EXPECT_TRUE(waitFor([&] { return events->portUpdates() == 1; }));
    listPorts(&after);
    EXPECT_NE(after, before);
    ASSERT_EQ(serverRequest({"connect", "0x40000", "1"}), "ok\n");
    EXPECT_TRUE(waitFor([&] { return events->portUpdates() == 2; }));
    ASSERT_EQ(AudioSystem::removeAudioPortCallback(events), OK);
}

struct EffectEvents {
    std::mutex mutex;
    std::vector<std::pair<int32_t, int32_t>> events;  // event, value
    std::vector<std::thread::id> threads;

    // Runs on a framework thread with the object passed as user, so an EffectEvents must outlive
    // its effect; the tests declare it first and it is destroyed last. events and threads grow
    // together, so one index fits both.
    static void callback(int32_t event, void* user, void* info) {
        auto* self = static_cast<EffectEvents*>(user);
        // info is a status for EVENT_ERROR and is read as a bool for the rest, which suits the
        // control changes raised here.
        int32_t value = event == AudioEffect::EVENT_ERROR ? *static_cast<status_t*>(info)
                                                          : (*static_cast<bool*>(info) ? 1 : 0);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->events.emplace_back(event, value);
        self->threads.push_back(std::this_thread::get_id());
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return events.size();
    }
};

constexpr const char* kDapType = "34033483-c5e9-4ff6-8b6b-0002a5d5c51b";
constexpr const char* kDapUuid = "86cafba6-3ff3-485d-b8df-0de96b34b272";

content::AttributionSourceState attribution() {
    content::AttributionSourceState source;
    // uid, pid and package name come back in the server's effects listing, where a test compares
    // them.
    source.uid = 1000;
    source.pid = getpid();
    source.packageName = "droidaudio_sys";
    return source;
}

// A parameter block with a 32-bit parameter id and a 32-bit value.
struct WordBlock {
    // Room for the header and 8 bytes of data: the id in the first four, the value in the next
    // four. The zero fill also sets status to 0, and the alignment is needed because param() views
    // the bytes as an effect_param_t.
    alignas(4) uint8_t bytes[sizeof(effect_param_t) + 8] = {};
    WordBlock(int32_t id, int32_t value) {
        param()->psize = 4;
        param()->vsize = 4;
        std::memcpy(param()->data, &id, 4);
        setValue(value);
    }
    effect_param_t* param() { return reinterpret_cast<effect_param_t*>(bytes); }
    void setValue(int32_t value) { std::memcpy(param()->data + 4, &value, 4); }
    int32_t value() {
        int32_t value = 0;
        std::memcpy(&value, param()->data + 4, 4);
        return value;
    }
};

TEST_F(AudioServer, EffectsAreInstancesThatKeepWhatIsSet) {
    EffectEvents events;
    auto effect = sp<AudioEffect>::make(attribution());
    // Before set the status is NO_INIT; once set has succeeded, a second set on the same object is
    // refused.
    EXPECT_EQ(effect->initCheck(), NO_INIT);
    ASSERT_EQ(effect->set(kDapType, kDapUuid, 3, EffectEvents::callback, &events, AUDIO_SESSION_OUTPUT_MIX, 7,
                          AudioDeviceTypeAddr(AUDIO_DEVICE_OUT_SPEAKER, "spk"), true),
              OK);
    EXPECT_EQ(effect->initCheck(), OK);
    EXPECT_GT(effect->id(), 0);
    EXPECT_EQ(effect->set(kDapType, kDapUuid), INVALID_OPERATION);
    EXPECT_FALSE(effect->getEnabled());
    EXPECT_EQ(effect->setEnabled(true), OK);
    EXPECT_TRUE(effect->getEnabled());
    const std::string id = std::to_string(effect->id());
    // The arguments of set can be found again here: priority 3, session 0 for the output mix, io
    // 7, the speaker as 0x2 with its address, and the probe flag. The 1 after the identifiers is
    // the enabled state.
    EXPECT_EQ(serverRequest({"effects"}), id + " " + kDapType + " " + kDapUuid +
                                                  " 1 priority=3 session=0 io=7 device=0x2 address=spk probe=1 "
                                                  "control=1 uid=1000 pid=" + std::to_string(getpid()) +
                                                  " package=droidaudio_sys name=Dap\n");

    // A parameter set is answered back; every block reaches the server byte for byte.
    WordBlock block(10, -7);
    ASSERT_EQ(effect->setParameter(block.param()), OK);
    EXPECT_EQ(block.param()->status, 0);
    EXPECT_NE(serverRequest({"calls", "setEffectParameter"}).find(tvhost::audio::hexBytes(block.bytes, sizeof block.bytes)),
              std::string::npos);
    // Overwritten first, so the -7 read back must come from the server and not from the block that
    // was sent.
    block.setValue(0);
    ASSERT_EQ(effect->getParameter(block.param()), OK);
    EXPECT_EQ(block.param()->status, 0);
    EXPECT_EQ(block.value(), -7);
    // Values are logged as bytes in little-endian order: -7 is 0xfffffff9 and appears as f9ffffff.
    // The get line shows the zero the caller sent, not the answer.
    EXPECT_EQ(serverRequest({"effect-log"}), id + " " + kDapType + " set param=10 psize=4 vsize=4 value=f9ffffff\n" +
                                                    id + " " + kDapType + " get param=10 psize=4 vsize=4 value=00000000\n");
    // A parameter never set has no answer, and the block keeps its value.
    WordBlock unset(11, 5);
    // Two results have to be told apart: the call itself returns OK, while the missing value is
    // reported in the block's own status.
    ASSERT_EQ(effect->getParameter(unset.param()), OK);
    EXPECT_NE(unset.param()->status, 0);
    EXPECT_EQ(unset.param()->vsize, 4u);
    EXPECT_EQ(unset.value(), 5);

    // The type alone finds the effect; an unknown one is refused.
    auto byType = sp<AudioEffect>::make(content::AttributionSourceState());
    EXPECT_EQ(byType->set("5112a99e-b8b9-4c5e-91fd-a804d29c36b2", nullptr), OK);
    auto unknown = sp<AudioEffect>::make(content::AttributionSourceState());
    EXPECT_EQ(unknown->set(nullptr, "00000000-0000-0000-0000-000000000001"), NAME_NOT_FOUND);
    EXPECT_EQ(unknown->initCheck(), NAME_NOT_FOUND);
    // Text that cannot be read as a UUID is BAD_VALUE; a readable one that matches no effect is
    // NAME_NOT_FOUND.
    EXPECT_EQ(unknown->set("not a uuid", nullptr), BAD_VALUE);
    // A type with an implementation that is not its own is no effect either.
    auto mismatched = sp<AudioEffect>::make(content::AttributionSourceState());
    EXPECT_EQ(mismatched->set(kDapType, "6f33b3a0-578e-11e5-892f-0002a5d5c51b"), NAME_NOT_FOUND);
}

TEST_F(AudioServer, AnswersAreScriptedPerParameter) {
    auto effect = sp<AudioEffect>::make(attribution());
    ASSERT_EQ(effect->set(kDapType, kDapUuid), OK);
    const std::string id = std::to_string(effect->id());
    // A refusal: the set is answered with the status and stores nothing.
    ASSERT_EQ(serverRequest({"effect-script", id, "10", "-22"}), "ok\n");
    WordBlock block(10, 3);
    EXPECT_EQ(effect->setParameter(block.param()), -22);
    EXPECT_EQ(block.param()->status, -22);
    ASSERT_EQ(effect->getParameter(block.param()), OK);
    EXPECT_EQ(block.param()->status, -22);
    EXPECT_EQ(block.value(), 3);
    // A filled value: gets answer it, sets are stored behind it.
    ASSERT_EQ(serverRequest({"effect-script", id, "10", "0", "0b000000"}), "ok\n");
    EXPECT_EQ(effect->setParameter(block.param()), OK);
    ASSERT_EQ(effect->getParameter(block.param()), OK);
    EXPECT_EQ(block.param()->status, 0);
    EXPECT_EQ(block.value(), 11);
    // Status 0 alone: the stored value again.
    ASSERT_EQ(serverRequest({"effect-script", id, "10", "0"}), "ok\n");
    // Reads 3, the value set while 11 was being answered; the script had covered the stored value,
    // not replaced it.
    ASSERT_EQ(effect->getParameter(block.param()), OK);
    EXPECT_EQ(block.value(), 3);
    // By implementation: every instance, also one made later; its own script goes first.
    ASSERT_EQ(serverRequest({"effect-script", kDapUuid, "12", "0", "2a000000"}), "ok\n");
    auto later = sp<AudioEffect>::make(attribution());
    ASSERT_EQ(later->set(nullptr, kDapUuid), OK);
    WordBlock asked(12, 0);
    ASSERT_EQ(later->getParameter(asked.param()), OK);
    EXPECT_EQ(asked.value(), 42);
    // The instance's own script now wins: status -5 for this id, although the implementation's
    // script has not been cleared.
    ASSERT_EQ(serverRequest({"effect-script", std::to_string(later->id()), "12", "-5"}), "ok\n");
    ASSERT_EQ(later->getParameter(asked.param()), OK);
    EXPECT_EQ(asked.param()->status, -5);
    // Refused requests.
    EXPECT_EQ(serverRequest({"effect-script", "999", "1", "0"}), "error: no effect 999\n");
    EXPECT_EQ(serverRequest({"effect-script", id, "x", "0"}).rfind("usage: effect-script", 0), 0u);
    EXPECT_EQ(serverRequest({"effect-script", id, "1", "0", "abc"}).rfind("usage: effect-script", 0), 0u);
}

TEST_F(AudioServer, TwoTypesOfOneImplementationAreTwoEffects) {
    // Both types name this one implementation, so the server has to tell effects apart by the pair
    // of identifiers.
    constexpr const char* kShared = "ec7178ec-e5e1-4432-a3f4-4657e6795210";
    EffectEvents events;
    auto trebleBass = sp<AudioEffect>::make(attribution());
    ASSERT_EQ(trebleBass->set("7e282240-242e-11e6-bb63-0002a5d5c51b", kShared, 0, EffectEvents::callback, &events), OK);
    auto surround = sp<AudioEffect>::make(attribution());
    ASSERT_EQ(surround->set("1424f5a0-2457-11e6-9fe0-0002a5d5c51b", kShared, 0), OK);
    EXPECT_EQ(trebleBass->setEnabled(true), OK);
    // Both enables succeed: the second creation did not take control from the first, as it does
    // between two instances of the same effect.
    EXPECT_EQ(surround->setEnabled(true), OK);
    std::string listed = serverRequest({"effects"});
    EXPECT_NE(listed.find(std::to_string(trebleBass->id()) + " 7e282240-242e-11e6-bb63-0002a5d5c51b " + kShared + " 1"),
              std::string::npos)
            << listed;
    EXPECT_NE(listed.find(std::to_string(surround->id()) + " 1424f5a0-2457-11e6-9fe0-0002a5d5c51b " + kShared + " 1"),
              std::string::npos)
            << listed;
    EXPECT_NE(listed.find("name=True Surround HD\n"), std::string::npos);
    // Each keeps its own values.
    WordBlock one(1, 10), other(1, 20);
    ASSERT_EQ(trebleBass->setParameter(one.param()), OK);
    ASSERT_EQ(surround->setParameter(other.param()), OK);
    one.setValue(0);
    ASSERT_EQ(trebleBass->getParameter(one.param()), OK);
    EXPECT_EQ(one.value(), 10);
    // Events to all of them, from the server's thread; nothing took control from the first.
    ASSERT_EQ(serverRequest({"effect-event", "all", "3"}), "ok\n");
    ASSERT_TRUE(waitFor([&] { return events.count() == 1; }));
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(events.events[0], std::make_pair(int32_t(AudioEffect::EVENT_ERROR), int32_t(DEAD_OBJECT)));
    EXPECT_EQ(serverRequest({"effect-event", "999", "0"}), "error: no effect 999\n");
    EXPECT_EQ(serverRequest({"effect-event", "all", "x"}).rfind("usage: effect-event", 0), 0u);
}

TEST_F(AudioServer, AnEffectCanFailItsInitAndItsEnable) {
    // Fails the engine, not the creation: set returns OK, initCheck gives -19 and the server lists
    // the instance. A failing createEffect, further down, shows in set and initCheck alike.
    ASSERT_EQ(serverRequest({"fail", "AudioEffect::initCheck", "-19"}), "ok\n");
    auto effect = sp<AudioEffect>::make(attribution());
    // Made, but the engine did not come up.
    EXPECT_EQ(effect->set(kDapType, kDapUuid), OK);
    EXPECT_EQ(effect->initCheck(), -19);
    const std::string id = std::to_string(effect->id());
    EXPECT_EQ(serverRequest({"effects"}).rfind(id + " ", 0), 0u);
    // Drops the last reference, which ends the server's instance; the list is empty afterwards.
    effect.clear();
    EXPECT_EQ(serverRequest({"effects"}), "");
    ASSERT_EQ(serverRequest({"fail", "AudioEffect::initCheck", "0"}), "ok\n");
    ASSERT_EQ(serverRequest({"fail", "setEffectEnabled", "-38"}), "ok\n");
    auto working = sp<AudioEffect>::make(attribution());
    ASSERT_EQ(working->set(kDapType, kDapUuid), OK);
    EXPECT_EQ(working->initCheck(), OK);
    EXPECT_EQ(working->setEnabled(true), -38);
    EXPECT_FALSE(working->getEnabled());
    ASSERT_EQ(serverRequest({"fail", "createEffect", "-12"}), "ok\n");
    auto refused = sp<AudioEffect>::make(attribution());
    EXPECT_EQ(refused->set(kDapType, kDapUuid), -12);
    EXPECT_EQ(refused->initCheck(), -12);
}

TEST_F(AudioServer, AnotherCreatorTakesControlOfAnEffect) {
    EffectEvents events;
    auto first = sp<AudioEffect>::make(attribution());
    ASSERT_EQ(first->set(nullptr, kDapUuid, 0, EffectEvents::callback, &events), OK);
    auto second = sp<AudioEffect>::make(attribution());
    // Same implementation, same priority 0: the newcomer takes control and the first instance is
    // told with a value of 0. From then on the first one's setEnabled is refused.
    ASSERT_EQ(second->set(nullptr, kDapUuid, 0), OK);
    ASSERT_TRUE(waitFor([&] { return events.count() == 1; }));
    {
        std::lock_guard<std::mutex> lock(events.mutex);
        EXPECT_EQ(events.events[0], std::make_pair(int32_t(AudioEffect::EVENT_CONTROL_STATUS_CHANGED), 0));
        EXPECT_NE(events.threads[0], std::this_thread::get_id());
    }
    EXPECT_EQ(first->setEnabled(true), INVALID_OPERATION);
    EXPECT_EQ(second->setEnabled(true), OK);
    // Events injected from the shell reach the instance too.
    ASSERT_EQ(serverRequest({"effect-event", std::to_string(first->id()), "0", "1"}), "ok\n");
    ASSERT_TRUE(waitFor([&] { return events.count() == 2; }));
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(events.events[1], std::make_pair(int32_t(AudioEffect::EVENT_CONTROL_STATUS_CHANGED), 1));
}

TEST_F(AudioServer, ASecondTrackSetIsRefusedAndTheFirstTrackRuns) {
    auto track = sp<AudioTrack>::make();
    EXPECT_EQ(track->initCheck(), NO_INIT);
    audio_attributes_t attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.content_type = AUDIO_CONTENT_TYPE_MUSIC;
    attributes.usage = AUDIO_USAGE_MEDIA;
    // Kept as a lambda so the second attempt repeats the first with the same arguments, leaving
    // the earlier set as the only reason for the refusal.
    auto set = [&] {
        return track->set(AUDIO_STREAM_MUSIC, 48000, AUDIO_FORMAT_PCM_16_BIT, AUDIO_CHANNEL_OUT_STEREO, 0,
                          AUDIO_OUTPUT_FLAG_NONE, nullptr, nullptr, 0, nullptr, false, AUDIO_SESSION_ALLOCATE,
                          AudioTrack::TRANSFER_DEFAULT, nullptr, content::AttributionSourceState(),
                          &attributes, false, 1.0f);
    };
    ASSERT_EQ(set(), OK);
    EXPECT_EQ(track->initCheck(), OK);
    EXPECT_EQ(track->setVolume(1.0f, 1.0f), OK);
    // A gain above 1.0 is refused and the volume stays at 1,1, which the listing below confirms.
    EXPECT_EQ(track->setVolume(1.5f, 1.0f), BAD_VALUE);
    EXPECT_EQ(track->start(), OK);
    EXPECT_EQ(set(), INVALID_OPERATION);
    EXPECT_EQ(track->initCheck(), OK);
    // started=1 shows that the refused set left the running track alone. The attributes arrive as
    // content=2 for music and usage=1 for media, and the empty attribution as uid and pid -1.
    EXPECT_EQ(serverRequest({"tracks"}),
              std::to_string(track->id()) +
                      " stream=3 rate=48000 format=0x1 channels=0x3 frames=0 flags=0 callback=0 "
                      "notification_frames=0 java=0 session=0 transfer=0 offload=0 uid=-1 pid=-1 content=2 "
                      "usage=1 source=0 attr_flags=0 tags= reconnect=0 speed=1 device=0 volume=1,1 started=1\n");
}

TEST_F(AudioServer, ATrackCanFailItsInit) {
    ASSERT_EQ(serverRequest({"fail", "AudioTrack::initCheck", "-19"}), "ok\n");
    auto track = sp<AudioTrack>::make();
    // As with effects, the scripted failure shows in initCheck while set returns OK.
    EXPECT_EQ(track->set(AUDIO_STREAM_MUSIC, 48000, AUDIO_FORMAT_PCM_16_BIT, AUDIO_CHANNEL_OUT_STEREO), OK);
    EXPECT_EQ(track->initCheck(), -19);
    // The server made it; set without attributes.
    EXPECT_NE(serverRequest({"tracks"}).find(" attributes=none "), std::string::npos);
}

std::mutex gErrorsMutex;
std::vector<status_t> gErrors;
// Error callbacks are plain functions that get a status and no user pointer, hence the global list
// and its mutex. Tests clear it first, since it keeps what earlier ones recorded.
void recordError(status_t status) {
    std::lock_guard<std::mutex> lock(gErrorsMutex);
    gErrors.push_back(status);
}
std::vector<status_t> errors() {
    std::lock_guard<std::mutex> lock(gErrorsMutex);
    return gErrors;
}

TEST_F(AudioServer, DeathReachesEveryCallbackAndANewServerAnswers) {
    {
        std::lock_guard<std::mutex> lock(gErrorsMutex);
        gErrors.clear();
    }
    AudioSystem::addErrorCallback(recordError);
    auto ports = sp<PortEvents>::make();
    ASSERT_EQ(AudioSystem::addAudioPortCallback(ports), OK);
    EffectEvents events;
    auto effect = sp<AudioEffect>::make(attribution());
    ASSERT_EQ(effect->set(nullptr, kDapUuid, 0, EffectEvents::callback, &events), OK);
    ASSERT_EQ(AudioSystem::setParameters(0, String8("before=1")), OK);

    // "down" keeps the server away until "up", unlike "kill", after which the supervisor starts a
    // new one by itself. That gives the checks below a time without a server.
    ASSERT_EQ(supervisorRequest("down"), "ok: down\n");
    // One death arrives by three paths: the error callback, the port callback and the effect's own
    // event.
    ASSERT_TRUE(waitFor([&] { return !errors().empty() && ports->deaths() == 1 && events.count() == 1; }));
    EXPECT_EQ(errors(), std::vector<status_t>{DEAD_OBJECT});
    {
        std::lock_guard<std::mutex> lock(events.mutex);
        EXPECT_EQ(events.events[0], std::make_pair(int32_t(AudioEffect::EVENT_ERROR), int32_t(DEAD_OBJECT)));
    }
    // While no server runs nothing answers, and nothing waits.
    EXPECT_NE(AudioSystem::checkAudioFlinger(), NO_ERROR);
    EXPECT_EQ(AudioSystem::get_audio_flinger(), nullptr);
    EXPECT_EQ(AudioSystem::setParameters(0, String8("a=1")), DEAD_OBJECT);
    EXPECT_EQ(effect->setEnabled(true), DEAD_OBJECT);

    ASSERT_EQ(supervisorRequest("up"), "ok: up\n");
    // Polling checkAudioFlinger makes the framework look for the new flinger; finding it brings
    // the NO_ERROR that the error callback records second.
    ASSERT_TRUE(waitFor([] { return AudioSystem::checkAudioFlinger() == NO_ERROR; }));
    ASSERT_TRUE(waitFor([] { return errors().size() == 2; }));
    EXPECT_EQ(errors(), (std::vector<status_t>{DEAD_OBJECT, NO_ERROR}));
    // The new server has fresh state; the old effect stays dead and got one error only.
    EXPECT_EQ(AudioSystem::getParameters(0, String8("before")), String8(""));
    // The effect belongs to the old server and is not revived; a client has to make a new one.
    EXPECT_EQ(effect->setEnabled(true), DEAD_OBJECT);
    EXPECT_EQ(events.count(), 1u);
    // Finding the new flinger registered the port callback with the new server too.
    ASSERT_GT(audio_test::addPort({"sink", "0x80"}), 0);
    EXPECT_TRUE(waitFor([&] { return ports->portUpdates() == 1; }));
    AudioSystem::removeErrorCallback(reinterpret_cast<uintptr_t>(recordError));
    AudioSystem::removeAudioPortCallback(ports);
}

TEST_F(AudioServer, AnErrorCallbackAddedAfterARestartSeesTheNextDeath) {
    {
        std::lock_guard<std::mutex> lock(gErrorsMutex);
        gErrors.clear();
    }
    // The server goes and comes back while nobody listens; then only the policy is asked.
    ASSERT_EQ(supervisorRequest("down"), "ok: down\n");
    // Waits for the old registration to go first; otherwise the wait after "up" could be satisfied
    // by the server that is being stopped.
    ASSERT_TRUE(waitFor([] { return !audio_test::audioServerRegistered(); }));
    ASSERT_EQ(supervisorRequest("up"), "ok: up\n");
    // Looks at the service registration and not at checkAudioFlinger, which would make the
    // framework find the new flinger and spoil the case tested here.
    ASSERT_TRUE(waitFor([] { return audio_test::audioServerRegistered(); }));
    unsigned int generation = 0;
    ASSERT_EQ(listPorts(&generation).size(), 6u);
    AudioSystem::addErrorCallback(recordError);
    ASSERT_EQ(supervisorRequest("down"), "ok: down\n");
    EXPECT_TRUE(waitFor([] { return errors() == std::vector<status_t>{DEAD_OBJECT}; }));
    ASSERT_EQ(supervisorRequest("up"), "ok: up\n");
    EXPECT_TRUE(waitFor([] { return AudioSystem::checkAudioFlinger() == NO_ERROR; }));
    AudioSystem::removeErrorCallback(reinterpret_cast<uintptr_t>(recordError));
}

TEST_F(AudioServer, AKilledServerComesBackAfterTheRestartDelay) {
    std::string status = supervisorRequest("status");
    ASSERT_EQ(status.rfind("up, pid ", 0), 0u) << status;
    // "up, pid " is 8 characters, so substr(8) starts at the number and stol stops at whatever
    // follows it.
    const pid_t before = static_cast<pid_t>(std::stol(status.substr(8)));
    std::string reply = supervisorRequest("kill");
    // The 200 ms are the --restart-ms value that startAudioServer passes by default.
    EXPECT_EQ(reply, "ok: killed pid " + std::to_string(before) + ", a new server in 200 ms\n");
    ASSERT_TRUE(waitFor([&] {
        std::string now = supervisorRequest("status");
        // The old status text also starts with "up", so the text must differ too: a new pid is
        // what proves the restart.
        return now.rfind("up, pid ", 0) == 0 && now != status;
    }));
    ASSERT_TRUE(waitFor([] { return AudioSystem::checkAudioFlinger() == NO_ERROR; }));
    EXPECT_EQ(serverRequest({"hal-log"}), "");
}

TEST_F(AudioServer, AudioctlExitCodes) {
    // Exit codes checked here: 0 for a request carried out, 1 for one that was refused or found no
    // server, 2 for a malformed one. The server's refusals are printed on standard output, usage
    // on standard error.
    audio_test::ToolRun run = audio_test::runTool("audioctl", {"ports"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("generation ", 0), 0u);
    run = audio_test::runTool("audioctl", {});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: audioctl cmd"), std::string::npos);
    run = audio_test::runTool("audioctl", {"add-port", "middle", "2"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: add-port"), std::string::npos);
    // add-port prints the new port's id alone, for the shell to keep.
    run = audio_test::runTool("audioctl", {"add-port", "sink", "0x80", "unavailable", "BT Headset"});
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.out.empty());
    // Digits and one final newline, the form addPort accepts: for "12\n" the first other character
    // is at index 2, the last.
    EXPECT_EQ(run.out.find_first_not_of("0123456789"), run.out.size() - 1) << run.out;
    EXPECT_NE(serverRequest({"ports"}).find(run.out.substr(0, run.out.size() - 1) + " sink 0x80 BT Headset unavailable"),
              std::string::npos);
    run = audio_test::runTool("audioctl", {"connect", "0x8", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "error: no port of type 0x8\n");
    run = audio_test::runTool("audioctl", {"no-such-request"});
    EXPECT_EQ(run.status, 2);
    run = audio_test::runTool("audioctl", {"cmd", "abc"});
    EXPECT_EQ(run.status, 2);
    run = audio_test::runTool("audioctl", {"remove-port", "999"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "error: no port 999\n");
    run = audio_test::runTool("audioctl", {"hal-reply", "HDMIIN Audio Type", "HDMIIN Audio Type=1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(AudioSystem::getParameters(0, String8("HDMIIN Audio Type")), String8("HDMIIN Audio Type=1"));

    // Held down: the server is not running, its supervisor is.
    ASSERT_EQ(supervisorRequest("down"), "ok: down\n");
    ASSERT_TRUE(waitFor([] { return AudioSystem::checkAudioFlinger() != NO_ERROR; }));
    run = audio_test::runTool("audioctl", {"ports"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("audioserver_sim is not running"), std::string::npos);
    // status is answered by the supervisor, so it works while the server is down; kill then has
    // nothing to kill and exits with 1.
    run = audio_test::runTool("audioctl", {"status"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "down\n");
    run = audio_test::runTool("audioctl", {"kill"});
    EXPECT_EQ(run.status, 1);
    // Leaves the server coming up; SetUp of the next test waits for it.
    ASSERT_EQ(supervisorRequest("up"), "ok: up\n");
}

TEST(AudioServerSupervisor, TheServerNeverOutlivesItsSupervisor) {
    audio_test::Child supervisor;
    audio_test::startServiceManagers();
    // Its server does not register while the test runs, so the other tests' server stays the
    // registered one.
    supervisor.start("audioserver_sim", {"--restart-ms", "200", "--delay-ms", "60000"});
    std::string status;
    ASSERT_TRUE(waitFor([&] {
        int pid = tvhost::control::newestProcess("audioserver_supervisor");
        // The supervisor of the shared server may still be the newest one found; only the matching
        // pid makes the status below that of this one.
        if (pid != supervisor.pid()) return false;
        status = supervisorRequest("status");
        return status.rfind("up, pid ", 0) == 0;
    }));
    const pid_t child = static_cast<pid_t>(std::stol(status.substr(8)));
    // SIGKILL cannot be caught, so the supervisor gets no chance to stop its server itself.
    supervisor.stop(SIGKILL);
    // Signal 0 is not delivered; kill only checks that the process exists and fails once it is
    // gone.
    EXPECT_TRUE(waitFor([&] { return kill(child, 0) != 0; }));
}

TEST(AudioServerOptions, RefusesBadOptionsAndPortFiles) {
    audio_test::ToolRun run = audio_test::runTool("audioserver_sim", {"--restart-ms"});
    EXPECT_EQ(run.status, 2);
    tvhost::testing::writeRootFile("/ports.txt", "sink 0x2 Speaker\nmiddle 0x4\n");
    run = audio_test::runTool("audioserver_sim", {"--ports", tvhost::mapPath("/ports.txt")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("ports.txt:2"), std::string::npos) << run.err;
}

}  // namespace
