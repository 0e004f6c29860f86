// Five-point curves, the backlight and contrast registers, and the picture-register writers.
#include <zhal/zhal_pq.h>

#include <cstring>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_state.h"
#include "alg_osd_contrast.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::PqalgTest;
using zhal_sim::Call;

// The tests check the two curve conversions by value, then the register functions built on them,
// and last the writers, by reading back what the simulated HAL recorded. A curve has five points
// at UI 0, 25, 50, 75 and 100 with straight lines between them. The register tests fill global
// curve tables and choose a version or source, which decides the curve used. For contrast the
// order of calls matters: the conversion stores the curve that the writer sends later.
uint8_t interpolate(uint8_t x, std::initializer_list<uint8_t> points) {
    alg_curve_query q{x, {}};
    std::copy(points.begin(), points.end(), q.points);
    return alg_pic_curve_interpolate(&q);
}

// The same query structure is used in the other direction, so its first field holds a register
// value here and the answer is a UI position. The list must not be longer than the points array,
// because the copy has no bound of its own.
uint8_t toUi(uint8_t v, std::initializer_list<uint8_t> points) {
    alg_curve_query q{v, {}};
    std::copy(points.begin(), points.end(), q.points);
    return alg_common_cal_nonlinear_curve_to_ui(&q);
}

TEST(PicCurve, InterpolatesEachSegmentAndSaturatesAboveUi100) {
    struct Case {
        uint8_t x;
        uint8_t expected;
    } defaults[] = {
        {0, 0}, {10, 25}, {25, 64}, {60, 153}, {75, 192}, {99, 252}, {100, 255},
        {101, 255}, {150, 255}, {255, 255},  // would wrap to 133 through 8-bit arithmetic
    };
    // UI 10 gives 10 * 64 / 25 = 25.6, cut to 25. UI 150 would continue the last segment to 192 +
    // 75 * 63 / 25 = 381, so the result has to be limited before it is narrowed to 8 bits.
    for (const Case &c : defaults) EXPECT_EQ(interpolate(c.x, {0, 64, 128, 192, 255}), c.expected) << int(c.x);
    EXPECT_EQ(interpolate(1, {100, 0, 0, 0, 0}), 96) << "a falling segment rounds towards its lower point";
    // The last segment falls from 100 to 50, and UI 200 is 125 steps past its start: 100 - 125 *
    // 50 / 25 = -150, which must end at 0 and not wrap.
    EXPECT_EQ(interpolate(200, {255, 200, 150, 100, 50}), 0) << "a falling last segment saturates at 0";
}

TEST(PicCurve, InverseFindsTheUiPosition) {
    struct Case {
        uint8_t v;
        // Both directions cut fractions, so a round trip can lose one: UI 60 gives 153, but 153
        // comes back as 50 + 25 * 25 / 64 = 59.77, cut to 59.
        uint8_t expected;
    } cases[] = {{0, 0}, {25, 9}, {64, 25}, {153, 59}, {192, 75}, {255, 100}};
    for (const Case &c : cases) EXPECT_EQ(toUi(c.v, {0, 64, 128, 192, 255}), c.expected) << int(c.v);
    EXPECT_EQ(toUi(10, {50, 50, 100, 150, 255}), 0) << "a flat segment answers its start";
    // The segment from 75 to 100 is flat at 255, so the lowest UI position that reaches the value
    // is the answer, not 100.
    EXPECT_EQ(toUi(255, {0, 64, 128, 255, 255}), 75);
    EXPECT_EQ(toUi(0, {10, 64, 128, 192, 255}), 0) << "below the first point saturates at 0";
}

class Registers : public PqalgTest {
protected:
    // The common curve ends at 255, above the 142 limit, so versions that apply the limit can be
    // told from those that keep the configured curve. Tests change the version, the mix flag or
    // the curve from here.
    void SetUp() override {
        PqalgTest::SetUp();
        dbc_ui_value.b_mix_dimming = true;
        dbc_constant.u16_config_version = 0;
        uint8_t common[5] = {10, 64, 128, 192, 255};
        for (int i = 0; i < 5; ++i) ui1_pdim_curve[i] = common[i];
    }
};

