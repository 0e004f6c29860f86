// Video statistics: histogram, indices, overdrive ratios, subtitle, hold, scene rules of each
// version, the top-bin latch and the HAL wrapper. Expectations are worked out by hand from the
// rules with the default constants (PBL_A 4, PBL_D_A 5, PBL_I 2, PBL_D_I 3, LOGO_I 29,
// LOGO_D_I 30, LOGO_A 20, LOGO_D_A 26, LOGO_HS 27, LOGO_HP 300, LOGO_D_HP 350, LOGO_LS 0,
// LOGO_LP 80, LOGO_D_LP 70, LOW_HIS 5, APL_LOW 38, APL_HIGH 55, APL_I 27, HIST_RATIO 73).
#include <functional>
#include <initializer_list>
#include <utility>

#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using zhal_sim::Call;

// The shared signature of the three statistics functions, so that a test can choose one by number.
// They take the struct to fill and return 0 when done, or 1 for a null pointer.
typedef int32_t (*Statistics)(alg_dbc_video_info *);
// The position is the version number: run() and check() index this table with 0, 1 or 2, so the
// order must stay as it is.
const Statistics kVersion[3] = {alg_dbc_get_video_info_v0, alg_dbc_get_video_info_v1, alg_dbc_get_video_info_v2};

// A histogram from {bin, count} pairs.
std::vector<uint32_t> hist(std::initializer_list<std::pair<int, uint32_t>> counts) {
    // Bins that are not named stay 0.
    std::vector<uint32_t> bins(32, 0);
    // Counts add up, so a bin named twice gets the sum. The bin number is not range-checked and
    // must be 0 to 31.
    for (const auto &c : counts) bins[c.first] += c.second;
    return bins;
}

// The input of one statistics step. The two parts are fed together because several rules compare
// the APL with the histogram of the same frame.
struct Frame {
    std::vector<uint32_t> bins;
    uint32_t apl;
};

// Base of the statistics tests. State carries over from one run() to the next, which the hold,
// hysteresis and subtitle tests need; a test whose cases are independent calls fresh() between
// them.
class VideoStats : public EngineTest {
protected:
    // A fresh statistics module, as at start.
    static void fresh() {
        // Both resets are needed: the module keeps history of its own, such as the top-bin latch,
        // while the held index, APL and scene flags live in dbc_video_info.
        alg_state_reset_dbc_video();
        dbc_video_info = alg_dbc_video_info{};
    }

    // Feeds one frame and runs the chosen version on it once. The results are read from
    // dbc_video_info and the globals afterwards.
    static void run(int version, const Frame &frame) {
        feedFrame(frame.bins, frame.apl);
        // A failed ASSERT leaves only run(), so the calling test goes on and reports its own
        // expectations as well.
        ASSERT_EQ(kVersion[version](&dbc_video_info), 0);
    }
};

TEST_F(VideoStats, AllZeroHistogramGivesZeroIndicesAndKeepsTheOverdriveIndex) {
    feedFrame(std::vector<uint32_t>(32, 0), 40);
    // Values other than 0 are set beforehand to tell "written as 0" from "left alone": b_ratio
    // goes from 50 to 0, while i_overdriver stays 17.
    i_overdriver = 17;
    b_ratio = 50;
    ASSERT_EQ(alg_dbc_get_video_info_v1(&dbc_video_info), 0);
    EXPECT_EQ(dbc_video_info.ui1_i, 0);
    EXPECT_EQ(i_overdriver, 17);
    EXPECT_EQ(b_ratio, 0u);
    EXPECT_EQ(l_ratio, 0u);
    EXPECT_EQ(dbc_video_info.ui1_cur_apl, 40);
    // A null pointer is answered with 1 by each version.
    EXPECT_EQ(alg_dbc_get_video_info_v0(nullptr), 1);
    EXPECT_EQ(alg_dbc_get_video_info_v1(nullptr), 1);
    EXPECT_EQ(alg_dbc_get_video_info_v2(nullptr), 1);
}

