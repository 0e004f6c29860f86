// DBC state: event flags, signal, mute and window tracking, country names and movie modes.
#include <cstring>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_runtime.h"
#include "alg_dbc_state.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::PqalgTest;
using zhal_sim::Call;

// The tests set and read the module's globals directly, so inside a test each step builds on the
// state left by the one before it, and the order of the calls matters.
class DbcState : public PqalgTest {};

TEST_F(DbcState, FirstChangeChannelUpdateIsSkipped) {
    // The first call is swallowed although it passes true, so the flag turns on only at the
    // second; a test that needs the flag set has to call twice.
    alg_dbc_set_change_channel_flag(true);
    EXPECT_FALSE(alg_dbc_is_change_channel());
    alg_dbc_set_change_channel_flag(true);
    EXPECT_TRUE(alg_dbc_is_change_channel());
    alg_dbc_set_change_channel_flag(false);
    EXPECT_FALSE(alg_dbc_is_change_channel());
}

TEST_F(DbcState, SignalDependsOnTheSource) {
    // Sources 0 and 21 have a signal even while disconnected; 15 follows g_signal_connect both
    // ways; 2 is tried only while connected.
    struct Case {
        uint32_t source;
        bool connected;
        bool expected;
    } cases[] = {{0, false, true}, {21, false, true}, {15, false, false}, {15, true, true}, {2, true, true}};
    for (const Case &c : cases) {
        g_dbc_input_param.input_device = c.source;
        g_signal_connect = c.connected;
        EXPECT_EQ(alg_dbc_is_source_has_signal(), c.expected) << c.source;
    }
    tvhost::log::Capture log;
    g_signal_connect = false;
    alg_dbc_signal_status_update(4, 1);
    EXPECT_TRUE(g_signal_connect);
    EXPECT_EQ(g_dbc_device_id, 4u);
    // Another device with the same connected state still counts as no change; which id is kept
    // afterwards is not checked.
    alg_dbc_signal_status_update(5, 1);
    EXPECT_TRUE(log.contains("signal connect status no change"));
    alg_dbc_audio_only_signal_status_update();
    EXPECT_FALSE(g_signal_connect);
}

TEST_F(DbcState, MuteStartsOnAndFollowsTheDisplay) {
    EXPECT_TRUE(g_signal_mute);
    tvhost::log::Capture log;
    alg_dbc_mute_status_update(0, 1);
    EXPECT_TRUE(log.contains("signal mute status no change"));
    alg_dbc_mute_status_update(0, 0);
    EXPECT_FALSE(g_signal_mute);
}

TEST_F(DbcState, WindowIdFromTheHalOrTheEvent) {
    zhal_sim::script(Call::GetWindowId, 0, zhal_sim::bytesOf(uint32_t{9}));
    alg_dbc_window_id_update(2, 1);
    EXPECT_EQ(alg_dbc_get_window_id(), 9u);
    zhal_sim::script(Call::GetWindowId, -1);
    tvhost::log::Capture log;
    // 9 is still stored from the successful query, so reading 2 shows that a failure takes the
    // first argument and does not keep the old id.
    alg_dbc_window_id_update(2, 1);
    EXPECT_EQ(alg_dbc_get_window_id(), 2u) << "a failed query falls back to the event's window";
    EXPECT_TRUE(log.contains("use calback winow id: 2 ret = -1"));
}

TEST_F(DbcState, CountryNamesIncludeTheLongSpecialNames) {
    struct Case {
        uint32_t id;
        const char *name;
    } cases[] = {{18, "RUM"},      {57, "ROU"},   {252, "AAA"}, {0, "AUS"},  {77, "ISRAEL"},
                 {104, "PALEST"}, {134, "MALA"}, {156, "DOM"}, {253, ""},   {300, ""},  {44, "CRI"}};
    for (const Case &c : cases) {
        // The buffer is zeroed for each id, and an id without a name, such as 253 or 300, must
        // read as an empty string while the call still returns 0.
        char name[ALG_COUNTRY_NAME_BYTES] = {};
        EXPECT_EQ(alg_dbc_get_country_code_name(c.id, name), 0);
        EXPECT_STREQ(name, c.name) << c.id;
    }
    EXPECT_EQ(alg_dbc_get_country_code_name(1, nullptr), 1);
}

TEST_F(DbcState, MoviePictureModes) {
    const int32_t movies[] = {2, 9, 14, 18, 33, 52, 70, 71, 72, 73, 74};
    // Walking through the whole range also catches a mode that is wrongly accepted, not just a
    // listed one that is missing.
    for (int32_t mode = -1; mode <= 80; ++mode) {
        bool expected = std::find(std::begin(movies), std::end(movies), mode) != std::end(movies);
        EXPECT_EQ(alg_dbc_is_movie_picmode(mode), expected) << mode;
    }
}

TEST_F(DbcState, SuperResolutionDemoIsSwitchedOnlyOnChange) {
    // 5 and 6 are both nonzero, so together they write 22 once; the first 0 then writes 23 and
    // fails, and the second writes nothing: two writes for four calls.
    alg_dbc_update_aisr_status(5);
    alg_dbc_update_aisr_status(6);
    zhal_sim::scriptWriteResult(Call::SetPqDemoMode, -3);
    EXPECT_EQ(alg_dbc_update_aisr_status(0), -3);
    EXPECT_EQ(alg_dbc_update_aisr_status(0), 0) << "the failed switch counts as done";
    auto writes = zhal_sim::writes(Call::SetPqDemoMode);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].value, 22);
    EXPECT_EQ(writes[1].value, 23);
}

TEST_F(DbcState, BacklightStateAndScene) {
    alg_dbc_set_backlight_state(false);
    EXPECT_TRUE(alg_dbc_is_backlight_off());
    alg_dbc_set_backlight_state(true);
    EXPECT_FALSE(alg_dbc_is_backlight_off());
    alg_dbc_set_backlight_constant_scene(true);
    EXPECT_TRUE(alg_dbc_is_backlight_constant_scene());
    // The mode is read from the curve data, so setting the field is enough to change it.
    dbc_curve.ui1_dbc_m = 3;
    EXPECT_EQ(alg_dbc_get_dbc_mode(), 3);
}

}  // namespace
