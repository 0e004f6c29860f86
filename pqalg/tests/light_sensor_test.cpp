// Light-sensor backlight: the ADC reader and its filter, the curves, the hysteresis, the user gain
// and its file, the report to the PQ service, the Dolby and green-energy rules, and the step's lock.
// The tick is driven by the test; the gain file lives in the test's root.
#include <log/log_capture.h>
#include <tvhost/runtime.h>
#include <zutils/zutils_sim.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_light_sensor.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using pqalg_test::setPdimCurve;
using tvhost::testing::waitFor;

namespace pq = zutils_sim::pq;

const char *kGainFile = "/userdata/pq_alg.bin";

// The ADC value of a target on the curve of version 1 with ADC 40..1000 and light_min 20.
uint16_t adcFor(int target) { return static_cast<uint16_t>(40 + (target - 20) * 12); }

void scriptAdc(uint16_t value, int32_t result = 0) {
    pq::scriptGet(2, result, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), 0, 0});
}

std::vector<uint8_t> gainFile() {
    std::ifstream in(tvhost::mapPath(kGainFile), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeGainFile(const std::string &bytes) { tvhost::testing::writeRootFile(kGainFile, bytes); }

std::string gainBytes(uint32_t gain) {
    return std::string{static_cast<char>(gain), static_cast<char>(gain >> 8), static_cast<char>(gain >> 16),
                       static_cast<char>(gain >> 24)};
}

// The UI backlight values reported to the PQ service.
std::vector<int> reported() {
    std::vector<int> values;
    for (const auto &w : pq::writes()) {
        if (w.id == 0 && w.data.size() == 4) values.push_back(w.data[0] | w.data[1] << 8);
    }
    return values;
}

// A linear register curve (reg(x) = 2x), so targets come back to the UI scale unchanged; the
// curve of version 1 with ADC 40..1000 for UI 20..100.
class LightSensor : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        zutils_sim::setManualTick(100000);
        tvhost::makeDirs(tvhost::mapPath("/userdata"));
        setPdimCurve({0, 50, 100, 150, 200});
        b_light_sensor_support = true;
        alg_set_dbc_lightsensor_onoff(1);
        st_ls_arg.ui1_ls_version = 1;
        st_ls_arg.adc_min = 10;
        st_ls_arg.adc_max = 250;
        st_ls_arg.light_min = 20;
        st_ls_arg.light_max = 100;
        userBacklight(10);
    }

    static void userBacklight(uint32_t ui) { g_dbc_input_param.backlight = ui; }

    // One working step a second after the last, with the sensor answering `adc`; answers the UI
    // backlight applied.
    static uint8_t step(uint16_t adc) {
        scriptAdc(adc);
        zutils_sim::advanceTick(1000);
        alg_light_sensor_update_backlight();
        return dbc_ui_value.ui_backlight;
    }
};

TEST_F(LightSensor, AdcIsReadAtMostOncePerSecondAndA255AfterZeroIsATransient) {
    const struct {
        uint16_t raw;
        uint16_t out;
    } sequence[] = {{0, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 0}, {255, 255}, {0, 0}, {255, 0}, {17, 17}};
    for (auto s : sequence) {
        scriptAdc(s.raw);
        zutils_sim::advanceTick(1000);
        uint16_t out = 999;
        EXPECT_EQ(alg_light_sensor_get_adc_value(&out, 0), 0);
        EXPECT_EQ(out, s.out) << "raw " << s.raw;
    }
    int reads = pq::gets(2);
    scriptAdc(300);
    zutils_sim::advanceTick(999);
    uint16_t out = 0;
    alg_light_sensor_get_adc_value(&out, 0);
    EXPECT_EQ(pq::gets(2), reads) << "within the second: no read";
    EXPECT_EQ(out, 17) << "the last value";
    zutils_sim::advanceTick(1);
    alg_light_sensor_get_adc_value(&out, 0);
    EXPECT_EQ(out, 300);
    scriptAdc(400, -1);
    zutils_sim::advanceTick(1000);
    alg_light_sensor_get_adc_value(&out, 0);
    EXPECT_EQ(out, 300) << "a failed read repeats the last value";
    EXPECT_EQ(alg_light_sensor_get_adc_value(nullptr, 0), 3);
}

