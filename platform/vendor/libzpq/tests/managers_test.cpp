// The libzpq stand-in keeps what is set, answers it back, records every call and obeys scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "TvBacklightManager.h"
#include "TvDDCManager.h"
#include "TvDisplayManager.h"
#include "TvDumpManager.h"
#include "TvPanelManager.h"
#include "TvPqManager.h"
#include "zos_pq_display.h"
#include "zpq/control.h"

namespace {

// Drives the manager singletons through their public calls and checks three things: the answer,
// what a later read gives back, and the text of the recorded call. Kept values, scripts and the
// record sit in state shared by the whole process, so the fixture clears it on both sides of a
// test and no test depends on another's order. A test first sets a value or installs a script,
// then makes the call, then compares. Scripts and expected records use the same call text,
// "Class::method(arguments)", so a change in how arguments are written affects both.
class ZpqManagers : public ::testing::Test {
protected:
    void SetUp() override { zpq::control::reset(); }
    void TearDown() override { zpq::control::reset(); }
};

// Shows up as 0 in the recorded argument lists, where kAct shows up as 1; the expected strings
// below depend on those numbers.
const auto kApply = ZPQSDK_VIDEO_APPLY_CURRENT;

// A record's fields in order, as "{a,b,...}".
template <typename... F>
std::string fieldsText(const F&... fields) {
    std::ostringstream out;
    out << '{';
    // The comma fold below runs left to right, so `first` is cleared after the opening field and
    // later ones get a comma in front. The unary plus promotes byte fields to int; without it a
    // byte of 44 would print as a character instead of "44".
    bool first = true;
    ((out << (first ? "" : ",") << +fields, first = false), ...);
    out << '}';
    return out.str();
}
std::string text(const DisplayWindowRect& r) { return fieldsText(r.x, r.y, r.width, r.height); }
std::string text(const ZPQSDK_GEOMETRY_SETTING_DATA_ST& g) {
    return fieldsText(g.hPhase, g.vPhase, g.hPosition, g.vPosition);
}
std::string text(const ZPQSDK_VIDEO_COLOR_INFO_ST& c) { return fieldsText(c.red, c.green, c.blue); }
std::string text(const ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST& a) {
    return fieldsText(a.point[0], a.point[1], a.point[2], a.point[3], a.point[4]);
}
const auto kAct = ZPQSDK_ACT_APPLY;

// Brings setters and getters of different signatures down to one shape so a single loop can test
// them. A row whose library call takes no window ignores that argument, and `perWindow` tells the
// loop what to expect from a window that was not set.
struct RoundTrip {
    const char* name;
    std::function<bool(int window, int value)> set;
    std::function<int(int window)> get;
    bool perWindow;
};

TEST_F(ZpqManagers, SettersKeepTheirValueAndGettersAnswerIt) {
    auto* pq = TvPqManager::GetInstance();
    auto* panel = TvPanelManager::GetInstance();
    auto* backlight = TvBacklightManager::GetInstance();
    auto* ddc = TvDDCManager::GetInstance();
    // One row for each parameter shape. The lambdas copy the manager pointers, and the DDC row
    // compares with 0 because that setter reports success as 0 rather than true.
    const RoundTrip cases[] = {
        {"window+apply", [=](int w, int v) { return pq->setBrightness(w, kApply, v, kAct); },
         [=](int w) { return pq->getBrightness(w); }, true},
        {"enum value", [=](int w, int v) {
             // 42 need not name an enumerator; the row checks that the number survives the trip
             // through the enum type and back to int.
             return pq->setColorTemperature(w, kApply, ZPQSDK_PQ_COLOR_TMP_TYPE(v), kAct); },
         [=](int w) { return pq->getColorTemperature(w); }, true},
        {"unsigned window", [=](int w, int v) {
             return pq->setToneMappingAdjust(unsigned(w), kApply, v, kAct); },
         [=](int w) { return pq->getToneMappingAdjust(unsigned(w)); }, true},
        {"apply only", [=](int, int v) { return pq->setGammaLevel(kApply, v, kAct); },
         [=](int) { return pq->getGammaLevel(); }, false},
        {"window+act", [=](int w, int v) { return pq->setVrrMode(w, v, kAct); },
         [=](int w) { return pq->getVrrMode(w); }, true},
        {"window", [=](int w, int v) { return pq->setBypassStatus(w, v); },
         [=](int w) { return pq->getBypassStatus(w); }, true},
        {"value", [=](int, int v) { return pq->setViewAngle(v); },
         [=](int) { return pq->getViewAngle(); }, false},
        {"panel", [=](int, int v) { return panel->setLocalDimming(kApply, v, kAct); },
         [=](int) { return panel->getLocalDimming(); }, false},
        {"backlight", [=](int, int v) { return backlight->setBacklight(kApply, v, kAct); },
         [=](int) { return backlight->getBacklight(); }, false},
        {"light sensor", [=](int, int v) { return backlight->setLightSensorOnoff(v, kAct); },
         [=](int) { return backlight->getLightSensorOnoff(); }, false},
        {"ddc", [=](int, int v) { return ddc->setHdrMode(v) == 0; },
         [=](int) { return ddc->getHdrMode(); }, false},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row uses a different setting, so this still reads 0 although the loop does not
        // reset between rows.
        EXPECT_EQ(c.get(1), 0) << "nothing set yet";
        EXPECT_TRUE(c.set(1, 42));
        EXPECT_EQ(c.get(1), 42);
        // Window 2 was not set. A per-window setting must still read 0 there, while a global one
        // gives 42 whatever window the row is asked for.
        EXPECT_EQ(c.get(2), c.perWindow ? 0 : 42) << "settings are kept per window";
    }
}

TEST_F(ZpqManagers, EveryCallIsRecordedWithItsArguments) {
    // The arguments differ from kApply and kAct on purpose: the record shows them as 1 and 2, so
    // apply mode and action cannot be mistaken for constants.
    TvPqManager::GetInstance()->setBrightness(1, ZPQSDK_VIDEO_APPLY_ALL, -5, ZPQSDK_ACT_SAVE);
    TvDisplayManager::getInstance()->setOutputRegion(0, DisplayWindowRect{1, 2, 3, 4});
    TvDisplayManager::getInstance()->setMute(0, 1, 7, true);
    TvPqManager::GetInstance()->setOption(2, 0, "1");
    TvPqManager::GetInstance()->setCountry(nullptr);
    // The largest unsigned window must be recorded as 4294967295; formatting it as a signed int
    // would give -1.
    TvPqManager::GetInstance()->setToneMappingAdjust(4294967295u, kApply, 0, kAct);
    ZPQSDK_VIDEO_COLOR_INFO_ST curve[2] = {{1, 2, 3}, {-4, 5, 6}};
    TvPqManager::GetInstance()->setCustGammaCurveData(kApply, curve, 2, kAct);
    zos_pq_init();
    // Compares the whole list, so order matters and one extra record fails the test. Text is
    // recorded in quotes and a null pointer as a bare null, which keeps nullptr apart from the
    // string "null".
    EXPECT_EQ(zpq::control::calls(),
              (std::vector<std::string>{
                  "TvPqManager::setBrightness(1,1,-5,2)",
                  "TvDisplayManager::setOutputRegion(0,{1,2,3,4})",
                  "TvDisplayManager::setMute(0,1,7,true)",
                  "TvPqManager::setOption(2,0,\"1\")",
                  "TvPqManager::setCountry(null)",
                  "TvPqManager::setToneMappingAdjust(4294967295,0,0,1)",
                  "TvPqManager::setCustGammaCurveData(0,[{1,2,3},{-4,5,6}],2,1)",
                  "zos_pq_init()",
              }));
    // The prefix selects the two display calls out of the eight recorded.
    EXPECT_EQ(zpq::control::callsStartingWith("TvDisplayManager::").size(), 2u);
    zpq::control::clearCalls();
    EXPECT_TRUE(zpq::control::calls().empty());
}

TEST_F(ZpqManagers, ScriptsAnswerInsteadOfTheLibraryAndTheExactCallWins) {
    auto* pq = TvPqManager::GetInstance();
    auto* ddc = TvDDCManager::GetInstance();
    // A script on the bare method name answers for any arguments, so window 1 gets 17. The next
    // one spells out the arguments as the record would and takes precedence for window 3.
    zpq::control::scriptResult("TvPqManager::getContrast", "17");
    zpq::control::scriptResult("TvPqManager::getContrast(3)", "33");
    EXPECT_EQ(pq->getContrast(1), 17);
    EXPECT_EQ(pq->getContrast(3), 33);
    zpq::control::scriptResult("TvDDCManager::getCalFileName(2)", "cal_b.bin");
    EXPECT_EQ(ddc->getCalFileName(2), "cal_b.bin");
    EXPECT_EQ(ddc->getCalFileName(1), "");
    // Script values are text converted to the method's return type: a float here, a bool for
    // reinitGamma below.
    zpq::control::scriptResult("TvPqManager::getVrrRefreshRate", "119.5");
    EXPECT_FLOAT_EQ(pq->getVrrRefreshRate(), 119.5f);
    zpq::control::scriptResult("TvPqManager::reinitGamma", "false");
    EXPECT_FALSE(pq->reinitGamma());
    zpq::control::clearScripts();
    // With both scripts gone the call falls back to the kept value, which is 0 because no contrast
    // was set.
    EXPECT_EQ(pq->getContrast(3), 0);
    EXPECT_TRUE(pq->reinitGamma());
}

TEST_F(ZpqManagers, AFailedCallAnswersItsFailureAndKeepsNothing) {
    auto* pq = TvPqManager::GetInstance();
    zpq::control::scriptFailure("TvPqManager::setSharpness");
    EXPECT_FALSE(pq->setSharpness(0, kApply, 9, kAct));
    // Only the setter is scripted to fail, so this read works normally, and its 0 shows that the 9
    // was dropped.
    EXPECT_EQ(pq->getSharpness(0), 0);
    zpq::control::scriptFailure("TvPqManager::getHue");
    // The failure answer follows the return type: false for bool, -1 for this int, an empty string
    // for getCalDate.
    EXPECT_EQ(pq->getHue(0), -1);
    zpq::control::scriptFailure("TvDDCManager::getCalDate");
    EXPECT_EQ(TvDDCManager::GetInstance()->getCalDate(), "");
    zpq::control::scriptFailure("TvPqManager::setOption");
    EXPECT_FALSE(pq->setOption(2, 1, "1"));
    // Starts with "x" so that the empty result proves getOption wrote to the buffer. The option is
    // empty because the failed setOption stored nothing.
    char buffer[ZPQSDK_OPTION_BUFFER_SIZE] = "x";
    pq->getOption(2, 1, "", buffer);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ZpqManagers, RecordsComeBackAsSet) {
    auto* display = TvDisplayManager::getInstance();
    auto* pq = TvPqManager::GetInstance();
    // The largest 8-bit and 16-bit values, so a field that is narrowed or sign-extended on the way
    // would differ in the byte comparison.
    ZPQSDK_GEOMETRY_SETTING_DATA_ST geometry{0xFF, 0xFF, 0xFFFF, 0xFFFF};
    EXPECT_TRUE(display->setVgaParameter(0, geometry, kAct));
    ZPQSDK_GEOMETRY_SETTING_DATA_ST read = display->getVgaParameter(0);
    EXPECT_EQ(std::memcmp(&read, &geometry, sizeof read), 0);
    EXPECT_EQ(display->getVgaParameter(1).hPosition, 0);

    EXPECT_TRUE(display->setOutputRegion(1, {10, 20, 1920, 1080}));
    EXPECT_EQ(display->getOutputRegion(1).width, 1920);
    // Nothing sets the window rectangle directly; it answers with the region given to
    // setOutputRegion.
    EXPECT_EQ(display->getWindowRect(1).height, 1080);

    EXPECT_TRUE(pq->setWhiteBalanceGain(0, kApply, {-1, 2, 3}, kAct));
    EXPECT_EQ(pq->getWhiteBalanceGain(0).red, -1);
    EXPECT_EQ(pq->getWhiteBalanceOffset(0).red, 0) << "gain and offset are kept apart";
    // The 1 and the 2 on either side of the colour values are part of the key: reading with 1 and
    // 2 finds them, reading with 1 and 3 gives zeros.
    EXPECT_TRUE(pq->setColorSpaceData(0, kApply, 1, {4, 5, 6}, 2, kAct));
    EXPECT_EQ(pq->getColorSpaceData(0, 1, 2).blue, 6);
    EXPECT_EQ(pq->getColorSpaceData(0, 1, 3).blue, 0);

    EXPECT_TRUE(pq->setPqFivePointCurve(ZPQSDK_PQ_FIVE_POINT_TYPE(1), {{1, 2, 3, 4, 255}}));
    EXPECT_EQ(pq->getPqFivePointCurve(ZPQSDK_PQ_FIVE_POINT_TYPE(1)).point[4], 255);
}

TEST_F(ZpqManagers, GammaTablesAreRecordedUpToTheirLastUsedEntry) {
    // Zeros after the last non-zero entry are left out of the record, but zeros before it stay.
    // Red becomes [1,0,3], the unused green becomes [], and blue is written through all 256
    // entries because its last one is set.
    ZPQSDK_VIDEO_GAMMA_DATA_ST gamma{};
    gamma.red[0] = 1;
    gamma.red[2] = 3;
    gamma.blue[255] = 9;
    EXPECT_TRUE(TvPqManager::GetInstance()->setGammaDirectly(gamma));
    std::string call = zpq::control::calls().back();
    // 40 is the exact length of the expected prefix, up to and including the bracket that closes
    // the red list.
    EXPECT_EQ(call.substr(0, 40), "TvPqManager::setGammaDirectly({r=[1,0,3]");
    EXPECT_NE(call.find(",g=[],b=[0,"), std::string::npos);
    EXPECT_EQ(call.substr(call.size() - 5), ",9]})");
}

TEST_F(ZpqManagers, CurveGettersFillAsManyEntriesAsThePointCountSays) {
    auto* pq = TvPqManager::GetInstance();
    ZPQSDK_VIDEO_COLOR_INFO_ST curve[3] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    EXPECT_TRUE(pq->setCustGammaCurveData(kApply, curve, 3, kAct));
    EXPECT_EQ(pq->getCustGammaPoints(), 3);
    ZPQSDK_VIDEO_COLOR_INFO_ST out[4] = {};
    // Sentinel in the entry after the three kept points. The getter is given no buffer size, so
    // the caller's array must hold at least as many entries as getCustGammaPoints reports.
    out[3].red = 77;
    EXPECT_TRUE(pq->getCustGammaCurveData(out));
    EXPECT_EQ(out[2].green, 3);
    EXPECT_EQ(out[3].red, 77) << "no entry written past the point count";

    // Raising the reported count to 4 makes the getter write one entry more than was kept, so the
    // 77 is overwritten with 0.
    zpq::control::scriptResult("TvPqManager::getCustGammaPoints", "4");
    EXPECT_TRUE(pq->getCustGammaCurveData(out));
    EXPECT_EQ(out[3].red, 0) << "entries the kept curve lacks are zero";

    // The Ipq pair takes its count as an argument, so the scripted point count of 4 plays no part
    // and two entries are enough.
    ZPQSDK_VIDEO_COLOR_INFO_ST ipq[2] = {};
    EXPECT_TRUE(pq->setIpqCustGammaCurveData(curve, 2, kAct));
    EXPECT_TRUE(pq->getIpqCustGammaCurveData(ipq, 2));
    EXPECT_EQ(ipq[1].blue, 2);
}

TEST_F(ZpqManagers, BufferFillersRecordTheBufferTheySeeAndNotTheirOwnLookUps) {
    auto* pq = TvPqManager::GetInstance();
    auto* panel = TvPanelManager::GetInstance();
    zpq::control::scriptResult("TvPqManager::getCustGammaPoints", "2");
    zpq::control::scriptResult("TvPanelManager::getLocalDimmingRow", "1");
    zpq::control::scriptResult("TvPanelManager::getLocalDimmingCol", "3");
    // These values must appear in the record as they are, which shows that the buffer is recorded
    // before the getter fills it. Its length comes from the scripted look-ups: 2 points, and 1 row
    // by 3 columns of zones.
    ZPQSDK_VIDEO_COLOR_INFO_ST curve[2] = {{7, 8, 9}, {0, 0, -1}};
    int zones[3] = {5, 0, 6};
    pq->getCustGammaCurveData(curve);
    panel->getLocalDimmingData(zones);
    EXPECT_EQ(zpq::control::calls(),
              (std::vector<std::string>{"TvPqManager::getCustGammaCurveData([{7,8,9},{0,0,-1}])",
                                        "TvPanelManager::getLocalDimmingData([5,0,6])"}))
        << "the point count and the zone counts are the library's own look-ups";
}

TEST_F(ZpqManagers, BufferFillersWriteTheirScriptAndAFailureWritesNothing) {
    auto* pq = TvPqManager::GetInstance();
    auto* panel = TvPanelManager::GetInstance();
    zpq::control::scriptResult("TvPqManager::getCustGammaPoints", "3");
    // Semicolons separate entries and commas separate fields. Two entries for a point count of 3
    // leave the third to be zeroed, and the fourth lies outside the count.
    zpq::control::scriptResult("TvPqManager::getCustGammaCurveData", "1,2,3;-4,5,6");
    ZPQSDK_VIDEO_COLOR_INFO_ST curve[4] = {{}, {}, {9, 9, 9}, {8, 8, 8}};
    EXPECT_TRUE(pq->getCustGammaCurveData(curve));
    EXPECT_EQ(curve[0].red, 1);
    EXPECT_EQ(curve[1].red, -4);
    EXPECT_EQ(curve[2].red, 0) << "an entry beyond the script is zero";
    EXPECT_EQ(curve[3].red, 8) << "nothing past the point count";

    // The exact text includes the buffer contents before the fill, so `ipq` has to be zeroed for
    // this script to match.
    zpq::control::scriptResult("TvPqManager::getIpqCustGammaCurveData([{0,0,0}],1)", "4,4,4");
    ZPQSDK_VIDEO_COLOR_INFO_ST ipq[1] = {};
    EXPECT_TRUE(pq->getIpqCustGammaCurveData(ipq, 1));
    EXPECT_EQ(ipq[0].green, 4) << "scripted for the exact call";

    zpq::control::scriptResult("TvPanelManager::getLocalDimmingRow", "2");
    zpq::control::scriptResult("TvPanelManager::getLocalDimmingCol", "3");
    // 2 rows by 3 columns fill six zones; the seventh element stays -1 to show where writing
    // stops.
    std::vector<int> zones(7, -1);
    EXPECT_TRUE(panel->getLocalDimmingData(zones.data()));
    EXPECT_EQ(zones, (std::vector<int>{0, 1, 2, 3, 4, 5, -1})) << "value i for zone i";
    zpq::control::scriptResult("TvPanelManager::getLocalDimmingData", "9;8");
    EXPECT_TRUE(panel->getLocalDimmingData(zones.data()));
    EXPECT_EQ(zones, (std::vector<int>{9, 8, 0, 0, 0, 0, -1}));

    zpq::control::scriptResult("TvPqManager::getOption", "scripted text");
    char option[ZPQSDK_OPTION_BUFFER_SIZE] = "kept";
    EXPECT_EQ(pq->getOption(1, 1, "", option), 0);
    EXPECT_STREQ(option, "scripted text");

    // These failures take over from the result scripts installed above under the same names. The
    // Ipq script for one exact call does not interfere, because the call below passes other
    // contents and a count of 3.
    for (const char* filler : {"TvPqManager::getCustGammaCurveData", "TvPqManager::getIpqCustGammaCurveData",
                               "TvPanelManager::getLocalDimmingData", "TvPqManager::getOption"}) {
        zpq::control::scriptFailure(filler);
    }
    ZPQSDK_VIDEO_COLOR_INFO_ST untouched[3] = {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}};
    EXPECT_FALSE(pq->getCustGammaCurveData(untouched));
    EXPECT_FALSE(pq->getIpqCustGammaCurveData(untouched, 3));
    EXPECT_EQ(untouched[0].red, 5);
    EXPECT_EQ(untouched[2].blue, 5);
    EXPECT_FALSE(panel->getLocalDimmingData(zones.data()));
    EXPECT_EQ(zones[0], 9);
    EXPECT_EQ(pq->getOption(1, 1, "", option), -1);
    EXPECT_STREQ(option, "scripted text");
}

