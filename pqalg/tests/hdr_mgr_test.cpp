// The HDR parameters and the HDR thread's passes, on the real entry points and the stand-in
// libraries: dynamic contrast, smart-Q, the yq5730 push, the dynamic range from the HAL, the
// path changes of a pass and the thread's start and stop.
#include <log/log_capture.h>
#include <metamap/record.h>
#include <zhal/zhal_sim.h>
#include <zutils/zutils_sim.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_hdr.h"
#include "alg_hdr_gamma.h"
#include "alg_hdr_lut.h"
#include "alg_hdr_mgr.h"
#include "alg_hdr_panel.h"
#include "alg_hdr_param.h"
#include "alg_hdr_so.h"
#include "alg_hdr_state.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::IniChain;

// Runs the real initialization on a known panel ini, then clears the recorded calls. Tests call
// alg_hdr_mgr_pass directly, so each pass runs on the test's own thread; only the last test starts
// the manager thread.
class HdrManager : public pqalg_test::PqalgTest {
protected:
    void SetUp() override {
        PqalgTest::SetUp();
        IniChain chain;
        chain.files["/zepconfig/hw/panel_ext.ini"] =
            "[panel]\nluma_max = 500\nFull_white_screen = 1,2,3,4,5,6,7,8,9,10,11\n";
        loadChain(chain);
        ASSERT_EQ(alg_hdr_init(), 0);
        ASSERT_TRUE(alg_dbc_mgr_create_locks());
        // Has to come after alg_hdr_init, which pushes the panel data once: the hot-reload test
        // counts exactly one such push as its own.
        metamap_sim::reset();
        zhal_sim::reset();
        // A connected source showing video.
        g_signal_connect = true;
        // Completes the picture of a running source; the passes in these tests are meant to find
        // both a signal and video.
        g_dbc_input_param.video_status = 1;
        // The pass's DBC-period sleep is counted, not slept.
        zutils_sim::setSleepHook([](uint32_t) {});
    }
    void TearDown() override {
        zutils_sim::setSleepHook({});
        PqalgTest::TearDown();
    }
    // Counts the LUT writes since the last reset, refused ones included.
    static int lutCount() { return int(zhal_sim::writes(zhal_sim::Call::SetBrightnessLut).size()); }
};

TEST_F(HdrManager, InitLoadsReadsProbesAndPushesThePanelInOrder) {
    // These flags were cleared by the initialization in SetUp, which makes it visible below that a
    // second one starts again from 1.
    EXPECT_EQ(hdr_feature_flags.panel_data_en, 0);
    EXPECT_EQ(hdr_feature_flags.panel_osd_en, 0);
    EXPECT_EQ(hdr_feature_flags.mapping_hdr_plus_en, 0);
    EXPECT_TRUE(alg_hdr_get_mapping_plus_flag());
    // Again, watched: every flag back to 1 first, then libraries, panel ini, VAC tables, probe, push.
    tvhost::log::Capture log;
    // The scripted failure 4 appears in the probe's log line, and it leaves the support flag at
    // the 1 that the initialization set first.
    zhal_sim::script(zhal_sim::Call::GetMetadata, 4);
    ASSERT_EQ(alg_hdr_init(), 0);
    EXPECT_EQ(hdr_feature_flags.fpp_support_en, 1) << "set to 1 again, and the probe left it";
    const char *order[] = {"enter [alg_hdr_map_so]", "metadata_ini: zepconfig", "alg_hdr_init_vac_gamma_table,ret",
                           "alg_hdr_support_get_metadata ret=4", "alg_video_set_hdr_panel_data success"};
    // The search position only moves forward, so each step must be logged no earlier than the one
    // before it. A missing step runs the position to the end, and the steps after it fail too.
    size_t at = 0;
    auto lines = log.lines();
    for (const char *step : order) {
        while (at < lines.size() && lines[at].text.find(step) == std::string::npos) ++at;
        EXPECT_LT(at, lines.size()) << step << " in its place";
    }
    auto panel = zhal_sim::writes(zhal_sim::Call::SetPanelData);
    ASSERT_EQ(panel.size(), 1u);
    uint16_t luma_max = 0;
    // ALG_HDR_PANEL_LUMA_MAX is an index into 16-bit values, hence the factor 2 for the byte
    // offset.
    std::memcpy(&luma_max, panel[0].bytes.data() + 2 * ALG_HDR_PANEL_LUMA_MAX, sizeof(luma_max));
    EXPECT_EQ(luma_max, 500) << "the panel data read from the ini";
}

