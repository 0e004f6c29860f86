// CPQControl and PqUtils over the shipped agent and the simulated server: every forwarding row
// connected (its server operation) and not connected (its pattern's value and lines), every
// answering operation, the records, and the built-in gamma curve.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CPQControl.h"
#include "PqUtils.h"
#include "agent_fixture.h"

namespace tvhal_agent_test {
namespace {

// Drives the picture-quality facade, and the static helpers that use it, against a simulated
// server. Most calls sit in a table that is walked twice: connected, to compare the journal entry,
// and disconnected, to compare the return value and the log lines that the row's pattern letter
// promises. Further tests cover calls with rules of their own, calls that answer locally, the
// built-in gamma curve, and helpers that check ranges or combine several calls. The facade
// instance, the journal and the scripted replies outlive a single call, so clearing, scripting and
// disconnect() have to come before the call they are meant for.
constexpr const char* kTag = "TVhalPQ";

// Three different values, the last one negative. On the wire they are little-endian 32-bit ints,
// so this record appears in the rows as 01000000 02000000 fdffffff without the spaces.
const source_input_param_s kSource{1, 2, -3};
const vpp_pq_para_s kParams{{1, 2, 3, 4, 5, 6, 7}};
// This buffer and the other file-scope ones without an initialiser start as zeros, which is why
// the rows that send them expect zeros. It has 257 entries: the Cpq_SetGammaTbl calls send all of
// them, the Cpq_SetTconGammaTbl calls send the first 256.
uint16_t gGamma[257];
unsigned int gWords[16];
uint8_t gBytes[64];
unsigned int gLength = 8;
tcon_rgb_ogo_s gOgo;
video_color_matrix gMatrix;
vpp_mtx_info_s gMtx;
color_tune_parm_t gTune;
vpp_hist_param_s gHist;
ve_hist_s gVeHist;
uint8_t gToneTable[600];
// The third member is a pointer, but its address is not what travels. The expected text is the two
// ints 1 and 2 followed by the 600 bytes it points to, so the table must hold at least that many.
hdr_tone_mapping_s gTone{1, 2, gToneTable};

// One call with both of its expectations: server and arguments serve the connected walk, pattern
// and value the disconnected one.
struct CpqRow {
    const char* name;
    std::function<int(CPQControl&)> call;
    // A capital G or Q expects one debug line on entry, and G or g expects one error line when
    // there is no server. For D, the return value is looked up in a separate map and error lines
    // are not counted.
    char pattern;  // G guarded, g guarded without entry line, Q quiet, q quiet without entry line, D direct
    // Not read for D rows. Cpq_LoadGamma@1 carries 0 here, for example, although it gives -1
    // without a server.
    int value;     // when not connected (guarded and quiet)
    std::string server;  // the server operation ("" for none)
    std::string arguments;  // as the journal shows them
};

// A vector of n zero values, as the journal shows it.
std::string zeros(int n) {
    // zeros(3) gives "[0 0 0]" and zeros(0) gives "[]". The separator goes in front of every
    // element but the first, so there is no trailing space.
    std::string text = "[";
    for (int i = 0; i < n; ++i) text += i ? " 0" : "0";
    return text + "]";
}

// The suffixes @1 and @2 keep overloads apart in failure messages and in the map of direct values;
// baseName() removes them before the log is searched. The int() around each call brings the
// different return types to one. Wrapping calls in lambdas also lets the compiler pick the
// overload from the arguments.
std::vector<CpqRow> cpqRows() {
    // The expected text does not simply mirror the call. CPQControlInit sends its path but not its
    // flag, a true may appear as "true" or as "1", and Cpq_SetXVYCCMode goes to setXVYCCMode. Some
    // calls share doTransactCmd, which carries a command number and a byte vector:
    // SetHDR10PlusLuminMapping(4, 5) becomes "13, [4 0 0 0 5 0 0 0]", two little-endian ints.
    return {
            {"CPQControlInit", [](CPQControl& c) { return int(c.CPQControlInit("/x", true)); }, 'G', -1, "cPQControlInit", "\"/x\""},
            {"CPQControlClose", [](CPQControl& c) { return int(c.CPQControlClose()); }, 'G', 0, "cPQControlClose", ""},
            {"Cpq_SetBrightness@1", [](CPQControl& c) { return int(c.Cpq_SetBrightness(3)); }, 'G', -1, "cpq_SetBrightness", "3"},
            {"Cpq_SetBrightness@2", [](CPQControl& c) { return int(c.Cpq_SetBrightness(3, kSource)); }, 'G', -1, "cpq_SetBrightness1", "3, 0100000002000000fdffffff"},
            {"Cpq_SetContrast@1", [](CPQControl& c) { return int(c.Cpq_SetContrast(3)); }, 'G', -1, "cpq_SetContrast", "3"},
            {"Cpq_SetContrast@2", [](CPQControl& c) { return int(c.Cpq_SetContrast(3, kSource)); }, 'G', -1, "cpq_SetContrast1", "3, 0100000002000000fdffffff"},
            {"Cpq_SetSaturation@1", [](CPQControl& c) { return int(c.Cpq_SetSaturation(3)); }, 'G', -1, "cpq_SetSaturation", "3"},
            {"Cpq_SetSaturation@2", [](CPQControl& c) { return int(c.Cpq_SetSaturation(3, kSource)); }, 'G', -1, "cpq_SetSaturation1", "3, 0100000002000000fdffffff"},
            {"Cpq_SetHue@1", [](CPQControl& c) { return int(c.Cpq_SetHue(3)); }, 'G', -1, "cpq_SetHue", "3"},
            {"Cpq_SetHue@2", [](CPQControl& c) { return int(c.Cpq_SetHue(3, kSource)); }, 'G', -1, "cpq_SetHue1", "3, 0100000002000000fdffffff"},
            {"Cpq_SetSharpness@1", [](CPQControl& c) { return int(c.Cpq_SetSharpness(3)); }, 'G', -1, "cpq_SetSharpness", "3"},
            {"Cpq_SetSharpness@2", [](CPQControl& c) { return int(c.Cpq_SetSharpness(3, kSource)); }, 'G', -1, "cpq_SetSharpness1", "3, 0100000002000000fdffffff"},
            {"SetPictureMode", [](CPQControl& c) { return int(c.SetPictureMode(3)); }, 'G', -1, "setPictureMode", "3"},
            {"SetHDRMode", [](CPQControl& c) { return int(c.SetHDRMode(3)); }, 'G', -1, "setHDRMode", "3"},
            {"SetNoiseReductionMode", [](CPQControl& c) { return int(c.SetNoiseReductionMode(3)); }, 'G', -1, "setNoiseReductionMode", "3"},
            {"Cpq_SetNoiseReductionMode", [](CPQControl& c) { return int(c.Cpq_SetNoiseReductionMode(vpp_noise_reduction_mode_e(2), kSource)); }, 'G', -1, "cpq_SetNoiseReductionMode", "2, 0100000002000000fdffffff"},
            {"FactorySetNoiseReductionParams", [](CPQControl& c) { return int(c.FactorySetNoiseReductionParams(kSource, vpp_noise_reduction_mode_e(2), 3, 3)); }, 'G', -1, "factorySetNoiseReductionParams", "0100000002000000fdffffff, 2, 3, 3"},
            {"SetDemoSquitoMode", [](CPQControl& c) { return int(c.SetDemoSquitoMode(di_demosquito_mode_e(2), 3)); }, 'G', -1, "setDemoSquitoMode", "2, 3"},
            {"SetGammaValue", [](CPQControl& c) { return int(c.SetGammaValue(vpp_gamma_curve_e(2))); }, 'G', -1, "setGammaValue", "2"},
            {"SetDnlpMode@1", [](CPQControl& c) { return int(c.SetDnlpMode(3)); }, 'G', -1, "setDnlpMode1", "3"},
            {"SetDnlpMode@2", [](CPQControl& c) { return int(c.SetDnlpMode(3, 3)); }, 'G', -1, "setDnlpMode", "3, 3"},
            {"Cpq_SetDNLPStatus", [](CPQControl& c) { return int(c.Cpq_SetDNLPStatus(ve_dnlp_state_e(2))); }, 'Q', 0, "cpq_SetDNLPStatus", "2"},
            {"SetSmoothPlusMode", [](CPQControl& c) { return int(c.SetSmoothPlusMode(3, 3)); }, 'G', -1, "setSmoothPlusMode", "3, 3"},
            {"SetLocalContrastMode", [](CPQControl& c) { return int(c.SetLocalContrastMode(local_contrast_mode_e(2), 3)); }, 'G', -1, "setLocalContrastMode", "2, 3"},
            {"SetLocalContrastEnable", [](CPQControl& c) { return int(c.SetLocalContrastEnable(3)); }, 'Q', 0, "setLocalContrastEnable", "3"},
            {"SetBlackExtensionLevel", [](CPQControl& c) { return int(c.SetBlackExtensionLevel(3)); }, 'Q', 0, "setBlackExtensionLevel", "3"},
            {"SetBlueExtensionLevel", [](CPQControl& c) { return int(c.SetBlueExtensionLevel(3)); }, 'Q', 0, "setBlueExtensionLevel", "3"},
            {"FactorySetBlackStretchEnable", [](CPQControl& c) { return int(c.FactorySetBlackStretchEnable(true)); }, 'G', -1, "factorySetBlackStretchEnable", "1"},
            {"FactorySetPQEnable", [](CPQControl& c) { return int(c.FactorySetPQEnable(3, 3)); }, 'G', -1, "factorySetPQEnable", "3, 3"},
            {"FactorySetRGBCMYFcolorParams", [](CPQControl& c) { return int(c.FactorySetRGBCMYFcolorParams(3, 3, 3)); }, 'G', -1, "factorySetRGBCMYFcolorParams", "3, 3, 3"},
            {"SetNetworkLiveFlag", [](CPQControl& c) { return int(c.SetNetworkLiveFlag(3)); }, 'G', -1, "setNetworkLiveFlag", "3"},
            {"SetColorGamutMode", [](CPQControl& c) { return int(c.SetColorGamutMode(Color_gamut_mode_e(2))); }, 'G', -1, "setColorGamutMode", "2"},
            {"GetColorSpacemode", [](CPQControl& c) { return int(c.GetColorSpacemode()); }, 'G', -1, "getColorSpacemode", ""},
            {"SetBaseColorMpegMode", [](CPQControl& c) { return int(c.SetBaseColorMpegMode(3)); }, 'G', -1, "setBaseColorMpegMode", "3"},
            {"SetBaseColorMode", [](CPQControl& c) { return int(c.SetBaseColorMode(vpp_color_baselevel_e(2), 3)); }, 'Q', 0, "setBaseColorMode", "2, 3"},
            {"Cpq_SetBaseColorMode@1", [](CPQControl& c) { return int(c.Cpq_SetBaseColorMode(vpp_color_baselevel_e(2))); }, 'G', -1, "cpq_SetBaseColorMode", "2"},
            {"Cpq_SetBaseColorMode@2", [](CPQControl& c) { return int(c.Cpq_SetBaseColorMode(vpp_color_baselevel_e(2), kSource)); }, 'G', -1, "cpq_SetBaseColorMode1", "2, 0100000002000000fdffffff"},
            {"Cpq_SetXVYCCMode", [](CPQControl& c) { return int(c.Cpq_SetXVYCCMode(vpp_xvycc_mode_e(2), kSource)); }, 'G', -1, "setXVYCCMode", "2, 0100000002000000fdffffff"},
            {"Set3dLutTableIndex", [](CPQControl& c) { return int(c.Set3dLutTableIndex(vpp_3dlut_index_e(2))); }, 'G', -1, "set3dLutTableIndex", "2"},
            {"Set3dLutEnable", [](CPQControl& c) { return int(c.Set3dLutEnable(true)); }, 'G', -1, "set3dLutEnable", "true"},
            {"Set3dLutTableData", [](CPQControl& c) { return int(c.Set3dLutTableData(gWords)); }, 'D', 0, "", ""},
            {"Cpq_SetRGBOGO", [](CPQControl& c) { return int(c.Cpq_SetRGBOGO(&gOgo)); }, 'G', -1, "cpq_SetRGBOGO", "00000000000000000000000000000000000000000000000000000000000000000000000000000000"},
            {"Cpq_SetColorMtxData", [](CPQControl& c) { return int(c.Cpq_SetColorMtxData(&gMatrix)); }, 'Q', 0, "cpq_SetColorMtxData", "000000000000000000000000000000000000000000000000000000000000000000000000"},
            {"Cpq_SetColorMtxCoef", [](CPQControl& c) { return int(c.Cpq_SetColorMtxCoef(&gMtx)); }, 'Q', 0, "cpq_SetColorMtxCoef", "00000000000000000000000000000000000000000000000000000000000000000000000000000000"},
            {"enableColorMtxEn", [](CPQControl& c) { return int(c.enableColorMtxEn(true)); }, 'G', -1, "enableColorMtxEn", "true"},
            {"enableGamutConv", [](CPQControl& c) { return int(c.enableGamutConv(true)); }, 'G', -1, "enableGamutConv", "true"},
            {"Cpq_SetCustom_Value", [](CPQControl& c) { return int(c.Cpq_SetCustom_Value(&gTune)); }, 'G', -1, "cpq_SetCustom_Value", "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
            {"ColorMatrixType", [](CPQControl& c) { return int(c.ColorMatrixType(3)); }, 'Q', -1, "colorMatrixType", "3"},
            {"Cpq_SetGammaTbl_R", [](CPQControl& c) { return int(c.Cpq_SetGammaTbl_R(gGamma)); }, 'G', -1, "cpq_SetGammaTbl_R", zeros(257) + ", 257"},
            {"Cpq_SetGammaTbl_G", [](CPQControl& c) { return int(c.Cpq_SetGammaTbl_G(gGamma)); }, 'G', -1, "cpq_SetGammaTbl_G", zeros(257) + ", 257"},
            {"Cpq_SetGammaTbl_B", [](CPQControl& c) { return int(c.Cpq_SetGammaTbl_B(gGamma)); }, 'G', -1, "cpq_SetGammaTbl_B", zeros(257) + ", 257"},
            {"Cpq_SetTconGammaTbl_R", [](CPQControl& c) { return int(c.Cpq_SetTconGammaTbl_R(gGamma)); }, 'G', -1, "cpq_SetTconGammaTbl_R", zeros(256) + ", 256"},
            {"Cpq_SetTconGammaTbl_G", [](CPQControl& c) { return int(c.Cpq_SetTconGammaTbl_G(gGamma)); }, 'G', -1, "cpq_SetTconGammaTbl_G", zeros(256) + ", 256"},
            {"Cpq_SetTconGammaTbl_B", [](CPQControl& c) { return int(c.Cpq_SetTconGammaTbl_B(gGamma)); }, 'G', -1, "cpq_SetTconGammaTbl_B", zeros(256) + ", 256"},
            {"Cpq_LoadGamma@1", [](CPQControl& c) { return int(c.Cpq_LoadGamma(vpp_gamma_curve_e(2))); }, 'D', 0, "cpq_LoadGamma", "2"},
            {"Cpq_LoadGamma@2", [](CPQControl& c) { return int(c.Cpq_LoadGamma(vpp_gamma_curve_e(2), _GAMMA_LUMINANCE(2))); }, 'D', 0, "cpq_LoadAutoGamma", "2, 2"},
            {"Cpq_SetEotfType", [](CPQControl& c) { return int(c.Cpq_SetEotfType(eotf_type_e(2))); }, 'D', 0, "cpq_SetEotfType", "2"},
            {"GetHistogram", [](CPQControl& c) { return int(c.GetHistogram(&gHist)); }, 'g', -1, "getHistogram", ""},
            {"GetHistogram_Video", [](CPQControl& c) { return int(c.GetHistogram_Video()); }, 'g', -1, "getHistogram_Video", ""},
            {"GetHistParam_Blend", [](CPQControl& c) { return int(c.GetHistParam_Blend()); }, 'G', -1, "getHistParam_Blend", ""},
            {"GetVideoHistParam", [](CPQControl& c) { return int(c.GetVideoHistParam(&gVeHist)); }, 'g', -1, "getVideoHistParam", ""},
            {"SetCurrentSourceInputInfo", [](CPQControl& c) { return int(c.SetCurrentSourceInputInfo(kSource)); }, 'G', -1, "setCurrentSourceInputInfo", "0100000002000000fdffffff"},
            {"LoadPQSettings", [](CPQControl& c) { return int(c.LoadPQSettings(kSource)); }, 'G', -1, "loadPQSettings", "0100000002000000fdffffff"},
            {"Cpq_LoadSR", [](CPQControl& c) { return int(c.Cpq_LoadSR(kSource)); }, 'Q', 0, "cpq_LoadSR", "0100000002000000fdffffff"},
            {"Cpq_SetCurPQParams", [](CPQControl& c) { return int(c.Cpq_SetCurPQParams(kParams)); }, 'G', -1, "cpq_SetCurPQParams", "01000000020000000300000004000000050000000600000007000000"},
            {"SetPQDBPath", [](CPQControl& c) { return int(c.SetPQDBPath("/x")); }, 'D', 0, "setPQDBPath", "\"/x\""},
            {"isFileExist", [](CPQControl& c) { return int(c.isFileExist("/x")); }, 'q', 0, "isFileExist", "\"/x\""},
            {"Cpq_SetDisplayMode", [](CPQControl& c) { return int(c.Cpq_SetDisplayMode(tv_source_input_e(2), 3)); }, 'D', 0, "cpq_SetDisplayMode", "2, 3"},
            {"getVideoResolutionToFmt", [](CPQControl& c) { return int(c.getVideoResolutionToFmt()); }, 'D', 0, "getVideoResolutionToFmt", ""},
            {"Cpq_GetPQVersion", [](CPQControl& c) { return int(c.Cpq_GetPQVersion(gBytes, &gLength)); }, 'D', 0, "cpq_GetPQVersion", ""},
            {"Cpq_Zhal_GetPQVersion", [](CPQControl& c) { return int(c.Cpq_Zhal_GetPQVersion(gBytes, 8)); }, 'D', 0, "Cpq_Zhal_GetPQVersion", "8"},
            {"GetSourceHDRType", [](CPQControl& c) { return int(c.GetSourceHDRType()); }, 'D', 0, "getSourceHDRType", ""},
            {"Cpq_SetHDRTMLut", [](CPQControl& c) { return int(c.Cpq_SetHDRTMLut(&gTone)); }, 'q', 0, "cpq_SetHDRTMLut", "0100000002000000" + hexOf(600, "00")},
            {"SetHDR10PlusLuminMapping", [](CPQControl& c) { return int(c.SetHDR10PlusLuminMapping(4u, 5)); }, 'Q', -1, "doTransactCmd", "13, [4 0 0 0 5 0 0 0]"},
            {"SetDolbyPictureMode", [](CPQControl& c) { return int(c.SetDolbyPictureMode(3, 3)); }, 'G', -1, "setDolbyPictureMode", "3, 3"},
            {"Memc_enable", [](CPQControl& c) { return int(c.Memc_enable(3)); }, 'G', -1, "Memc_enable", "3"},
            {"SetMemc24PMode", [](CPQControl& c) { return int(c.SetMemc24PMode(3)); }, 'G', -1, "SetMemc24PMode", "3"},
            {"SetMemcMode", [](CPQControl& c) { return int(c.SetMemcMode(3, 3)); }, 'G', -1, "setMemcMode", "3, 3"},
            {"SetMemcDeBlurLevel", [](CPQControl& c) { return int(c.SetMemcDeBlurLevel(3, 3)); }, 'G', -1, "SetMemcDeBlurLevel", "3, 3"},
            {"GetMemcMode", [](CPQControl& c) { return int(c.GetMemcMode()); }, 'G', -1, "getMemcMode", ""},
            {"SetMemcDeJudderLevel", [](CPQControl& c) { return int(c.SetMemcDeJudderLevel(3, 3)); }, 'G', -1, "doTransactCmd", "14, [3 0 0 0 3 0 0 0]"},
            {"SetMemcDemoMode", [](CPQControl& c) { return int(c.SetMemcDemoMode(3)); }, 'G', -1, "setMemcDemoMode", "3"},
            {"GetMemcDemoMode", [](CPQControl& c) { return int(c.GetMemcDemoMode(3)); }, 'G', -1, "doTransactCmd", "12, []"},
            {"SetLocalDimming", [](CPQControl& c) { return int(c.SetLocalDimming(3, 3)); }, 'Q', -1, "setLocalDimming", "3, 3"},
            {"FactorySetSsc", [](CPQControl& c) { return int(c.FactorySetSsc(3, 3, 3, 3)); }, 'Q', -1, "FactorySetSsc", "3, 3, 3, 3"},
    };
}

// "Name:line " lines of the operation under TVhalPQ, at the priority.
size_t entryLines(const tvhost::log::Capture& capture, const std::string& name, int priority) {
    size_t n = 0;
    // The search text can also be the tail of a longer name, as "SetNoiseReductionMode:" is of
    // "Cpq_SetNoiseReductionMode:". Hits are therefore counted only if they also pass prefixed()
    // and have the wanted priority.
    for (const auto& line : capture.find(name + ":", kTag)) {
        if (line.priority == priority && prefixed(line, name)) ++n;
    }
    return n;
}

std::string baseName(const std::string& label) {
    // "Cpq_SetHue@2" becomes "Cpq_SetHue". Without an @, find() returns npos and substr() keeps
    // the whole label.
    return label.substr(0, label.find('@'));
}

TEST_F(AgentTest, EveryCpqRowReachesItsServerOperationWithItsArgumentsInOrder) {
    CPQControl& pq = *CPQControl::getInstance();
    for (const CpqRow& row : cpqRows()) {
        SCOPED_TRACE(row.name);
        server->clearJournal();
        // The return value is ignored here, because the row's value describes the disconnected
        // case.
        row.call(pq);
        // Takes the whole journal and not onlyEntry(), since a row with an empty server name
        // expects no entry at all.
        const auto entries = journal();
        if (row.server.empty()) {
            EXPECT_TRUE(entries.empty());
        } else {
            // An ASSERT and not an EXPECT, because the next lines index entry 0. When it fails,
            // the whole test ends and the remaining rows are not run.
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].name, row.server);
            EXPECT_EQ(entries[0].arguments, row.arguments);
        }
    }
}

TEST_F(AgentTest, NotConnectedEachCpqRowAnswersByItsPattern) {
    disconnect();
    CPQControl& pq = *CPQControl::getInstance();
    // What the agent itself gives without a server, for the direct rows.
    const std::map<std::string, int> direct = {
            {"Set3dLutTableData", 0}, {"Cpq_LoadGamma@1", -1}, {"Cpq_LoadGamma@2", -1},
            {"Cpq_SetEotfType", -1},  {"SetPQDBPath", -1},     {"Cpq_SetDisplayMode", 0},
            // the agent's getters that give 0 without a server
            {"getVideoResolutionToFmt", 0}, {"Cpq_GetPQVersion", 0}, {"Cpq_Zhal_GetPQVersion", 0},
            {"GetSourceHDRType", 0},
    };
    for (const CpqRow& row : cpqRows()) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, so the lines counted below were logged by this call and not by
        // the one before.
        tvhost::log::Capture capture;
        const int result = row.call(pq);
        const std::string name = baseName(row.name);
        // Two rows traced: Cpq_LoadSR is 'Q' with 0, so it must log one debug line and no error
        // line and return 0. GetHistogram is 'g' with -1, so it must log no debug line and one
        // error line and return -1.
        const bool entry = row.pattern == 'G' || row.pattern == 'Q';
        EXPECT_EQ(entryLines(capture, name, ANDROID_LOG_DEBUG), entry ? 1u : 0u);
        if (row.pattern == 'D') {
            // Checked first because at() throws when the key is missing; this way a forgotten
            // label is reported as a plain test failure.
            ASSERT_EQ(direct.count(row.name), 1u);
            EXPECT_EQ(result, direct.at(row.name));
        } else {
            EXPECT_EQ(result, row.value);
            const bool guarded = row.pattern == 'G' || row.pattern == 'g';
            EXPECT_EQ(entryLines(capture, name, ANDROID_LOG_ERROR), guarded ? 1u : 0u);
        }
    }
    // The journal is not cleared between rows, so this one check covers the whole table.
    EXPECT_TRUE(journal().empty());
}

