// Brightness LUTs against the stand-in libraries and the HAL: the monotony check, change
// detection, metadata clamps, the HLG and SDR-enhance inputs, the EOTF curves of the picture
// modes, the target backlight, pacing, the demo data, and the colour volume and dark-enhance
// gamma that ride along.
#include <log/log_capture.h>
#include <metamap/record.h>
#include <zhal/zhal_sim.h>
#include <zutils/zutils_sim.h>

#include <cstring>
#include <string>
#include <vector>

#include "alg_dbc_input.h"
#include "alg_dbc_runtime.h"
#include "alg_hdr_gamma.h"
#include "alg_hdr_lut.h"
#include "alg_hdr_panel.h"
#include "alg_hdr_so.h"
#include "alg_hdr_state.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::IniChain;

// Runs the LUT code on an ini chain with known panel values and the libraries mapped. The recorded
// library and HAL calls are cleared last, so each test counts only what it causes itself.
class HdrLut : public pqalg_test::PqalgTest {
protected:
    void SetUp() override {
        PqalgTest::SetUp();
        IniChain chain;
        std::string &hid = chain.files["/zepconfig/hw/hid7.ini"];
        // 22 is the length of the searched text, and the text must be present: a failed find would
        // make replace throw. The added COLOUR_VOLUME entry is for the colour volume test.
        hid.replace(hid.find("HARDWARE_SUPPORT = HDR"), 22, "HARDWARE_SUPPORT = HDR,COLOUR_VOLUME");
        // The gains 120 and 110 are percentages; the colour volume test expects 50 to become 60
        // and 40 to become 44 through them.
        hid.replace(hid.find("[Tvos]\n"), 7, "[Tvos]\nCOLOUR_VOLUME_PARA.CONTRAST = 120\nCOLOUR_VOLUME_PARA.SATURATION = 110\n");
        // luma_max = 500 comes back as the ",500," that the mapping tests look for in the
        // library's recorded arguments.
        chain.files["/zepconfig/hw/panel_ext.ini"] =
            "[panel]\nluma_max = 500\nluma_min = 5\nFull_white_screen = 1,2,3,4,5,6,7,8,9,10,11\n";
        loadChain(chain);
        ASSERT_EQ(alg_hdr_map_so(), 0);
        alg_hdr_metadata_ini();
        alg_hdr_support_get_metadata();
        ASSERT_EQ(hdr_feature_flags.panel_osd_en, 0);
        // Must follow the loading above, whose own library and HAL calls would otherwise be
        // counted by the tests.
        metamap_sim::reset();
        zhal_sim::reset();
    }
    // Rebuilds the LUT structures from the raw bytes of each HAL write, in sending order. The size
    // is checked with EXPECT because an ASSERT cannot be used in a function that returns a value.
    static std::vector<zhal_brightness_lut> luts() {
        std::vector<zhal_brightness_lut> out;
        for (const auto &write : zhal_sim::writes(zhal_sim::Call::SetBrightnessLut)) {
            zhal_brightness_lut lut;
            EXPECT_EQ(write.bytes.size(), sizeof(lut));
            memcpy(&lut, write.bytes.data(), sizeof(lut));
            out.push_back(lut);
        }
        return out;
    }
    // Answers metadata reads with a 24-byte record that holds the maximum at byte 16 and the
    // minimum at byte 18, low byte first: 1000 is 0x03E8, so bytes 16 and 17 are 0xE8 and 3. A
    // non-zero result makes the read fail.
    static void scriptMetadata(uint16_t luma_max, uint16_t luma_min, int32_t result = 0) {
        std::vector<uint8_t> bytes(24, 0);
        bytes[16] = luma_max & 0xFF;
        bytes[17] = luma_max >> 8;
        bytes[18] = luma_min & 0xFF;
        bytes[19] = luma_min >> 8;
        zhal_sim::setDefault(zhal_sim::Call::GetMetadata, result, bytes);
    }
    // The bin number is stored as given, even beyond the 256 entries filled at most, so a test can
    // present a count the code has to cut down.
    static void scriptDistribution(uint32_t bins, const std::vector<uint32_t> &counts = {}) {
        zhal_distribution d;
        memset(&d, 0, sizeof(d));
        d.bin_number = bins;
        for (size_t i = 0; i < counts.size() && i < 256; ++i) d.entries[i].count = counts[i];
        std::vector<uint8_t> bytes(sizeof(d));
        memcpy(bytes.data(), &d, sizeof(d));
        zhal_sim::script(zhal_sim::Call::GetDistribution, 0, bytes);
    }
};

