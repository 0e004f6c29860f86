// What the operations hand the picture-quality library and what they answer, over the stand-in.
#include <gtest/gtest.h>

#include <log/log_capture.h>

#include <ztv/describe.h>

#include "TvDisplayManager.h"
#include "TvDisplayManagerServer.h"
#include "zpq/control.h"

namespace {

using namespace ::aidl::com::zep::tv::display;
using namespace ::aidl::com::zep::tv::pq;
using ::ztv::TvDisplayManagerServer;

// Serves only as a client identity to register. It answers ok and leaves the bool unwritten, so it
// doesn't suit a test that checks handling of an event.
class BnTvPqCallbackForTest : public BnTvPqCallback {
    ::ndk::ScopedAStatus onEvent(int32_t, int32_t, const TvPqCallbackParameter&, bool*) override {
        return ::ndk::ScopedAStatus::ok();
    }
};

// Calls the server object directly, with no parcel or second process between. The state behind
// zpq::control is shared by all tests in the process, so it is reset before and after each one.
class Operations : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset precedes the making of the server. A test that expects an empty call record
        // without clearing it also relies on the constructor making no library call.
        zpq::control::reset();
        server = ::ndk::SharedRefBase::make<TvDisplayManagerServer>();
    }
    void TearDown() override { zpq::control::reset(); }
    // Answers an empty text when nothing was recorded, so a missing call shows up as a failed
    // comparison instead of a read from an empty vector.
    std::string lastCall() {
        auto calls = zpq::control::calls();
        return calls.empty() ? "" : calls.back();
    }
    static VideoColorInfo color(int32_t r, int32_t g, int32_t b) {
        VideoColorInfo c;
        c.red = r;
        c.green = g;
        c.blue = b;
        return c;
    }
    std::shared_ptr<TvDisplayManagerServer> server;
    tvhost::log::Capture log;
};