TEST_F(AgentTest, SourcesAndPictureValuesTravelAsTheirIntsInOrder) {
    CPQControl& pq = *CPQControl::getInstance();
    // Uses values other than those of kSource, so a fixed record would not pass: -7 appears as
    // f9ffffff.
    pq.Cpq_SetBrightness(50, source_input_param_s{5, 6, -7});
    EXPECT_EQ(onlyEntry().arguments, "50, 0500000006000000f9ffffff");
    server->clearJournal();
    pq.Cpq_SetCurPQParams(kParams);
    EXPECT_EQ(onlyEntry().arguments, "01000000020000000300000004000000050000000600000007000000");
    server->clearJournal();
    pq.Cpq_SetGammaTbl_G(gGamma);
    // Keeps just the length. The elements of the vector are separated by spaces, so the last comma
    // is the one before the count, and +2 steps over the comma and the space.
    EXPECT_EQ(onlyEntry().arguments.substr(onlyEntry().arguments.rfind(',') + 2), "257");
    server->clearJournal();
    // The same buffer of 257 entries as above now gives 256. The count belongs to the operation,
    // and a caller passing a bare pointer must supply that many entries.
    pq.Cpq_SetTconGammaTbl_B(gGamma);
    EXPECT_EQ(onlyEntry().arguments.substr(onlyEntry().arguments.rfind(',') + 2), "256");
}

