// The eleven effects and the keep-alive track against the simulated audio server: what each
// create asks of the server, repeats and bad indexes, failures that leave the slot empty,
// control loss and the effect service's death emptying slots (also through a killed server),
// the track's set values and failures, and commands racing the events that empty slots.
#include <unistd.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <media/AudioSystem.h>
#include <tvhost/testing.h>

#include "SysAudioBridge.h"
#include "audio_effect.h"
#include "audio_test_env.h"
#include "effect_test_support.h"
#include "sysaudio_test_support.h"

namespace {

using audio_test::serverRequest;
using sysaudio_test::EffectServerTest;
using sysaudio_test::listedEffect;
using sysaudio_test::listedEffects;
using sysaudio_test::runCmd;
using tvhost::testing::waitFor;

// The same refusal text can come from two places, so the tests tell them apart by tag: a bad index
// sent as a command is logged under kCommandTag, and one passed straight to createAudioEffect
// under kEffectTag.
constexpr const char* kEffectTag = "DroidSysAudioEffect";
constexpr const char* kCommandTag = "SysAudioBridge";

using Effects = EffectServerTest;

TEST_F(Effects, EachIndexMakesItsEffectWithTheRowsValues) {
    struct Row {
        const char* name;
        const char* type;
        const char* uuid;
    };
    // A row's position is its effect index, so the order here must match AUDIO_EFFECT_INDEX_E. The
    // name is checked twice, in the enable line of the log and in the name field the server lists.
    const Row rows[] = {
        {"Balance", "7cb34dc0-242e-11e6-bb63-0002a5d5c51b", "6f33b3a0-578e-11e5-892f-0002a5d5c51b"},
        {"Avl", "4a959f5c-e33a-4df2-8c3f-3066f9275edf", "08246a2a-b2d3-4621-b804-42c9b478eb9d"},
        {"Hpeq", "ce2c14af-84df-4c36-acf5-87e428ed05fc", "049754aa-c4cf-439f-897e-37dd0c381120"},
        {"TrebleBass", "7e282240-242e-11e6-bb63-0002a5d5c51b", "ec7178ec-e5e1-4432-a3f4-4657e6795210"},
        {"True Surround HD", "1424f5a0-2457-11e6-9fe0-0002a5d5c51b", "ec7178ec-e5e1-4432-a3f4-4657e6795210"},
        {"VirtualX", "5112a99e-b8b9-4c5e-91fd-a804d29c36b2", "61821587-ce3c-4aac-9122-86d874ea1fb1"},
        {"DPE", "f70bcbf4-7457-11ec-b4f0-020017000b7b", "3f16eef0-7459-11ec-9272-020017000b7b"},
        {"Dap", "34033483-c5e9-4ff6-8b6b-0002a5d5c51b", "86cafba6-3ff3-485d-b8df-0de96b34b272"},
        {"DBX", "a41cedc0-578e-11e5-9cb0-0002a5d5c51b", "07210842-7432-4624-8b97-35ac8782efa3"},
        {"QVLPEQ", "c70c903c-f239-6be4-5365-231c3feb135c", "2484df0d-4586-8a71-7c92-74b6543df8e6"},
        {"HearAid", "b03b05af-6ac4-4832-7670-01f01aa7d147", "423095c3-e160-e4e3-fdf5-6daf5064a65c"},
    };
    // The ids run against the indexes: index 0 goes out as 0x200f and index 10 as 0x200f - 10 =
    // 0x2005. Eleven ids are thus used once each, and an id that picked its own effect would show
    // up as a wrong row.
    for (uint32_t index = 0; index < std::size(rows); ++index) {
        // The id does not choose the effect; in[0] does.
        EXPECT_EQ(runCmd({0x200f - index, index}).ret, 0) << index;
        const std::string line = "AudioEffect(" + std::to_string(index) + ")(" + rows[index].name + ") is enabled";
        EXPECT_EQ(count(line, kEffectTag), 1u) << line;
    }
    const std::vector<sysaudio_test::ListedEffect> listed = listedEffects();
    ASSERT_EQ(listed.size(), std::size(rows));
    for (uint32_t index = 0; index < std::size(rows); ++index) {
        const Row& row = rows[index];
        // The lookup goes by type because the types are all different, while the uuid of rows 3
        // and 4 is the same and could not tell the two apart.
        const sysaudio_test::ListedEffect effect = listedEffect(row.type);
        ASSERT_NE(effect.id, 0) << row.name;
        EXPECT_EQ(effect.uuid, row.uuid) << row.name;
        EXPECT_EQ(effect.enabled, 1) << row.name;
        // The maps are compared whole, so a missing or an additional field fails as well as a
        // wrong value. The pid is this process's own, since the commands run inside the test.
        const std::map<std::string, std::string> expected = {
            {"priority", "0"}, {"session", "0"}, {"io", "0"}, {"device", "0"}, {"address", ""},
            {"probe", "0"}, {"control", "1"}, {"uid", "1000"}, {"pid", std::to_string(getpid())},
            {"package", "droidaudio_sys"}, {"name", row.name},
        };
        EXPECT_EQ(effect.fields, expected) << row.name;
        // Matching ids tie the two sides together: the object held in the slot is the very
        // instance the server lists, not just one of the same type.
        android::sp<android::AudioEffect> slot = audioEffectAt(static_cast<AUDIO_EFFECT_INDEX_E>(index));
        ASSERT_NE(slot, nullptr) << row.name;
        EXPECT_EQ(slot->id(), effect.id) << row.name;
    }
    // Rows 3 and 4: one implementation, two effects.
    EXPECT_NE(listedEffect(rows[3].type).id, listedEffect(rows[4].type).id);
}

TEST_F(Effects, ARepeatMakesNothingAndBadIndexesAreRefused) {
    EXPECT_EQ(runCmd({0x2007, 5}).ret, 0);
    // A repeat also returns 0, so the return value cannot show that nothing was made. The single
    // "has been created" line and the server's call count do that.
    EXPECT_EQ(runCmd({0x2007, 5}).ret, 0);
    auto repeated = log.find("AudioEffect(VirtualX) has been created", kEffectTag);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(repeated[0].priority, ANDROID_LOG_INFO);
    // 0x2005 and 0x200f with 3 both mean effect 3.
    EXPECT_EQ(runCmd({0x2005, 3}).ret, 0);
    EXPECT_EQ(runCmd({0x200f, 3}).ret, 0);
    EXPECT_EQ(count("AudioEffect(TrebleBass) has been created", kEffectTag), 1u);
    // Four commands have been sent by now, but the server saw two createEffect calls: one for
    // effect 5 and one for effect 3.
    EXPECT_EQ(sysaudio_test::splitLines(serverRequest({"calls", "createEffect"})).size(), 2u);
    EXPECT_EQ(listedEffects().size(), 2u);

    struct Case {
        std::vector<uint32_t> in;
        const char* logged;
    };
    // Index 11 is the first past the last valid one, 10. The argument arrives unsigned and is
    // logged as signed, so 0xFFFFFFFF reads as -1 and 0x80000000 as -2147483648; a check of the
    // upper bound alone on the signed value would let both through. The last case has no index at
    // all and is refused for its size.
    const Case cases[] = {
        {{0x2005, 11}, "illegal parameter audio_effect_index = 11"},
        {{0x2008, 0xFFFFFFFF}, "illegal parameter audio_effect_index = -1"},
        {{0x2005, 0x80000000}, "illegal parameter audio_effect_index = -2147483648"},
        {{0x2005}, "illegal parameter in, size = 0"},
    };
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(runCmd(c.in).ret, -1) << c.logged;
        auto lines = log.find(c.logged, kCommandTag);
        ASSERT_EQ(lines.size(), 1u) << c.logged;
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    }
    // Calling the function directly goes round the command's own check, so this covers the second
    // check, inside createAudioEffect.
    EXPECT_EQ(createAudioEffect(AUDIO_EFFECT_INDEX_MAX), -1);
    EXPECT_EQ(count("illegal parameter audio_effect_index = 11", kEffectTag), 1u);
    EXPECT_EQ(listedEffects().size(), 2u);
}