// Scans from bin 31 down to bin 1 for the first bin where the running sum exceeds sum/160 (the
// index) and sum/50 (the overdrive index). Sum 3200: 20 and 64.
TEST_F(VideoStats, IndicesFromTheBrightEnd) {
    // In the first case the running sum passes 20 at bin 29 (21) and 64 at bin 28 (71). In the
    // second it is exactly 20 at bin 31 and exactly 64 at bin 30, so each result comes one bin
    // later.
    const struct {
        const char *what;
        std::vector<uint32_t> bins;
        uint8_t index, overdriver;
    } cases[] = {
        {"running 10, 15, 21, 71, 91", hist({{31, 10}, {30, 5}, {29, 6}, {28, 50}, {27, 20}, {5, 3109}}), 29, 28},
        {"exactly the fractions are not enough", hist({{31, 20}, {30, 44}, {29, 1}, {5, 3135}}), 30, 29},
        {"bin 0 never counts", hist({{0, 3200}}), 0, 17},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Set after fresh() so that the last case can show it kept: with nothing above bin 0 the
        // index becomes 0, but the overdrive index is not written.
        i_overdriver = 17;
        run(1, {c.bins, 100});
        EXPECT_EQ(dbc_video_info.ui1_i, c.index);
        EXPECT_EQ(i_overdriver, c.overdriver);
    }
}

TEST_F(VideoStats, TopBinFlagNeedsMoreThan20PixelsInBin31) {
    for (auto c : {std::pair<uint32_t, uint8_t>{20, 0}, {21, 1}}) {
        // The flag is latched over many frames, so without a new start the second count would
        // still see the flag of the first.
        fresh();
        run(1, {hist({{31, c.first}, {10, 1000}}), 100});
        EXPECT_EQ(g_top_bin_flag, c.second) << c.first;
    }
}

// 32 bins of 100 pixels. The expected high bin hb and low bin lb follow the APL.
TEST_F(VideoStats, OverdriveRatiosFollowTheApl) {
    // Each bin holds 100 of 3200 pixels, and percentages drop their fraction. h counts from hb up
    // to bin 31, l from bin 0 up to lb, both ends included. At APL 41, bins 17 to 31 give 1500 /
    // 3200 = 46 %, and bins 0 and 1 give 6 %.
    const struct {
        uint32_t apl, h, l;
    } cases[] = {
        {2, 96, 3},    // hb 1: bins 1..31; lb 0
        {41, 46, 6},   // hb ((9 * 20 / 30) + 30) * 31 * 41 / 2550 = 17; lb 1
        {50, 43, 9},   // hb 30 * 31 * 50 / 2550 = 18; lb 2
        {100, 6, 15},  // hb 25 * 3100 / 2550 = 30; lb 4
        {110, 0, 15},  // hb 32: beyond the last bin
        {150, 0, 21},  // hb 36; lb 6
        {151, 0, 21},  // above 150: no high bin
        {240, 0, 31},  // lb 9
    };
    for (auto c : cases) {
        fresh();
        run(1, {std::vector<uint32_t>(32, 100), c.apl});
        EXPECT_EQ(h_ratio, c.h) << "apl " << c.apl;
        EXPECT_EQ(l_ratio, c.l) << "apl " << c.apl;
        // The share of bin 0 alone, 100 / 3200, which does not depend on the APL.
        EXPECT_EQ(b_ratio, 3u);
    }
}

TEST_F(VideoStats, WhiteWindowIsNearlyAllBlackWithFiveToFifteenPercentAtTheTop) {
    // Each row has 1000 pixels, so ten pixels are 1 %. Every rejected row breaks just one of the
    // two bounds: the 4 % row has 97 % in the three bins, the 94 % row has 10 % at the top, and
    // the 16 % row has 95 % in the three bins.
    const struct {
        uint32_t bin0, bin30, bin31, rest;
        uint8_t window;
    } cases[] = {
        {900, 30, 30, 40, 1},
        {930, 20, 20, 30, 0},   // 4 % at the top
        {800, 100, 50, 50, 1},  // 95 % and 15 %: both bounds included
        {840, 50, 50, 60, 0},   // 94 %
        {790, 90, 70, 50, 0},   // 16 % at the top
    };
    for (auto c : cases) {
        fresh();
        run(2, {hist({{0, c.bin0}, {30, c.bin30}, {31, c.bin31}, {15, c.rest}}), 60});
        EXPECT_EQ(White_window, c.window) << c.bin0 << "/" << c.bin30 + c.bin31;
        EXPECT_EQ(b_ratio, c.bin0 / 10) << "bin 0 of 1000 pixels";
    }
}