TEST_F(LightSensor, CurveOfVersion1) {
    const struct {
        const char *what;
        uint8_t light_min;
        uint16_t adc;
        uint8_t applied;
    } cases[] = {
        {"ADC 520: 20 + 80 * 480 / 960", 20, 520, 60},
        {"below the ADC range", 20, 12, 20},
        {"above it", 20, 1020, 100},
        {"light_min 60 is used as 30", 60, 40, 30},
        {"light_min 50 is used as it is", 50, 40, 50},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        alg_state_reset_light_sensor();
        st_ls_arg.light_min = c.light_min;
        userBacklight(c.applied > 50 ? 10 : 90);
        EXPECT_EQ(step(c.adc), c.applied);
        EXPECT_EQ(reported().back(), c.applied) << "reported as the UI backlight";
    }
}

// Versions 3 and 4: light_min at 4 * adc_min through the points a, b, c to light_max.
TEST_F(LightSensor, CurveOfVersions3And4) {
    st_ls_arg.ui1_ls_version = 4;
    st_ls_arg.adc_min = 10;   // 40
    st_ls_arg.adc_a = 50;     // 200
    st_ls_arg.adc_b = 100;    // 400
    st_ls_arg.adc_c = 150;    // 600
    st_ls_arg.adc_max = 200;  // 800
    st_ls_arg.light_min = 20;
    st_ls_arg.light_a = 40;
    st_ls_arg.light_b = 60;
    st_ls_arg.light_c = 70;
    st_ls_arg.light_max = 90;
    const struct {
        uint16_t adc;
        uint8_t applied;
    } cases[] = {{40, 20}, {120, 30}, {300, 50}, {500, 65}, {700, 80}, {800, 90}, {900, 90}};
    for (auto c : cases) {
        alg_state_reset_light_sensor();
        userBacklight(c.applied > 50 ? 10 : 95);
        EXPECT_EQ(step(c.adc), c.applied) << c.adc;
    }
    alg_state_reset_light_sensor();
    st_ls_arg.adc_a = st_ls_arg.adc_min;  // no first segment: the curve is not used
    userBacklight(70);
    EXPECT_EQ(step(300), 70);
}

TEST_F(LightSensor, HysteresisNeedsMoreThanNineToReverse) {
    const struct {
        int target;
        uint8_t applied;
    } sequence[] = {
        {80, 80}, {50, 50}, {59, 50}, {60, 60}, {52, 60}, {51, 60}, {50, 50},
        {81, 81},  // a move of 31 is taken at once and leaves the direction: down
        {72, 72},  // so 9 down is enough
    };
    for (auto s : sequence) EXPECT_EQ(step(adcFor(s.target)), s.applied) << "target " << s.target;
}

TEST_F(LightSensor, AResultWithinFourOfTheUiBacklightIsTheUiBacklight) {
    for (auto c : {std::pair<uint32_t, uint8_t>{56, 56}, {55, 60}, {64, 64}, {65, 60}}) {
        alg_state_reset_light_sensor();
        userBacklight(c.first);
        EXPECT_EQ(step(520), c.second) << "UI " << c.first << ", target 60";
    }
}

// The first target is held until the raw target moves more than 5 from the last one: steps of 5
// keep it, even where the hysteresis alone would have followed.
TEST_F(LightSensor, FirstTargetIsHeldUntilTheRawTargetMoves) {
    const struct {
        int target;
        uint8_t applied;
    } sequence[] = {{97, 97}, {92, 97}, {87, 97}, {82, 97}, {60, 60}};
    for (auto s : sequence) EXPECT_EQ(step(adcFor(s.target)), s.applied) << "target " << s.target;
}

TEST_F(LightSensor, UserMovingTheBacklightBecomesTheGain) {
    userBacklight(40);
    EXPECT_EQ(step(adcFor(40)), 40);
    EXPECT_EQ(gainFile(), std::vector<uint8_t>{}) << "no gain yet";
    userBacklight(60);
    EXPECT_EQ(step(adcFor(40)), 60);
    EXPECT_EQ(gainFile(), (std::vector<uint8_t>{150, 0, 0, 0})) << "reg(60) * 100 / reg(40)";
    userBacklight(10);
    EXPECT_EQ(step(adcFor(40)), 10) << "a new move replaces it";
    EXPECT_EQ(gainFile(), (std::vector<uint8_t>{25, 0, 0, 0}));
}