TEST_F(Effects, AFailedSetOrInitLeavesTheSlotEmptyAndALaterCreateRetries) {
    struct Case {
        const char* call;
        const char* logged;
    };
    const Case cases[] = {
        {"createEffect", "set AudioEffect(VirtualX) parameters failed"},
        {"AudioEffect::initCheck", "init AudioEffect(VirtualX) failed"},
    };
    for (const Case& c : cases) {
        // The case before ends with a working effect in the slot. Without a reset the next create
        // would count as a repeat and return 0 without reaching the call that is set to fail.
        sysaudio_test::resetSysAudio();
        log.clear();
        ASSERT_EQ(serverRequest({"fail", c.call, "-22"}), "ok\n");
        EXPECT_EQ(runCmd({0x2007, 5}).ret, -1) << c.call;
        auto lines = log.find(c.logged, kEffectTag);
        ASSERT_EQ(lines.size(), 1u) << c.call;
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
        // The null slot is what makes the retry possible: an object left here would turn the later
        // 0x2007 into a repeat that creates nothing.
        EXPECT_EQ(audioEffectAt(AUDIO_EFFECT_INDEX_VIRTUALX), nullptr) << c.call;
        // Nothing is left on the server either.
        EXPECT_EQ(listedEffects().size(), 0u) << c.call;
        // A failure set with "fail" stays in force until it is set to 0, so it has to be lifted
        // before the retry.
        ASSERT_EQ(serverRequest({"fail", c.call, "0"}), "ok\n");
        EXPECT_EQ(runCmd({0x2007, 5}).ret, 0) << c.call;
        EXPECT_NE(audioEffectAt(AUDIO_EFFECT_INDEX_VIRTUALX), nullptr) << c.call;
        EXPECT_EQ(listedEffect(sysaudio_test::kVirtualXType).enabled, 1) << c.call;
    }
    // A refused enable is only logged: the effect is kept, disabled.
    sysaudio_test::resetSysAudio();
    // Unlike the two failures above, this one does not reach the caller: the command still returns
    // 0, and only the log line and the server's enabled value show it.
    ASSERT_EQ(serverRequest({"fail", "setEffectEnabled", "-38"}), "ok\n");
    EXPECT_EQ(runCmd({0x2007, 5}).ret, 0);
    EXPECT_EQ(count("AudioEffect(5)(VirtualX) is disabled", kEffectTag), 1u);
    EXPECT_NE(audioEffectAt(AUDIO_EFFECT_INDEX_VIRTUALX), nullptr);
    EXPECT_EQ(listedEffect(sysaudio_test::kVirtualXType).enabled, 0);
}