TEST_F(AgentTest, CpqOperationsWithARuleOfTheirOwn) {
    CPQControl& pq = *CPQControl::getInstance();
    // SetDeblockMode: 0 whatever the server said.
    server->script(118, -9);
    EXPECT_EQ(pq.SetDeblockMode(di_deblock_mode_e(2), 1), 0);
    EXPECT_EQ(onlyEntry().name, "setDeblockMode");
    // Null records are refused without a call.
    server->clearJournal();
    EXPECT_EQ(pq.Cpq_GetColorMtxData(nullptr), -1);
    EXPECT_EQ(pq.GetHDRMetadata(nullptr), -1);
    EXPECT_TRUE(journal().empty());
    // With a record both give 0 after the call, whatever the server answered.
    reply(157, "1, " + hexOf(36, "02"));
    video_color_matrix matrix{};
    EXPECT_EQ(pq.Cpq_GetColorMtxData(&matrix), 0);
    // The record text is 48 bytes of 03 followed by the int 4. The leading 1 is the server's
    // answer, which differs from the 0 the call returns.
    reply(133, "1, " + hexOf(48, "03") + "04000000");
    hdr_metadata_info_s info;
    memset(&info, 0xee, sizeof info);
    EXPECT_EQ(pq.GetHDRMetadata(&info), 0);
    EXPECT_EQ(journal().size(), 2u);
    // The source and the picture values come back as the library's records.
    reply(147, "0, 090000000a000000f5ffffff");
    // The scripted record decodes as 9, 10 and -11: 0a000000 is 10 and f5ffffff is -11. Distinct
    // values show that the three fields keep their order.
    const source_input_param_s source = pq.GetCurrentSourceInputInfo();
    EXPECT_EQ(source.source_input, 9);
    EXPECT_EQ(source.sig_fmt, 10);
    EXPECT_EQ(source.trans_fmt, -11);
    reply(126, "0, 01000000020000000300000004000000050000000600000007000000");
    const vpp_pq_para_s params = pq.Cpq_GetCurPQParams();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(params.values[i], i + 1);
    // The crop: a line with its arguments, then the call.
    server->clearJournal();
    tvhost::log::Capture capture;
    // Five different numbers, so a pair swapped in the log text would be noticed.
    pq.Cpq_SetDisplayCrop(1, 2, 3, 4, ve_pq_timing_type_e(5));
    EXPECT_TRUE(capture.contains("Cpq_SetDisplayCrop, Hoffset0:1, Hoffset1:2, Voffset0:3, Voffset1:4, timing:5.", kTag));
    EXPECT_EQ(onlyEntry().name, "cpq_SetDisplayCrop");

    disconnect();
    // Removes the crop entry, so the empty journal at the end of the test speaks for all the calls
    // made after disconnect().
    server->clearJournal();
    source_input_param_s none = pq.GetCurrentSourceInputInfo();
    // An OR of the three ints is 0 only when each of them is 0, so one check covers the record.
    EXPECT_EQ(none.source_input | none.sig_fmt | none.trans_fmt, 0);
    const vpp_pq_para_s zero = pq.Cpq_GetCurPQParams();
    for (int v : zero.values) EXPECT_EQ(v, 0);
    // Without a server this call gives 1, unlike the 0 or -1 of the table rows, so a test for a
    // negative result would not notice the missing connection.
    EXPECT_EQ(pq.GetMemcVersion(gBytes, 8), 1);
    EXPECT_EQ(pq.SetDeblockMode(di_deblock_mode_e(2), 1), 0);
    // Refilled because the successful call above has used the record. The flags check further down
    // then shows that a failed call leaves the caller's memory untouched.
    memset(&info, 0xee, sizeof info);
    {
        // A capture of its own, so that the "not connected" line is tied to this call.
        tvhost::log::Capture notConnected;
        EXPECT_EQ(pq.GetHDRMetadata(&info), -1);
        EXPECT_TRUE(notConnected.contains("tvhal is not connected", kTag));
    }
    EXPECT_EQ(info.flags, 0xeeeeeeeeu);
    memset(&matrix, 0x11, sizeof matrix);
    // Differs from GetHDRMetadata: without a server it still returns 0 and leaves the 0x11 filling
    // in place. The 0 does not tell a caller that the matrix was read.
    EXPECT_EQ(pq.Cpq_GetColorMtxData(&matrix), 0);
    EXPECT_EQ(matrix.matrix[0][0], 0x11111111);
    pq.setSdrtoHDRMode("hdr10");
    EXPECT_TRUE(journal().empty());
}