// The fallback line: entry k is 4 * k, from 0 to 1020. The same end value shows as "last=1020" in
// the text of a LUT write.
std::vector<float> straight() {
    std::vector<float> line(256);
    for (int k = 0; k < 256; ++k) line[k] = float(4 * k);
    return line;
}

// The check rewrites the table in place, so every case works on its own copy. The base table rises
// by 3 from 7, which leaves the altered entries as the only irregular ones.
TEST_F(HdrLut, MonotonyIsCheckedOnEntriesOneTo254) {
    std::vector<float> lut(256);
    for (int i = 0; i < 256; ++i) lut[i] = float(i * 3 + 7);
    std::vector<float> edges = lut;
    edges[0] = 5000;    // lut[0] > lut[1]: not compared
    edges[255] = 0;     // lut[254] > lut[255]: not compared
    std::vector<float> checked = edges;
    alg_hdr_check_lut(checked.data());
    EXPECT_EQ(checked, edges);

    std::vector<float> equal = lut;
    // Entry 101 drops from 310 to 307, equal to entry 100 and still below entry 102 at 313, so the
    // only thing tested is equality.
    equal[101] = equal[100];
    checked = equal;
    alg_hdr_check_lut(checked.data());
    EXPECT_EQ(checked, equal) << "equal neighbours pass";

    std::vector<float> falling = lut;
    // Entry 100 becomes 311 against 310 in entry 101. This single fall replaces the whole table
    // with the straight line, not just the pair.
    falling[100] = falling[101] + 1;
    tvhost::log::Capture log;
    alg_hdr_check_lut(falling.data());
    EXPECT_EQ(falling, straight());
    EXPECT_TRUE(log.contains("HDR10 g_handle_fpi_mataData_mapp calculate curve is error!!!"));
    // A null table has to be tolerated; the test passes by getting past this call.
    alg_hdr_check_lut(nullptr);
}

// Seven calls are made in all, and three of them reach the HAL: the first, the one after the peak
// flag is set and the one after the local-dimming level changes.
TEST_F(HdrLut, Hdr10SendsOnChangeAndOnceAfterAnEotfPeakChange) {
    g_dynamic_range = 1;
    g_dbc_input_param.picmode = 14;
    scriptMetadata(1000, 5);
    ASSERT_EQ(alg_hdr_set_lut_hdr10(0, 1), 0);
    for (int i = 0; i < 3; ++i) alg_hdr_set_lut_hdr10(0, 1);
    ASSERT_EQ(luts().size(), 1u);
    EXPECT_EQ(luts()[0].signal_type, 1);
    EXPECT_EQ(luts()[0].reserved0, 0);
    EXPECT_EQ(luts()[0].enable, 1);
    EXPECT_EQ(zhal_sim::writes(zhal_sim::Call::SetBrightnessLut)[0].text(),
              "brightness_lut win=0 type=1 first=0 last=1020");
    // The flag forces one more send although the metadata are the same. That send clears it, so of
    // the two calls that follow only the first adds a LUT.
    g_hdr_eotf_peak_changed = true;
    alg_hdr_set_lut_hdr10(0, 1);
    alg_hdr_set_lut_hdr10(0, 1);
    EXPECT_EQ(luts().size(), 2u);
    EXPECT_FALSE(g_hdr_eotf_peak_changed);
    g_hdr_input_param.localdimming_level = 2;
    alg_hdr_set_lut_hdr10(0, 1);
    EXPECT_EQ(luts().size(), 3u) << "a local-dimming change";
    // The mapping ran three times, not seven, so an unchanged input skips the library's
    // computation as well as the HAL write.
    EXPECT_EQ(metamap_sim::calls("fpi_mataData_mapping").size(), 3u);
}

TEST_F(HdrLut, MetadataLuminancesAreClamped) {
    struct Case {
        uint16_t max, min;
        const char *sent;  // maximum and minimum luminance as the library got them
    };
    // A maximum of 0 becomes 4000, while 50 and 10002 become 1000; 99 and 10001 pass unchanged. A
    // minimum of 10001 becomes 200, and 10000 still passes.
    const Case cases[] = {{0, 5, "4000,5"}, {50, 5, "1000,5"}, {10002, 5, "1000,5"},
                          {99, 10001, "99,200"}, {10001, 10000, "10001,10000"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + "/" + std::to_string(c.min));
        metamap_sim::reset();
        scriptMetadata(c.max, c.min);
        // Clears the remembered mapping input so that each case counts as a change. Two cases
        // clamp to the same 1000,5, and each must still produce one library call.
        g_hdr_mapping_para_buff = {};
        g_dynamic_range = 1;
        alg_hdr_set_lut_hdr10(0, 1);
        auto calls = metamap_sim::calls("fpi_mataData_mapping(");
        ASSERT_EQ(calls.size(), 1u);
        // The commas around the pair make the match exact: without the last one "99,200" would
        // also be found in "99,2000".
        EXPECT_NE(calls[0].find(std::string(",500,") + c.sent + ","), std::string::npos) << calls[0];
    }
}