// The expected values follow from the end points: halfway between 28 and 142 is 85, halfway
// between 14 and 142 is 78, and a quarter of the way from 14 is 14 + 128 / 4 = 46.
TEST_F(Registers, BacklightRegisterFollowsTheVersionRules) {
    struct Case {
        uint16_t version;
        bool mix;
        uint8_t ui;
        uint8_t expected;
    } cases[] = {
        {1, true, 100, 255}, {1, false, 50, 128},   // other versions use the configured curve
        {6, false, 100, 142}, {6, false, 50, 85},   // mix dimming off: the fixed 28..142 curve
        {3, true, 100, 142}, {3, true, 50, 78},     // p100 above 142: the 14..142 curve
        {9, true, 25, 46}, {4, false, 100, 255},
    };
    for (const Case &c : cases) {
        dbc_constant.u16_config_version = c.version;
        dbc_ui_value.b_mix_dimming = c.mix;
        EXPECT_EQ(alg_dbc_get_backlight_reg(c.ui), c.expected) << "version " << c.version << " ui " << int(c.ui);
    }
    // Version 2 with mixing on falls under the 142 rule, but this curve ends at 120, so its own
    // last point is returned and the substitute curve is not used.
    dbc_constant.u16_config_version = 2;
    dbc_ui_value.b_mix_dimming = true;
    uint8_t low[5] = {0, 30, 60, 90, 120};
    for (int i = 0; i < 5; ++i) ui1_pdim_curve[i] = low[i];
    EXPECT_EQ(alg_dbc_get_backlight_reg(100), 120) << "a curve within 142 is kept";
}

TEST_F(Registers, UiBacklightIsCappedOrReplacedByTheDemoValue) {
    dbc_ui_value.ui_backlight = 255;
    EXPECT_EQ(alg_dbc_get_backlight_ui_val(), 100);
    dbc_ui_value.ui_backlight = 40;
    EXPECT_EQ(alg_dbc_get_backlight_ui_val(), 40);
    // While the demo flag is set, the UI value of 40 is ignored.
    gt_ctrl_flag.b_mix_dimming_demo = 1;
    mab_demo_m_bl = 160;
    EXPECT_EQ(alg_dbc_get_backlight_ui_val(), 160) << "the demo value is not capped";
    gt_ctrl_flag.b_mix_dimming_demo = 0;
}

// Writes straight into the global table. Points left out of a shorter list keep their old value,
// and more than five would run past the item.
void setCurve(alg_pic_curve_slot slot, alg_pic_curve_item item, std::initializer_list<uint8_t> points) {
    int i = 0;
    for (uint8_t p : points) pic_curve[slot][item][i++] = p;
}

TEST_F(Registers, BasicParametersComeFromTheSourceSlot) {
    setCurve(PIC_CURVE_PC, PIC_ITEM_CONTRAST, {1, 2, 3, 4, 5});
    setCurve(PIC_CURVE_ATV, PIC_ITEM_CONTRAST, {6, 7, 8, 9, 10});
    setCurve(PIC_CURVE_HDMI, PIC_ITEM_TINT, {11, 12, 13, 14, 15});
    struct Case {
        uint32_t source;
        alg_pic_curve_slot slot;
    } cases[] = {{0, PIC_CURVE_ATV},  {1, PIC_CURVE_ATV},     {2, PIC_CURVE_DTV},  {3, PIC_CURVE_AV},
                 {8, PIC_CURVE_AV},   {19, PIC_CURVE_AV},     {20, PIC_CURVE_AV},  {9, PIC_CURVE_YPBPR},
                 {12, PIC_CURVE_YPBPR}, {13, PIC_CURVE_PC},   {14, PIC_CURVE_PC},  {15, PIC_CURVE_HDMI},
                 {18, PIC_CURVE_HDMI}, {21, PIC_CURVE_STORAGE}, {22, PIC_CURVE_ATV}};
    for (const Case &c : cases) {
        // The last sharpness point is 40 plus the slot number, so a source that reads the wrong
        // slot gives a different number. Source 22 has no slot of its own and falls back to ATV.
        setCurve(c.slot, PIC_ITEM_SHARPNESS, {uint8_t(c.slot), 0, 0, 0, uint8_t(40 + c.slot)});
        alg_video_basic_parameters basic;
        // The 0xEE fill makes sure that a field the call leaves unwritten cannot pass by chance.
        memset(&basic, 0xEE, sizeof(basic));
        ASSERT_EQ(alg_get_video_basic_parameters(c.source, &basic), 0);
        EXPECT_EQ(basic.sharpness[4], 40 + c.slot) << "source " << c.source;
    }
    alg_video_basic_parameters basic;
    alg_get_video_basic_parameters(13, &basic);
    EXPECT_EQ(basic.contrast[0], 1);
    alg_get_video_basic_parameters(15, &basic);
    EXPECT_EQ(basic.tint[2], 13);
    EXPECT_EQ(alg_get_video_basic_parameters(0, nullptr), 1);
}

