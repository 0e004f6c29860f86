// The operations whose shape is their own, called from another process through the client proxy
// and the service's dispatcher: record conversions, curve, zone, gamma and LUT buffers, option
// texts, calibration files, constant options, DDC registration and the operations without a
// library call. What the library saw comes from its record inside the service.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <climits>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <tvhost/runtime.h>
#include <tvhost/testing.h>
#include <ztv/describe.h>

#include "service_process.h"

namespace {

using namespace ::aidl::com::zep::tv::display;
using namespace ::aidl::com::zep::tv::pq;
using namespace ::ztv::kinds;
using ::ndk::ScopedAStatus;
using ::ztv::describe;
using ::ztv::testing::LogLine;
using Calls = std::vector<std::string>;

// Tests here drive the service through proxy_ and compare the library's call record with exact
// expected text, so a missing, extra, reordered or differently converted argument fails. A usual
// round clears the record, scripts the library's answers, takes a log mark, makes the call, then
// reads the record and the lines logged since the mark. Record and scripts live in the service
// process and pile up between calls, so cases sharing one test clear them first. Out parameters
// are often preset to the opposite of the expected value, which tells a written answer from an
// untouched one.
VideoColorInfo color(int32_t r, int32_t g, int32_t b) {
    VideoColorInfo c;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// Joins copies with commas and no brackets, the form the library's record uses inside a list:
// "{0,0,0}" three times gives "{0,0,0},{0,0,0},{0,0,0}", and zero times gives an empty text.
// Callers add the brackets.
std::string repeated(const std::string& element, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += (i ? "," : "") + element;
    return text;
}

// A local callback object that counts its events and ignores their contents, so a test can tell
// how often one client was reached, not with what.
class CountingClient : public BnTvPqCallback {
public:
    ScopedAStatus onEvent(int32_t, int32_t, const TvPqCallbackParameter&, bool* handled) override {
        ++events;
        *handled = true;
        return ScopedAStatus::ok();
    }
    // Atomic because an event arrives as an incoming binder call, on another thread than the test
    // body that reads the count.
    std::atomic<int> events{0};
};

class SpecialOperations : public ::ztv::testing::ServiceProcess {
protected:
    void SetUp() override {
        ServiceProcess::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, and control comes
        // back here. Without this check clearLibrary would go on to talk to a service that may not
        // have started.
        if (!HasFatalFailure()) clearLibrary();
    }
    // The service's lines since `mark`, as text.
    std::vector<std::string> linesSince(size_t mark) {
        std::vector<std::string> texts;
        for (const LogLine& line : serviceLog(mark)) texts.push_back(line.text);
        return texts;
    }
    // Takes the mark before the text, the reverse of logged. A priority of 0 accepts a line of
    // whatever priority.
    bool loggedSince(size_t mark, const std::string& needle, char priority = 0) {
        return logged(needle, mark, priority);
    }
};

// Shows the narrowing on the way in: value1 and value2 keep 16 bits (65541 becomes 5, -1 becomes
// 65535), value3 and value4 keep 8 (263 becomes 7). The record lists the fields in the library's
// memory order, the parcelable in its own, hence the different sequence.
TEST_F(SpecialOperations, VgaGeometryTakesTheLowBitsAndReadsZeroExtended) {
    VgaParameter vga;
    vga.value1 = 65536 + 5;
    vga.value2 = -1;
    vga.value3 = 256 + 7;
    vga.value4 = 1;
    bool ok = false;
    ASSERT_TRUE(proxy_->setVgaParameter(2, vga, 1, &ok).isOk());
    // Bytes 0 and 1 are value3 and value4, then the two 16-bit fields.
    EXPECT_EQ(calls(), Calls{"TvDisplayManager::setVgaParameter(2,{7,1,5,65535},1)"});
    clearLibrary();
    // All bits set is the telling input for the way back: sign extension would turn these fields
    // into -1, while zero extension gives 255 and 65535.
    script("TvDisplayManager::getVgaParameter", "255,255,65535,65535");
    VgaParameter read;
    ASSERT_TRUE(proxy_->getVgaParameter(2, &read).isOk());
    EXPECT_EQ(describe(read), "{65535,65535,255,255}") << "six 0xFF bytes";
}

// Points are cut to a byte without clamping: 300 becomes 44 (300 - 256), 256 becomes 0 and -1
// becomes 255. The read has no script, so it returns the bytes the library kept from the set,
// which proves that the narrowed values were stored.
TEST_F(SpecialOperations, FivePointCurvesKeepEachPointsLowByte) {
    VideoAdjustment curve;
    curve.point1 = 300;
    curve.point2 = 0;
    curve.point3 = 255;
    curve.point4 = 256;
    curve.point5 = -1;
    bool ok = false;
    ASSERT_TRUE(proxy_->setPQ5PointCurve(3, curve, &ok).isOk());
    EXPECT_EQ(calls(), Calls{"TvPqManager::setPqFivePointCurve(3,{44,0,255,0,255})"});
    VideoAdjustment read;
    ASSERT_TRUE(proxy_->getPQ5PointCurve(3, &read).isOk());
    EXPECT_EQ(describe(read), "{44,0,255,0,255}");
}

TEST_F(SpecialOperations, RectanglesAndColoursCrossUnchangedAndOverscanIgnoresItsThirdArgument) {
    WindowRect rect;
    rect.value1 = -1;
    rect.value2 = INT32_MAX;
    rect.value3 = INT32_MIN;
    rect.value4 = 4;
    bool ok = false;
    // Three different third arguments must leave three identical record lines, which shows that
    // the argument reaches neither the library call nor its result.
    for (int32_t unused : {0, 77, -1}) {
        ASSERT_TRUE(proxy_->setOverScanValue(1, rect, unused, &ok).isOk());
    }
    ASSERT_TRUE(proxy_->setDisplayWindow(2, rect, &ok).isOk());
    const std::string text = "{-1,2147483647,-2147483648,4}";
    EXPECT_EQ(calls(), (Calls{"TvDisplayManager::setOverScanValue(1," + text + ")",
                              "TvDisplayManager::setOverScanValue(1," + text + ")",
                              "TvDisplayManager::setOverScanValue(1," + text + ")",
                              "TvDisplayManager::setOutputRegion(2," + text + ")"}));
    // The rectangle set above holds non-zero fields, so an answer taken from the library or from a
    // saved copy would differ from these zeros.
    WindowRect overscan;
    ASSERT_TRUE(proxy_->getOverScanValue(1, &overscan).isOk());
    EXPECT_EQ(describe(overscan), "{0,0,0,0}") << "whatever was set";

    clearLibrary();
    // Colours stay signed 32-bit values here, unlike the gamma table and the LUT below, where -1
    // is recorded as 65535 and 4294967295.
    ASSERT_TRUE(proxy_->setWhiteBalanceGain(0, 1, color(-1, -2, -3), 2, &ok).isOk());
    ASSERT_TRUE(proxy_->setWhiteBalanceOffset(0, 1, color(INT32_MIN, 0, 9), 2, &ok).isOk());
    ASSERT_TRUE(proxy_->setColorSpaceData(0, 1, 2, color(-7, 8, -9), 3, 4, &ok).isOk());
    EXPECT_EQ(calls(), (Calls{"TvPqManager::setWhiteBalanceGain(0,1,{-1,-2,-3},2)",
                              "TvPqManager::setWhiteBalanceOffset(0,1,{-2147483648,0,9},2)",
                              "TvPqManager::setColorSpaceData(0,1,2,{-7,8,-9},3,4)"}));
}

// The count argument, not the list's length, decides how much is sent. A count within the list
// sends that many leading entries; a larger one is refused before the library is called.
TEST_F(SpecialOperations, CurveUploadsSendCountEntriesAndRefuseACountBeyondTheList) {
    const std::vector<VideoColorInfo> five = {color(1, 2, 3), color(4, 5, 6), color(7, 8, 9),
                                              color(-1, -2, -3), color(0, 0, 1)};
    struct Case {
        int32_t count;
        bool result;
        const char* entries;  // nullptr: no library call
    };
    // With five entries, 3 sends the first three and 5 sends them all. Zero and -1 still reach the
    // library, with an empty list. 6 is one past the end and INT32_MAX the extreme; both answer
    // false.
    const Case cases[] = {
        {3, true, "[{1,2,3},{4,5,6},{7,8,9}]"},
        {5, true, "[{1,2,3},{4,5,6},{7,8,9},{-1,-2,-3},{0,0,1}]"},
        {0, true, "[]"},
        {-1, true, "[]"},
        {6, false, nullptr},
        {INT32_MAX, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        clearLibrary();
        bool ok = !c.result;
        ASSERT_TRUE(proxy_->setCustGammaCurveData(1, five, c.count, 2, &ok).isOk());
        EXPECT_EQ(ok, c.result);
        bool ipq = !c.result;
        ASSERT_TRUE(proxy_->setIpqCustGammaCurveData(five, c.count, 2, &ipq).isOk());
        EXPECT_EQ(ipq, c.result);
        // The record shows the count as the caller gave it, so -1 appears as -1 beside the empty
        // list rather than as 0.
        const std::string count = std::to_string(c.count);
        Calls expected;
        if (c.entries != nullptr) {
            expected = {"TvPqManager::setCustGammaCurveData(1," + std::string(c.entries) + "," + count + ",2)",
                        "TvPqManager::setIpqCustGammaCurveData(" + std::string(c.entries) + "," + count + ",2)"};
        }
        EXPECT_EQ(calls(), expected);
    }
    // The library's own answer comes back.
    clearLibrary();
    // Uses a count that would be accepted, so the false can come only from the library's own
    // answer and not from the range check.
    fail("TvPqManager::setCustGammaCurveData");
    bool ok = true;
    ASSERT_TRUE(proxy_->setCustGammaCurveData(1, five, 2, 2, &ok).isOk());
    EXPECT_FALSE(ok);
}

// A download first asks for the point count, then hands the library a buffer of that many entries.
// The record prints the buffer as it was before the library wrote to it, so "{0,0,0}" three times
// proves that it was zeroed.
TEST_F(SpecialOperations, CurveDownloadsTakeThePointCountAndAZeroedBuffer) {
    struct Case {
        const char* points;
        const char* entries;  // scripted for the library to write
        Calls calls;          // after getCustGammaPoints()
        const char* result;
    };
    const std::string three = "[" + repeated("{0,0,0}", 3) + "]";
    // Counts of zero and below give an empty list without a data call, even though data is
    // scripted. With 3 points, the second function also passes the count to the library, while the
    // first passes the buffer alone.
    const Case cases[] = {
        {"0", "1,2,3", {}, "[]"},
        {"-5", "1,2,3", {}, "[]"},
        {"3", "1,2,3;-4,5,6;7,8,-9",
         {"TvPqManager::getCustGammaCurveData(" + three + ")",
          "TvPqManager::getIpqCustGammaCurveData(" + three + ",3)"},
         "[{1,2,3},{-4,5,6},{7,8,-9}]"},
        // More entries than one reply carries, or than any buffer holds: no buffer, no read.
        {"60000", "1,2,3", {}, "[]"},
        {"2147483647", "1,2,3", {}, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("points ") + c.points);
        clearLibrary();
        script("TvPqManager::getCustGammaPoints", c.points);
        script("TvPqManager::getCustGammaCurveData", c.entries);
        script("TvPqManager::getIpqCustGammaCurveData", c.entries);
        VciList curve, ipq;
        ASSERT_TRUE(proxy_->getCustGammaCurveData(&curve).isOk());
        ASSERT_TRUE(proxy_->getIpqCustGammaCurveData(&ipq).isOk());
        EXPECT_EQ(describe(curve), c.result);
        EXPECT_EQ(describe(ipq), c.result);
        // Each download asks for the point count anew rather than reusing the first answer, so the
        // count query appears twice. A row's calls must be empty or hold both data calls, in this
        // order, because index 1 is read whenever the vector is not empty.
        Calls expected = {"TvPqManager::getCustGammaPoints()"};
        if (!c.calls.empty()) expected.push_back(c.calls[0]);
        expected.push_back("TvPqManager::getCustGammaPoints()");
        if (!c.calls.empty()) expected.push_back(c.calls[1]);
        EXPECT_EQ(calls(), expected);
    }
}

// The product of two library answers sizes both the buffer and the reply, so rows, columns and
// product are checked before the data call. A refused size still answers an ok status, with an
// empty list.
TEST_F(SpecialOperations, LocalDimmingDataIsRowsTimesColumnsValuesThatFitOneReply) {
    struct Case {
        const char* rows;
        const char* columns;
        int64_t values;  // -1: no data call
    };
    // Several rows are chosen to slip past a weaker check. -2 x -3 gives a plausible 6; 65536 x
    // 32769 is 2147549184, which is negative as a signed 32-bit value; 65536 x 65536 wraps to 0.
    // The largest accepted list, 262128 values of four bytes, is 1048512 bytes, 64 short of 1 MiB.
    const Case cases[] = {
        {"4", "3", 12},
        {"0", "3", -1},
        {"3", "0", -1},
        {"-2", "-3", -1},          // a positive product of two negative counts
        {"65536", "32769", -1},    // above 2^31 values
        {"65536", "65536", -1},    // 2^32: zero in 32 bits
        {"1000", "1000", -1},      // four million bytes: more than one reply carries
        {"262128", "1", 262128},   // the largest list one reply carries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " x " + c.columns);
        clearLibrary();
        script("TvPanelManager::getLocalDimmingRow", c.rows);
        script("TvPanelManager::getLocalDimmingCol", c.columns);
        // Starts with one element, so the check for an empty list fails if the call leaves the
        // output untouched.
        IntList zones{-1};
        ASSERT_TRUE(proxy_->getLocalDimmingData(&zones).isOk());
        Calls record = calls();
        // Fatal, because the two lines after it index the record; a shorter record would be read
        // past its end.
        ASSERT_GE(record.size(), 2u);
        EXPECT_EQ(record[0], "TvPanelManager::getLocalDimmingRow()");
        EXPECT_EQ(record[1], "TvPanelManager::getLocalDimmingCol()");
        if (c.values < 0) {
            EXPECT_TRUE(zones.empty());
            EXPECT_EQ(record.size(), 2u) << "no data call";
            continue;
        }
        ASSERT_EQ(record.size(), 3u);
        // The library saw a zeroed buffer of that many values; it wrote value i for zone i.
        EXPECT_EQ(record[2], "TvPanelManager::getLocalDimmingData([" + repeated("0", int(c.values)) + "])");
        ASSERT_EQ(int64_t(zones.size()), c.values);
        // With no data scripted, the last value equals its own index: 4 x 3 zones end in 11. A
        // reply that was cut short or shifted would end differently.
        EXPECT_EQ(zones.back(), c.values - 1);
    }
    // The order is the library's buffer order.
    clearLibrary();
    // The scripted values are neither sorted nor equal to their indexes, so reordering or
    // transposing rows and columns would show. The -11 shows that values keep their sign.
    script("TvPanelManager::getLocalDimmingRow", "4");
    script("TvPanelManager::getLocalDimmingCol", "3");
    script("TvPanelManager::getLocalDimmingData", "5;4;3;2;1;0;-11;10;9;8;7;6");
    IntList zones;
    ASSERT_TRUE(proxy_->getLocalDimmingData(&zones).isOk());
    EXPECT_EQ(zones, (IntList{5, 4, 3, 2, 1, 0, -11, 10, 9, 8, 7, 6}));
    // An unrelated call after all the extreme sizes shows that none of them brought the service
    // process down.
    int32_t brightness = 0;
    EXPECT_TRUE(proxy_->getBrightness(0, &brightness).isOk()) << "the service still serves";
}

// The count must lie in 1 to 256, whatever the list holds. Unlike the curve uploads, a count
// beyond the list is accepted: 10 with four entries sends the four that exist. Each colour
// component goes into its own array and keeps its low 16 bits, so 65545 becomes 9 and -1 becomes
// 65535.
TEST_F(SpecialOperations, GammaTablesTakeOneToTwoHundredFiftySixEntries) {
    const std::vector<VideoColorInfo> four = {color(65536 + 9, 2, 3), color(4, 5, 6),
                                              color(7, 8, 9), color(10, 11, -1)};
    struct Case {
        int32_t count;
        const char* record;  // nullptr: refused
    };
    const Case cases[] = {
        {0, nullptr},
        {257, nullptr},
        {-1, nullptr},
        {3, "{r=[9,4,7],g=[2,5,8],b=[3,6,9]}"},
        {10, "{r=[9,4,7,10],g=[2,5,8,11],b=[3,6,9,65535]}"},
    };
    for (const Case& c : cases) {
        // Runs each count with two values of the first argument and expects the same outcome,
        // since that argument has no effect.
        for (int32_t unused : {0, 99}) {
            SCOPED_TRACE("count " + std::to_string(c.count) + " a1 " + std::to_string(unused));
            clearLibrary();
            // Taken after clearLibrary and right before the call, so that the count of exactly one
            // line covers this call alone.
            size_t mark = ::ztv::testing::logMark();
            bool ok = c.record == nullptr;
            ASSERT_TRUE(proxy_->setGammaData(unused, four, c.count, &ok).isOk());
            EXPECT_EQ(ok, c.record != nullptr);
            std::vector<LogLine> lines = serviceLog(mark);
            ASSERT_EQ(lines.size(), 1u);
            if (c.record == nullptr) {
                EXPECT_TRUE(calls().empty());
                EXPECT_EQ(lines[0].priority, 'E');
                // rfind with position 0 matches at the start of the text only, so this tests for a
                // prefix.
                EXPECT_EQ(lines[0].text.rfind("enter setGammaData ", 0), 0u) << lines[0].text;
                EXPECT_NE(lines[0].text.find(" length out of range, return!"), std::string::npos);
            } else {
                EXPECT_EQ(calls(), Calls{"TvPqManager::setGammaDirectly(" + std::string(c.record) + ")"});
                EXPECT_EQ(lines[0].text.rfind("exit setGammaData ", 0), 0u) << lines[0].text;
            }
        }
    }
    clearLibrary();
    // The upper bound with every slot in use. The channels cover separate ranges (red 1 to 256,
    // green 1000 to 1255, blue 65280 to 65535), so swapped channels would show, as would values
    // cut to 8 bits.
    std::vector<VideoColorInfo> full;
    for (int i = 0; i < 256; ++i) full.push_back(color(i + 1, 1000 + i, 65535 - i));
    bool ok = false;
    ASSERT_TRUE(proxy_->setGammaData(0, full, 256, &ok).isOk());
    std::string red, green, blue;
    for (int i = 0; i < 256; ++i) {
        red += (i ? "," : "") + std::to_string(i + 1);
        green += (i ? "," : "") + std::to_string(1000 + i);
        blue += (i ? "," : "") + std::to_string(65535 - i);
    }
    EXPECT_EQ(calls(), Calls{"TvPqManager::setGammaDirectly({r=[" + red + "],g=[" + green + "],b=[" +
                             blue + "]})"});
}

// The size is in bytes and is passed on unchanged, while the list only fills the buffer. One entry
// takes 12 bytes, three unsigned 32-bit values, which is why -1 reads back as 4294967295.
TEST_F(SpecialOperations, LutUploadsPassTheirSizeAndZeroTheBytesNoEntryFills) {
    const std::vector<VideoColorInfo> three = {color(1, 2, 3), color(-1, 5, 6), color(7, 8, 9)};
    struct Case {
        int32_t size;
        const char* lut;
    };
    // 24 bytes hold two entries. 30 hold two and leave 6 zero bytes, because a part of an entry is
    // not written. 11 hold none and stay zero throughout. 48 have room for four entries but the
    // list has three, so the fourth is zero. Size 0 still makes the library call.
    const Case cases[] = {
        {24, "[{1,2,3},{4294967295,5,6}]"},
        {30, "[{1,2,3},{4294967295,5,6}]+[0,0,0,0,0,0]"},
        {11, "[]+[0,0,0,0,0,0,0,0,0,0,0]"},
        {48, "[{1,2,3},{4294967295,5,6},{7,8,9},{0,0,0}]"},
        {0, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        clearLibrary();
        size_t mark = ::ztv::testing::logMark();
        bool ok = false;
        ASSERT_TRUE(proxy_->set3DlutRGB(4, 5, c.size, three, &ok).isOk());
        EXPECT_TRUE(ok);
        EXPECT_EQ(calls(), Calls{"TvPqManager::set3DlutRGB(4,5," + std::to_string(c.size) + "," + c.lut + ")"});
        EXPECT_TRUE(loggedSince(mark, "exit set3DlutRGB "));
    }
    // Negative sizes are refused before the library is called. The failure line is the only one
    // logged, so this path has no exit line, unlike the accepted sizes above.
    for (int32_t size : {-4, INT32_MIN}) {
        SCOPED_TRACE("size " + std::to_string(size));
        clearLibrary();
        size_t mark = ::ztv::testing::logMark();
        bool ok = true;
        ASSERT_TRUE(proxy_->set3DlutRGB(4, 5, size, three, &ok).isOk());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(calls().empty());
        std::vector<std::string> lines = linesSince(mark);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("pdata  malloc fail !!! set3DlutRGB ", 0), 0u) << lines[0];
    }
}

// The scripted texts stay in force until replaced, so each later script call overrides the one
// before it. The call answers an ok status even where the library fails, and the text alone shows
// the outcome.
TEST_F(SpecialOperations, OptionReadsReturnTheLibrarysTextUpToItsEnd) {
    std::string text;
    // The library writes nothing: the zeroed buffer reads as the empty text.
    fail("TvPqManager::getOption");
    ASSERT_TRUE(proxy_->getOption(7, 8, "key", &text).isOk());
    EXPECT_EQ(text, "");
    EXPECT_EQ(calls(), Calls{"TvPqManager::getOption(7,8,\"key\")"});
    // 1023 bytes and the ending zero make 1024. The whole text must come back, with no last
    // character lost to the terminator.
    const std::string longest(1023, 'v');
    script("TvPqManager::getOption", longest);
    ASSERT_TRUE(proxy_->getOption(7, 8, "", &text).isOk());
    EXPECT_EQ(text, longest);
    // The first character takes three bytes in UTF-8, so this shows that bytes above 127 cross
    // both processes unchanged.
    script("TvPqManager::getOption", "\xE2\x82\xAC uro");
    ASSERT_TRUE(proxy_->getOption(7, 8, "", &text).isOk());
    EXPECT_EQ(text, "\xE2\x82\xAC uro");
}

// Slots 0 to 3 are all asked for, in order. Slot 1 is left unscripted between two named ones to
// show that a gap neither ends the scan nor leaves an empty element in the result; slot 3 shows
// the same at the end.
TEST_F(SpecialOperations, TheCalibrationListSkipsEmptySlots) {
    script("TvDDCManager::getCalFileName(0)", "a.cal");
    script("TvDDCManager::getCalFileName(2)", "c.cal");
    StrList files;
    ASSERT_TRUE(proxy_->getCalFileList(&files).isOk());
    EXPECT_EQ(files, (StrList{"a.cal", "c.cal"}));
    EXPECT_EQ(calls(), (Calls{"TvDDCManager::getCalFileName(0)", "TvDDCManager::getCalFileName(1)",
                              "TvDDCManager::getCalFileName(2)", "TvDDCManager::getCalFileName(3)"}));
}

// Registering a client switches the option on and answers with the library's result. Unregistering
// when no client is held makes no library call and answers false. The same client serves both
// rows, and the second row still starts from an empty list, so the two options keep separate
// lists.
TEST_F(SpecialOperations, ConstantOptionsAreHeldOnByTheirClients) {
    auto client = ::ndk::SharedRefBase::make<CountingClient>();
    struct Case {
        const char* name;
        ScopedAStatus (ITvDisplayManagerService::*registration)(bool, const PqCb&, bool*);
        const char* option;
    };
    // The option text does double duty: it is the script target that makes this exact call fail,
    // and the line expected in the record.
    const Case cases[] = {
        {"setBacklightConstantCallback", &ITvDisplayManagerService::setBacklightConstantCallback,
         "TvPqManager::setOption(2,0,\"1\")"},
        {"setMuteConstantCallback", &ITvDisplayManagerService::setMuteConstantCallback,
         "TvPqManager::setOption(2,1,\"1\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        size_t mark = ::ztv::testing::logMark();
        bool ok = true;
        ASSERT_TRUE(((*proxy_).*c.registration)(false, client, &ok).isOk());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(calls().empty());
        std::vector<std::string> lines = linesSince(mark);
        ASSERT_EQ(lines.size(), 1u) << "nothing added to the list";
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(std::string("exit ") + c.name +
                                                          " [0-9]+,no callbacks are added")))
            << lines[0];

        mark = ::ztv::testing::logMark();
        // Makes the option call fail, so the false below comes from the library. The logged length
        // of 1 shows that the client is added to the list all the same.
        script(c.option, "false");
        ok = true;
        ASSERT_TRUE(((*proxy_).*c.registration)(true, client, &ok).isOk());
        EXPECT_FALSE(ok) << "the option call's answer";
        EXPECT_EQ(calls(), Calls{c.option});
        EXPECT_TRUE(loggedSince(mark, "mCallbackList length is 1"));
        EXPECT_FALSE(loggedSince(mark, std::string("exit ") + c.name));
    }
}

// The client has to be another process, because the service must see its binder die while the test
// lives on.
TEST_F(SpecialOperations, AConstantClientThatDiesSwitchesItsOptionOff) {
    std::string output = tvhost::runtimePath("constant_client.out");
    pid_t client = ::ztv::testing::spawnTo("tvdisplay_client setMuteConstantCallback true listener", output);
    // The client prints its result after the registration has returned. Waiting for that text
    // makes sure that the kill cannot come before the service holds the client.
    ASSERT_TRUE(::tvhost::testing::waitFor([&] { return ::ztv::testing::readFile(output) == "true\n"; }))
        << ::ztv::testing::readFile(output);
    EXPECT_EQ(calls(), Calls{"TvPqManager::setOption(2,1,\"1\")"});
    // SIGKILL cannot be handled, so the client has no chance to unregister itself; the switch to
    // "0" must come from the service noticing the death.
    tvhost::testing::killAndWait(client, SIGKILL);
    // The death notice arrives some time after the process has ended, so the second call is waited
    // for rather than read at once.
    ASSERT_TRUE(::tvhost::testing::waitFor([this] { return calls().size() == 2; }));
    EXPECT_EQ(calls()[1], "TvPqManager::setOption(2,1,\"0\")");
}

// The service registers its own entry point with the library on each add, and then passes an event
// on to its list of clients. Two registrations must still give each client one event, not two.
TEST_F(SpecialOperations, DdcEventsReachEachListEntryOnceHoweverOftenTheEntryPointIsRegistered) {
    auto first = ::ndk::SharedRefBase::make<CountingClient>();
    auto second = ::ndk::SharedRefBase::make<CountingClient>();
    int32_t result = -1;
    ASSERT_TRUE(proxy_->addDDCCallback(first, &result).isOk());
    EXPECT_EQ(result, 0);
    result = -1;
    ASSERT_TRUE(proxy_->addDDCCallback(second, &result).isOk());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(calls(), (Calls{"TvDDCManager::addCallback()", "TvDDCManager::addCallback()"}))
        << "registered on every add";
    // The counts are read right after the reply without waiting, so the test relies on the event
    // having reached the clients by the time the library answers.
    EXPECT_EQ(library("event ddc 1 7 5"), "ok\n");
    EXPECT_EQ(first->events.load(), 1);
    EXPECT_EQ(second->events.load(), 1);

    clearLibrary();
    result = -1;
    ASSERT_TRUE(proxy_->removeDDCCallback(second, &result).isOk());
    EXPECT_EQ(result, 0);
    // Removing a client that is no longer in the list answers 0 as well, so the result does not
    // tell whether something was removed. The counts after the next event do: first goes to 2
    // while second stays at 1.
    ASSERT_TRUE(proxy_->removeDDCCallback(second, &result).isOk());
    EXPECT_EQ(result, 0) << "whatever the list did";
    EXPECT_TRUE(calls().empty()) << "removal makes no library call";
    EXPECT_EQ(library("event ddc 1 7 5"), "ok\n");
    EXPECT_EQ(first->events.load(), 2);
    EXPECT_EQ(second->events.load(), 1);

    // A null client is refused by the list, and the entry point is registered all the same.
    ASSERT_TRUE(proxy_->addDDCCallback(nullptr, &result).isOk());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(calls(), Calls{"TvDDCManager::addCallback()"});
}

// These results do reflect the list, unlike the DDC calls. The flag is set back to true before
// each expected refusal, and it is already false before the last add, so each answer must have
// been written by its own call.
TEST_F(SpecialOperations, NullOrUnknownClientsAreRefused) {
    auto stranger = ::ndk::SharedRefBase::make<CountingClient>();
    bool ok = true;
    ASSERT_TRUE(proxy_->setCallback(nullptr, &ok).isOk());
    EXPECT_FALSE(ok);
    ok = true;
    ASSERT_TRUE(proxy_->addCallback(nullptr, &ok).isOk());
    EXPECT_FALSE(ok);
    ok = true;
    ASSERT_TRUE(proxy_->removeCallback(stranger, &ok).isOk());
    EXPECT_FALSE(ok) << "never added";
    ASSERT_TRUE(proxy_->addCallback(stranger, &ok).isOk());
    EXPECT_TRUE(ok);
    EXPECT_TRUE(calls().empty());
}

TEST_F(SpecialOperations, OperationsWithoutALibraryCallAnswerTheirFixedResultAndLog) {
    struct Case {
        const char* name;
        std::function<ScopedAStatus(ITvDisplayManagerService&, std::string*)> call;
        std::string result;
    };
    // Turns results of different types into text, so that all rows can share one expected column.
    auto described = [](auto value) { return describe(value); };
    // The scalar and string rows start from a value other than the fixed answer (-1, true or "x"),
    // so a call that writes nothing fails. The two info records are compared with
    // default-constructed ones.
    const Case cases[] = {
        {"getTvInputVideoInfo",
         [&](ITvDisplayManagerService& s, std::string* r) {
             TvInputVideoInfo info;
             auto status = s.getTvInputVideoInfo(1, &info);
             *r = described(info);
             return status;
         },
         describe(TvInputVideoInfo())},
        {"getOverScanValue",
         [&](ITvDisplayManagerService& s, std::string* r) {
             WindowRect rect;
             auto status = s.getOverScanValue(1, &rect);
             *r = described(rect);
             return status;
         },
         "{0,0,0,0}"},
        {"autoPcAdjust",
         [&](ITvDisplayManagerService& s, std::string* r) {
             int32_t value = -1;
             auto status = s.autoPcAdjust(1, 2, &value);
             *r = described(value);
             return status;
         },
         "0"},
        {"setMethod",
         [&](ITvDisplayManagerService& s, std::string* r) {
             bool value = true;
             auto status = s.setMethod(1, "name", "value", &value);
             *r = described(value);
             return status;
         },
         "false"},
        {"getMethod",
         [&](ITvDisplayManagerService& s, std::string* r) {
             std::string value = "x";
             auto status = s.getMethod(1, "name", &value);
             *r = described(value);
             return status;
         },
         "\"\""},
        {"getSignalInfo",
         [&](ITvDisplayManagerService& s, std::string* r) {
             int32_t value = -1;
             auto status = s.getSignalInfo(1, &value);
             *r = described(value);
             return status;
         },
         "0"},
        {"getTvVideoInfo",
         [&](ITvDisplayManagerService& s, std::string* r) {
             TvVideoInfo info;
             auto status = s.getTvVideoInfo(1, &info);
             *r = described(info);
             return status;
         },
         describe(TvVideoInfo())},
    };
    // Something set first, so that a row answering the library's value would show.
    WindowRect rect;
    rect.value1 = 9;
    bool ok = false;
    ASSERT_TRUE(proxy_->setOverScanValue(1, rect, 0, &ok).isOk());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLibrary();
        size_t mark = ::ztv::testing::logMark();
        std::string result;
        ASSERT_TRUE(c.call(*proxy_, &result).isOk());
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(calls().empty());
        std::vector<std::string> lines = linesSince(mark);
        ASSERT_EQ(lines.size(), 1u);
        // The whole line must match: the name, one space and digits, with nothing after them. As
        // it is also the only line, these operations log nothing on entry.
        EXPECT_TRUE(std::regex_match(lines[0], std::regex(std::string("exit ") + c.name + " [0-9]+")))
            << lines[0];
    }
}

// Looks at the last line alone, so a row may log other lines before it. Results are not checked;
// the point is that refused calls end with the same line as accepted ones.
TEST_F(SpecialOperations, HandWrittenRowsEndWithTheirExitLine) {
    auto client = ::ndk::SharedRefBase::make<CountingClient>();
    const std::vector<VideoColorInfo> one = {color(1, 2, 3)};
    struct Case {
        const char* name;
        std::function<ScopedAStatus(ITvDisplayManagerService&)> call;
    };
    bool ok = false;
    int32_t number = 0;
    VciList curve;
    IntList zones;
    StrList files;
    std::string text;
    // Order matters for the callback rows: the client is added before it is removed. Two rows are
    // refusals on purpose, setCallback with null and setIpqCustGammaCurveData with a count of 2
    // for one entry. The lambdas write to the locals above by reference, which is why those are
    // declared outside the loop.
    const Case cases[] = {
        {"setCallback", [&](ITvDisplayManagerService& s) { return s.setCallback(nullptr, &ok); }},
        {"addCallback", [&](ITvDisplayManagerService& s) { return s.addCallback(client, &ok); }},
        {"removeCallback", [&](ITvDisplayManagerService& s) { return s.removeCallback(client, &ok); }},
        {"setCustGammaCurveData",
         [&](ITvDisplayManagerService& s) { return s.setCustGammaCurveData(0, one, 1, 0, &ok); }},
        {"getCustGammaCurveData", [&](ITvDisplayManagerService& s) { return s.getCustGammaCurveData(&curve); }},
        {"setIpqCustGammaCurveData",
         [&](ITvDisplayManagerService& s) { return s.setIpqCustGammaCurveData(one, 2, 0, &ok); }},
        {"getIpqCustGammaCurveData",
         [&](ITvDisplayManagerService& s) { return s.getIpqCustGammaCurveData(&curve); }},
        {"getLocalDimmingData", [&](ITvDisplayManagerService& s) { return s.getLocalDimmingData(&zones); }},
        {"addDDCCallback", [&](ITvDisplayManagerService& s) { return s.addDDCCallback(client, &number); }},
        {"removeDDCCallback",
         [&](ITvDisplayManagerService& s) { return s.removeDDCCallback(client, &number); }},
        {"getCalFileList", [&](ITvDisplayManagerService& s) { return s.getCalFileList(&files); }},
        {"getOption", [&](ITvDisplayManagerService& s) { return s.getOption(1, 2, "x", &text); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t mark = ::ztv::testing::logMark();
        ASSERT_TRUE(c.call(*proxy_).isOk());
        std::vector<LogLine> lines = serviceLog(mark);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().priority, 'I');
        EXPECT_TRUE(std::regex_match(lines.back().text, std::regex(std::string("exit ") + c.name + " [0-9]+")))
            << lines.back().text;
    }
}

}  // namespace