// A subtitle lights a few bright pixels in a dark picture (the subtitle index looks for the
// brightest sum/320) without moving the APL; the index is then held. 1000 pixels.
TEST_F(VideoStats, SubtitleStartsOnAFewBrightPixelsAndHoldsTheIndex) {
    // With 1000 pixels the subtitle index needs more than 1000 / 320 = 3 and the normal index more
    // than 1000 / 160 = 6. Ten bright pixels would therefore move both indices, and only the hold
    // brings back the dark one. Four pixels move the subtitle index alone.
    const struct {
        const char *what;
        int dark;
        uint32_t apl_before;
        int bright;
        uint32_t pixels, apl;
        bool subtitle;
        uint8_t index;
    } cases[] = {
        {"a subtitle", 5, 50, 28, 10, 52, true, 5},
        {"subtitle index 23", 5, 50, 23, 10, 52, false, 23},
        {"subtitle index 24", 5, 50, 24, 10, 52, true, 5},
        {"APL up by 4", 5, 50, 28, 10, 54, true, 5},
        {"APL up by 5", 5, 50, 28, 10, 55, false, 28},
        {"APL unchanged", 5, 50, 28, 10, 50, false, 28},
        {"APL 79", 5, 78, 28, 10, 79, true, 5},
        {"APL 80", 5, 79, 28, 10, 80, false, 28},
        {"index jump 11", 13, 50, 24, 10, 52, true, 13},
        {"index jump 10", 14, 50, 24, 10, 52, false, 24},
        {"3 pixels are no subtitle", 5, 50, 28, 3, 52, false, 5},
        {"4 pixels are", 5, 50, 28, 4, 52, true, 5},
    };
    for (int version = 0; version < 3; ++version) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "v" << version << " " << c.what);
            fresh();
            // The first frame sets what the second is compared with: index and subtitle index at
            // the dark bin, and the APL from which the rise is counted.
            run(version, {hist({{c.dark, 1000}}), c.apl_before});
            run(version, {hist({{c.dark, 1000 - c.pixels}, {c.bright, c.pixels}}), c.apl});
            EXPECT_EQ(dbc_video_info.bSubtitle, c.subtitle ? 1 : 0);
            EXPECT_EQ(dbc_video_info.ui1_i, c.index);
        }
    }
}

// During a subtitle versions 0 and 2 keep the subtitle index of the frame before it, version 1
// takes each frame's: its subtitle ends on the next frame.
TEST_F(VideoStats, SubtitleGoesOnWhileTheAplStaysWithinTen) {
    // The frame before the subtitle has APL 50. In version 0 an APL of 59, 9 above it, keeps the
    // subtitle going, while 60, 10 above it, ends it. For version 1 the same frame is simply
    // repeated at 52.
    const struct {
        int version;
        uint32_t apl;
        bool subtitle;
    } cases[] = {{0, 59, true}, {0, 60, false}, {2, 59, true}, {1, 52, false}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "v" << c.version << " apl " << c.apl);
        fresh();
        run(c.version, {hist({{5, 1000}}), 50});
        Frame subtitle{hist({{5, 990}, {28, 10}}), 52};
        run(c.version, subtitle);
        // The subtitle must have started, otherwise the rows that expect its end would pass
        // without testing anything.
        ASSERT_EQ(dbc_video_info.bSubtitle, 1);
        // The histogram stays the same, so the APL is the only thing that changes in this frame.
        run(c.version, {subtitle.bins, c.apl});
        EXPECT_EQ(dbc_video_info.bSubtitle, c.subtitle ? 1 : 0);
    }
}

TEST_F(VideoStats, AplHoldDependsOnTheVersion) {
    // A fall is measured against the held value, not against the previous frame: 98 is 2 below 100
    // and is held, then 96 is 4 below 100 and is taken, although it is only 2 below 98. A rise is
    // taken at once, as 96 to 99 shows.
    const struct {
        int version;
        std::vector<uint32_t> apls, held;
    } cases[] = {
        {0, {100, 98, 96, 95, 99}, {100, 100, 96, 96, 99}},  // falls of 1 or 2 are held
        {2, {100, 98, 96, 95}, {100, 100, 96, 96}},
        {1, {100, 99, 97, 98}, {100, 99, 97, 98}},  // version 1 always follows
    };
    for (const auto &c : cases) {
        fresh();
        for (size_t k = 0; k < c.apls.size(); ++k) {
            run(c.version, {hist({{10, 1000}}), c.apls[k]});
            EXPECT_EQ(dbc_video_info.ui1_pre_apl, c.held[k]) << "v" << c.version << " frame " << k;
            // The hold applies to ui1_pre_apl only; ui1_cur_apl is the unfiltered value in each
            // version.
            EXPECT_EQ(dbc_video_info.ui1_cur_apl, c.apls[k]) << "the APL as read";
        }
    }
}