TEST_F(Effects, ControlLossEmptiesItsSlotAndTheEffectServiceDeathEmptiesThemAll) {
    create({0, 2, 5, 7});
    // This strong pointer lets the test go on using the object after its slot is emptied: for its
    // id, its enabled state and the comparison with its successor.
    android::sp<android::AudioEffect> dap = audioEffectAt(AUDIO_EFFECT_INDEX_DAP);
    ASSERT_NE(dap, nullptr);
    ASSERT_EQ(serverRequest({"effect-event", std::to_string(dap->id()), "0"}), "ok\n");
    // The event arrives on another thread, hence the wait. The checks that follow do not wait, so
    // they rely on the handler having logged its other lines and emptied the slot by the time this
    // line is seen.
    ASSERT_TRUE(waitFor([&] {
        return count("repeate create AudioEffect, so set AudioEffect object[7] as null", kEffectTag) == 1;
    }));
    EXPECT_EQ(count("event = 0, audio_effect_index = 7", kEffectTag), 1u);
    EXPECT_EQ(count("controlStatusChanged", kEffectTag), 1u);
    EXPECT_EQ(audioEffectAt(AUDIO_EFFECT_INDEX_DAP), nullptr);
    for (auto index : {AUDIO_EFFECT_INDEX_BALANCE, AUDIO_EFFECT_INDEX_HPEQ, AUDIO_EFFECT_INDEX_VIRTUALX}) {
        EXPECT_NE(audioEffectAt(index), nullptr) << index;
    }
    // The emptied object was not destroyed: it is still an instance on the server.
    EXPECT_EQ(listedEffects().size(), 4u);
    EXPECT_EQ(dap->getEnabled(), true);

    // The effect service died: every occupied slot, in index order.
    ASSERT_EQ(serverRequest({"effect-event", "all", "3", "-32"}), "ok\n");
    // Four objects get the event although only three slots are still occupied: the effect that
    // left slot 7 is alive and listening too. It has no slot to empty, so three "IEffect died"
    // lines are expected.
    ASSERT_TRUE(waitFor([&] { return count("event = 3, audio_effect_index", kEffectTag) == 4; }));
    std::vector<std::string> died;
    // Each line is cut down to start at "object[", so that one comparison checks both which slots
    // were emptied and in what order.
    for (const tvhost::log::Line& line : log.find("IEffect died, so set AudioEffect object[", kEffectTag)) {
        died.push_back(line.text.substr(line.text.find("object[")));
    }
    EXPECT_EQ(died, (std::vector<std::string>{"object[0] as null", "object[2] as null", "object[5] as null"}));
    for (int32_t index = 0; index < AUDIO_EFFECT_INDEX_MAX; ++index) {
        EXPECT_EQ(audioEffectAt(static_cast<AUDIO_EFFECT_INDEX_E>(index)), nullptr) << index;
    }
    // Another error empties nothing; a create makes a new object.
    ASSERT_EQ(serverRequest({"effect-event", "all", "3", "-22"}), "ok\n");
    // The count goes from 4 to 8, so the objects taken out of slots 0, 2 and 5 still receive
    // events. Emptying a slot does not end its effect.
    ASSERT_TRUE(waitFor([&] { return count("event = 3, audio_effect_index", kEffectTag) == 8; }));
    EXPECT_EQ(count("IEffect died", kEffectTag), 3u);
    create({7});
    ASSERT_NE(audioEffectAt(AUDIO_EFFECT_INDEX_DAP), nullptr);
    EXPECT_NE(audioEffectAt(AUDIO_EFFECT_INDEX_DAP)->id(), dap->id());
}

