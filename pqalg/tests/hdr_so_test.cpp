// The mapping libraries loaded for real: which files are opened, the functions and flags found,
// the callbacks registered and what they answer the library, the switches that reach it.
// Built twice: against the full stand-ins, and (HDR_SO_LEAN) with the lean folder first on
// the library path, where the extended and the demura library fail to load, libmetamap has
// no callback registration and HDR-plus lacks the SDR enhance and the gamma offset.
#include <log/log_capture.h>
#include <metamap/record.h>
#include <zhal/zhal_sim.h>

#include <cstring>
#include <string>
#include <vector>

#include "alg_dbc_input.h"
#include "alg_hdr.h"
#include "alg_hdr_gamma.h"
#include "alg_hdr_so.h"
#include "alg_hdr_state.h"
#include "pqalg_fixture.h"

namespace {

using pqalg_test::IniChain;

// The vectors are compared in order as well as content: 7 comes after 8 in both sets, and after 9
// in this one. This set has no 4, 5 or 6.
const std::vector<int32_t> kMetamapOrder = {0, 1, 2, 3, 8, 9, 7, 10, 11};
const std::vector<int32_t> kPlusOrder = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11};

class HdrLibraries : public pqalg_test::PqalgTest {
protected:
    // The chain with `hdr_config` (none when empty) in the panel-extension ini, then the load.
    void load(const std::string &hdr_config) {
        IniChain chain;
        std::string ext = "[panel]\nluma_max = 500\n";
        // An empty argument leaves out the section altogether, so the lookup finds no list at all
        // rather than an empty one.
        if (!hdr_config.empty()) ext += "[HDR_EOTF]\nhdr_config = " + hdr_config + "\n";
        chain.files["/zepconfig/hw/panel_ext.ini"] = ext;
        loadChain(chain);
        ASSERT_EQ(alg_hdr_map_so(), 0);
    }
    // The HDR-plus library whose callbacks were registered.
    static std::string plusLibrary() {
        // The plain name is also the answer when neither library registered, so the name alone
        // does not prove a load; the registered ids have to be compared too.
        return metamap_sim::registeredIds("metamap_hdr_plus_ext.so").empty() ? "metamap_hdr_plus.so"
                                                                             : "metamap_hdr_plus_ext.so";
    }
};

#ifndef HDR_SO_LEAN

