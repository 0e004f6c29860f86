// HDR panel data from the ini files: which source wins, the plausibility of the
// Full_white_screen values, the VAC tables, the metadata probe, the yq5730 block and the hot
// reload, with the values reaching the stand-in library and the HAL.
#include <log/log_capture.h>
#include <metamap/record.h>
#include <zhal/zhal_sim.h>

#include <string>
#include <vector>

#include "alg_hdr_panel.h"
#include "alg_hdr_so.h"
#include "alg_hdr_state.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::IniChain;

const char *kExtPanel =
    "[panel]\ndp_red_x = 640\nwp_y = 329\nluma_max = 500\nluma_min = 5\n"
    "Full_white_screen = 1,2,3,4,5,6,7,8,9,10,11\n";
const char *kImpdataPanel = "[panel]\ndp_red_x = 650\nluma_max = 700\npanel_ext = 3,4,5\n";

class HdrPanel : public pqalg_test::PqalgTest {
protected:
    // The chain with the panel-extension ini `ext` (none when empty) and "/impdata/panel_data.ini"
    // `impdata` (none when empty), read; then the libraries loaded.
    void load(const std::string &ext, const std::string &impdata) {
        IniChain chain;
        if (ext.empty()) {
            chain.files.erase("/zepconfig/hw/panel_ext.ini");
        } else {
            chain.files["/zepconfig/hw/panel_ext.ini"] = ext;
        }
        if (!impdata.empty()) chain.files["/impdata/panel_data.ini"] = impdata;
        // The chain is read before the libraries are loaded, because loading looks up hdr_config
        // to choose the HDR-plus library and reads the yq5730 block.
        loadChain(chain);
        ASSERT_EQ(alg_hdr_map_so(), 0);
        // Drops what loading recorded, so the call lists compared in the tests start after it.
        metamap_sim::reset();
    }
    static std::vector<int> panel() {
        std::vector<int> out;
        for (const auto &value : hdr_panel_data) out.push_back(value);
        return out;
    }
    // The panel records the HAL was handed, as their ten values.
    static std::vector<std::vector<int>> halPanels() {
        std::vector<std::vector<int>> out;
        for (const auto &write : zhal_sim::writes(zhal_sim::Call::SetPanelData)) {
            std::vector<int> values;
            // Two bytes make one value, low byte first: 0x8A, 0x02 gives 0x028A = 650. Comparing i
            // + 1 with the size ignores an odd last byte and copes with an empty record, where
            // size() - 1 would wrap.
            for (size_t i = 0; i + 1 < write.bytes.size(); i += 2) values.push_back(write.bytes[i] | write.bytes[i + 1] << 8);
            out.push_back(values);
        }
        return out;
    }
};

// The peak decides for the whole set: at 99 the red x of the impdata file is dropped with it and
// 640 comes from the extension ini, while 100 is already accepted.
TEST_F(HdrPanel, ImpdataPanelDataWinUnlessTheirPeakIsImplausible) {
    struct Case {
        int luma_max;
        int expected_luma_max;
        int expected_red_x;
    };
    for (const Case &c : {Case{99, 500, 640}, Case{100, 100, 650}, Case{700, 700, 650}}) {
        SCOPED_TRACE(c.luma_max);
        // Gives each row fresh state. The framework runs SetUp() before the body and TearDown()
        // after it as well, so the fixture must bear both being repeated.
        SetUp();
        tvhost::log::Capture log;
        load(kExtPanel, "[panel]\ndp_red_x = 650\nluma_max = " + std::to_string(c.luma_max) + "\n");
        alg_hdr_metadata_ini();
        EXPECT_EQ(hdr_panel_data[ALG_HDR_PANEL_LUMA_MAX], c.expected_luma_max);
        EXPECT_EQ(hdr_panel_data[0], c.expected_red_x);
        // The flag is inverted: 0 means panel data were found, 1 that none were. It is 0 in the
        // rejected row too, since the extension ini fills in.
        EXPECT_EQ(hdr_feature_flags.panel_data_en, 0);
        EXPECT_EQ(log.contains("metadata_ini:imdata PANEL_DATA  data error,use config data"), c.luma_max < 100);
        TearDown();
    }
}