TEST_F(AgentTest, CpqAnsweringOperationsGiveTheirValueAndSendNothing) {
    CPQControl& pq = *CPQControl::getInstance();
    // The connected pass has to come first, because disconnect() is not undone inside the loop.
    for (bool connected : {true, false}) {
        if (!connected) disconnect();
        server->clearJournal();
        tcon_gamma_table_s table{};
        noline_params_s noline{};
        EXPECT_EQ(pq.SetWhiteBalanceGammaPosition(3), 0);
        EXPECT_EQ(pq.DIDeviceIOCtl(1, 2, 3), 0);
        EXPECT_EQ(pq.DBGammaBlend(gWords, &table, gGamma), 0);
        EXPECT_EQ(pq.FactorySetNolineParams(kSource, 1, noline), 0);
        EXPECT_EQ(pq.Cpq_SetHdrInfo(nullptr), 0);
        EXPECT_EQ(pq.hasMemcFunc(), 0);
        EXPECT_EQ(pq.VPPDeviceIOCtl(1), -1);
        EXPECT_EQ(pq.SetHDRPlusLuma(7), -1);
        EXPECT_EQ(pq.GetDolbyPictureMode(), -1);
        pq.changeWindowsSize();
        // The listener fails the test if it runs. onHDRStatusChange() is called right after it is
        // registered, to show that even this does not trigger it.
        pq.setSourceHdrTypeNotifyListener([](int) { FAIL() << "the listener is never called"; });
        pq.onHDRStatusChange();
        tvhost::log::Capture capture;
        EXPECT_EQ(pq.Cpq_SetNonLinearFactor(4), 0);
        EXPECT_EQ(pq.Cpq_SetVideoBrightness(5), 0);
        EXPECT_EQ(pq.Cpq_SetVideoScreenMode(6), 0);
        EXPECT_EQ(pq.Cpq_SetDIModuleParam(kSource), -1);
        EXPECT_EQ(pq.SaveDolbyDarkDetail(1), -1);
        // The spacing around the colon and the trailing newline differ between these messages and
        // are part of the text being matched.
        EXPECT_TRUE(capture.contains("Cpq_SetNonLinearFactor : 4\n", kTag));
        EXPECT_TRUE(capture.contains("Cpq_SetVideoBrightness brightness : 5\n", kTag));
        EXPECT_TRUE(capture.contains("Cpq_SetVideoScreenMode: 6\n", kTag));
        EXPECT_TRUE(capture.contains("SetDIModuleParam", kTag));
        EXPECT_TRUE(capture.contains("SaveDolbyDarkDetail failed!\n", kTag));
        const noline_params_s answer = pq.FactoryGetNolineParams(kSource, 1);
        EXPECT_EQ(answer.osd0 | answer.osd25 | answer.osd50 | answer.osd75 | answer.osd100, 0);
        EXPECT_TRUE(journal().empty());
    }
    // Drops the instance used in the loop, so the last call runs on one that was created while
    // there was no connection.
    CPQControl::exitInstance();
    CPQControl* again = CPQControl::getInstance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Cpq_SetBrightness(1), -1);  // still not connected, a working instance
}