TEST_F(ZpqManagers, RecordGettersAnswerTheirScriptInTheLibrarysFieldOrder) {
    auto* display = TvDisplayManager::getInstance();
    auto* pq = TvPqManager::GetInstance();
    zpq::control::scriptResult("TvDisplayManager::getWindowRect", "1,-2,3,4");
    zpq::control::scriptResult("TvDisplayManager::getOutputRegion(2)", "5,6,7,8");
    zpq::control::scriptResult("TvDisplayManager::getVgaParameter", "255,254,65535,65534");
    zpq::control::scriptResult("TvPqManager::getWhiteBalanceGain", "-1,-2,-3");
    zpq::control::scriptResult("TvPqManager::getWhiteBalanceOffset(0)", "4,5,6");
    zpq::control::scriptResult("TvPqManager::getColorSpaceData(0,1,2)", "7,8,9");
    // 300 does not fit in a byte: 300 - 256 = 44 is what the last point holds.
    zpq::control::scriptResult("TvPqManager::getPqFivePointCurve", "1,2,3,4,300");
    EXPECT_EQ(text(display->getWindowRect(0)), "{1,-2,3,4}");
    EXPECT_EQ(text(display->getOutputRegion(2)), "{5,6,7,8}");
    EXPECT_EQ(text(display->getOutputRegion(1)), "{0,0,0,0}") << "another call is not scripted";
    EXPECT_EQ(text(display->getVgaParameter(0)), "{255,254,65535,65534}");
    EXPECT_EQ(text(pq->getWhiteBalanceGain(3)), "{-1,-2,-3}");
    EXPECT_EQ(text(pq->getWhiteBalanceOffset(0)), "{4,5,6}");
    EXPECT_EQ(text(pq->getColorSpaceData(0, 1, 2)), "{7,8,9}");
    EXPECT_EQ(text(pq->getPqFivePointCurve(ZPQSDK_PQ_FIVE_POINT_TYPE(0))), "{1,2,3,4,44}")
        << "a byte keeps its low 8 bits";
    // Replaces the result scripted above. A record has no separate error value, so a failed read
    // gives zero in each field.
    zpq::control::scriptFailure("TvPqManager::getWhiteBalanceGain");
    EXPECT_EQ(text(pq->getWhiteBalanceGain(3)), "{0,0,0}");
}

