// Configuration reader: the ini chain, the two-name lookup and the hot reload.
#include <log/log_capture.h>

#include <cstring>
#include <string>

#include "alg_config.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::IniChain;
using pqalg_test::PqalgTest;

// Checks how the configuration reader gets from a project id to values. The id selects an entry in
// the index file, that entry names the hardware ini, and the hardware ini names the small
// picture-quality, curve, backlight and panel files. Most tests change the file texts in an
// IniChain, load it and then ask the getters or the lookup functions. The lookups try the small
// file first, then the backlight file, then the caller's default, so the tests give the two files
// and the default different values to show which one answered.
class ConfigChain : public PqalgTest {};

TEST_F(ConfigChain, ProjectIdSelectsTheHardwareIniThroughItsLowSixteenBits) {
    tvhost::log::Capture log;
    loadChain(IniChain());
    // 65543 is 65536 + 7, so the low sixteen bits give 7 and the entry HID_7 is used.
    EXPECT_TRUE(log.contains("projectid=65543,hid=7"));
    EXPECT_TRUE(log.contains("hidinipara is .HID.HID_7"));
    EXPECT_STREQ(g_config_ini.hid_ini_path, "/zepconfig/hw/hid7.ini");
    EXPECT_STREQ(alg_config_get_small_pq_path(), "/zepconfig/hw/small_pq.ini");
    EXPECT_STREQ(g_config_ini.pic_curve_path, "/zepconfig/hw/pic.ini");
    EXPECT_STREQ(g_config_ini.backlight_path, "/zepconfig/hw/bl.ini");
    EXPECT_STREQ(g_config_ini.panel_path, "/zepconfig/hw/panel.ini");
    EXPECT_STREQ(alg_config_get_panel_data_path(), "/zepconfig/hw/panel_ext.ini");
    EXPECT_EQ(alg_config_get_osd_contrast(), 30);
    EXPECT_TRUE(alg_config_get_kestrin_qx5b_support());
    EXPECT_FALSE(alg_config_get_colour_volume_support());
    int32_t curve[10];
    alg_config_get_piccurve_data(curve);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(curve[i], i + 1);
}

TEST_F(ConfigChain, MissingProjectIdOrIndexFileFails) {
    zutils_sim::setProjectId(std::nullopt);
    tvhost::log::Capture log;
    EXPECT_EQ(alg_config_init(), 0);
    EXPECT_TRUE(log.contains("can not get pid  set default 0"));
    // With a valid id, the second failure can only come from the index file, which this test does
    // not install.
    zutils_sim::setProjectId(7);
    EXPECT_EQ(alg_config_init(), 0);
    EXPECT_TRUE(log.contains("can't access /zepconfig/json_sys.ini"));
    // The failed start must leave no hardware path behind.
    EXPECT_EQ(g_config_ini.hid_ini_path, nullptr);
}

TEST_F(ConfigChain, MissingHardwareIniLeavesEveryLookupAtItsDefault) {
    zutils_sim::setProjectId(8);  // HID_8 names a file that does not exist
    // Only installs the files, so that the test can call alg_config_init itself and check its
    // answer.
    IniChain().install();
    tvhost::log::Capture log;
    // Unlike a missing index file, a missing hardware ini does not fail the start; the getters
    // then answer null or their defaults.
    EXPECT_EQ(alg_config_init(), 1);
    EXPECT_EQ(alg_config_get_small_pq_path(), nullptr);
    EXPECT_TRUE(log.contains("param is null"));
    // 50 is the getter's default; the complete chain in the first test gives 30.
    EXPECT_EQ(alg_config_get_osd_contrast(), 50);
    EXPECT_TRUE(log.contains("expath is invalid"));
    EXPECT_EQ(g_config_ini.hardware_support[0], nullptr);
}