TEST_F(HdrLibraries, ConfigIndexNineChoosesTheExtendedLibrary) {
    struct Case {
        const char *hdr_config;
        const char *library;
        const char *line;
    };
    // Index 9, the tenth entry, alone decides: nine zeros before a 1 choose the extended library,
    // nine ones before a 0 do not. With nine entries index 9 does not exist and the plain library
    // is taken, as without the key.
    const Case cases[] = {
        {"0,0,0,0,0,0,0,0,0,1", "metamap_hdr_plus_ext.so", "metamap_hdr_plus_ext.so load success!"},
        {"1,1,1,1,1,1,1,1,1,0", "metamap_hdr_plus.so", "alg_hdr_config_enable_ext_so:ret = 0"},
        {"1,1,1,1,1,1,1,1,1", "metamap_hdr_plus.so", "alg_hdr_config_enable_ext_so:hdr_config data_length = 9"},
        {"", "metamap_hdr_plus.so", "alg_hdr_config_enable_ext_so:alg_hdr_get_hdr_config_plus_info is NULL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hdr_config);
        // plusLibrary() looks for registrations with the extended library, and the first row makes
        // some, so they have to be gone before a later row loads the plain one.
        metamap_sim::reset();
        tvhost::log::Capture log;
        load(c.hdr_config);
        EXPECT_EQ(plusLibrary(), c.library);
        EXPECT_EQ(metamap_sim::registeredIds(c.library), kPlusOrder);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_FALSE(log.contains("not exist, load metamap_hdr_plus.so"));
    }
}

TEST_F(HdrLibraries, EverySymbolFoundClearsItsFlagAndRegistersBothSets) {
    // Scripted before load(), because the support value, the control entries and the version text
    // are fetched while the libraries are mapped.
    metamap_sim::setStaticSupport(1);
    metamap_sim::setControlInfo(4, 0x11);
    metamap_sim::setVersion("stand-in 7.3");
    tvhost::log::Capture log;
    load("0,0,0,0,0,0,0,0,0,1");
    // These flags are inverted: 0 means the symbols were found, 1 that one is missing.
    EXPECT_EQ(hdr_feature_flags.mapping_hdr_en, 0);
    EXPECT_EQ(hdr_feature_flags.mapping_sdr_en, 0);
    EXPECT_EQ(hdr_feature_flags.mapping_hdr_plus_en, 0);
    EXPECT_EQ(hdr_feature_flags.panel_data_info_en, 0);
    EXPECT_EQ(hdr_feature_flags.demo_set, 0);
    EXPECT_EQ(hdr_feature_flags.demo_get, 0);
    EXPECT_EQ(hdr_feature_flags.panel_data_en, 1) << "panel data are not the libraries' to report";
    EXPECT_EQ(metamap_sim::registeredIds("libmetamap.so"), kMetamapOrder);
    EXPECT_NE(g_hdr_library.gamma_offset, nullptr);
    EXPECT_NE(g_hdr_library.get_straight_line, nullptr);
    EXPECT_NE(g_hdr_library.set_hdr_config_plus, nullptr);
    EXPECT_NE(g_hdr_library.set_panel_ext_info, nullptr);
    EXPECT_TRUE(g_is_support_dynamic_contrast_alg);
    EXPECT_EQ(g_hdr_mapping_static_support, 1);
    ASSERT_TRUE(g_hdr_control_info_filled);
    for (uint32_t i = 0; i < ALG_HDR_CONTROL_INFO_ENTRIES; ++i) {
        EXPECT_EQ(g_hdr_control_info[i].mode, i);
        EXPECT_EQ(g_hdr_control_info[i].value, metamap_sim::controlInfo(int32_t(i)));
    }
    EXPECT_EQ(g_hdr_control_info[4].value, 0x11u);
    EXPECT_TRUE(log.contains("alg_hdr_map_so,stand-in 7.3"));
    EXPECT_TRUE(log.contains("demura_process in libmurafix.so load success!"));
    EXPECT_TRUE(log.contains("mapping_hdr_en=0,mapping_sdr_en=0 mapping_hdr_plus_en=0"));
}

TEST_F(HdrLibraries, CallbacksAnswerTheLibraryFromLiveState) {
    load("");
    const std::string lib = plusLibrary();
    uint16_t value = 0xBEEF;
    // The adjust value goes out as 16 bits, so 0x10077 arrives as 0x77.
    g_hdr_input_param.tone_mapping_adjust = 0x10077;
    struct ToneCase {
        int32_t static_support;
        bool dynamic;
        uint16_t expected;
    };
    // Static support gives a fixed 1 while dynamic tone mapping is off; with it on, or without
    // static support, the adjust value is handed out.
    for (const ToneCase &c : {ToneCase{1, false, 1}, ToneCase{1, true, 0x77}, ToneCase{0, false, 0x77}}) {
        g_hdr_mapping_static_support = c.static_support;
        g_hdr_input_param.dynamic_tone_mapping = c.dynamic;
        EXPECT_EQ(metamap_sim::callWithAddress(lib, 8, &value), 0);
        EXPECT_EQ(value, c.expected) << c.static_support << "," << c.dynamic;
    }

    hdr_panel_data[ALG_HDR_PANEL_LUMA_MAX] = 500;
    struct PeakCase {
        uint32_t picmode;
        int32_t peak;
        uint32_t expected;
    };
    // The peak is handed out in modes 14 and 18 but not in 0, 13 or 36, and is cut to 16 bits:
    // 0x10000 + 700 gives 700. A peak of 0 or one equal to the panel's 500 gives 0.
    const PeakCase peaks[] = {{14, 800, 800}, {18, 0x10000 + 700, 700}, {14, 500, 0}, {14, 0, 0},
                              {13, 800, 0},   {36, 800, 0},             {0, 800, 0}};
    for (const PeakCase &c : peaks) {
        g_dbc_input_param.picmode = c.picmode;
        g_hdr_input_param.eotf_peak = c.peak;
        // 0xFFFF is none of the expected answers, so an expected 0 shows that the callback wrote
        // it.
        uint32_t peak = 0xFFFF;
        EXPECT_EQ(metamap_sim::callWithAddress(lib, 10, &peak), 0);
        EXPECT_EQ(peak, c.expected) << "mode " << c.picmode << " peak " << c.peak;
    }

    uint16_t eight[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(metamap_sim::callWithAddress(lib, 2, eight), 0) << "not read: nothing handed out";
    EXPECT_EQ(eight[0], 9);
    for (int i = 0; i < 8; ++i) hdr_eotf_ctrl[i] = uint16_t(100 + i);
    g_hdr_eotf_ctrl_read = true;
    // For id 2, 1 means the eight values were copied and 0 that they were not, the reverse of ids
    // 8 to 11, where 0 is success.
    EXPECT_EQ(metamap_sim::callWithAddress(lib, 2, eight), 1);
    EXPECT_EQ(eight[7], 107);

    g_dynamic_range = 3;
    uint32_t range = 0;
    EXPECT_EQ(metamap_sim::callWithAddress(lib, 9, &range), 0);
    EXPECT_EQ(range, 3u);
    g_dbc_input_param.picmode = 18;
    uint32_t mode = 0;
    EXPECT_EQ(metamap_sim::callWithAddress(lib, 11, &mode), 0);
    EXPECT_EQ(mode, 18u);
    // The step is kept as one byte: 0x1FE is stored as 0xFE.
    EXPECT_EQ(metamap_sim::callWithValue(lib, 4, 0x1FE), 1);
    EXPECT_EQ(g_hdr_plus_dimming_step, 0xFE);
    g_hdr_input_param.localdimming_level = 3;
    EXPECT_EQ(metamap_sim::callWithNothing(lib, 3), 3);
    EXPECT_EQ(metamap_sim::callWithNothing(lib, 7), 0);
    g_dbc_input_param.dbc_level = 2;
    EXPECT_EQ(metamap_sim::callWithNothing(lib, 5), 2);
    EXPECT_EQ(metamap_sim::callWithNothing("libmetamap.so", 1), 0);
}

TEST_F(HdrLibraries, NullAddressesAreRefusedAndNothingIsWritten) {
    load("");
    // With the flag set, the 0 from id 2 below is owed to the null address and not to values that
    // were not read.
    g_hdr_eotf_ctrl_read = true;
    tvhost::log::Capture log;
    for (const std::string &lib : {std::string("libmetamap.so"), plusLibrary()}) {
        EXPECT_EQ(metamap_sim::callWithAddress(lib, 2, nullptr), 0);
        EXPECT_EQ(metamap_sim::callWithAddress(lib, 8, nullptr), 1);
        EXPECT_EQ(metamap_sim::callWithAddress(lib, 9, nullptr), 1);
        EXPECT_EQ(metamap_sim::callWithAddress(lib, 10, nullptr), 1);
        EXPECT_EQ(metamap_sim::callWithAddress(lib, 11, nullptr), 1);
    }
    EXPECT_TRUE(log.contains("exit alg_hdr_get_hdr_tonemapping_adjust_callback,null pointer!"));
    EXPECT_TRUE(log.contains("alg_hdr_get_eotf_peak_callback NULL pointer!"));
}

TEST_F(HdrLibraries, SwitchesReachTheLibraryAndTheHal) {
    load("");
    struct Case {
        int32_t value;
        bool verbose;
        const char *item;
    };
    // 1 and 2 both turn printing on, but the library receives item 3 with value 1 for 2 alone. 0
    // comes last and has to clear the flag left by 2.
    for (const Case &c : {Case{1, true, "fpi_mataData_mapping_set_hardward_info(3,0)"},
                          Case{2, true, "fpi_mataData_mapping_set_hardward_info(3,1)"},
                          Case{0, false, "fpi_mataData_mapping_set_hardward_info(3,0)"}}) {
        metamap_sim::reset();
        EXPECT_EQ(alg_hdr_print_enable(c.value), 0);
        EXPECT_EQ(g_hdr_print_flag, c.verbose);
        EXPECT_EQ(metamap_sim::calls(), std::vector<std::string>{c.item});
    }
    // The library's 0 is a refusal and becomes 1 here, so the two return values run in opposite
    // directions.
    metamap_sim::setResult("fpi_mataData_mapping_set_hardward_info", 0);
    EXPECT_EQ(alg_hdr_print_enable(2), 1) << "a refused item answers 1";

    metamap_sim::setResult("demura_process", -17);
    EXPECT_EQ(alg_demura_test("a", "b", "c", 5), -17);
    EXPECT_EQ(metamap_sim::calls("demura"), std::vector<std::string>{"demura_process(a,b,c,5)"});

    alg_yq5730_switch(0x0102);
    auto effects = zhal_sim::writes(zhal_sim::Call::SetEffect);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].target, 8u);
    // The argument goes out as four bytes, low byte first: 0x0102 becomes 2, 1, 0, 0.
    EXPECT_EQ(effects[0].bytes, (std::vector<uint8_t>{2, 1, 0, 0}));
}