TEST_F(Operations, ForwardingRowsPassTheirArgumentsAndAnswerTheLibrarysResult) {
    bool ok = false;
    int32_t value = 0;
    // The library takes the first argument as an unsigned 32-bit number, so -1 is recorded as 2^32
    // - 1 = 4294967295. The getter below passes the same -1 and finds the 5 stored under it.
    server->setHDRToneMappingAdjust(-1, 1, 5, 2, &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setToneMappingAdjust(4294967295,1,5,2)");
    server->getHDRToneMappingAdjust(-1, &value);
    EXPECT_EQ(value, 5);
    server->setStrOnoff(true, &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setStrOnOff(1)");
    server->setCountry("DE", &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setCountry(\"DE\")");
    // The operation and the library function spell the name differently, and both spellings must
    // stay as they are for the call and the record to match.
    server->getGamePicutreModeType(3, &value);
    EXPECT_EQ(lastCall(), "TvPqManager::getGamePictureModeType(3)");
    // The scripted text becomes the answer of the named library function. Here it is a negative
    // value, which must not be replaced by a default.
    zpq::control::scriptResult("TvPqManager::getContrast", "-1");
    server->getContrast(0, &value);
    EXPECT_EQ(value, -1) << "a failing getter's int comes back as it is";
    EXPECT_TRUE(log.contains("exit getContrast"));
}

TEST_F(Operations, RecordsConvertBetweenTheParcelablesAndTheLibrary) {
    bool ok = false;
    VgaParameter vga;
    // The library's record has another order and narrower fields: value3 and value4 come first in
    // 8 bits, then value1 and value2 in 16 bits. So 65536 + 5 is cut to 5 and 256 + 7 to 7, which
    // gives {7,1,5,9}.
    vga.value1 = 65536 + 5;
    vga.value2 = 9;
    vga.value3 = 256 + 7;
    vga.value4 = 1;
    server->setVgaParameter(0, vga, 1, &ok);
    EXPECT_EQ(lastCall(), "TvDisplayManager::setVgaParameter(0,{7,1,5,9},1)");
    // Goes round the server to store the largest value of each field. They must come back as 65535
    // and 255, not -1, so the way back has to widen them as unsigned.
    TvDisplayManager::getInstance()->setVgaParameter(1, {0xFF, 0xFF, 0xFFFF, 0xFFFF}, ZPQSDK_ACT_APPLY);
    VgaParameter read;
    server->getVgaParameter(1, &read);
    EXPECT_EQ(::ztv::describe(read), "{65535,65535,255,255}");

    VideoAdjustment curve;
    // Each point is cut to 8 bits: 300 - 256 = 44, 256 becomes 0 and -1 becomes 255. The getter
    // then returns the cut values, not the ones that were sent.
    curve.point1 = 300;
    curve.point2 = 0;
    curve.point3 = 255;
    curve.point4 = 256;
    curve.point5 = -1;
    server->setPQ5PointCurve(2, curve, &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setPqFivePointCurve(2,{44,0,255,0,255})");
    VideoAdjustment readCurve;
    server->getPQ5PointCurve(2, &readCurve);
    EXPECT_EQ(::ztv::describe(readCurve), "{44,0,255,0,255}");

    // Unlike the curve points, colour components keep their full signed value, so -1 and -2 arrive
    // unchanged.
    server->setWhiteBalanceGain(0, 1, color(-1, -2, 3), 0, &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setWhiteBalanceGain(0,1,{-1,-2,3},0)");

    WindowRect rect;
    rect.value1 = 1;
    rect.value4 = 4;
    // The last argument does not reach the library: 0 and 77 must leave the same recorded call.
    for (int32_t unused : {0, 77}) {
        server->setOverScanValue(3, rect, unused, &ok);
        EXPECT_EQ(lastCall(), "TvDisplayManager::setOverScanValue(3,{1,0,0,4})");
    }
    WindowRect overscan;
    // The getter answers zeros although {1,0,0,4} has just been set for the same input.
    server->getOverScanValue(3, &overscan);
    EXPECT_EQ(::ztv::describe(overscan), "{0,0,0,0}") << "whatever was set";
}

TEST_F(Operations, RowsWithoutALibraryCallAnswerTheirInitialValues) {
    TvInputVideoInfo input;
    TvVideoInfo video;
    int32_t value = 7;
    bool ok = true;
    std::string text = "x";
    text.clear();
    server->getTvInputVideoInfo(0, &input);
    server->getTvVideoInfo(0, &video);
    value = 0;
    server->autoPcAdjust(1, 2, &value);
    server->getSignalInfo(0, &value);
    // The outputs hold zero and false before these calls. An operation passes whether it leaves
    // its output alone or writes the same value.
    ok = false;
    server->setMethod(0, "a", "b", &ok);
    server->getMethod(0, "a", &text);
    EXPECT_EQ(input, TvInputVideoInfo());
    EXPECT_EQ(video, TvVideoInfo());
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, "");
    // Covers all six operations at once, since the record has been empty since SetUp.
    EXPECT_TRUE(zpq::control::calls().empty());
    for (const char* name : {"getTvInputVideoInfo", "getTvVideoInfo", "autoPcAdjust", "getSignalInfo",
                             "setMethod", "getMethod"}) {
        EXPECT_TRUE(log.contains(std::string("exit ") + name)) << name;
    }
}

TEST_F(Operations, CurveUploadsReadNoElementBeyondTheList) {
    bool ok = false;
    std::vector<VideoColorInfo> five = {color(1, 1, 1), color(2, 2, 2), color(3, 3, 3),
                                        color(4, 4, 4), color(5, 5, 5)};
    // The count, not the size of the list, decides how much is uploaded: 3 of the 5 colours are
    // passed on.
    server->setCustGammaCurveData(0, five, 3, 1, &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setCustGammaCurveData(0,[{1,1,1},{2,2,2},{3,3,3}],3,1)");
    // Zero is a valid count here. The library is still called, with an empty list.
    server->setCustGammaCurveData(0, five, 0, 1, &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setCustGammaCurveData(0,[],0,1)");
    // Clearing the record makes the emptiness check below speak of the refused upload alone.
    // Setting `ok` to true shows that the false comes from the operation.
    zpq::control::clearCalls();
    ok = true;
    server->setIpqCustGammaCurveData({color(9, 9, 9)}, 2, 1, &ok);
    EXPECT_FALSE(ok) << "a count beyond the list is refused";
    EXPECT_TRUE(zpq::control::calls().empty());
    // The count must be compared with the list before any buffer is sized from it; INT32_MAX would
    // otherwise ask for a huge allocation.
    server->setCustGammaCurveData(0, five, INT32_MAX, 1, &ok);
    EXPECT_FALSE(ok) << "and sizes no buffer";
    // A count equal to the list's size is the largest one accepted. These two colours are also
    // what getIpqCustGammaCurveData reads back below.
    server->setIpqCustGammaCurveData({color(9, 9, 9), color(8, 8, 8)}, 2, 1, &ok);
    EXPECT_TRUE(ok);

    std::vector<VideoColorInfo> read;
    // Both curve getters size their answer by this scripted point count: 0 gives an empty list, 2
    // gives two colours.
    zpq::control::scriptResult("TvPqManager::getCustGammaPoints", "0");
    server->getCustGammaCurveData(&read);
    EXPECT_TRUE(read.empty());
    zpq::control::scriptResult("TvPqManager::getCustGammaPoints", "2");
    server->getIpqCustGammaCurveData(&read);
    EXPECT_EQ(::ztv::describe(read), "[{9,9,9},{8,8,8}]");
}

TEST_F(Operations, LocalDimmingDataIsRowsTimesColumnsValues) {
    std::vector<int32_t> zones;
    // 4 rows by 3 columns make 12 zones, which come back numbered 0 to 11.
    zpq::control::scriptResult("TvPanelManager::getLocalDimmingRow", "4");
    zpq::control::scriptResult("TvPanelManager::getLocalDimmingCol", "3");
    server->getLocalDimmingData(&zones);
    EXPECT_EQ(zones, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // The column count is still 3, so the products are 0 and -6. Neither may be used as a list
    // size. The list is emptied first, so leftovers of the previous call can't hide an added
    // value.
    for (const char* rows : {"0", "-2"}) {
        zones.clear();
        zpq::control::scriptResult("TvPanelManager::getLocalDimmingRow", rows);
        server->getLocalDimmingData(&zones);
        EXPECT_TRUE(zones.empty()) << rows;
    }
}

TEST_F(Operations, GammaTablesTakeOneToTwoHundredFiftySixEntries) {
    bool ok = true;
    // 0 and 257 lie just outside the accepted range, and -1 checks that a negative count is not
    // taken for a large unsigned one. None of them may reach the library.
    for (int32_t count : {0, 257, -1}) {
        zpq::control::clearCalls();
        server->setGammaData(0, {color(1, 2, 3)}, count, &ok);
        EXPECT_FALSE(ok) << count;
        EXPECT_TRUE(zpq::control::calls().empty()) << count;
    }
    EXPECT_TRUE(log.contains("enter setGammaData") && log.contains("length out of range, return!"));
    // The colours are turned into one table per channel: the reds 9, 4 and 7 form r. 65536 + 9 is
    // cut to 9, the fourth colour lies beyond the count of 3, and the first argument, 99, is not
    // passed on.
    server->setGammaData(99, {color(65536 + 9, 2, 3), color(4, 5, 6), color(7, 8, 9), color(1, 1, 1)},
                         3, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setGammaDirectly({r=[9,4,7],g=[2,5,8],b=[3,6,9]})");
    // A count beyond the list is accepted here, unlike in the curve uploads: min(10, 1) = 1 entry
    // is passed.
    server->setGammaData(0, {color(1, 1, 1)}, 10, &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setGammaDirectly({r=[1],g=[1],b=[1]})");
    std::vector<VideoColorInfo> full(256, color(1, 2, 3));
    server->setGammaData(0, full, 256, &ok);
    // Repeats one value 256 times with commas between, to match the recorded text of a full table.
    auto table = [](const char* value) {
        std::string text = value;
        for (int i = 1; i < 256; ++i) text += std::string(",") + value;
        return text;
    };
    EXPECT_EQ(lastCall(), "TvPqManager::setGammaDirectly({r=[" + table("1") + "],g=[" + table("2") +
                              "],b=[" + table("3") + "]})")
        << "all three tables filled to their last entry";
}

TEST_F(Operations, TextsOptionsAndCalibrationFiles) {
    bool ok = false;
    int32_t result = -1;
    std::string text;
    // An option that was never set reads as an empty text; the third argument, "x", is not handed
    // back as a default.
    server->getOption(1, 2, "x", &text);
    EXPECT_EQ(text, "");
    // A text of 1023 characters must survive both directions without losing its end.
    std::string longest(1023, 'o');
    server->setOption(1, 2, longest, &ok);
    server->getOption(1, 2, "x", &text);
    EXPECT_EQ(text, longest);

    server->importCalFile(0, "a.cal", &result);
    // The last number is the length of the file name: "a.cal" has 5 characters. The path passed to
    // setDolbyCfgPath below has 17.
    EXPECT_EQ(lastCall(), "TvDDCManager::importCalFile(0,\"a.cal\",5)");
    // Index 1 is left unused on purpose: the file list holds just the two imported names, with no
    // empty entry between them.
    server->importCalFile(2, "c.cal", &result);
    std::vector<std::string> files;
    server->getCalFileList(&files);
    EXPECT_EQ(files, (std::vector<std::string>{"a.cal", "c.cal"}));

    // Drops the lines of the earlier operations, so the check at the end covers just the ones from
    // here on.
    log.clear();
    server->setDolbyCfgPath(1, "/vendor/dolby.cfg", &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setDolbyCfgPath(1,\"/vendor/dolby.cfg\",17)");
    // The switch is stored as an option with the text "1" or "0" under the pair 2, 1.
    // setBacklightConstant uses the pair 2, 0.
    server->setMuteConstant(true, &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setOption(2,1,\"1\")");
    server->setMuteConstant(false, &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setOption(2,1,\"0\")");
    server->setBacklightConstant(true, &ok);
    EXPECT_EQ(lastCall(), "TvPqManager::setOption(2,0,\"1\")");
    server->getCustGammaCurvePoint(&result);
    EXPECT_TRUE(log.lines().empty()) << "these operations write no log line";
}

// The server is published in g_display_server for the length of the test and taken out at the end,
// so that a later test doesn't find it there.
TEST_F(Operations, DdcClientsRegisterTheEntryPointOnEveryAdd) {
    ::ztv::g_display_server = server;
    auto client = ::ndk::SharedRefBase::make<BnTvPqCallbackForTest>();
    int32_t result = -1;
    // Adding the same client twice is not merged: each add calls the library again and makes its
    // own list entry.
    server->addDDCCallback(client, &result);
    server->addDDCCallback(client, &result);
    EXPECT_EQ(result, -1) << "the result is left at its initial value";
    EXPECT_EQ(zpq::control::callsStartingWith("TvDDCManager::addCallback").size(), 2u);
    server->removeDDCCallback(client, &result);
    // Two adds less one removal leave one entry, so a removal takes out one registration and not
    // each one of that client.
    EXPECT_EQ(server->mDdcCallbackList.length(), 1u);
    ::ztv::g_display_server.reset();
}

}  // namespace