// A plain TEST without the fixture, because the tables are constants that need neither server nor
// connection.
TEST(GammaTables, TheBuiltInCurveRisesFromZeroTo1021InSmallSteps) {
    EXPECT_EQ(Gamma_Red1[0], 0);
    EXPECT_EQ(Gamma_Red1[1], 3);
    EXPECT_EQ(Gamma_Red1[128], 549);
    EXPECT_EQ(Gamma_Red1[255], 1021);
    EXPECT_EQ(Gamma_Red1[256], 1021);
    // Stops at 255 because the last entry repeats the one before it: 1021 - 1021 is a step of 0,
    // which the range of 2 to 5 would reject. The first step is 3 - 0 = 3.
    for (int i = 1; i < 256; ++i) {
        const int step = Gamma_Red1[i] - Gamma_Red1[i - 1];
        EXPECT_TRUE(step >= 2 && step <= 5) << "step " << i;
    }
    EXPECT_EQ(memcmp(Gamma_Red1, Gamma_Green1, sizeof Gamma_Red1), 0);
    EXPECT_EQ(memcmp(Gamma_Red1, Gamma_Blue1, sizeof Gamma_Red1), 0);
    // 257 entries of two bytes each. It also shows that sizeof sees a whole array and not a
    // pointer, which the two memcmp calls above depend on.
    EXPECT_EQ(sizeof Gamma_Red1, 514u);
}