TEST_F(LightSensor, GainFileIsReadOnTheFirstRun) {
    const struct {
        const char *what;
        std::string file;
        bool exists;
        uint8_t applied;
    } cases[] = {
        {"no file", "", false, 40},
        {"two bytes", "\x96\x00", true, 40},
        {"gain 150", gainBytes(150), true, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        alg_state_reset_light_sensor();
        unlink(tvhost::mapPath(kGainFile).c_str());
        if (c.exists) writeGainFile(c.file);
        EXPECT_EQ(step(adcFor(40)), c.applied);
    }
}

TEST_F(LightSensor, SwitchingOffRestoresTheUiBacklightAndWritesGain100) {
    writeGainFile(gainBytes(150));
    userBacklight(90);
    EXPECT_EQ(step(adcFor(40)), 60);
    alg_set_dbc_lightsensor_onoff(0);
    tvhost::log::Capture log;
    EXPECT_EQ(step(adcFor(40)), 90);
    EXPECT_EQ(gainFile(), (std::vector<uint8_t>{100, 0, 0, 0}));
    EXPECT_TRUE(log.contains("LightSesor Off ui_backlight=90"));
    zhal_sim::clearWrites();
    EXPECT_EQ(step(adcFor(70)), 90) << "off stays off";
}

TEST_F(LightSensor, ControlMode19ResetsTheGain) {
    writeGainFile(gainBytes(150));
    EXPECT_EQ(step(adcFor(40)), 60);
    scriptAdc(adcFor(40));
    zutils_sim::advanceTick(1000);
    EXPECT_EQ(alg_dbc_ctrl_state(19), 0);
    EXPECT_EQ(gainFile(), (std::vector<uint8_t>{100, 0, 0, 0}));
    EXPECT_EQ(dbc_ui_value.ui_backlight, 40);
    EXPECT_EQ(gt_ctrl_flag.b_ls_gain_reset, 0) << "served";
}

// A gain of 200 doubles the register value 160 of target 80: held at 255, the UI target stays 80.
TEST_F(LightSensor, GainedRegisterIsHeldAt255WithoutTouchingTheTarget) {
    writeGainFile(gainBytes(200));
    EXPECT_EQ(step(adcFor(80)), 100);
    gt_ctrl_flag.b_ls_gain_reset = 1;
    st_ls_arg.adc_max = st_ls_arg.adc_min;  // no curve: the target keeps its value
    EXPECT_EQ(step(adcFor(30)), 80) << "the target 80 again, not 255";
}

TEST_F(LightSensor, ReportRefusesAbove100AndSends100WhileTheDolbyBacklightIsHeld) {
    tvhost::log::Capture log;
    EXPECT_NE(alg_light_sensor_update_ui_backlight(101), 0);
    EXPECT_TRUE(reported().empty());
    EXPECT_TRUE(log.contains("backlight error, backlight = 101"));
    EXPECT_EQ(alg_light_sensor_update_ui_backlight(50), 0);
    alg_dbc_ctrl_state(15);  // Dolby without Dolby backlight support: held
    EXPECT_EQ(alg_light_sensor_update_ui_backlight(50), 0);
    EXPECT_EQ(reported(), (std::vector<int>{50, 100}));
    pq::setSetResult(-3);
    EXPECT_EQ(alg_light_sensor_update_ui_backlight(40), -3);
}

TEST_F(LightSensor, GainFileIsFourLittleEndianBytesAndAFailedWriteIsReported) {
    tvhost::log::Capture log;
    EXPECT_EQ(alg_light_sensor_write_gain(0x01020304), 0);
    EXPECT_EQ(gainFile(), (std::vector<uint8_t>{4, 3, 2, 1}));
    uint32_t gain = 0;
    EXPECT_EQ(alg_light_sensor_read_gain(&gain), 0);
    EXPECT_EQ(gain, 0x01020304u);
    EXPECT_TRUE(log.contains("Data write Success"));
    // A full device takes the bytes into the stream, then refuses them on the flush.
    std::string path = tvhost::mapPath(kGainFile);
    unlink(path.c_str());
    ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
    log.clear();
    EXPECT_EQ(alg_light_sensor_write_gain(100), 1);
    EXPECT_TRUE(log.contains("Write fail in file write"));
    EXPECT_FALSE(log.contains("Data write Success"));
    unlink(path.c_str());
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_EQ(alg_light_sensor_write_gain(100), 1);
    EXPECT_TRUE(log.contains("Open fail in file write"));
    EXPECT_EQ(alg_light_sensor_read_gain(&gain), 1);
    rmdir(path.c_str());
    EXPECT_EQ(alg_light_sensor_read_gain(&gain), 1) << "no file";
}

TEST_F(LightSensor, DolbyBacklightEndsTheSensorAndItsEndResetsTheGain) {
    writeGainFile(gainBytes(150));
    EXPECT_EQ(step(adcFor(40)), 60);
    b_dolby_backlight_support = true;
    alg_dbc_ctrl_state(15);
    EXPECT_FALSE(alg_light_sensor_is_active()) << "the TV HAL drives the backlight in Dolby mode";
    step(adcFor(40));
    EXPECT_EQ(gainFile(), (std::vector<uint8_t>{100, 0, 0, 0})) << "leaving the sensor path";
    writeGainFile(gainBytes(150));
    alg_dbc_ctrl_state(16);
    step(adcFor(40));
    EXPECT_EQ(gainFile(), (std::vector<uint8_t>{100, 0, 0, 0})) << "the Dolby exit resets the gain";
}

TEST_F(LightSensor, GreenEnergySavingCapsTheSensorValue) {
    alg_set_green_enery_saving_onoff(1);
    alg_set_green_enery_saving_backlight(45);
    EXPECT_EQ(step(adcFor(60)), 45);
    alg_set_green_enery_saving_onoff(0);
    EXPECT_EQ(step(adcFor(60)), 60);
}

TEST_F(LightSensor, DolbyPictureModeAppliesOneCycleLater) {
    g_dbc_input_param.picmode = 8;
    EXPECT_TRUE(alg_dbc_is_special_picmode());
    tvhost::log::Capture log;
    EXPECT_EQ(step(adcFor(60)), 100) << "the default UI backlight still";
    EXPECT_TRUE(log.contains("dolby pic mode, update light sensor delay"));
    EXPECT_EQ(step(adcFor(60)), 60);
    EXPECT_TRUE(log.contains("light sensor delay over!"));
    for (uint32_t mode : {8u, 9u, 10u, 11u, 12u, 34u, 35u, 48u, 49u}) {
        g_dbc_input_param.picmode = mode;
        EXPECT_TRUE(alg_dbc_is_special_picmode()) << mode;
    }
    g_dbc_input_param.picmode = 13;
    EXPECT_FALSE(alg_dbc_is_special_picmode());
}

// Control mode 19 on the PQ-event thread runs the same step as the light-sensor thread; while a
// step waits for its sensor reading, mode 19 waits for the step.
TEST_F(LightSensor, Mode19WaitsForAStepBlockedInItsSensorRead) {
    writeGainFile(gainBytes(150));
    pq::holdGets(2, true);
    scriptAdc(adcFor(40));
    zutils_sim::advanceTick(1000);
    std::atomic<bool> stepped{false}, reset{false};
    std::thread sensor([&] {
        alg_light_sensor_update_backlight();
        stepped = true;
    });
    ASSERT_TRUE(waitFor([] { return pq::heldGets(2) == 1; }));
    std::thread event([&] {
        alg_dbc_ctrl_state(19);
        reset = true;
    });
    EXPECT_TRUE(waitFor([] { return zutils_sim::mutexWaiters("ls_step_mutex") == 1; })) << "mode 19 waits";
    EXPECT_FALSE(stepped.load());
    EXPECT_FALSE(reset.load());
    uint16_t adc = 0;
    EXPECT_EQ(zutils_sim::mutexWaiters("ls_adc_mutex"), 0);
    pq::holdGets(2, false);
    sensor.join();
    event.join();
    EXPECT_TRUE(stepped && reset);
    EXPECT_EQ(gainFile(), (std::vector<uint8_t>{100, 0, 0, 0}));
    EXPECT_EQ(gt_ctrl_flag.b_ls_gain_reset, 0);
    EXPECT_EQ(alg_light_sensor_get_adc_value(&adc, 0), 0);
    EXPECT_EQ(adc, adcFor(40));
}

}  // namespace