// The scripted record holds 500 and 5 and its read fails with 7, so a read would show in the
// result, in the call count or in the luminances passed on.
TEST_F(HdrLut, HlgNeverAsksForMetadata) {
    scriptMetadata(500, 5, 7);  // a metadata read would fail
    g_dynamic_range = 3;
    EXPECT_EQ(alg_hdr_set_lut_hdr_plus(0, 3), 0);
    EXPECT_EQ(zhal_sim::calls(zhal_sim::Call::GetMetadata), 0);
    // The dynamic mapping gets 1000 and 0 for HLG instead of the scripted 500 and 5; the third
    // argument is the dynamic range, 3.
    EXPECT_EQ(metamap_sim::calls("metamap_hdr_plus"), std::vector<std::string>{"metamap_hdr_plus(1000,0,3,0)"});
    ASSERT_EQ(luts().size(), 1u);
    EXPECT_EQ(luts()[0].signal_type, 3);
    alg_hdr_set_lut_hlg(0, 3);
    auto mapping = metamap_sim::calls("fpi_mataData_mapping(");
    ASSERT_EQ(mapping.size(), 1u);
    // The static mapping differs from the dynamic one here: after the panel's 500 it gets zero
    // luminances, not 1000 and 0.
    EXPECT_NE(mapping[0].find(",500,0,0,"), std::string::npos) << "an all-zero metadata record: " << mapping[0];
}

// The HAL reports 64 bins, and the library must be told 32. The excess is cut off with a log line,
// and the call still succeeds.
TEST_F(HdrLut, SdrEnhanceTakesThirtyTwoBins) {
    std::vector<uint32_t> counts(64, 9);
    scriptDistribution(64, counts);
    tvhost::log::Capture log;
    EXPECT_EQ(alg_hdr_set_lut_sdr_enhance(0, 0), 0);
    EXPECT_TRUE(log.contains("bin_number = 64 is not 32, ajust to 32"));
    EXPECT_EQ(metamap_sim::calls("fpi_metaData_mapping_sdr_enhance"),
              std::vector<std::string>{"fpi_metaData_mapping_sdr_enhance(0,0,0,32)"});
    ASSERT_EQ(luts().size(), 1u);
    EXPECT_EQ(luts()[0].signal_type, 0);
    // Same counts, but now 32 bins from the start. After the cut both inputs are alike, so the
    // resulting LUT equals the last one sent.
    scriptDistribution(32, counts);
    alg_hdr_set_lut_sdr_enhance(0, 0);
    EXPECT_EQ(luts().size(), 1u) << "the same LUT is not sent again";
}

// The reported 5000 bins exceed the 256 entries that the record helper fills at most, and the last
// argument to the library shows the clamp to 256.
TEST_F(HdrLut, TheDynamicMappingClampsTheHalBinNumber) {
    g_dynamic_range = 1;
    scriptMetadata(1000, 5);
    scriptDistribution(5000);
    alg_hdr_set_lut_hdr_plus(0, 1);
    EXPECT_EQ(metamap_sim::calls("metamap_hdr_plus"), std::vector<std::string>{"metamap_hdr_plus(1000,5,1,256)"});
}

// Each mode is selected three times and sends once. Mode 6 goes through the dynamic mapping, and
// mode 2 sends the straight line.
TEST_F(HdrLut, EotfModesOfPictureMode37SendOnceEach) {
    g_dynamic_range = 1;
    g_dbc_input_param.picmode = 37;
    g_hdr_input_param.eotf_mode = 6;
    for (int i = 0; i < 3; ++i) alg_hdr_select_hdr_lut(0, false);
    ASSERT_EQ(luts().size(), 1u);
    EXPECT_EQ(metamap_sim::calls("metamap_hdr_plus").size(), 1u);
    g_hdr_input_param.eotf_mode = 2;
    for (int i = 0; i < 3; ++i) alg_hdr_select_hdr_lut(0, false);
    auto sent = luts();
    // The total is two, one for each mode, so the repeated selections in both loops added nothing.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(std::vector<float>(sent[1].lut, sent[1].lut + 256), straight());
}

