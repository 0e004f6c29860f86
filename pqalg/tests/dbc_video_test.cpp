// Video statistics: histogram, indices, overdrive ratios, hold, top-bin latch, the HAL wrapper.
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using zhal_sim::Call;

class VideoStats : public EngineTest {};

TEST_F(VideoStats, AllZeroHistogramGivesZeroIndicesAndKeepsTheOverdriveIndex) {
    feedFrame(std::vector<uint32_t>(32, 0), 40);
    i_overdriver = 17;
    b_ratio = 50;
    ASSERT_EQ(alg_dbc_get_video_info_v1(&dbc_video_info), 0);
    EXPECT_EQ(dbc_video_info.ui1_i, 0);
    EXPECT_EQ(i_overdriver, 17);
    EXPECT_EQ(b_ratio, 0u);
    EXPECT_EQ(l_ratio, 0u);
    EXPECT_EQ(dbc_video_info.ui1_cur_apl, 40);
    EXPECT_EQ(alg_dbc_get_video_info_v0(nullptr), 1);
}

TEST_F(VideoStats, OverdriveRatiosAndWhiteWindow) {
    struct Case {
        uint32_t bin0, bin30, bin31, rest;
        uint8_t window;
    } cases[] = {{900, 30, 30, 40, 1}, {930, 20, 20, 30, 0}, {800, 100, 50, 50, 1}, {700, 100, 100, 100, 0}};
    for (const Case &c : cases) {
        std::vector<uint32_t> bins(32, 0);
        bins[0] = c.bin0;
        bins[30] = c.bin30;
        bins[31] = c.bin31;
        bins[15] = c.rest;
        feedFrame(bins, 60);
        alg_dbc_get_video_info_v2(&dbc_video_info);
        EXPECT_EQ(White_window, c.window) << c.bin0;
        EXPECT_EQ(b_ratio, c.bin0 * 100 / (c.bin0 + c.bin30 + c.bin31 + c.rest));
    }
    struct Apl {
        uint32_t apl;
        bool zero;
    } apls[] = {{151, true}, {110, true}, {2, false}};
    for (const Apl &a : apls) {
        feedFrame(std::vector<uint32_t>(32, 100), a.apl);
        alg_dbc_get_video_info_v1(&dbc_video_info);
        EXPECT_EQ(h_ratio == 0, a.zero) << a.apl;
    }
    EXPECT_EQ(h_ratio, 96u) << "apl 2: bins 1..31 of 32 equal bins";
}

TEST_F(VideoStats, IndexHysteresisNeedsTwoStepsToReverse) {
    const struct {
        int candidate;
        uint8_t held;
    } sequence[] = {{20, 20}, {10, 10}, {11, 10}, {12, 12}, {13, 13}, {12, 13}};
    for (auto s : sequence) {
        feedFrame(oneBin(s.candidate), 120);
        alg_dbc_get_video_info_v0(&dbc_video_info);
        EXPECT_EQ(dbc_video_info.ui1_i, s.held) << "candidate " << s.candidate;
    }
}

TEST_F(VideoStats, AplHoldDependsOnTheVersion) {
    const uint32_t apls[] = {100, 98, 96, 95};
    const uint8_t held_v0[] = {100, 100, 96, 96};
    for (int k = 0; k < 4; ++k) {
        feedFrame(oneBin(10), apls[k]);
        alg_dbc_get_video_info_v0(&dbc_video_info);
        EXPECT_EQ(dbc_video_info.ui1_pre_apl, held_v0[k]) << k;
    }
    feedFrame(oneBin(10), 94);
    alg_dbc_get_video_info_v1(&dbc_video_info);
    EXPECT_EQ(dbc_video_info.ui1_pre_apl, 94) << "version 1 always follows";
}

TEST_F(VideoStats, TopBinFlagLatchesFor64Steps) {
    std::vector<uint32_t> bright(32, 10);
    bright[31] = 50;
    feedFrame(bright, 100);
    alg_dbc_get_video_info_v1(&dbc_video_info);
    EXPECT_EQ(g_top_bin_flag, 1);
    feedFrame(std::vector<uint32_t>(32, 10), 100);
    for (int step = 1; step < 64; ++step) {
        alg_dbc_get_video_info_v1(&dbc_video_info);
        ASSERT_EQ(g_top_bin_flag, 1) << "step " << step;
    }
    alg_dbc_get_video_info_v1(&dbc_video_info);
    EXPECT_EQ(g_top_bin_flag, 0) << "latched anew after four equal samples";
}

TEST_F(VideoStats, CountsAreKeptToSixteenBits) {
    feedFrame(oneBin(5, 0x10000 + 7), 100);
    alg_dbc_get_video_info_v0(&dbc_video_info);
    EXPECT_EQ(g_ui2_hist32_info[5], 7);
}

TEST_F(VideoStats, FailedReadsKeepTheHistogramAndTheApl) {
    feedFrame(oneBin(8), 70);
    alg_dbc_get_video_info_v0(&dbc_video_info);
    zhal_sim::script(Call::GetDistribution, -1);
    zhal_sim::script(Call::GetAverageLuma, -1);
    tvhost::log::Capture log;
    alg_dbc_get_video_info_v0(&dbc_video_info);
    EXPECT_EQ(g_ui2_hist32_info[8], 1000);
    EXPECT_EQ(dbc_video_info.ui1_cur_apl, 70);
    EXPECT_TRUE(log.contains("alg_dbc_video_get_distribution error, ret = -1"));
    EXPECT_TRUE(log.contains("alg_video_get_average_luma error, ret = -1"));
}

TEST_F(VideoStats, MaxRgbIsReadAgainAsLumaOnlyWhenNotImplemented) {
    zhal_distribution buffer{};
    zhal_sim::script(Call::GetDistribution, 4);
    EXPECT_EQ(alg_dbc_video_get_distribution(0, 1, 3, &buffer), 0);
    EXPECT_EQ(zhal_sim::calls(Call::GetDistribution), 2);
    zhal_sim::script(Call::GetDistribution, 5);
    EXPECT_EQ(alg_dbc_video_get_distribution(0, 1, 3, &buffer), 5);
    EXPECT_EQ(zhal_sim::calls(Call::GetDistribution), 3);
    EXPECT_EQ(alg_dbc_video_get_distribution(0, 1, 0, nullptr), 1);
}

TEST_F(VideoStats, SceneRulesByVersion) {
    dbc_constant.u16_config_version = 2;
    feedFrame(oneBin(0), 1);  // pure black: apl below PBL_A, index 0
    alg_dbc_get_video_info(&dbc_video_info);
    EXPECT_EQ(dbc_video_info.b_blackpure, 1);
    EXPECT_EQ(cur_scene, SCENE_PURE_BLACK);
    feedFrame(oneBin(20), 150);
    alg_dbc_get_video_info(&dbc_video_info);
    EXPECT_EQ(dbc_video_info.b_blackpure, 0);
    EXPECT_EQ(cur_scene, SCENE_NORMAL);

    dbc_curve.b_dbc_en = false;
    dbc_constant.u16_config_version = 1;
    feedFrame(oneBin(0), 1);
    alg_dbc_get_video_info(&dbc_video_info);
    EXPECT_EQ(dbc_video_info.b_blackpure, 0) << "without enable version 1 ends in its last rule";
    EXPECT_EQ(cur_scene, SCENE_NORMAL);
}

}  // namespace
