// PQ-service event intake: every event type reaches its setter with the value its payload
// encodes; NULL, short, oversized and unknown payloads are refused without reading past them.
#include <log/log_capture.h>
#include <zutils/zos_pq.h>
#include <zutils/zutils_sim.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alg_dbc_config.h"
#include "alg_dbc_state.h"
#include "alg_hdr.h"
#include "alg_hdr_gamma.h"
#include "alg_hdr_param.h"
#include "alg_hdr_state.h"
#include "alg_pq_callback.h"
#include "alg_startup.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using Bytes = std::vector<uint8_t>;
namespace pq = zutils_sim::pq;

// The payload in an allocation of exactly its size, so a read past it is caught under ASan.
void deliver(int32_t type, const Bytes &payload) {
    // An empty payload still gives a non-null pointer here, because an array of size 0 has an
    // address. Such an event therefore tests the length check and not the NULL check, which has
    // its own test.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[payload.size()]);
    std::copy(payload.begin(), payload.end(), exact.get());
    alg_pq_callback_process(type, exact.get(), static_cast<uint32_t>(payload.size()), nullptr);
}

// No HDR input changed: every field and flag the HDR events set is at its start value.
bool hdrUntouched() {
    // Reads the HDR globals directly, so it can show that a DBC event or a refused payload did not
    // leak to the HDR side. It does not look at the stored VAC bytes, only at their pending flag.
    const alg_hdr_input_param &p = g_hdr_input_param;
    return p.localdimming_level == 0 && !p.sdr_enhance && !p.dynamic_tone_mapping && !p.brightness_lut &&
           p.tone_mapping_adjust == 0u && p.eotf_mode == 0 && p.eotf_peak == 0 && !p.hot_load_status &&
           !g_hdr_vac_pending && !g_hdr_eotf_peak_changed && !g_is_4d_demo;
}

class PqIntake : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure in SetUp keeps gtest from running the test body, so no event is
        // delivered unless the locks exist.
        ASSERT_TRUE(alg_dbc_mgr_create_locks());
    }
};

// One row is one delivery and one check. The reader returns a 64-bit integer so that bool, signed
// and unsigned getters can share the table; the HDR test uses the same type.
struct DbcRow {
    int32_t type;
    Bytes payload;
    std::function<int64_t()> read;
    int64_t expected;
};

