// RGB sensor and colour temperature: the CCT from the sensor, its filter, the auto colour
// temperature, the walk through the states, content adaption, the reset and the white balance.
// Raw counts are worked out for the default gains (R 3.14, G 2.72, B 1.85).
#include <log/log_capture.h>
#include <zutils/zutils_sim.h>

#include <cstdint>
#include <vector>

#include "alg_color_temp.h"
#include "alg_dbc_state.h"
#include "alg_hdr.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;

namespace pq = zutils_sim::pq;

struct Rgb {
    uint16_t r, g, b;
};

const Rgb kD65 = {303, 199, 610};     // x 0.3126, y 0.3289: about 6516 K
const Rgb kCooler = {280, 272, 610};  // about 7027 K
const Rgb kWarmer = {312, 264, 610};  // about 6017 K
const Rgb kWarm = {189, 398, 127};    // about 2997 K
const Rgb kNeutral = {156, 418, 198}; // about 4009 K

void scriptRgb(Rgb c) {
    pq::scriptGet(3, 0, {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.r >> 8), static_cast<uint8_t>(c.g),
                         static_cast<uint8_t>(c.g >> 8), static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.b >> 8)});
}

void scriptAdc(uint16_t value) {
    pq::scriptGet(2, 0, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), 0, 0});
}

// The colour-temperature states sent as PQ property 1, and the user offsets sent as property 5.
std::vector<int32_t> statesSent() {
    std::vector<int32_t> states;
    for (const auto &w : pq::writes()) {
        if (w.id != 1) continue;
        EXPECT_EQ(w.data.size(), 8u);
        EXPECT_EQ(w.data[4] | w.data[5] | w.data[6] | w.data[7], 0) << "a state and a zero";
        states.push_back(static_cast<int32_t>(w.data[0] | w.data[1] << 8 | w.data[2] << 16 | w.data[3] << 24));
    }
    return states;
}

std::vector<std::vector<int32_t>> offsetsSent() {
    std::vector<std::vector<int32_t>> sent;
    for (const auto &w : pq::writes()) {
        if (w.id != 5) continue;
        EXPECT_EQ(w.data.size(), 12u);
        std::vector<int32_t> triple(3);
        for (int k = 0; k < 3; ++k) {
            triple[k] = static_cast<int32_t>(w.data[4 * k] | w.data[4 * k + 1] << 8 | w.data[4 * k + 2] << 16 |
                                             w.data[4 * k + 3] << 24);
        }
        sent.push_back(triple);
    }
    return sent;
}

std::vector<uint32_t> gSleeps;
void recordSleep(uint32_t ms) { gSleeps.push_back(ms); }

class ColorTemp : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        zutils_sim::setManualTick(100000);
        b_rgb_sensor_support = true;
        alg_set_dbc_rgbsensor(1);
        gSleeps.clear();
    }

    // A reading a second after the last, with the light level `adc`.
    static int32_t reading(Rgb c, uint16_t adc, uint32_t *t) {
        scriptRgb(c);
        scriptAdc(adc);
        zutils_sim::advanceTick(1000);
        return alg_light_sensor_get_t_value(t);
    }
};

TEST_F(ColorTemp, D65IsAbout6510KelvinAndState6) {
    uint32_t t = 0;
    EXPECT_EQ(reading(kD65, 100, &t), 0);
    EXPECT_NEAR(t, 6510, 20);
    const struct {
        Rgb rgb;
        int32_t state;
    } cases[] = {{kD65, 6}, {kNeutral, 10}, {kWarm, 12}};
    for (auto c : cases) {
        alg_state_reset_color_temp();
        scriptRgb(c.rgb);
        scriptAdc(100);
        zutils_sim::advanceTick(1000);
        EXPECT_EQ(alg_light_sensor_autocolortemp_proc(), c.state);
    }
}

TEST_F(ColorTemp, AZeroChannelFailsTheReading) {
    uint32_t t = 0;
    tvhost::log::Capture log;
    EXPECT_EQ(reading({0, 199, 610}, 100, &t), 1);
    EXPECT_EQ(t, 5652u) << "n stays 0";
    EXPECT_TRUE(log.contains("Value R/G/B is both 0"));
    alg_state_reset_color_temp();
    scriptRgb({303, 0, 610});
    EXPECT_EQ(alg_light_sensor_autocolortemp_proc(), CT_STATE_FAIL);
    st_ls_rgb_arg.i4_ggain = 0;
    EXPECT_EQ(reading(kD65, 100, &t), 1);
    EXPECT_TRUE(log.contains("rgb_gain is both 0"));
    EXPECT_EQ(t, 5652u) << "a failed reading answers the filter's value";
}