// Builds the text the journal shows for a full curve, from "[0 3" to "1021 1021], 257". The red
// table can stand for all three colours, because the test above finds them identical.
std::string gammaVector() {
    std::string text = "[";
    for (int i = 0; i < 257; ++i) text += (i ? " " : "") + std::to_string(Gamma_Red1[i]);
    return text + "], 257";
}

TEST_F(AgentTest, AutoGammaSendsTheThreeTablesInOrderAlsoWithoutAServer) {
    // Two different arguments lead to the same three pushes with the same contents, so the value
    // has no influence on what is sent.
    for (int value : {5, 0}) {
        server->clearJournal();
        EXPECT_EQ(PqUtils::SetAutoGamma(value), 0);
        const auto entries = journal();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].name, "cpq_SetGammaTbl_R");
        EXPECT_EQ(entries[1].name, "cpq_SetGammaTbl_G");
        EXPECT_EQ(entries[2].name, "cpq_SetGammaTbl_B");
        for (const auto& entry : entries) EXPECT_EQ(entry.arguments, gammaVector());
    }
    // One scripted failure does not change the helper's result: it still returns 0.
    server->script(94, -1);
    EXPECT_EQ(PqUtils::SetAutoGamma(1), 0);
    disconnect();
    tvhost::log::Capture capture;
    // Again 0, although none of the three pushes can reach the server. The failure is visible in
    // the log and not in the return value.
    EXPECT_EQ(PqUtils::SetAutoGamma(1), 0);
    EXPECT_EQ(capture.find("Cpq_SetGammaTbl_", kTag).size(), 6u);  // entry and error line of each push
}