// Dynamic range 0 has no LUT for this picture mode and EOTF mode, so nothing is sent. The
// backlight step must still run on this early path.
TEST_F(HdrLut, TypeNotMatchStillAppliesTheTargetBacklight) {
    g_dynamic_range = 0;
    // Starts away from the scripted 77, so the final value can only come from the library's target
    // backlight.
    dbc_runtime.ui1_backlight_cur = 3;
    metamap_sim::setResult("target_backlight", 77);
    tvhost::log::Capture log;
    alg_hdr_set_picmode_eotf_lut(0, 36, 6);
    EXPECT_TRUE(log.contains("type not match, plut.signal_type = 0"));
    EXPECT_TRUE(luts().empty());
    EXPECT_EQ(dbc_runtime.ui1_backlight_cur, 77);
}

// The library is made to deliver no table. The result is then 1, and no LUT reaches the HAL, which
// would otherwise get one without contents.
TEST_F(HdrLut, AStaticMappingWithoutATableIsAFailedMapping) {
    g_dynamic_range = 1;
    scriptMetadata(1000, 5);
    metamap_sim::setResult("mapping_null_table", 1);
    EXPECT_EQ(alg_hdr_set_lut_hdr10(0, 1), 1);
    EXPECT_TRUE(luts().empty());
}

// The HAL refuses the first LUT with 5, which is both returned and logged. The second call has the
// same input and does not retry, so the one write counted is the refused one.
TEST_F(HdrLut, ARefusedLutStillCountsAsSent) {
    g_dynamic_range = 1;
    scriptMetadata(1000, 5);
    zhal_sim::scriptWriteResult(zhal_sim::Call::SetBrightnessLut, 5);
    tvhost::log::Capture log;
    EXPECT_EQ(alg_hdr_set_lut_hdr10(0, 1), 5);
    EXPECT_TRUE(log.contains("set HDR10 brightness_lut failed = 5"));
    alg_hdr_set_lut_hdr10(0, 1);
    EXPECT_EQ(luts().size(), 1u);
}

// A paced pass sleeps what is left of its 16 ms once, an unpaced one not at all.
TEST_F(HdrLut, APacedPassSleepsTheRestOfItsSixteenMilliseconds) {
    std::vector<uint32_t> sleeps;
    // The hook replaces the real sleep and stores the requested microseconds. It refers to the
    // local vector, so it has to be removed before the test ends.
    zutils_sim::setMicroSleepHook([&sleeps](uint32_t us) { sleeps.push_back(us); });
    alg_hdr_set_metadata_plus(0, false);
    EXPECT_TRUE(sleeps.empty());
    alg_hdr_set_metadata_plus(0, true);
    zutils_sim::setMicroSleepHook(nullptr);
    ASSERT_EQ(sleeps.size(), 1u);
    // The exact rest depends on how long the pass took, so only its range is checked: above 0 and
    // at most ALG_HDR_PACE_US.
    EXPECT_GT(sleeps[0], 0u);
    EXPECT_LE(sleeps[0], uint32_t(ALG_HDR_PACE_US));
}