TEST_F(ZpqManagers, ALutIsRecordedAsTheWholeBufferTheLibraryReads) {
    auto* pq = TvPqManager::GetInstance();
    // Eight words make 32 bytes, enough for the largest size below, 30. The last two words hold
    // the bytes 1 to 8 in little-endian order, so leftover bytes are easy to recognise.
    unsigned int buffer[8] = {1, 2, 3, 4294967295u, 5, 6, 0x04030201u, 0x08070605u};
    struct Case {
        int size;
        const char* lut;
    };
    // The size counts bytes, and 12 bytes form one entry of three words. 24 gives two entries; 30
    // gives the same two plus 6 leftover bytes listed after the plus sign; 11 is less than one
    // entry, so it is all leftover. Zero and negative sizes read nothing.
    const Case cases[] = {
        {24, "[{1,2,3},{4294967295,5,6}]"},
        {30, "[{1,2,3},{4294967295,5,6}]+[1,2,3,4,5,6]"},
        {11, "[]+[1,0,0,0,2,0,0,0,3,0,0]"},
        {0, "[]"},
        {-4, "[]"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(pq->set3DlutRGB(1, ZPQSDK_VIDEO_STATUS_T(2), c.size, buffer));
        EXPECT_EQ(zpq::control::calls().back(),
                  "TvPqManager::set3DlutRGB(1,2," + std::to_string(c.size) + "," + c.lut + ")");
    }
}

TEST_F(ZpqManagers, OptionTextsUpToTheBufferComeBackWhole) {
    auto* pq = TvPqManager::GetInstance();
    char buffer[ZPQSDK_OPTION_BUFFER_SIZE];
    // One less than the buffer size leaves room for the terminating zero.
    std::string longest(ZPQSDK_OPTION_BUFFER_SIZE - 1, 'a');
    EXPECT_TRUE(pq->setOption(3, 4, longest.c_str()));
    pq->getOption(3, 4, "", buffer);
    EXPECT_EQ(std::string(buffer), longest);
    EXPECT_TRUE(pq->setOption(3, 4, (longest + "bc").c_str()));
    pq->getOption(3, 4, "", buffer);
    EXPECT_EQ(std::string(buffer), longest) << "a longer text is cut to fit the buffer";
    // Option 5 was not set, and the buffer still holds the long text, so the empty result shows
    // that the getter overwrites it. Both numbers form the key.
    pq->getOption(3, 5, "", buffer);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ZpqManagers, CalibrationFilesLiveInTheirSlots) {
    auto* ddc = TvDDCManager::GetInstance();
    // The last argument is the length of the path: 5 for "a.cal", 6 for "/tmp/x" further down.
    EXPECT_EQ(ddc->importCalFile(0, "a.cal", 5), 0);
    EXPECT_EQ(ddc->importCalFile(2, "c.cal", 5), 0);
    EXPECT_EQ(ddc->importCalFile(4, "e.cal", 5), -1) << "only slots 0..3";
    EXPECT_EQ(ddc->getCalFileName(0), "a.cal");
    EXPECT_EQ(ddc->getCalFileName(1), "");
    EXPECT_EQ(ddc->exportCalFile(1, "/tmp/x", 6), -1) << "an empty slot cannot be exported";
    EXPECT_EQ(ddc->exportCalFile(2, "/tmp/x", 6), 0);
    EXPECT_EQ(ddc->deleteCalFile(2), 0);
    EXPECT_EQ(ddc->getCalFileName(2), "");
}

TEST_F(ZpqManagers, DumpWritesItsArgumentsToTheDescriptor) {
    int fds[2];
    // A pipe buffers this short line, so one thread can write it and then read it back.
    ASSERT_EQ(pipe(fds), 0);
    const char* args[] = {"pq", "all"};
    EXPECT_EQ(TvDumpManager::GetInstance()->onDump(fds[1], args, 2), 0);
    close(fds[1]);
    // Zero-filled and read with one byte to spare, so the text is terminated for the string
    // comparison.
    char text[64] = {};
    ASSERT_GT(read(fds[0], text, sizeof text - 1), 0);
    close(fds[0]);
    EXPECT_STREQ(text, "libzpq dump: pq all\n");
    EXPECT_EQ(zpq::control::calls().back(), "TvDumpManager::onDump(" + std::to_string(fds[1]) +
                                                ",[\"pq\",\"all\"],2)");
}

TEST_F(ZpqManagers, ResetForgetsKeptValues) {
    TvPqManager::GetInstance()->setHue(0, kApply, 5, kAct);
    // The same call the fixture makes between tests; if it left the 5 behind, values would leak
    // from one test into the next.
    zpq::control::reset();
    EXPECT_EQ(TvPqManager::GetInstance()->getHue(0), 0);
}

}  // namespace