TEST_F(VideoStats, IndexHysteresisNeedsTwoStepsToReverse) {
    // After the fall from 20 to 10, 11 is one step back up and is refused, but 12 is two steps and
    // is taken. From then on 13 goes the same way, so one step is enough. The next 12 is again a
    // one-step reversal and is refused.
    const struct {
        int candidate;
        uint8_t held;
    } sequence[] = {{20, 20}, {10, 10}, {11, 10}, {12, 12}, {13, 13}, {12, 13}, {11, 11}};
    for (auto s : sequence) {
        // All pixels are in one bin, so that bin is the candidate index. The APL stays at 120,
        // which rules out a subtitle, since that needs a rise and an APL below 80. There is no
        // fresh() here because the order of the rows is the test.
        run(0, {hist({{s.candidate, 1000}}), 120});
        EXPECT_EQ(dbc_video_info.ui1_i, s.held) << "candidate " << s.candidate;
    }
}

// A case: optional frames before, the frame, and the flags and scene code after it.
struct SceneCase {
    const char *what;
    // Run in order, with only the state after the last one checked. There must be at least one, as
    // check() reads the APL of the first.
    std::vector<Frame> frames;
    // Called after the plain first frame and before these frames, so it can set flags as if an
    // earlier frame had left them.
    std::function<void()> arrange;
    uint8_t blackpure, logo, black, jiu;
    // The expected cur_scene; 9 means that the rules left it unwritten.
    uint8_t scene;
};

// check() calls arrange without testing it, and calling an empty std::function throws, so rows
// with nothing to arrange pass this.
void noArrangement() {}

class SceneRules : public VideoStats {
protected:
    // Runs one row from a new start: plain frame, marker scene, arrangement, then the frames of
    // the row.
    void check(int version, const SceneCase &c) {
        SCOPED_TRACE(testing::Message() << "v" << version << " " << c.what);
        // Later rows count on this to undo earlier arrangements: the last logo row, for example,
        // needs b_dbc_en on again after the row that turned it off.
        startEngine();
        // A plain frame at the same APL first: from a fresh start any dark frame with a few bright
        // pixels would count as a subtitle.
        run(version, {hist({{10, 1000}}), c.frames.front().apl});
        // Must come after the plain frame, which may write a scene of its own.
        cur_scene = 9;  // a code no rule writes, to see whether the version writes one
        c.arrange();
        for (const Frame &f : c.frames) run(version, f);
        EXPECT_EQ(dbc_video_info.b_blackpure, c.blackpure);
        EXPECT_EQ(dbc_video_info.b_logo, c.logo);
        EXPECT_EQ(dbc_video_info.b_black, c.black);
        EXPECT_EQ(dbc_video_info.b_jiu, c.jiu);
        EXPECT_EQ(cur_scene, c.scene);
    }
};

// A dark picture with a bright logo: 75 % in bin 0, 10 % in bin 31, the rest in between.
const std::vector<uint32_t> kLogo = hist({{0, 750}, {31, 100}, {10, 30}, {11, 30}, {12, 30}, {13, 30}, {14, 30}});