TEST_F(HdrPanel, TheExtensionIniAloneOrNoFileAtAll) {
    load(kExtPanel, "");
    alg_hdr_metadata_ini();
    // Keys absent from the ini read as 0. The order is fixed: dp_red_x at index 0, wp_y at 7,
    // luma_max at 8 and luma_min at 9.
    EXPECT_EQ(panel(), (std::vector<int>{640, 0, 0, 0, 0, 0, 0, 329, 500, 5}));
    EXPECT_EQ(hdr_feature_flags.panel_data_en, 0);
    EXPECT_EQ(metamap_sim::calls("fpi_mataDate_set_panel_info"),
              std::vector<std::string>{"fpi_mataDate_set_panel_info(500,1)"});
    EXPECT_TRUE(g_hdr_full_white_read);

    SetUp();
    load("", "");
    alg_hdr_metadata_ini();
    EXPECT_EQ(hdr_feature_flags.panel_data_en, 1);
    EXPECT_EQ(hdr_feature_flags.panel_osd_en, 1);
    EXPECT_FALSE(g_hdr_full_white_read);
    EXPECT_EQ(panel(), std::vector<int>(ALG_HDR_PANEL_VALUES, 0));
}

TEST_F(HdrPanel, ExtensionAndConfigValuesReachTheLibrary) {
    // hdr_config comes from the extension ini, panel_ext from the impdata file. The 11 entries
    // equal their own index, so the 9 in the expected call matches index 9.
    load(std::string(kExtPanel) + "[HDR_EOTF]\nhdr_config = 0,1,2,3,4,5,6,7,8,9,10\n", kImpdataPanel);
    alg_hdr_metadata_ini();
    EXPECT_EQ(metamap_sim::calls("fpi_mataDate_set_panel_ext_info"),
              std::vector<std::string>{"fpi_mataDate_set_panel_ext_info(3,3)"});
    EXPECT_EQ(metamap_sim::calls("fpi_mataData_set_hdr_config_plus"),
              std::vector<std::string>{"fpi_mataData_set_hdr_config_plus(11,9)"});
}

TEST_F(HdrPanel, FullWhiteScreenMustRiseStrictly) {
    struct Case {
        const char *white;
        int panel_osd_en;
    };
    // Rows two to four each break one of the three comparisons and keep the other two, so each is
    // shown to count. In the second, w[7] and w[10] are both 8. A panel_osd_en of 0 means the list
    // was accepted.
    const Case cases[] = {
        {"1,2,3,4,5,6,7,8,9,10,11", 0},   // w[10] > w[7], w[4] > w[2], w[1] > 0
        {"1,2,3,4,5,6,7,8,9,10,8", 1},    // w[10] = w[7]
        {"1,0,3,4,5,6,7,8,9,10,11", 1},   // w[1] = 0
        {"1,2,3,4,3,6,7,8,9,10,11", 1},   // w[4] = w[2]
        {"1,2,3", 1},                     // missing ones are 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.white);
        SetUp();
        load(std::string("[panel]\nluma_max = 500\nFull_white_screen = ") + c.white + "\n", "");
        alg_hdr_metadata_ini();
        EXPECT_EQ(hdr_feature_flags.panel_osd_en, c.panel_osd_en);
        TearDown();
    }
}

std::string vacList(int count, int first) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + std::to_string(first + i);
    return out;
}

// Entry i of channel c in set s is s * 1000 + c * 300 + i. Steps of 300 exceed the 256 entries, so
// full channels do not overlap and a value names its own place. Set and channel -1 match no key
// and leave all nine at 256.
std::string vacSets(int short_set, int short_channel, int short_count) {
    std::string out;
    const char *channels[] = {"R_VALUE", "G_VALUE", "B_VALUE"};
    for (int s = 0; s < 3; ++s) {
        out += "[VAC" + std::to_string(s + 1) + "]\n";
        for (int c = 0; c < 3; ++c) {
            int count = s == short_set && c == short_channel ? short_count : 256;
            out += std::string(channels[c]) + " = " + vacList(count, s * 1000 + c * 300) + "\n";
        }
    }
    return out;
}

TEST_F(HdrPanel, VacTablesNeedExactly256ValuesPerKey) {
    load(std::string(kExtPanel) + vacSets(-1, -1, 0), "");
    ASSERT_EQ(alg_hdr_init_vac_gamma_table(), 0);
    const uint16_t *table = alg_hdr_get_vac_gamma_table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 0);
    // The table is flat, 768 values a set and 256 a channel: this is set 0, channel 1, entry 5, so
    // 300 + 5. The next line reads index 2303, the last of the 2304.
    EXPECT_EQ(table[256 + 5], 305);
    EXPECT_EQ(table[2 * 768 + 2 * 256 + 255], 2000 + 600 + 255);

    struct Case {
        int set, channel, count;
    };
    // The last row puts the wrong count in the ninth key, so a failure after eight good keys still
    // discards the whole table. Its 257 shows that a surplus is refused like a shortage.
    for (const Case &c : {Case{0, 0, 255}, Case{1, 0, 255}, Case{2, 2, 257}}) {
        SCOPED_TRACE(std::to_string(c.set) + "/" + std::to_string(c.channel) + ":" + std::to_string(c.count));
        SetUp();
        tvhost::log::Capture log;
        load(std::string(kExtPanel) + vacSets(c.set, c.channel, c.count), "");
        EXPECT_EQ(alg_hdr_init_vac_gamma_table(), 1);
        EXPECT_EQ(alg_hdr_get_vac_gamma_table(), nullptr) << "a failed table is freed";
        EXPECT_TRUE(log.contains("alg_hdr_init_vac_gamma_table,get vac gamma table failed!"));
        TearDown();
    }
}