// The same level 11 is set first without HDR10 and then with it, so only the dynamic range decides
// whether the library is called.
TEST_F(HdrManager, DynamicContrastOnlyForHdr10WithTheLibraryLevels) {
    g_dbc_input_param.picmode = 14;
    alg_hdr_set_dynamic_contrast(11);
    EXPECT_TRUE(metamap_sim::calls("fpi_mataData_set_dynamic_contrast").empty()) << "SDR only logs";
    g_dynamic_range = 1;
    // The levels are translated for the library: 11 becomes 1, 12 becomes 3 and 5 becomes 0. The
    // other argument is the picture mode, 14.
    for (uint8_t level : {11, 12, 5}) alg_hdr_set_dynamic_contrast(level);
    EXPECT_EQ(metamap_sim::calls("fpi_mataData_set_dynamic_contrast"),
              (std::vector<std::string>{"fpi_mataData_set_dynamic_contrast(14,1)", "fpi_mataData_set_dynamic_contrast(14,3)",
                                        "fpi_mataData_set_dynamic_contrast(14,0)"}));
}

// Three conditions must hold together: bit 0 of the SDR-enhance value, dynamic range 0 and
// full-white values that were read. Each is broken alone while the other two hold.
TEST_F(HdrManager, SmartQNeedsSdrAndTheFullWhiteValues) {
    alg_hdr_set_sdr_enhance(1);
    EXPECT_TRUE(alg_hdr_auto_mapping_smart_q_enable());
    for (int32_t range : {1, 2, 3, 5, 8}) {
        g_dynamic_range = range;
        EXPECT_FALSE(alg_hdr_auto_mapping_smart_q_enable()) << range;
    }
    // Back to SDR, so that the missing full-white values are the only reason left for the refusal.
    g_dynamic_range = 0;
    g_hdr_full_white_read = false;
    EXPECT_FALSE(alg_hdr_auto_mapping_smart_q_enable());
    g_hdr_full_white_read = true;
    // 2 has bit 0 clear, so it counts as off although it is not zero.
    alg_hdr_set_sdr_enhance(2);
    EXPECT_FALSE(alg_hdr_auto_mapping_smart_q_enable()) << "bit 0 only";
}