TEST_F(Effects, AKilledServerEmptiesTheSlotsAndANewVirtualXGetsTheKeptRecords) {
    create({2, 5});
    ASSERT_EQ(runCmd({0x3502, 12, 2, 16384, 0xFFFF8000}).ret, 0);
    // Taken before the kill, so that the wait below can tell the new server's status from the old
    // one's.
    const std::string before = audio_test::supervisorRequest("status");
    audio_test::ToolRun run = audio_test::runTool("audioctl", {"kill"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(waitFor([&] { return count("IEffect died", kEffectTag) == 2; }));
    EXPECT_EQ(count("IEffect died, so set AudioEffect object[2] as null", kEffectTag), 1u);
    EXPECT_EQ(count("IEffect died, so set AudioEffect object[5] as null", kEffectTag), 1u);
    // All three conditions are needed: a status still naming the old pid also starts with "up, pid
    // ", and a new process may be up before it answers as the audio service.
    ASSERT_TRUE(waitFor([&] {
        const std::string now = audio_test::supervisorRequest("status");
        return now.rfind("up, pid ", 0) == 0 && now != before &&
               android::AudioSystem::checkAudioFlinger() == android::NO_ERROR;
    }));
    // This creates a new effect instead of counting as a repeat because the server's death has
    // emptied slot 5.
    EXPECT_EQ(runCmd({0x2007, 5}).ret, 0);
    ASSERT_NE(audioEffectAt(AUDIO_EFFECT_INDEX_VIRTUALX), nullptr);
    // The record still has the list's vsize and second value.
    ASSERT_EQ(runCmd({0x3501, 7, 9}).ret, 0);
    std::vector<sysaudio_test::EffectRecord> records = sysaudio_test::effectRecords(sysaudio_test::kVirtualXType);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].param, 7);
    // 0x3501 sends one value, yet the size is 8, room for two four-byte values as in the list sent
    // before the kill.
    EXPECT_EQ(records[0].vsize, 8u);
    // The first four bytes are the 9 just sent, little-endian. The last four, 000080bf, are the
    // float -1.0, which the list's second value 0xFFFF8000 (-32768 signed) became. The new server
    // was never sent that value by a command, so it comes from records kept outside the killed
    // process.
    EXPECT_EQ(records[0].value, "09000000000080bf");
}

// The keep-alive track.
using Track = EffectServerTest;

TEST_F(Track, IsSetWithItsValuesStartedAndASecondSetIsRefused) {
    EXPECT_EQ(runCmd({0x2003}).ret, 0);
    for (const char* line : {"gAudioTrack is nullptr, new it", "AudioTrack::set success", "AudioTrack::initCheck success",
                             "AudioTrack::setVolume success", "exit"}) {
        EXPECT_EQ(count(line, kEffectTag), 1u) << line;
    }
    ASSERT_NE(gAudioTrack, nullptr);
    // The comparison is with the whole reply, so it also proves that this is the only track on the
    // server.
    const std::string listed =
            std::to_string(gAudioTrack->id()) +
            " stream=3 rate=48000 format=0x1 channels=0x3 frames=0 flags=0 callback=0 notification_frames=0 java=0 "
            "session=0 transfer=0 offload=0 uid=-1 pid=-1 content=2 usage=1 source=0 attr_flags=0 tags= "
            "reconnect=0 speed=1 device=0 volume=1,1 started=1\n";
    EXPECT_EQ(serverRequest({"tracks"}), listed);

    // A second set on the same track is refused; the first keeps running.
    log.clear();
    EXPECT_EQ(runCmd({0x2003}).ret, -1);
    EXPECT_EQ(count("AudioTrack::set failed, status = -38", kEffectTag), 1u);
    // No new object is made for the second 0x2003. The existing one is set again, and it is that
    // set which is refused.
    EXPECT_EQ(count("new it", kEffectTag), 0u);
    EXPECT_EQ(serverRequest({"tracks"}), listed);
    // 0x2004 returns 0 and leaves the track as it was, still started. The two "enter" lines
    // counted next are from this command and the refused 0x2003, as the log was cleared before
    // both.
    EXPECT_EQ(runCmd({0x2004}).ret, 0);
    EXPECT_EQ(count("enter", kCommandTag), 2u);
    EXPECT_EQ(serverRequest({"tracks"}), listed);
}