// Each row's value differs from the default, so a row that reached no setter fails.
TEST_F(PqIntake, EachDbcEventReachesItsSetterWithItsDecodedValue) {
    // Words are little-endian, so 0x2c, 0x01 is 300. Payloads such as {0, 1, 0, 0} have a zero low
    // byte and a nonzero word, so a handler that looked at the first byte alone would read them as
    // off.
    const DbcRow rows[] = {
        {0, {2, 0, 0, 0}, [] { return alg_get_dbc_level(); }, 2},
        {1, {60, 0, 0, 0}, [] { return alg_get_dbc_backlight(); }, 60},
        {2, {1, 0, 0, 0}, [] { return alg_get_dbc_mixdimming(); }, 1},
        {3, {4, 0, 0, 0}, [] { return alg_get_dbc_inputsource(); }, 4},
        {4, {3, 0, 0, 0}, [] { return alg_get_dbc_picmode(); }, alg_dbc_picmode_mapping(3)},
        {5, {1, 0, 0, 0}, [] { return alg_get_dbc_black_stretch(); }, 1},
        {6, {0x2c, 0x01, 0, 0}, [] { return alg_get_dbc_country(); }, 300},
        {7, {70, 0, 0, 0}, [] { return alg_get_dbc_contrast(); }, 70},
        {8, {40, 0, 0, 0}, [] { return alg_get_dbc_saturation(); }, 40},
        {9, {30, 0, 0, 0}, [] { return alg_get_dbc_sharpness(); }, 30},
        {10, {0, 1, 0, 0}, [] { return alg_get_dbc_lightsensor_onoff(); }, 1},  // the whole word counts
        {11, {1, 0, 0, 0}, [] { return alg_get_dbc_rgbsensor_onoff(); }, 1},
        {12, {0, 0, 0, 0}, [] { return int32_t(CT_Delta); }, 0},  // content adaption off clears the delta
        {13, {0, 1, 0, 0}, [] { return int32_t(g_dbc_input_param.str_onoff); }, 1},
        {14, {0, 0, 1, 0}, [] { return uint32_t(g_dbc_input_param.bfi_onoff); }, 1},
        {15, {55, 0, 0, 0}, [] { return alg_get_dbc_brightness(); }, 55},
        {21, {0, 0, 0, 0}, [] { return alg_get_dbc_video_status(); }, 0},
        {23, {0, 1}, [] { return alg_get_warm_mode(); }, 0},  // only the first byte counts
        {23, {2}, [] { return alg_get_warm_mode(); }, 1},
        {24, {1}, [] { return alg_get_p_mode(); }, 1},
        {26, {1}, [] { return alg_get_pq_init_status(); }, 1},
        {27, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, [] { return uint8_t(dbc_curve.ui1_low_a1); }, 11},
        {28, {3, 0, 0, 0}, [] { return uint32_t(g_dbc_input_param.color_temp); }, 3},
        {33, {1, 0, 0, 0}, [] { return alg_get_alive_test(); }, 0},
        {34, {1}, [] { return alg_dbc_is_backlight_constant_scene(); }, 1},
        {35, {0}, [] { return bool(g_signal_connect); }, 0},
        {36, {1}, [] { return bool(bGreenEnergySaving); }, 1},
        {37, {80, 0, 0, 0}, [] { return uint8_t(g_GreenEnergySavingBK); }, 80},
    };
    // Events 33, 35 and 12 are expected to leave 0 behind, so their state has to be nonzero before
    // the loop; otherwise those rows would pass without any setter being called.
    alg_set_alive_test(1);
    alg_dbc_signal_status_update(0, 1);
    CT_Delta = 5;
    // The rows share one engine state, so each value is read right after its own delivery, before
    // a later event can change it.
    for (const DbcRow &row : rows) {
        SCOPED_TRACE("event " + std::to_string(row.type));
        deliver(row.type, row.payload);
        EXPECT_EQ(row.read(), row.expected);
    }
    EXPECT_TRUE(hdrUntouched());
    // Control mode 19 whatever the payload.
    tvhost::log::Capture log;
    // The payload is all sevens, yet the log must name 19, which shows that the bytes are not used
    // as the mode.
    deliver(29, {7, 7, 7, 7});
    EXPECT_TRUE(log.contains("ZEPMsgToDBC mode = 19 ."));
}

// Each row's value differs from the default, so a row that reached no setter fails.
TEST_F(PqIntake, EachHdrEventReachesTheHdrSideWithItsDecodedValue) {
    // Only the two end bytes are marked. Finding both in the stored copy later shows that the copy
    // starts at the right place and reaches the full length.
    Bytes vac(ALG_HDR_VAC_PARAM_BYTES, 0);
    vac.front() = 0xA5;
    vac.back() = 0x5A;
    // The second row for event 30 checks the change flag that goes with the peak 0x03e8 = 1000.
    // Event 44 has only its top byte set, so it counts as on only if the whole word is tested.
    const DbcRow rows[] = {
        {16, {7, 0, 0, 0}, [] { return alg_hdr_get_localdimming_level(); }, 7},
        {17, {1, 9}, [] { return bool(g_hdr_input_param.sdr_enhance); }, 1},
        {18, {1}, [] { return bool(g_hdr_input_param.dynamic_tone_mapping); }, 1},
        {19, {3}, [] { return bool(g_hdr_input_param.brightness_lut); }, 1},  // bit 0
        {20, {0, 1, 0, 0}, [] { return uint32_t(g_hdr_input_param.tone_mapping_adjust); }, 256},
        {22, {4, 0, 0, 0}, [] { return int32_t(g_hdr_input_param.eotf_mode); }, 4},
        {25, vac, [] { return bool(g_hdr_vac_pending); }, 1},
        {30, {0xe8, 0x03, 0, 0}, [] { return int32_t(g_hdr_input_param.eotf_peak); }, 1000},
        {30, {0xe8, 0x03, 0, 0}, [] { return bool(g_hdr_eotf_peak_changed); }, 1},
        {44, {0, 0, 0, 1}, [] { return bool(g_is_4d_demo); }, 1},  // 16777216
    };
    for (const DbcRow &row : rows) {
        SCOPED_TRACE("event " + std::to_string(row.type));
        deliver(row.type, row.payload);
        EXPECT_EQ(row.read(), row.expected);
    }
    // The VAC record was taken whole.
    alg_hdr_vac_param stored = alg_hdr_vac_copy();
    const auto *bytes = reinterpret_cast<const uint8_t *>(&stored);
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(bytes[ALG_HDR_VAC_PARAM_BYTES - 1], 0x5A);

    // Dynamic contrast and the smart-Q demo act on the library; without one they only log.
    tvhost::log::Capture log;
    // The word is 0x010b = 267, but the log must show level 11, which is 0x0b alone. Event 43
    // likewise uses the first of its two bytes.
    deliver(42, {0x0b, 0x01, 0, 0});  // the low byte
    deliver(43, {1, 2});
    EXPECT_TRUE(log.contains("g_is_support_dynamic_contrast_alg =0,dlc_level=11"));
    EXPECT_TRUE(log.contains("exit alg_hdr_mapping_set_smartq_demo_status  ret =1, value=1"));
}