// A movie mode sends one switch-off per type to target 8. Another mode sends two writes per type,
// the switch-on to target 8 and then the data request to target 9, six in all.
TEST_F(HdrManager, Yq5730PushPerPictureMode) {
    g_dbc_input_param.picmode = 14;  // a movie mode
    EXPECT_EQ(alg_video_pq_set_yq5730_data(), 0);
    auto effects = zhal_sim::writes(zhal_sim::Call::SetEffect);
    ASSERT_EQ(effects.size(), 3u) << "one per type";
    for (const auto &e : effects) {
        EXPECT_EQ(e.target, 8u);
        EXPECT_EQ(e.bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
    }
    zhal_sim::reset();
    g_dbc_input_param.picmode = 3;
    // The printing switch makes the push log the data it got; it is turned off again so that it
    // does not reach later tests.
    alg_yq5730_print_enable(1);
    {
        tvhost::log::Capture log;
        EXPECT_EQ(alg_video_pq_set_yq5730_data(), 0);
        // The library filled the daemon's buffer through the request's pointer.
        EXPECT_TRUE(log.contains("alg_video_pq_set_yq5730_data, data[527] is 2527"));
        EXPECT_TRUE(log.contains("type = 1 picmode = 3,size = 4224"));
    }
    alg_yq5730_print_enable(0);
    effects = zhal_sim::writes(zhal_sim::Call::SetEffect);
    ASSERT_EQ(effects.size(), 6u);
    EXPECT_EQ(effects[0].target, 8u);
    EXPECT_EQ(effects[0].bytes, (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(effects[1].target, 9u);
    // The whole request: type, a native pointer, the size the library wrote.
    ASSERT_EQ(effects[1].bytes.size(), 3 * sizeof(void *));
    uint32_t size = 0;
    std::memcpy(&size, effects[1].bytes.data() + 2 * sizeof(void *), sizeof(size));
    EXPECT_EQ(size, 4224u);
    // Writes 1, 3 and 5 are the data requests of the three types, so their first bytes count 0, 1,
    // 2 with the type.
    EXPECT_EQ(effects[3].bytes[0], 1) << "the second type";
    EXPECT_EQ(effects[5].bytes[0], 2) << "the third type";

    zhal_sim::reset();
    // The results go to the writes in order: the first switch-on succeeds, and the data write
    // after it fails with 6. The writes of the later types succeed, yet 6 must be returned.
    zhal_sim::scriptWriteResult(zhal_sim::Call::SetEffect, 0);
    zhal_sim::scriptWriteResult(zhal_sim::Call::SetEffect, 6);
    EXPECT_EQ(alg_video_pq_set_yq5730_data(), 6) << "a later type's success hides no failure";
}

// The control states reach the DBC flags: 2/3 switch its HDR state on/off, 15/16 its Dolby state.
// Each step starts from flags that every state it should send changes.
TEST_F(HdrManager, StatusUpdateKeepsTheDynamicRange) {
    // One HAL answer with the flags before it and the state expected after it. A null line means
    // that no particular log text is required.
    struct Step {
        uint32_t info;
        uint8_t hdr_before, dolby_before;
        int32_t range_after;
        uint8_t hdr_after, dolby_after, dolby_exit_after;
        const char *line;
    };
    // The order of the rows matters, because the dynamic range carries over from one to the next:
    // the second 5 counts as unchanged only because the row before it left the range at 5.
    const Step steps[] = {
        {9, 1, 1, 0, 1, 1, 0, "dynamic range error, info = 9"},
        {0, 1, 1, 0, 1, 1, 0, "video status no change"},
        {5, 1, 0, 5, 0, 1, 1, nullptr},                    // 15 then 3
        {5, 1, 0, 5, 1, 1, 1, "video status no change"},   // 15 again
        {7, 1, 1, 7, 1, 1, 0, nullptr},                    // none
        {1, 0, 1, 1, 1, 0, 0, nullptr},                    // 16 then 2
        {8, 1, 1, 8, 0, 0, 0, nullptr},                    // 3 then 16
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.info);
        g_dynamic_range_changed = false;
        // The flags are set anew for each row, unlike the range. A state sent when it should not
        // be would flip one of them and be noticed.
        gt_ctrl_flag.b_hdr = s.hdr_before;
        gt_ctrl_flag.b_dolby = s.dolby_before;
        g_dolby_exit_pending = 0;
        tvhost::log::Capture log;
        zhal_sim::script(zhal_sim::Call::GetTvinputInfo, 0, zhal_sim::bytesOf(s.info));
        // Taken before the update so that the change flag can be compared with a real difference:
        // 0 to 5 sets it, 5 to 5 does not.
        int32_t before = g_dynamic_range;
        alg_hdr_status_update(3, 0);
        EXPECT_EQ(g_dynamic_range, s.range_after);
        EXPECT_EQ(bool(g_dynamic_range_changed), before != s.range_after);
        EXPECT_EQ(gt_ctrl_flag.b_hdr, s.hdr_after);
        EXPECT_EQ(gt_ctrl_flag.b_dolby, s.dolby_after);
        EXPECT_EQ(g_dolby_exit_pending, s.dolby_exit_after);
        if (s.info == 7) {
            // Unchanged flags could also result from states that repeat their present values, so
            // the log is checked as well.
            EXPECT_FALSE(log.contains("ZEPMsgToDBC")) << "no control state at all";
        }
        if (s.line != nullptr) {
            EXPECT_TRUE(log.contains(s.line));
        }
    }
    EXPECT_EQ(g_dbc_device_id, 3u) << "the device is recorded";
}

TEST_F(HdrManager, StatusUpdateFallsBackWhenTheHalCannotTell) {
    // The read fails but still carries a 1. Ending at the fallback 3 shows that the payload of a
    // failed read is ignored.
    zhal_sim::script(zhal_sim::Call::GetTvinputInfo, -1, zhal_sim::bytesOf(uint32_t(1)));
    tvhost::log::Capture log;
    alg_hdr_status_update(2, 3);
    EXPECT_EQ(g_dynamic_range, 3);
    EXPECT_TRUE(log.contains("alg_hdr_status_update error, ret = -1"));
}

// The first pass takes the smart-Q path. Switching SDR enhance off then makes the next pass
// restore the neutral line, and the pass after that must send nothing more.
TEST_F(HdrManager, LeavingSmartQForSdrSendsOneStraightLineAndDimStepZero) {
    alg_hdr_set_sdr_enhance(1);
    alg_hdr_set_brightness_lut_onoff(1);
    alg_hdr_mgr_pass();
    EXPECT_EQ(g_hdr_lut_path, 1);
    EXPECT_TRUE(g_dbc_short_sleep_flag) << "the DBC thread skips its step";
    // The smart-Q pass may have sent LUTs itself, so the check below counts from here.
    int sent = lutCount();
    // A non-zero step set after the smart-Q pass makes it visible that leaving the path clears it.
    g_hdr_plus_dimming_step = 9;
    alg_hdr_set_sdr_enhance(0);
    alg_hdr_mgr_pass();
    alg_hdr_mgr_pass();
    ASSERT_EQ(lutCount(), sent + 1);
    auto text = zhal_sim::writes(zhal_sim::Call::SetBrightnessLut).back().text();
    EXPECT_EQ(text, "brightness_lut win=0 type=0 first=0 last=1020");
    EXPECT_EQ(g_hdr_plus_dimming_step, 0);
    EXPECT_FALSE(g_dbc_short_sleep_flag);
    // A pass that kept the semaphore would block the next user, so its release is checked at the
    // end.
    EXPECT_TRUE(pqalg_test::semaphoreIsFree());
}

// Three passes follow each mode change, and only the first of them may send: one LUT after mode 2,
// two in total after mode 4.
TEST_F(HdrManager, PictureMode36SendsItsEotfLutOncePerModeChange) {
    g_dbc_input_param.picmode = 36;
    alg_hdr_set_eotf_mode(2);
    for (int i = 0; i < 3; ++i) alg_hdr_mgr_pass();
    EXPECT_EQ(lutCount(), 1);
    alg_hdr_set_eotf_mode(4);
    for (int i = 0; i < 3; ++i) alg_hdr_mgr_pass();
    EXPECT_EQ(lutCount(), 2);
}

// Neither mapping function is called, so with the switch off the computation itself is skipped and
// not just the write. Turning the switch on afterwards shows that nothing else was in the way.
TEST_F(HdrManager, HdrWithTheLutSwitchOffComputesNothing) {
    g_dynamic_range = 1;
    g_dbc_input_param.picmode = 14;
    for (int i = 0; i < 3; ++i) alg_hdr_mgr_pass();
    EXPECT_EQ(lutCount(), 0);
    EXPECT_TRUE(metamap_sim::calls("fpi_mataData_mapping").empty());
    EXPECT_TRUE(metamap_sim::calls("metamap_hdr_plus").empty());
    alg_hdr_set_brightness_lut_onoff(1);
    alg_hdr_mgr_pass();
    EXPECT_EQ(lutCount(), 1) << "with the switch on the HDR path runs";
}

// The setters only leave requests behind, and one pass serves both: it reloads the panel data and
// sends the VAC record, clearing each request.
TEST_F(HdrManager, HotReloadAndVacAreServedByTheNextPass) {
    alg_hdr_set_hot_load_status(1);
    std::vector<uint8_t> vac(ALG_HDR_VAC_PARAM_BYTES, 0);
    vac[20] = 7;
    EXPECT_EQ(alg_vac_set_param(vac.data()), 1);
    alg_hdr_mgr_pass();
    EXPECT_FALSE(g_hdr_input_param.hot_load_status);
    EXPECT_FALSE(g_hdr_vac_pending);
    EXPECT_EQ(zhal_sim::writes(zhal_sim::Call::SetPanelData).size(), 1u);
    auto sets = zutils_sim::pq::writes();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].id, 2);
}