TEST_F(ConfigChain, SmallPqUsesTheDefaultPathWhenTheHardwareIniNamesNone) {
    IniChain chain;
    // Replaces the hardware ini with one that has neither a small_pq path nor a panel path, so
    // both fallbacks show in one load.
    chain.files["/zepconfig/hw/hid7.ini"] = "[Tvos]\nBACKLIGHT_PARA = /zepconfig/hw/bl.ini\n";
    chain.files["/zepconfig/hardware/param/pq/small_pq/small_pq.ini"] = "[DynamicBacklight]\nSTART_D = 77\n";
    tvhost::log::Capture log;
    loadChain(chain);
    EXPECT_TRUE(log.contains("pqsmall_config path is not exist, use default path"));
    EXPECT_STREQ(alg_config_get_small_pq_path(), "/zepconfig/hardware/param/pq/small_pq/small_pq.ini");
    // The default passed is 500, so 77 proves that the value was read from the file at the default
    // path.
    EXPECT_EQ(get_config_int_data(alg_config_get_small_pq_path(), CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_BACKLIGHT,
                                  ".DynamicBacklight.START_D", 500),
              77);
    EXPECT_EQ(alg_config_get_osd_contrast(), 50) << "no panel ini named";
}

TEST_F(ConfigChain, SmallPqWinsExceptWithMinusOne) {
    IniChain chain;
    // Both files hold the same keys with different values, so each result tells which file it came
    // from: CED gives 12 from the small file and not 40, and START_D skips the -1 and gives 120.
    chain.files["/zepconfig/hw/small_pq.ini"] =
            "[DynamicBacklight]\nSTART_D = -1\nCED = 12\n[Tvos]\nLIST = 1,2\n";
    chain.files["/zepconfig/hw/bl.ini"] = "[DynamicBacklight]\nSTART_D = 120\nCED = 40\n[Tvos]\nLIST = 5,6,7\n";
    loadChain(chain);
    const char *small = alg_config_get_small_pq_path();
    struct Case {
        const char *key;
        int32_t expected;
    } cases[] = {
        {".DynamicBacklight.START_D", 120},  // -1 in the small file counts as not set
        {".DynamicBacklight.CED", 12},
        {".DynamicBacklight.MISSING", 9},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(get_config_int_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_BACKLIGHT, c.key, 9), c.expected) << c.key;
    }
    int32_t values[8] = {};
    // Starts at -1, so the checks also prove that the lookup writes the count.
    int32_t count = -1;
    get_config_ints_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_BACKLIGHT, ".Tvos.LIST", values, 8, &count);
    // The small file's list 1,2 is used alone; the backlight file's 5,6,7 is neither preferred nor
    // appended.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(values[1], 2);
    get_config_ints_data(small, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_BACKLIGHT, ".Tvos.NONE", values, 8, &count);
    // A list found in neither file sets the count to 0 and does not leave the 2 from the call
    // before.
    EXPECT_EQ(count, 0);
    // A list longer than the room keeps its first values.
    get_config_ints_data("/nowhere.ini", CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_BACKLIGHT, ".Tvos.LIST", values, 2, &count);
    // /nowhere.ini does not exist, so the list 5,6,7 comes from the backlight file. There is room
    // for two, so 7 is dropped and the count tells how many were stored, not how many the file
    // holds.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 6);
    // A null path gives the default at once, although the backlight file does have this key.
    EXPECT_EQ(get_config_int_data(nullptr, CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_BACKLIGHT, ".Tvos.LIST", 3), 3);
    // A null second name gives null, even though the small file has the key.
    EXPECT_EQ(get_config_str_data(small, CONFIG_PQ_ALG_SMALL, nullptr, ".Tvos.LIST"), nullptr);
}