TEST_F(PqIntake, EventsWithoutAnActionOnlyLog) {
    tvhost::log::Capture log;
    for (int32_t type : {38, 39, 41}) deliver(type, {5, 0, 0, 0});
    deliver(45, {5, 0, 0, 0});
    deliver(-1, {5, 0, 0, 0});
    // Comparing the complete list of log texts, and not searching it, makes any extra line or
    // changed order fail. The 4 at the end of each text is the payload length.
    std::vector<std::string> texts;
    for (const auto &line : log.lines()) texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"event_type is 38 4", "event_type is 39 4", "event_type is 41 4",
                                               "event_type is 45 4", "event_type is -1 4"}));
    EXPECT_TRUE(hdrUntouched());
    EXPECT_TRUE(pq::writes().empty());
}

TEST_F(PqIntake, ANullPayloadIsRefusedForEveryType) {
    // Event 33 clears this flag when it is carried out, so setting it first makes a handler that
    // runs despite the NULL visible.
    alg_set_alive_test(1);
    tvhost::log::Capture log;
    // A length of 4 goes with the NULL pointer, so the length check alone would let it through.
    // The range includes PQ_EVENT_MAX, hence the + 1 in the counts. Event 29 needs nothing from
    // its payload and is still refused.
    for (int32_t type = 0; type <= PQ_EVENT_MAX; ++type) alg_pq_callback_process(type, nullptr, 4, nullptr);
    EXPECT_EQ(log.find("event_param is NULL,event_type is ").size(), size_t(PQ_EVENT_MAX + 1));
    EXPECT_EQ(log.lines().size(), size_t(PQ_EVENT_MAX + 1)) << "nothing but the NULL lines";
    EXPECT_EQ(alg_get_alive_test(), 1u) << "the alive flag stays set";
    EXPECT_FALSE(log.contains("ZEPMsgToDBC mode = 19"));
    EXPECT_TRUE(hdrUntouched());
    EXPECT_TRUE(pq::writes().empty());
}