TEST_F(AgentTest, PqUtilsFixesRangesAndModules) {
    server->clearJournal();
    const int answer = PqUtils::SetLocalContrastMode(4);
    const auto sent = onlyEntry();
    EXPECT_EQ(sent.name, "setLocalContrastMode");
    // The caller gave just the 4; the helper adds the second argument, 1, by itself.
    EXPECT_EQ(sent.arguments, "4, 1");
    EXPECT_EQ(std::to_string(answer), sent.answer);
    server->clearJournal();
    {
        tvhost::log::Capture capture;
        // 4 was accepted above, so 5 is the first value past the upper end, and -1 lies below the
        // lower end. Both are refused before anything is logged or sent, so the caller gets the -1
        // and no other trace.
        EXPECT_EQ(PqUtils::SetLocalContrastMode(5), -1);
        EXPECT_EQ(PqUtils::SetLocalContrastMode(-1), -1);
        EXPECT_TRUE(capture.lines().empty());
    }
    EXPECT_TRUE(journal().empty());
    // The first argument is fixed at 6. Positive modes are reduced to 1, so 7 and 1 send the same
    // text, while 0 and negative modes pass unchanged: -3 stays -3.
    for (const auto& [mode, sent] : std::vector<std::pair<int, std::string>>{{7, "6, 1"}, {1, "6, 1"}, {0, "6, 0"}, {-3, "6, -3"}}) {
        server->clearJournal();
        PqUtils::SetDynamicContrastMode(mode);
        EXPECT_EQ(onlyEntry().arguments, sent) << "mode " << mode;
    }
    // Emptied so that the positions in the journal match the order of the four calls below.
    server->clearJournal();
    PqUtils::SetGammaBypass(1);
    PqUtils::SetPQModule(18, 1);
    PqUtils::SetPcModeBypass(2);
    PqUtils::SetPQPeakingDemo(3);
    const auto entries = journal();
    ASSERT_EQ(entries.size(), 4u);
    // SetGammaBypass(1) sends exactly what SetPQModule(18, 1) does, so it is that call with the
    // module number filled in. The other two helpers do the same with the numbers 0 and 23.
    EXPECT_EQ(entries[0].arguments, entries[1].arguments);
    EXPECT_EQ(entries[0].arguments, "18, 1");
    EXPECT_EQ(entries[2].arguments, "0, 2");
    EXPECT_EQ(entries[3].arguments, "23, 3");
}