// y next to 0.187 makes n about 8300 and the polynomial about 3e18: held at the u32 limit.
TEST_F(ColorTemp, TemperatureBeyondTheU32RangeIsHeldAtItsEnd) {
    uint32_t t = 0;
    EXPECT_EQ(reading({72, 89, 987}, 100, &t), 0);
    EXPECT_EQ(t, UINT32_MAX);
    scriptAdc(100);
    scriptRgb({72, 89, 987});
    zutils_sim::advanceTick(1000);
    EXPECT_EQ(alg_light_sensor_autocolortemp_proc(), 1) << "out of the 2000..7000 K range";
}

// A change passes on the third reading in a row that is 300 K off while the light level moved by
// 15 or more.
TEST_F(ColorTemp, FilterTakesAChangeOnTheThirdReadingInARow) {
    uint32_t seed = 0, t = 0;
    reading(kD65, 100, &seed);
    reading(kCooler, 120, &t);
    EXPECT_EQ(t, seed) << "one reading 500 K off";
    reading(kCooler, 120, &t);
    EXPECT_EQ(t, seed) << "two";
    reading(kCooler, 120, &t);
    EXPECT_NEAR(t, 7027, 20) << "three";
    uint32_t cooler = t;
    reading(kWarmer, 121, &t);
    EXPECT_EQ(t, cooler) << "the light moved by 1 only";
    reading(kWarmer, 140, &t);
    reading(kWarmer, 140, &t);
    reading(kCooler, 140, &t);  // back at the accepted temperature
    reading(kWarmer, 140, &t);
    EXPECT_EQ(t, cooler) << "a reading without the change starts the count again";
    reading(kWarmer, 140, &t);
    reading(kWarmer, 140, &t);
    EXPECT_NEAR(t, 6017, 20);
}

TEST_F(ColorTemp, AutoColorTemperatureNeedsLightAndTheSwitch) {
    scriptRgb(kD65);
    scriptAdc(10);  // LT 10: not above
    zutils_sim::advanceTick(1000);
    EXPECT_EQ(alg_light_sensor_autocolortemp_proc(), 1);
    scriptAdc(11);
    zutils_sim::advanceTick(1000);
    EXPECT_EQ(alg_light_sensor_autocolortemp_proc(), 6);
    alg_set_dbc_rgbsensor(0);
    EXPECT_EQ(alg_light_sensor_autocolortemp_proc(), CT_STATE_FAIL);
}

TEST_F(ColorTemp, WalkSendsEveryStateOnTheWayOnePer100Milliseconds) {
    alg_dbc_set_sleep_hook(recordSleep);
    const struct {
        int32_t current, target, delta;
        std::vector<int32_t> sent;
        int32_t reached;
    } cases[] = {
        {1, 12, 0, {1, 9, 10, 11, 12}, 12},
        {1, 12, 12, {1, 5, 6, 7, 8, 0}, 0},  // the index clamps to 0
        {12, 8, 0, {12, 11, 10, 9, 1, 5, 6, 7, 8}, 8},
        {2, 2, -3, {2}, 2},                  // beyond the last index: clamped
        {3, 1, 0, {5, 1}, 1},                // an unknown state counts as index 4
        {1, 13, 0, {}, CT_STATE_FAIL},
        {1, 20, 0, {}, CT_STATE_FAIL},
    };
    for (const auto &c : cases) {
        pq::reset();
        gSleeps.clear();
        EXPECT_EQ(alg_dbc_ColorTempUpdating(c.current, c.target, c.delta), c.reached) << c.current << "->" << c.target;
        EXPECT_EQ(statesSent(), c.sent) << c.current << "->" << c.target;
        EXPECT_EQ(gSleeps, std::vector<uint32_t>(c.sent.size(), 100));
    }
    pq::reset();
    pq::setSetResult(-1);
    EXPECT_EQ(alg_dbc_ColorTempUpdating(1, 9, 0), 9) << "a failed send does not stop the walk";
    EXPECT_EQ(pq::writes().size(), 2u);
}

TEST_F(ColorTemp, ResetSendsTheUserColorTemperature) {
    alg_set_dbc_color_temp(7);
    alg_dbc_reset_color_temp();
    EXPECT_EQ(statesSent(), std::vector<int32_t>{7});
}