// Each payload one byte short of its reading: dropped, nothing read past it (ASan would say).
TEST_F(PqIntake, AShortPayloadIsDroppedWithALogLine) {
    // One more byte would be enough in each row: 4 for the word events, 3 for event 16, 1 for
    // events 17 and 23, 1544 for the VAC record and 10 for the curve of event 27.
    const struct {
        int32_t type;
        size_t bytes;
    } rows[] = {{0, 3}, {10, 3}, {16, 2}, {17, 0}, {23, 0}, {25, 1543}, {27, 9}, {32, 3}, {42, 3}};
    tvhost::log::Capture log;
    for (const auto &row : rows) {
        SCOPED_TRACE("event " + std::to_string(row.type));
        // The bytes are filled with 1, so a handler that ran anyway would switch something on and
        // fail the state checks after the loop.
        deliver(row.type, Bytes(row.bytes, 1));
        EXPECT_TRUE(log.contains("event_type " + std::to_string(row.type) + ": payload of " +
                                 std::to_string(row.bytes) + " bytes"));
    }
    // Exactly one dropped line per row, so no event is reported twice.
    EXPECT_EQ(log.find(": dropped").size(), sizeof(rows) / sizeof(rows[0]));
    EXPECT_EQ(alg_get_dbc_level(), 0u);
    EXPECT_FALSE(alg_get_dbc_lightsensor_onoff());
    EXPECT_FALSE(alg_get_warm_mode());
    EXPECT_TRUE(hdrUntouched());
    EXPECT_TRUE(zutils_sim::zcli::lines().empty());
}

TEST_F(PqIntake, HotReloadSetsTheFlagsOnlyWhenTheUserCopyExists) {
    // The same event is sent before and after the file exists, so the file is the only difference
    // between the two results. Without it, neither the general flag nor the HDR one may be set.
    deliver(31, {0});
    EXPECT_FALSE(alg_get_pq_hot_load_status());
    EXPECT_TRUE(hdrUntouched());
    tvhost::testing::writeRootFile("/userdata/small_pq.ini", "[DynamicBacklight]\nSTART_D = 5\n");
    deliver(31, {0});
    EXPECT_TRUE(alg_get_pq_hot_load_status());
    EXPECT_TRUE(g_hdr_input_param.hot_load_status) << "the HDR thread reads its ini again";
}

// An RGB reading of D65 makes the current T about 6510 K; the reply carries it as set 7.
TEST_F(PqIntake, TValueQueryAnswersTheCurrentTAsSet7) {
    // With the manual tick, time moves only where the test says so, which makes the 1000 between
    // enabling the sensor and the query the same on every run.
    zutils_sim::setManualTick(100000);
    b_rgb_sensor_support = true;
    alg_set_dbc_rgbsensor(1);
    pq::scriptGet(3, 0, {0x2f, 0x01, 199, 0, 0x62, 0x02});  // 303, 199, 610
    pq::scriptGet(2, 0, {100, 0, 0, 0});
    zutils_sim::advanceTick(1000);
    // The payload is only there to satisfy the length check; the answer comes from the scripted
    // sensor reading, not from the 0xff bytes.
    deliver(40, {0xff, 0xff, 0xff, 0xff});
    auto writes = pq::writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].id, 7);
    ASSERT_EQ(writes[0].data.size(), 4u);
    // The reply is little-endian. The top byte is cast before the shift because a value of 128 or
    // more would otherwise be shifted into the sign bit of an int.
    uint32_t t = writes[0].data[0] | writes[0].data[1] << 8 | writes[0].data[2] << 16 | uint32_t(writes[0].data[3]) << 24;
    EXPECT_NEAR(t, 6510, 20);
}

// Registered through the service; registering again does not deliver twice.
TEST_F(PqIntake, TheRegisteredCallbackGetsTheServiceEventsOnce) {
    // Registering twice must succeed both times and still leave a single delivery per event.
    ASSERT_EQ(alg_add_callback(), 0);
    ASSERT_EQ(alg_add_callback(), 0);
    pq::postEvent(0, {2, 0, 0, 0});
    // Setting the level to 2 twice would look the same as setting it once, so event 0 cannot
    // reveal a double delivery. Event 40 sends one set 7 per delivery, which makes the deliveries
    // countable.
    pq::postEvent(40, {0, 0, 0, 0});
    // The results may only be read once the service has finished with the posted events.
    ASSERT_TRUE(pq::waitIdle());
    EXPECT_EQ(alg_get_dbc_level(), 2u);
    int sets = 0;
    for (const auto &w : pq::writes()) sets += w.id == 7;
    EXPECT_EQ(sets, 1);
}

}  // namespace