TEST_F(Track, EachFailureGivesItsLine) {
    struct Case {
        const char* call;
        const char* logged;
    };
    const Case cases[] = {
        {"createTrack", "AudioTrack::set failed, status = -12"},
        {"AudioTrack::initCheck", "AudioTrack::initCheck failed, status = -12"},
        {"setTrackVolume", "AudioTrack::setVolume failed, status = -12"},
    };
    for (const Case& c : cases) {
        // Each case needs to begin without a track: one already set would refuse the next set with
        // -38 and hide the failure being tested.
        sysaudio_test::resetSysAudio();
        log.clear();
        ASSERT_EQ(serverRequest({"fail", c.call, "-12"}), "ok\n");
        EXPECT_EQ(runCmd({0x2003}).ret, -1) << c.call;
        auto lines = log.find(c.logged, kEffectTag);
        ASSERT_EQ(lines.size(), 1u) << c.call;
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
        // "exit" is logged on the successful path, so its absence shows that the command returned
        // early.
        EXPECT_EQ(count("exit", kEffectTag), 0u) << c.call;
        // The listing may still hold a track here, for instance when only the volume call failed,
        // so the check is that none was started, not that the list is empty.
        EXPECT_EQ(serverRequest({"tracks"}).find("started=1"), std::string::npos) << c.call;
        ASSERT_EQ(serverRequest({"fail", c.call, "0"}), "ok\n");
    }
    // A track whose set failed is set again by the next 0x2003.
    sysaudio_test::resetSysAudio();
    ASSERT_EQ(serverRequest({"fail", "createTrack", "-12"}), "ok\n");
    EXPECT_EQ(runCmd({0x2003}).ret, -1);
    // There is no reset between the two commands, so the second meets the object left by the
    // failed set. A failed set can be repeated, whereas one that succeeded is refused the next
    // time.
    ASSERT_EQ(serverRequest({"fail", "createTrack", "0"}), "ok\n");
    EXPECT_EQ(runCmd({0x2003}).ret, 0);
    EXPECT_NE(serverRequest({"tracks"}).find("volume=1,1 started=1"), std::string::npos);
}

// Commands on the command thread while the server's thread sends the events that empty slots.
TEST_F(Effects, CommandsRacingSlotEmptyingEventsAllReturn) {
    constexpr int kEvents = 100;
    // Both slots are filled before the thread starts, so the first events already have effects to
    // reach.
    create({0, 5});
    std::atomic<bool> done{false};
    std::thread events([&] {
        for (int i = 0; i < kEvents; ++i) {
            // Every tenth event, at i = 9, 19 and so on, is a 3, and the other ninety are 0, the
            // control change that empties slots.
            EXPECT_EQ(serverRequest({"effect-event", "all", i % 10 == 9 ? "3" : "0"}), "ok\n");
        }
        done = true;
    });
    int commands = 0;
    sysaudio_test::runBounded("commands racing events", [&] {
        while (!done) {
            // The two creates fill the slots again as the events empty them, so the commands
            // between them can meet a live effect, an empty slot or one emptied midway. done is
            // read once per round of five.
            for (const std::vector<uint32_t>& in : std::vector<std::vector<uint32_t>>{
                         {0x2005, 0}, {0x3001, 0, 7}, {0x2007, 5}, {0x3501, 1, 2}, {0x3502, 1, 1, 16384}}) {
                const int32_t ret = runCmd(in).ret;
                // Done, an empty slot, or an effect that lost control.
                EXPECT_TRUE(ret == 0 || ret == -1 || ret == android::INVALID_OPERATION) << ret;
                ++commands;
            }
        }
    });
    // The thread must be joined before it goes out of scope, or its destructor ends the process.
    // The join also makes the log counts below final.
    events.join();
    EXPECT_GT(commands, 0);
    // Without at least one event handled, the commands would have raced nothing and the test would
    // pass without meaning.
    EXPECT_GT(count("controlStatusChanged", kEffectTag), 0u);
}

}  // namespace