// Content adaption is always off: its delta is 0 where the version uses it, and left elsewhere.
TEST_F(ColorTemp, DynamicProcClearsTheDeltaForItsVersionsWithASignal) {
    const struct {
        uint16_t version;
        uint32_t source;
        int32_t delta;
    } cases[] = {{8, 0, 0}, {11, 0, 0}, {98, 0, 0}, {7, 0, 5}, {12, 0, 5}, {8, 15, 5}};
    for (auto c : cases) {
        CT_Delta = 5;
        dbc_constant.u16_config_version = c.version;
        alg_set_dbc_inputsource(c.source);  // 15 without a connected signal
        alg_dynamic_proc();
        EXPECT_EQ(CT_Delta, c.delta) << c.version << "/" << c.source;
    }
}

// BL1 0, BL2 100, R1 20, R2 -20, WB_GAIN 1000: r runs from -20 at UI 0 to 20 at UI 100.
TEST_F(ColorTemp, WhiteBalanceFollowsTheUiBacklightAndIsSentOnAChange) {
    bl_wb_conf.i4_bl1 = 0;
    bl_wb_conf.i4_bl2 = 100;
    bl_wb_conf.i4_r1 = 20;
    bl_wb_conf.i4_r2 = -20;
    bl_wb_conf.i4_b1 = 10;
    bl_wb_conf.i4_b2 = 0;
    bl_wb_conf.i4_wb_gain = 1000;
    dbc_ui_value.ui_backlight = 50;
    EXPECT_EQ(alg_dbc_update_white_balance(), 0);
    EXPECT_EQ(offsetsSent(), (std::vector<std::vector<int32_t>>{{0, 0, 5}}));
    EXPECT_EQ(alg_dbc_update_white_balance(), 0);
    EXPECT_EQ(offsetsSent().size(), 1u) << "sent once per change";
    dbc_ui_value.ui_backlight = 100;
    alg_dbc_update_white_balance();
    EXPECT_EQ(offsetsSent().back(), (std::vector<int32_t>{20, 0, 10}));
    // Local dimming in a movie mode adds its offsets.
    bl_wb_conf.i4_ld_r = 1;
    bl_wb_conf.i4_ld_g = 2;
    bl_wb_conf.i4_ld_b = 3;
    alg_hdr_set_localdimming_level(2);
    g_dbc_input_param.picmode = 14;
    alg_dbc_update_white_balance();
    EXPECT_EQ(offsetsSent().back(), (std::vector<int32_t>{21, 2, 13}));
    // A failed send is tried again in the next cycle.
    dbc_ui_value.ui_backlight = 0;
    pq::setSetResult(-1);
    alg_dbc_update_white_balance();
    pq::setSetResult(0);
    alg_dbc_update_white_balance();
    EXPECT_EQ(offsetsSent().back(), (std::vector<int32_t>{-19, 2, 3}));
    EXPECT_EQ(offsetsSent().size(), 5u);
    bl_wb_conf.i4_bl2 = 0;
    EXPECT_EQ(alg_dbc_update_white_balance(), 1) << "BL1 equal to BL2";
    EXPECT_EQ(offsetsSent().size(), 5u);
}

TEST_F(ColorTemp, SensorSwitches) {
    EXPECT_TRUE(alg_rgb_sensor_is_active());
    b_rgb_sensor_support = false;
    EXPECT_FALSE(alg_rgb_sensor_is_supported());
    EXPECT_FALSE(alg_rgb_sensor_is_active());
    alg_set_dbc_color_temp(12);
    EXPECT_EQ(alg_get_dbc_color_temp(), 12);
    uint16_t r = 0, g = 0, b = 0;
    EXPECT_EQ(fpi_light_sensor_get_adc_rgb_value(nullptr, &g, &b), 3);
    scriptRgb(kD65);
    EXPECT_EQ(fpi_light_sensor_get_adc_rgb_value(&r, &g, &b), 0);
    pq::scriptGet(3, -1, {});
    EXPECT_EQ(fpi_light_sensor_get_adc_rgb_value(&r, &g, &b), 0);
    EXPECT_EQ(r, kD65.r) << "a failed read repeats the last values";
    EXPECT_EQ(b, kD65.b);
    uint32_t t = 0;
    EXPECT_EQ(alg_get_light_sensor_t_value(nullptr), 1);
    scriptRgb(kD65);
    EXPECT_EQ(alg_get_light_sensor_t_value(&t), 0);
    EXPECT_NEAR(t, 6510, 20);
}

}  // namespace