// Three calls give two writes: the second sees the data of the first and sends nothing, and the
// third differs in its last value, 5 instead of 4.
TEST_F(HdrLut, DemoDataAreSentOnChangeOnly) {
    metamap_sim::setDemoData({1, 2, 3, 4});
    EXPECT_EQ(alg_hdr_mapping_set_demo_data(), 0);
    EXPECT_EQ(alg_hdr_mapping_set_demo_data(), 0);
    metamap_sim::setDemoData({1, 2, 3, 5});
    alg_hdr_mapping_set_demo_data();
    auto sets = zutils_sim::pq::writes();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].id, 10);
    // Each value goes out as four bytes, low byte first, so four values make 16 bytes.
    EXPECT_EQ(sets[0].data, (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
}

// A distribution record's entry bytes with `counts` as pixel counts.
alg_hdr_mapping_input colourInput(uint16_t bins, const std::vector<uint32_t> &counts) {
    // Entries are 8 bytes long with the count in the upper four, so the count of bin 9 starts at
    // byte 9 * 8 + 4 = 76. The counts must fit the histogram array, as no bound is checked here.
    alg_hdr_mapping_input input;
    memset(&input, 0, sizeof(input));
    input.bin_number = bins;
    for (size_t i = 0; i < counts.size(); ++i) memcpy(input.histogram + i * 8 + 4, &counts[i], 4);
    return input;
}

// This record and the next differ in their first six values only. The last six are equal, so a
// different outcome for the same histogram must come from the first six.
const uint16_t kP3[12] = {34000, 16000, 13250, 34500, 7500, 3000, 15635, 16450, 1000, 5, 0, 0};
const uint16_t kBt2020[12] = {35400, 14600, 8500, 39850, 6550, 2300, 15635, 16450, 1000, 5, 0, 0};

// Contrast 50 and saturation 40 are the inputs, and the interface values start at 0, so a
// detection shows as a change from 0. Both 32-bin histograms total 1000 pixels, which makes each
// count a share in tenths of a percent.
TEST_F(HdrLut, ColourVolumeTriggersOnItsPatternAndKeepsItsFirstValues) {
    g_dbc_input_param.contrast = 50;
    g_dbc_input_param.saturation = 40;
    dbc_ui_value.ui_contrast = 0;
    dbc_ui_value.ui_saturation = 0;
    std::vector<uint32_t> near(32, 0);
    near[3] = 940;
    near[9] = 59;  // 5.9 %: ratio 62
    near[20] = 1;
    auto input = colourInput(32, near);
    // The near miss differs from the hit below only by four pixels moved between bins 9 and 20,
    // which places the limit between the two.
    alg_hdr_update_colour_volume(&input, kP3);
    EXPECT_EQ(dbc_ui_value.ui_contrast, 0);

    std::vector<uint32_t> hit(32, 0);
    hit[3] = 940;
    hit[9] = 55;  // 5.5 %: share_mid 55, ratio 58
    hit[20] = 5;
    input = colourInput(32, hit);
    // The hit is tried with the BT.2020 record first, while the values are still 0. The same input
    // with the other record then triggers, so the histogram was not what held it back.
    alg_hdr_update_colour_volume(&input, kBt2020);
    EXPECT_EQ(dbc_ui_value.ui_contrast, 0) << "BT.2020 never";
    alg_hdr_update_colour_volume(&input, kP3);
    // 50 * 120 / 100 = 60 for the contrast, and 40 * 110 / 100 = 44 for the saturation below.
    EXPECT_EQ(dbc_ui_value.ui_contrast, 60) << "gain 120";
    EXPECT_EQ(dbc_ui_value.ui_saturation, 44) << "gain 110";

    // 131 bins: bins 0 to 2 are not counted.
    std::vector<uint32_t> wide(131, 0);
    // The 100000 pixels in bin 0 would swamp the other 1000 if they were counted, and the pattern
    // would not be found.
    wide[0] = 100000;
    wide[10] = 960;
    wide[40] = 40;
    // A fresh computation from 90 would give 108. The 60 expected below shows that the stored
    // values are applied again.
    g_dbc_input_param.contrast = 90;
    dbc_ui_value.ui_contrast = 0;
    input = colourInput(131, wide);
    alg_hdr_update_colour_volume(&input, kP3);
    EXPECT_EQ(dbc_ui_value.ui_contrast, 60) << "the values of the first detection";
}

// Follows one record from the store through the refresh to the property write. The gamma entries
// equal their index, so an entry's value also tells its place in the record.
TEST_F(HdrLut, DarkEnhanceGammaGoesOutAsPqSet2) {
    alg_hdr_vac_param vac;
    memset(&vac, 0, sizeof(vac));
    for (int i = 0; i < ALG_HDR_GAMMA_VALUES; ++i) vac.gamma[i] = uint16_t(i);
    vac.view_angle = 0xFFFF;  // -1 as a signed 16-bit value
    vac.dark_enhance = 3;
    alg_hdr_vac_store(&vac);
    alg_dark_enhance_refresh();
    auto sets = zutils_sim::pq::writes();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].id, 2);
    // 768 gamma values of two bytes make 1536, and the view angle and dark enhance level add the
    // other 8.
    ASSERT_EQ(sets[0].data.size(), 1544u);
    uint16_t first;
    // Byte 20 is gamma entry 10, which held 10. The library adds the dark enhance level 3, so 13
    // goes out.
    memcpy(&first, sets[0].data.data() + 20, 2);
    EXPECT_EQ(first, 10 + 3) << "offset by the library";
    EXPECT_EQ(metamap_sim::calls("fpi_engine_gamma_offset"),
              std::vector<std::string>{"fpi_engine_gamma_offset(ptr,null,-1,3)"});
}

}  // namespace