TEST_F(SceneRules, Version1) {
    // The window rule for logos needs this flag, so the logo rows set it even where another
    // condition is meant to fail.
    auto localDimming = [] { localDimmingFlag = 1; };
    // In the rows with 1600 pixels the index needs more than 10 and the subtitle index more than
    // 5. Five brighter pixels move neither, so the index stays 1, below PBL_I, while those pixels
    // still decide whether the frame counts as pure black.
    const SceneCase cases[] = {
        {"pure black: dark, index above LOGO_I", {{hist({{31, 1000}}), 3}}, noArrangement, 1, 0, 0, 0, SCENE_PURE_BLACK},
        {"index 29 is not above LOGO_I", {{hist({{29, 1000}}), 3}}, [] { dbc_video_info.b_black = 1; }, 0, 0, 0, 0,
         SCENE_NORMAL},
        {"index below PBL_I with some bright pixels", {{hist({{1, 1595}, {20, 5}}), 3}}, noArrangement, 1, 0, 0, 0,
         SCENE_PURE_BLACK},
        {"index below PBL_I, nothing bright", {{hist({{1, 1600}}), 3}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL},
        {"bright means bin 17 and up", {{hist({{1, 1595}, {16, 5}}), 3}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL},
        {"APL 4 is not below PBL_A", {{hist({{31, 1000}}), 4}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL},
        {"pure black held below PBL_D_A", {{hist({{31, 1000}}), 3}, {hist({{31, 1000}}), 4}}, noArrangement, 1, 0, 0, 0,
         SCENE_PURE_BLACK},
        {"pure black ends at PBL_D_A", {{hist({{31, 1000}}), 3}, {hist({{31, 1000}}), 5}}, noArrangement, 0, 0, 0, 0,
         SCENE_NORMAL},
        {"pure black held only above LOGO_D_I", {{hist({{31, 1000}}), 3}, {hist({{29, 1000}}), 4}}, noArrangement, 0, 0,
         0, 0, SCENE_NORMAL},
        {"logo: a window with local dimming", {{kLogo, 30}}, localDimming, 0, 1, 0, 0, SCENE_LOGO},
        {"no local dimming, no logo", {{kLogo, 30}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL},
        {"70 % dark is not enough",
         {{hist({{0, 700}, {31, 100}, {10, 40}, {11, 40}, {12, 40}, {13, 40}, {14, 40}}), 30}}, localDimming, 0, 0, 0, 0,
         SCENE_NORMAL},
        {"logo not special in picture mode 3 of work mode 1", {{kLogo, 30}},
         [] {
             // Local dimming is on, so only the mode pair can stop the logo. It is the pair for
             // which alg_dbc_proc_special_scene answers 0.
             localDimmingFlag = 1;
             e_dbc_work_mode = 1;
             g_dbc_input_param.picmode = 3;
         },
         0, 0, 0, 0, SCENE_NORMAL},
        {"nothing without enable", {{hist({{31, 1000}}), 3}}, [] { dbc_curve.b_dbc_en = false; }, 0, 0, 0, 0,
         SCENE_NORMAL},
        // LOGO_LP 20: a window needs less than 20 % outside bin 0 and the bright pair.
        {"window at LOGO_LP is none",
         {{hist({{0, 750}, {31, 50}, {1, 25}, {3, 25}, {5, 25}, {7, 25}, {9, 25}, {11, 25}, {13, 25}, {15, 25}}), 30}},
         [] {
             // Eight bins of 25 make 200 of 1000 pixels, exactly 20 %, which is not below the
             // limit.
             localDimmingFlag = 1;
             dbc_constant.ui1_logo_lp = 20;
         },
         0, 0, 0, 0, SCENE_NORMAL},
        {"window below LOGO_LP",
         {{hist({{0, 750}, {31, 60}, {1, 25}, {3, 25}, {5, 25}, {7, 25}, {9, 25}, {11, 25}, {13, 25}, {15, 15}}), 30}},
         [] {
             // Seven bins of 25 and one of 15 make 190 of 1000 pixels, 19 %, just below the limit.
             localDimmingFlag = 1;
             dbc_constant.ui1_logo_lp = 20;
         },
         0, 1, 0, 0, SCENE_LOGO},
    };
    for (const SceneCase &c : cases) check(1, c);
}

// Does not use check(), because localDimmingFlag has to change between the frames.
TEST_F(SceneRules, Version1LogoEndsAtLogoDLp) {
    fresh();
    localDimmingFlag = 1;
    run(1, {kLogo, 30});
    ASSERT_EQ(dbc_video_info.b_logo, 1);
    localDimmingFlag = 0;  // no new window: only the hold rule can keep it
    // 710 of 1000 pixels are above LOGO_D_LP (70 %), so the logo is held. The 700 of the next
    // frame only equal it, and the logo ends.
    run(1, {hist({{0, 710}, {31, 100}, {10, 38}, {11, 38}, {12, 38}, {13, 38}, {14, 38}}), 30});
    EXPECT_EQ(dbc_video_info.b_logo, 1) << "71 %";
    run(1, {hist({{0, 700}, {31, 100}, {10, 40}, {11, 40}, {12, 40}, {13, 40}, {14, 40}}), 30});
    EXPECT_EQ(dbc_video_info.b_logo, 0) << "70 %";
    EXPECT_EQ(cur_scene, SCENE_NORMAL);
}

TEST_F(SceneRules, Versions0And2) {
    // The hold applies only to a logo that is already there, so b_logo is set by hand. In the hold
    // row, 3 top pixels times 350 make 1050, more than the 1000 pixels of the sum, where times 300
    // would make only 900. Its APL of 22 is likewise above LOGO_A but below LOGO_D_A.
    auto wasLogo = [] {
        dbc_video_info.b_logo = 1;
        dbc_video_info.b_black = 1;
    };
    // Set beforehand to show how far the evaluation went: if a logo rule ends it, b_black is still
    // 1; if the later rules run, it is cleared.
    auto wasBlack = [] { dbc_video_info.b_black = 1; };
    // Inside all three limits: 80 % in bin 0, index 28 and APL 40. The rows below move one of them
    // at a time to its edge.
    const Frame nine{hist({{0, 800}, {28, 200}}), 40};
    // Marks rows whose outcome differs between the versions, mainly because only version 2 has the
    // black scene.
    enum Versions { BOTH, V2_ONLY, V0_ONLY };
    // The scene is version 2's; version 0 writes none, so cur_scene stays 9 there.
    const std::pair<SceneCase, Versions> rows[] = {
        {{"pure black", {{hist({{0, 1000}}), 3}}, noArrangement, 1, 0, 0, 0, SCENE_PURE_BLACK}, BOTH},
        {{"APL 4: black in version 2", {{hist({{0, 1000}}), 4}}, noArrangement, 0, 0, 1, 0, SCENE_BLACK}, V2_ONLY},
        {{"APL 4: nothing in version 0", {{hist({{0, 1000}}), 4}}, noArrangement, 0, 0, 0, 0, 9}, V0_ONLY},
        {{"black at 95 %", {{hist({{0, 950}, {19, 50}}), 7}}, noArrangement, 0, 0, 1, 0, SCENE_BLACK}, V2_ONLY},
        {{"94 % is not black", {{hist({{0, 940}, {19, 60}}), 7}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL}, V2_ONLY},
        {{"APL 8 is not black", {{hist({{0, 950}, {19, 50}}), 8}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL}, V2_ONLY},
        {{"index 20 is not black", {{hist({{0, 950}, {20, 50}}), 7}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL}, V2_ONLY},
        {{"black held at 93 %", {{hist({{0, 950}, {19, 50}}), 7}, {hist({{0, 930}, {21, 70}}), 9}}, noArrangement, 0, 0, 1,
          0, SCENE_BLACK},
         V2_ONLY},
        {{"black ends at 92 %", {{hist({{0, 950}, {19, 50}}), 7}, {hist({{0, 920}, {21, 80}}), 9}}, noArrangement, 0, 0, 0,
          0, SCENE_NORMAL},
         V2_ONLY},
        // The logo rules end the evaluation without changing b_logo, b_black or the scene.
        {{"logo rule: dark with a few top pixels", {{hist({{0, 810}, {27, 4}, {10, 186}}), 15}}, wasBlack, 0, 0, 1, 0, 9},
         BOTH},
        {{"logo rule needs more than 80 % dark", {{hist({{0, 800}, {27, 4}, {10, 196}}), 15}}, wasBlack, 0, 0, 0, 0,
          SCENE_NORMAL},
         BOTH},
        {{"logo rule needs top pixels times LOGO_HP of the sum", {{hist({{0, 810}, {27, 2}, {10, 188}}), 15}}, wasBlack, 0,
          0, 0, 0, SCENE_NORMAL},
         BOTH},
        {{"logo hold with LOGO_D_HP", {{hist({{0, 810}, {27, 3}, {10, 187}}), 22}}, wasLogo, 0, 1, 1, 0, 9}, BOTH},
        // The nine-grid rules set or keep b_jiu and write no scene either.
        {{"nine grid", {nine}, noArrangement, 0, 0, 0, 1, 9}, BOTH},
        {{"nine grid at 73 % of the sum + 1", {{hist({{0, 731}, {28, 269}}), 40}}, noArrangement, 0, 0, 0, 1, 9}, BOTH},
        {{"72 % is no nine grid", {{hist({{0, 730}, {28, 270}}), 40}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL}, BOTH},
        {{"nine grid at index 27", {{hist({{0, 800}, {27, 200}}), 40}}, noArrangement, 0, 0, 0, 1, 9}, BOTH},
        {{"index 26 is no nine grid", {{hist({{0, 800}, {26, 200}}), 40}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL}, BOTH},
        {{"APL 37 is no nine grid", {{nine.bins, 37}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL}, BOTH},
        {{"nine grid at APL 55", {{nine.bins, 55}}, noArrangement, 0, 0, 0, 1, 9}, BOTH},
        {{"APL 56 is no nine grid", {{nine.bins, 56}}, noArrangement, 0, 0, 0, 0, SCENE_NORMAL}, BOTH},
        {{"nine grid held while the APL stays in range", {nine, {hist({{0, 800}, {20, 200}}), 45}}, noArrangement, 0, 0, 0,
          1, 9},
         BOTH},
        {{"nine grid ends outside the range", {nine, {hist({{0, 800}, {20, 200}}), 60}}, noArrangement, 0, 0, 0, 0,
          SCENE_NORMAL},
         BOTH},
        {{"nine grid without enable", {nine}, [] { dbc_curve.b_dbc_en = false; }, 0, 0, 0, 1, 9}, BOTH},
    };
    for (const auto &row : rows) {
        if (row.second != V0_ONLY) check(2, row.first);
        if (row.second == V2_ONLY) continue;
        // The rows are const, so the expected scene is changed in a copy.
        SceneCase v0 = row.first;
        v0.scene = 9;
        check(0, v0);
    }
}

TEST_F(VideoStats, Version0LeavesTheOverdriveResults) {
    // None of these is what the flat histogram would give: b_ratio, for instance, is 3 for it when
    // the overdrive ratios are computed.
    b_ratio = 77;
    h_ratio = 5;
    l_ratio = 6;
    White_window = 1;
    i_overdriver = 9;
    run(0, {std::vector<uint32_t>(32, 100), 60});
    EXPECT_EQ(b_ratio, 77u);
    EXPECT_EQ(h_ratio, 5u);
    EXPECT_EQ(l_ratio, 6u);
    EXPECT_EQ(White_window, 1);
    EXPECT_EQ(i_overdriver, 9);
}

// The per-frame selection by VERSION. A frame that only version 2 calls black.
TEST_F(VideoStats, VersionSelectsTheStatistics) {
    const struct {
        uint16_t version;
        // Which statistics the VERSION must lead to. A 0 only says that cur_scene and b_ratio stay
        // untouched, which is also how version 0's statistics behave.
        int runs;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 1}, {10, 0}, {11, 1}, {12, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.version);
        fresh();
        cur_scene = 9;
        b_ratio = 77;
        dbc_constant.u16_config_version = c.version;
        // 95 % in bin 0, index 19 and APL 7 meet version 2's black rule. Version 1 calls the frame
        // normal, so the scene tells the two apart, and b_ratio changes from 77 to 95 in both.
        feedFrame(hist({{0, 950}, {19, 50}}), 7);
        alg_dbc_get_video_info(&dbc_video_info);
        // Indexed by runs.
        const uint8_t scenes[3] = {9, SCENE_NORMAL, SCENE_BLACK};
        EXPECT_EQ(cur_scene, scenes[c.runs]);
        EXPECT_EQ(b_ratio, c.runs == 0 ? 77u : 95u);
    }
}

// The flag is taken from the first frame and then kept, even though the picture loses its bright
// pixels on the very next one.
TEST_F(VideoStats, TopBinFlagLatchesFor64Steps) {
    std::vector<uint32_t> bright(32, 10);
    bright[31] = 50;
    feedFrame(bright, 100);
    alg_dbc_get_video_info_v1(&dbc_video_info);
    EXPECT_EQ(g_top_bin_flag, 1);
    // Bin 31 now has 10 pixels, not more than 20, so each sample from here on is 0. One feed is
    // enough, as the calls below read the same frame again.
    feedFrame(std::vector<uint32_t>(32, 10), 100);
    for (int step = 1; step < 64; ++step) {
        alg_dbc_get_video_info_v1(&dbc_video_info);
        ASSERT_EQ(g_top_bin_flag, 1) << "step " << step;
    }
    // The 64th call after the latch: the samples agree on 0, and the flag follows them.
    alg_dbc_get_video_info_v1(&dbc_video_info);
    EXPECT_EQ(g_top_bin_flag, 0) << "latched anew after four equal samples";
}

// Samples that differ are replaced by the latched value, so the next equal one counts again.
TEST_F(VideoStats, TopBinSamplesThatDifferFallBackToTheLatchedValue) {
    std::vector<uint32_t> bright(32, 10), dark(32, 10);
    bright[31] = 50;
    // One frame and one step, with or without more than 20 pixels in bin 31.
    auto step = [&](bool top) {
        feedFrame(top ? bright : dark, 100);
        alg_dbc_get_video_info_v1(&dbc_video_info);
    };
    step(true);  // latched 1
    // 59 more steps, so the mixed samples below fall on steps 60 to 63 after the latch.
    for (int f = 1; f < 60; ++f) step(true);
    for (bool top : {false, true, false, true}) step(top);  // samples 0, 1, 0, 1: reset to 1, 1, 1, 1
    step(true);  // sample 1 among 1, 1, 1: all equal
    EXPECT_EQ(g_top_bin_flag, 1);
    // A single dark frame is enough here, where the test above needed 64 steps: the mixed samples
    // did not start a new hold period.
    step(false);
    EXPECT_EQ(g_top_bin_flag, 0) << "latched anew on this frame";
}

TEST_F(VideoStats, SpecialSceneQueries) {
    const struct {
        int32_t work_mode;
        uint32_t picmode;
        uint8_t special;
    } special[] = {{0, 3, 1}, {1, 3, 0}, {1, 4, 1}, {2, 0, 1}};
    for (auto s : special) {
        e_dbc_work_mode = s.work_mode;
        g_dbc_input_param.picmode = s.picmode;
        EXPECT_EQ(alg_dbc_proc_special_scene(), s.special) << s.work_mode << "/" << s.picmode;
    }
    const struct {
        uint8_t black, blackpure, logo;
        bool enable;
        uint8_t answer;
    } scenes[] = {{1, 0, 0, true, 1}, {0, 1, 0, true, 1}, {0, 0, 1, true, 1}, {0, 0, 0, true, 0}, {1, 0, 0, false, 0}};
    for (auto s : scenes) {
        dbc_video_info.b_black = s.black;
        dbc_video_info.b_blackpure = s.blackpure;
        dbc_video_info.b_logo = s.logo;
        dbc_curve.b_dbc_en = s.enable;
        EXPECT_EQ(alg_dbc_is_special_scene(), s.answer);
    }
    // A value other than 0 or 1 shows that the flag is returned as stored.
    localDimmingFlag = 7;
    EXPECT_EQ(alg_dbc_get_local_dimming_flag(), 7);
}

TEST_F(VideoStats, CountsAreKeptToSixteenBits) {
    // 0x10000 + 7 is 65543; its low 16 bits are 7. A larger count wraps around and is not limited
    // to 65535.
    feedFrame(oneBin(5, 0x10000 + 7), 100);
    alg_dbc_get_video_info_v0(&dbc_video_info);
    EXPECT_EQ(g_ui2_hist32_info[5], 7);
}

TEST_F(VideoStats, FailedReadsKeepTheHistogramAndTheApl) {
    // A good frame first, so that there are known values to keep: 1000 pixels in bin 8 and APL 70.
    feedFrame(oneBin(8), 70);
    alg_dbc_get_video_info_v0(&dbc_video_info);
    zhal_sim::script(Call::GetDistribution, -1);
    zhal_sim::script(Call::GetAverageLuma, -1);
    // Has to exist before the call whose messages it collects.
    tvhost::log::Capture log;
    alg_dbc_get_video_info_v0(&dbc_video_info);
    EXPECT_EQ(g_ui2_hist32_info[8], 1000);
    EXPECT_EQ(dbc_video_info.ui1_cur_apl, 70);
    // Both messages appear, so a failed histogram read does not stop the APL from being read.
    EXPECT_TRUE(log.contains("alg_dbc_video_get_distribution error, ret = -1"));
    EXPECT_TRUE(log.contains("alg_video_get_average_luma error, ret = -1"));
    uint8_t apl = 0;
    // This wrapper answers 3 for a null pointer, unlike the statistics functions, which answer 1.
    EXPECT_EQ(alg_video_get_average_luma(nullptr), 3);
    // The HAL delivers the luma as 32 bits, and the wrapper hands it on in 8.
    zhal_sim::script(Call::GetAverageLuma, 0, zhal_sim::bytesOf(uint32_t{140}));
    EXPECT_EQ(alg_video_get_average_luma(&apl), 0);
    EXPECT_EQ(apl, 140);
}

TEST_F(VideoStats, MaxRgbIsReadAgainAsLumaOnlyWhenNotImplemented) {
    zhal_distribution buffer{};
    // A scripted result serves one call only, so the second read inside the wrapper succeeds and
    // the wrapper returns 0.
    zhal_sim::script(Call::GetDistribution, 4);
    EXPECT_EQ(alg_dbc_video_get_distribution(0, 1, 3, &buffer), 0);
    EXPECT_EQ(zhal_sim::calls(Call::GetDistribution), 2);
    // An error other than 4 is passed on without a second read. The call counts are running
    // totals, so 3 here means one more call.
    zhal_sim::script(Call::GetDistribution, 5);
    EXPECT_EQ(alg_dbc_video_get_distribution(0, 1, 3, &buffer), 5);
    EXPECT_EQ(zhal_sim::calls(Call::GetDistribution), 3);
    zhal_sim::script(Call::GetDistribution, 4);
    EXPECT_EQ(alg_dbc_video_get_distribution(0, 1, 0, &buffer), 4) << "a luma read is not retried";
    EXPECT_EQ(zhal_sim::calls(Call::GetDistribution), 4);
    EXPECT_EQ(alg_dbc_video_get_distribution(0, 1, 0, nullptr), 1);
}

}  // namespace