TEST_F(ConfigChain, HardwareSupportAndExternalDeviceRules) {
    // The support flag is found as a part of a value, so XCOLOUR_VOLUMEX counts. The device type
    // is stricter: QX5B matches, while the lower-case qx5b and the shorter QX5 do not.
    struct Case {
        const char *support;
        const char *kestrin;
        bool colour_volume;
        bool qx5b;
    } cases[] = {
        {"HDR, XCOLOUR_VOLUMEX", "QX5B", true, true},
        {"HDR", "qx5b", false, false},
        {"COLOUR_VOLUME", "QX5", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.support);
        IniChain chain;
        // The device type is reached in two steps: EXPATH in this ini names ex.ini, and the TYPE
        // there is compared.
        chain.files["/zepconfig/hw/hid7.ini"] =
                std::string("[Tvos]\nSMALL_PQ_CONFIG_PATH = /zepconfig/hw/small_pq.ini\nCOLOUR_VOLUME_PARA.CONTRAST = 90\n"
                            "[Apps]\nHARDWARE_SUPPORT = ") + c.support + "\n[Drives]\nEXPATH = /zepconfig/hw/ex.ini\n";
        chain.files["/zepconfig/hw/ex.ini"] = std::string("[KESTRIN_IIC]\nTYPE = ") + c.kestrin + "\n";
        loadChain(chain);
        EXPECT_EQ(alg_config_get_colour_volume_support(), c.colour_volume);
        EXPECT_EQ(alg_config_get_kestrin_qx5b_support(), c.qx5b);
        if (c.colour_volume) {
            EXPECT_EQ(alg_config_get_contrast_gain(), 90);
            // The ini sets only CONTRAST, so the contrast gain is the 90 from the file and the
            // saturation gain stays at its default of 100.
            EXPECT_EQ(alg_config_get_saturation_gain(), 100);
        }
    }
}

// 300 values on one line, the colour-volume flag at value 200: 256 are kept, each whole.
TEST_F(ConfigChain, LongHardwareSupportListKeepsItsFirst256ValuesWhole) {
    // Numbered values make a shifted, cut or joined entry show up at its own index.
    std::string support;
    for (int k = 0; k < 300; ++k) {
        if (k > 0) support += ", ";
        support += k == 200 ? "COLOUR_VOLUME_FEATURE_200" : "HARDWARE_FEATURE_" + std::to_string(k);
    }
    // Guards the test itself: the list is 6493 characters long, and shorter names could bring it
    // under 4096 without any other check noticing.
    ASSERT_GT(support.size(), 4096u);
    IniChain chain;
    chain.files["/zepconfig/hw/hid7.ini"] = "[Tvos]\nSMALL_PQ_CONFIG_PATH = /zepconfig/hw/small_pq.ini\n[Apps]\nHARDWARE_SUPPORT = " +
                                           support + "\n";
    loadChain(chain);
    for (int k = 0; k < 256; ++k) {
        // Must stop the test on null, because the comparison below reads through the pointer.
        ASSERT_NE(g_config_ini.hardware_support[k], nullptr) << k;
        std::string expected = k == 200 ? "COLOUR_VOLUME_FEATURE_200" : "HARDWARE_FEATURE_" + std::to_string(k);
        EXPECT_EQ(g_config_ini.hardware_support[k], expected);
    }
    EXPECT_TRUE(alg_config_get_colour_volume_support()) << "a value past the old 200-byte cut";
}

TEST_F(ConfigChain, HotReloadTakesOverTheUserCopyOnlyWhenItExists) {
    loadChain(IniChain());
    tvhost::log::Capture log;
    // Without the user copy the reload answers 0 and the path loaded before stays in use.
    EXPECT_EQ(alg_config_init_hot(), 0);
    EXPECT_TRUE(log.contains("can't access /userdata/small_pq.ini"));
    EXPECT_STREQ(alg_config_get_small_pq_path(), "/zepconfig/hw/small_pq.ini");

    tvhost::testing::writeRootFile("/userdata/small_pq.ini", "[DynamicBacklight]\nSTART_D = 33\n");
    EXPECT_EQ(alg_config_init_hot(), 1);
    EXPECT_STREQ(alg_config_get_small_pq_path(), "/userdata/small_pq.ini");
    // The path is asked for again after the reload, since the lookup reads the file it is given;
    // 33 is in the user copy only, and 500 would mean that nothing was found.
    EXPECT_EQ(get_config_int_data(alg_config_get_small_pq_path(), CONFIG_PQ_ALG_SMALL, CONFIG_PQ_ALG_BACKLIGHT,
                                  ".DynamicBacklight.START_D", 500),
              33);
}

}  // namespace