TEST_F(AgentTest, MpegNoiseReductionIsTwoFiltersDrivenByOneValue) {
    server->script(117, 0);
    // The second filter answers 5, yet the helper returns 0 below, because SetDeblockMode drops
    // the server's answer.
    server->script(118, 5);
    tvhost::log::Capture capture;
    EXPECT_EQ(PqUtils::SetMpegNR(2), 0);
    const auto entries = journal();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "setDemoSquitoMode");
    EXPECT_EQ(entries[0].arguments, "2, 1");
    EXPECT_EQ(entries[1].name, "setDeblockMode");
    // One good run logs this text twice, matching its two filters, so a single hit would mean that
    // one of them was skipped.
    EXPECT_EQ(capture.find("SetMpegNR success\n", kTag).size(), 2u);
    // A failing first filter stops it.
    server->clearJournal();
    server->script(117, -4);
    // The server's -4 comes back as -1: the helper reports that it failed but not the original
    // number. The single entry checked next shows that setDeblockMode was not tried.
    EXPECT_EQ(PqUtils::SetMpegNR(2), -1);
    EXPECT_EQ(onlyEntry().name, "setDemoSquitoMode");
    disconnect();
    // Removes the lines of the earlier runs, so the failure message found below belongs to the
    // disconnected call.
    capture.clear();
    EXPECT_EQ(PqUtils::SetMpegNR(2), -1);
    EXPECT_TRUE(capture.contains("SetMpegNR failed\n", kTag));
    // The one entry is left from the previous failing call, since the journal was not cleared in
    // between; the disconnected call added none.
    EXPECT_TRUE(journal().size() == 1u);
}

TEST_F(AgentTest, InitWithoutAServerMakesNoFacade) {
    // An instance left by an earlier test would make the null checks below fail, so it is dropped
    // first. The connection also has to be gone before Init is called.
    CPQControl::exitInstance();
    disconnect();
    char path[] = "/vendor/etc/pq.db";
    EXPECT_EQ(PqUtils::Init(path), -1);
    // No instance was made by the operations that do not need one.
    EXPECT_EQ(tvhal_agent::TestPeer::cpqInstance(), nullptr);
    // The range check comes before the facade is fetched: 9 is refused with -1, and the instance
    // pointer is still null afterwards.
    EXPECT_EQ(PqUtils::SetLocalContrastMode(9), -1);
    EXPECT_EQ(tvhal_agent::TestPeer::cpqInstance(), nullptr);
    // Three helpers that answer without the facade. Their results are added so that one comparison
    // with 0 covers them, and the next line shows that none of them created an instance.
    EXPECT_EQ(PqUtils::SetHDROnOff(1) + PqUtils::SetInputColorRange(1) + PqUtils::GetHdrType(), 0);
    EXPECT_EQ(tvhal_agent::TestPeer::cpqInstance(), nullptr);
    // This helper does fetch the facade, so an instance exists afterwards even without a server.
    // Its 0 therefore does not mean that a server was reached.
    EXPECT_EQ(PqUtils::SetNetworkPQTable(1), 0);
    EXPECT_NE(tvhal_agent::TestPeer::cpqInstance(), nullptr);
}

}  // namespace
}  // namespace tvhal_agent_test