// A VAC parameter that arrives while the HDR thread refreshes the last one waits for the refresh,
// then replaces the whole record, and the next pass serves it.
TEST_F(HdrManager, AVacParameterArrivingDuringARefreshWaitsAndIsServedNext) {
    // Fills all gamma entries with one value, so a record mixed from two others would show. The
    // empty braces zero it first, which the byte comparison below relies on.
    auto record = [](uint16_t gamma, uint32_t angle, uint32_t level) {
        alg_hdr_vac_param vac{};
        for (auto &g : vac.gamma) g = gamma;
        vac.view_angle = angle;
        vac.dark_enhance = level;
        return vac;
    };
    const alg_hdr_vac_param first = record(100, 1, 5), second = record(200, 2, 7);
    ASSERT_EQ(alg_vac_set_param(&first), 1);
    // Declared outside the listener because the thread outlives it: it can finish only once the
    // pass releases the mutex.
    std::thread late;
    bool waited = false;
    bool pendingDuringRefresh = true;
    std::vector<alg_hdr_vac_param> sent;
    // Runs inside the property write, on the thread of the pass and in the middle of the refresh.
    // That is the moment at which the second record has to arrive.
    zutils_sim::pq::setSetListener([&](const zutils_sim::pq::PropertyWrite &w) {
        if (w.id != 2 || w.data.size() != sizeof(alg_hdr_vac_param)) return;
        sent.emplace_back();
        std::memcpy(&sent.back(), w.data.data(), sizeof(alg_hdr_vac_param));
        // On the second pass only the record is noted. Starting another thread here would send the
        // second record again.
        if (sent.size() > 1) return;
        // The pass took the record before refreshing it, so a later one is not lost.
        pendingDuringRefresh = g_hdr_vac_pending;
        // Needs its own thread: the setter waits for the mutex that the refreshing thread holds,
        // so a direct call from here would block the pass on itself.
        late = std::thread([&] { alg_vac_set_param(&second); });
        // Returns once one thread is queued on the mutex, which proves the setter was held up and
        // had not just started late.
        waited = tvhost::testing::waitFor([] { return zutils_sim::mutexWaiters("hdr_vac_mutex") == 1; });
    });
    alg_hdr_mgr_pass();
    // If the listener did not fire, no thread exists and join would throw, so the test stops here
    // with a clear failure.
    ASSERT_TRUE(late.joinable());
    late.join();
    EXPECT_TRUE(waited) << "the late record waited for the refresh";
    EXPECT_FALSE(pendingDuringRefresh);
    // The first pass sends only the first record; the late one is stored after the refresh and
    // stays pending.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].gamma[0], 105) << "the first record, offset by its own level";
    EXPECT_EQ(sent[0].gamma[767], 105);
    EXPECT_EQ(sent[0].dark_enhance, 5u);
    alg_hdr_vac_param now = alg_hdr_vac_copy();
    // The stored gamma is still 200, not 207, because the offset is applied only when the next
    // pass refreshes it.
    EXPECT_EQ(std::memcmp(&now, &second, sizeof(now)), 0) << "the late record whole";
    EXPECT_TRUE(g_hdr_vac_pending) << "left for the next pass";
    alg_hdr_mgr_pass();
    // The listener refers to local variables of this test, so it is removed before they go away.
    zutils_sim::pq::setSetListener({});
    ASSERT_EQ(sent.size(), 2u);
    // 200 plus the record's own level 7; the first record gave 100 + 5 = 105 in the same way.
    EXPECT_EQ(sent[1].gamma[0], 207);
    EXPECT_EQ(sent[1].view_angle, 2u);
}

TEST_F(HdrManager, TheThreadStartsAndStops) {
    // Restores the real sleep, as the fixture's empty hook would let the thread's loop spin
    // without a pause.
    zutils_sim::setSleepHook({});
    ASSERT_TRUE(alg_hdr_mgr_initialize());
    // Two sleeps mean the loop came round again, so the thread is running and has not stopped
    // after one pass.
    EXPECT_TRUE(tvhost::testing::waitFor([] { return zutils_sim::sleeps("hdr_mgr_main") >= 2; }));
    EXPECT_EQ(alg_hdr_mgr_destory(), 1);
    EXPECT_EQ(alg_hdr_mgr_state(), HDR_MGR_EXITED);
    // A thread that ended while holding the semaphore would leave it taken, so it must be free
    // after the stop.
    EXPECT_TRUE(pqalg_test::semaphoreIsFree());
}

}  // namespace