TEST_F(HdrPanel, MetadataProbeAnswer4MeansUnsupported) {
    // 4 comes first so that 0 and 1 have to clear the flag it set.
    for (int answer : {4, 0, 1}) {
        zhal_sim::script(zhal_sim::Call::GetMetadata, answer);
        alg_hdr_support_get_metadata();
        EXPECT_EQ(hdr_feature_flags.fpp_support_en, answer == 4 ? 1 : 0) << answer;
    }
}

TEST_F(HdrPanel, HotReloadKeepsThePerUnitSourceAndItsFlagFollowsWhatWasRead) {
    load(std::string(kExtPanel) + "[HDR_EOTF]\nwindow_ratio = 30\npeak1 = 900\n", kImpdataPanel);
    alg_hdr_metadata_ini();
    ASSERT_TRUE(g_hdr_eotf_ctrl_read);
    ASSERT_EQ(hdr_panel_data[ALG_HDR_PANEL_LUMA_MAX], 700);

    // The extension ini now has no window ratio: the flag goes with it.
    tvhost::testing::writeRootFile("/zepconfig/hw/panel_ext.ini", std::string(kExtPanel) + "[HDR_EOTF]\npeak1 = 900\n");
    ASSERT_EQ(alg_config_init(), 1);
    alg_hdr_hot_load_ini();
    EXPECT_EQ(hdr_panel_data[ALG_HDR_PANEL_LUMA_MAX], 700) << "the per-unit values stay";
    EXPECT_EQ(hdr_panel_data[0], 650);
    EXPECT_FALSE(g_hdr_eotf_ctrl_read);
    uint16_t eight[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    // With the flag cleared the callback answers 0 and leaves the caller's buffer alone, which the
    // 7s make visible.
    EXPECT_EQ(alg_hdr_get_luminance_ctrl_callback(eight), 0);
    EXPECT_EQ(eight[4], 7);
    auto pushed = halPanels();
    // The start-up read hands the HAL no record, so this single one comes from the hot reload.
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0][0], 650);
    EXPECT_EQ(pushed[0][ALG_HDR_PANEL_LUMA_MAX], 700);
    EXPECT_EQ(metamap_sim::calls("fpi_mataDate_set_panel_ext_info").size(), 1u) << "only at start-up";
}

TEST_F(HdrPanel, HotReloadWithoutPanelFilesPushesNothingAndKeepsTheValues) {
    load(kExtPanel, "");
    alg_hdr_metadata_ini();
    std::filesystem::remove(tvhost::testing::rootDir() + "/zepconfig/hw/panel_ext.ini");
    alg_hdr_hot_load_ini();
    EXPECT_TRUE(halPanels().empty());
    EXPECT_EQ(hdr_panel_data[ALG_HDR_PANEL_LUMA_MAX], 500);
}

TEST_F(HdrPanel, Yq5730BlockIsReadWhenTheLibraryOffersIt) {
    IniChain chain;
    chain.files["/zepconfig/hw/panel.ini"] += "YQ5730_PATH = /zepconfig/hw/yq.ini\n";
    chain.files["/zepconfig/hw/yq.ini"] = "[P1]\nVALUE1 = 5,6,7\n[V1]\nVALUE9 = 9\n";
    loadChain(chain);
    // Set before loading, because loading is what fills the blocks; set afterwards it would prove
    // nothing.
    g_yq5730_block[2][0] = 42;
    ASSERT_EQ(alg_hdr_map_so(), 0);
    EXPECT_TRUE(g_yq5730_support);
    EXPECT_EQ(g_yq5730_block[0][2], 7);
    EXPECT_EQ(g_yq5730_block[9][0], 9);
    EXPECT_EQ(g_yq5730_block[2][0], 42) << "a missing key leaves its table";
}

}  // namespace