#else  // HDR_SO_LEAN

TEST_F(HdrLibraries, WithoutTheExtendedLibraryThePlainOneIsLoadedWithTheFallbackLine) {
    tvhost::log::Capture log;
    // Index 9 is 1, so the extended library is asked for first; its failure to load is not an
    // error, as load() still expects 0 from alg_hdr_map_so().
    load("0,0,0,0,0,0,0,0,0,1");
    EXPECT_TRUE(log.contains("metamap_hdr_plus_ext.so not exist, load metamap_hdr_plus.so!"));
    EXPECT_EQ(metamap_sim::registeredIds("metamap_hdr_plus.so"), kPlusOrder);
    EXPECT_TRUE(log.contains("test libmurafix.so is not exist."));
}

TEST_F(HdrLibraries, TheFlagsFollowTheSymbolsOfTheLeanLibraries) {
    tvhost::log::Capture log;
    load("");
    EXPECT_EQ(hdr_feature_flags.mapping_hdr_en, 0);
    EXPECT_EQ(hdr_feature_flags.mapping_hdr_plus_en, 0);
    // The missing SDR enhance sets this flag, while the missing gamma offset leaves
    // mapping_hdr_plus_en at 0: it is logged and its pointer stays null.
    EXPECT_EQ(hdr_feature_flags.mapping_sdr_en, 1);
    EXPECT_EQ(hdr_feature_flags.panel_data_info_en, 0);
    EXPECT_EQ(g_hdr_library.gamma_offset, nullptr);
    EXPECT_EQ(g_hdr_library.sdr_enhance, nullptr);
    EXPECT_TRUE(metamap_sim::registeredIds("libmetamap.so").empty()) << "no registration symbol";
    EXPECT_EQ(metamap_sim::registeredIds("metamap_hdr_plus.so"), kPlusOrder);
    EXPECT_TRUE(log.contains("alg_hdr_map_so,mapping pq engine gamma offset symbol NULL!"));
    EXPECT_TRUE(log.contains("mapping_hdr_en=0,mapping_sdr_en=1 mapping_hdr_plus_en=0"));
    tvhost::log::Capture demura;
    // Without the library the answer is 0, the same as a library result of 0, so the log and the
    // empty call list tell that nothing ran.
    EXPECT_EQ(alg_demura_test("a", "b", "c", 5), 0);
    EXPECT_TRUE(demura.contains("g_handle_demura_process is NULL!"));
    EXPECT_TRUE(metamap_sim::calls("demura").empty());
}

TEST_F(HdrLibraries, WithoutTheGammaOffsetTheReceivedGammaGoesOutUnchanged) {
    load("");
    alg_hdr_vac_param vac;
    // Clears padding too, since the whole struct is compared with memcmp at the end.
    memset(&vac, 0, sizeof(vac));
    for (int i = 0; i < ALG_HDR_GAMMA_VALUES; ++i) vac.gamma[i] = uint16_t(3 * i);
    vac.dark_enhance = 4;
    // The refresh takes no argument and sends what was stored here, so the store has to come
    // first.
    alg_hdr_vac_store(&vac);
    tvhost::log::Capture log;
    alg_dark_enhance_refresh();
    EXPECT_TRUE(log.contains("alg_hdr_engine_gamma_offset vac funtion not exist!"));
    auto sets = zutils_sim::pq::writes();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].id, 2);
    // The size is asserted first, or memcmp could read past a shorter record.
    ASSERT_EQ(sets[0].data.size(), sizeof(vac));
    EXPECT_EQ(memcmp(sets[0].data.data(), &vac, sizeof(vac)), 0);
}

#endif

}  // namespace