TEST_F(Registers, ContrastWriterUsesTheCurveCachedByTheLastConversion) {
    setCurve(PIC_CURVE_HDMI, PIC_ITEM_CONTRAST, {0, 50, 100, 150, 200});
    g_dbc_input_param.input_device = 15;
    g_dbc_window_id = 3;
    // This conversion has to come before the write: it returns 100 for UI 50 and also stores the
    // HDMI curve that the writer sends along.
    EXPECT_EQ(alg_dbc_get_contrast_reg(50), 100);
    g_contrast_ui_changed = true;
    // The simulated write returns -2 but is still recorded, so the payload can be checked together
    // with the failure path.
    zhal_sim::scriptWriteResult(Call::SetContrast, -2);
    tvhost::log::Capture log;
    alg_dbc_set_contrast_reg(100);
    EXPECT_FALSE(g_contrast_ui_changed) << "cleared even when the write failed";
    EXPECT_TRUE(log.contains("zhal_video_set_contrast failed, ret = -2"));
    auto writes = zhal_sim::writes(Call::SetContrast);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].text(), "contrast win=3 val=100 pts=0,50,100,150,200");
    ASSERT_EQ(writes[0].bytes.size(), 26u);
    // The value and the curve points fill the start of the payload; the 20 bytes behind them must
    // be zero, so the structure has to be cleared before it is filled.
    for (size_t i = 6; i < 26; ++i) EXPECT_EQ(writes[0].bytes[i], 0) << i;
}

TEST_F(Registers, WritersSendTheItemCurveOfTheSource) {
    setCurve(PIC_CURVE_DTV, PIC_ITEM_BRIGHTNESS, {1, 2, 3, 4, 5});
    setCurve(PIC_CURVE_DTV, PIC_ITEM_SATURATION, {6, 7, 8, 9, 10});
    setCurve(PIC_CURVE_DTV, PIC_ITEM_SHARPNESS, {11, 12, 13, 14, 15});
    g_dbc_input_param.input_device = 2;
    alg_dbc_set_brightness_reg(40);
    alg_dbc_set_saturation_reg(41);
    alg_dbc_update_sharpness(42);
    // OSD contrast goes to window 1 with its own fixed points, whatever the source, while the
    // three picture items use window 0 and the DTV curves. In mode 2 the 44 is dropped, hence four
    // writes from five calls.
    alg_dbc_set_osd_contrast_reg(43);
    g_osd_contrast_mode = 2;
    alg_dbc_set_osd_contrast_reg(44);
    g_osd_contrast_mode = 0;
    auto writes = zhal_sim::writes();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0].text(), "brightness win=0 val=40 pts=1,2,3,4,5");
    EXPECT_EQ(writes[1].text(), "saturation win=0 val=41 pts=6,7,8,9,10");
    EXPECT_EQ(writes[2].text(), "sharpness win=0 val=42 pts=11,12,13,14,15");
    EXPECT_EQ(writes[3].text(), "osd_info win=1 val=43 pts=0,64,128,192,255");
}

}  // namespace
