// Ini configuration service of the libzutils stand-in.
#include <zutils/zos_config.h>
#include <zutils/zutils_sim.h>

#include <android/log.h>
#include <log/log_capture.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Checks lookups of ini values by dotted keys, whose first part is the name given to
// config_create, against files written under the test root. The fixture loads the text below as
// cfg before each test and resets the configuration afterwards. A plain get answers the first
// value of a comma-separated list and places a cursor for the calling thread, from which the
// remaining calls take the rest, so the list tests depend on that order of calls.
const char *kIni =
    "TOP_ITEM = 7\n"
    "; a comment line\n"
    "# another comment\n"
    "[Tvos]\n"
    "PICTURE_CURVE = /zepconfig/pic.ini\n"
    "COLOUR_VOLUME_PARA.CONTRAST = 90   ; trailing comment\n"
    "QUOTED = \"a, b\"\n"
    "MINUS = -1\n"
    "HEX = 0x10\n"
    "LIST = 1, 2 ,3,4\n"
    "WORDS = COLOUR_VOLUME, \"LOCAL DIMMING\" ,HDR\n"
    "[Drives]\n"
    "LIGHT_SENSOR.PARA = V4,1,2,3,4,5,6,7,8,9,10,11,12,13,14\n";

class ZosConfig : public ::testing::Test {
protected:
    void SetUp() override {
        tvhost::testing::writeRootFile("/zepconfig/test.ini", kIni);
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a
        // configuration that did not load.
        ASSERT_EQ(config_create("/zepconfig/test.ini", "cfg"), 0);
    }
    void TearDown() override { zutils_sim::resetConfig(); }
};

// One key read both as text and as a number. In the table a value that is not a number gives 0,
// while a missing key gives the default 5.
struct Case {
    const char *key;
    const char *text;  // nullptr: not found
    int number;        // with default 5
};

TEST_F(ZosConfig, LooksUpSectionsItemsAndDefaults) {
    // An item name may itself hold dots: cfg.Tvos.COLOUR_VOLUME_PARA.CONTRAST is the item
    // COLOUR_VOLUME_PARA.CONTRAST in section Tvos. Items above the first section header are
    // reached without a section in the key, and a key that stops at a section name finds nothing.
    const Case cases[] = {
        {"cfg.TOP_ITEM", "7", 7},
        {"cfg.Tvos.PICTURE_CURVE", "/zepconfig/pic.ini", 0},
        {"cfg.Tvos.COLOUR_VOLUME_PARA.CONTRAST", "90", 90},
        {"cfg.Tvos.QUOTED", "a, b", 0},
        {"cfg.Tvos.MINUS", "-1", -1},
        {"cfg.Tvos.HEX", "0x10", 16},
        {"cfg.Tvos.LIST", "1", 1},
        {"cfg.Drives.LIGHT_SENSOR.PARA", "V4", 0},
        {"cfg.Tvos.MISSING", nullptr, 5},
        {"cfg.Nosuch.TOP_ITEM", nullptr, 5},
        {"cfg.Tvos", nullptr, 5},
        {"other.Tvos.LIST", nullptr, 5},
        {"nodots", nullptr, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const char *text = config_get_str(c.key, nullptr, nullptr);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr);
        } else {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.text);
        }
        EXPECT_EQ(config_get_int(c.key, nullptr, 5), c.number);
    }
    EXPECT_EQ(config_get_str(nullptr, nullptr, nullptr), nullptr);
    EXPECT_STREQ(config_get_str("cfg.Tvos.MISSING", nullptr, "fallback"), "fallback");
}

TEST_F(ZosConfig, ListsHandOutTheirRemainingValues) {
    // The plain get comes first: it answers 1 and leaves 2, 3 and 4 for the remaining call. The
    // second remaining call starts at the end of the list and answers 0.
    EXPECT_EQ(config_get_int("cfg.Tvos.LIST", nullptr, -1), 1);
    int numbers[256] = {};
    ASSERT_EQ(config_get_int_remaining("cfg.Tvos.LIST", numbers, 256), 3);
    EXPECT_EQ(numbers[0], 2);
    EXPECT_EQ(numbers[2], 4);
    EXPECT_EQ(config_get_int_remaining("cfg.Tvos.LIST", numbers, 256), 0);

    EXPECT_STREQ(config_get_str("cfg.Tvos.WORDS", nullptr, nullptr), "COLOUR_VOLUME");
    const char *words[256] = {};
    // The quotes and the spaces around the commas are gone, while the space inside the quotes
    // stays.
    ASSERT_EQ(config_get_str_remaining("cfg.Tvos.WORDS", words, 256), 2);
    EXPECT_STREQ(words[0], "LOCAL DIMMING");
    EXPECT_STREQ(words[1], "HDR");

    // The version token counts as a value, so a fifteen-element list yields fifteen.
    EXPECT_EQ(config_get_int("cfg.Drives.LIGHT_SENSOR.PARA", nullptr, -1), 0);
    EXPECT_EQ(config_get_int_remaining("cfg.Drives.LIGHT_SENSOR.PARA", numbers, 256), 14);
    // The plain get used up V4, so the numbers 1 to 14 fill indexes 0 to 13.
    EXPECT_EQ(numbers[13], 14);
    EXPECT_EQ(config_get_int_remaining("cfg.Tvos.MISSING", numbers, 256), 0);
}

TEST_F(ZosConfig, RemainingCursorBelongsToEachThread) {
    int value = 0;
    ASSERT_EQ(config_get_int("cfg.Tvos.LIST", nullptr, -1), 1);
    // Room for one value takes just the 2 and leaves the cursor at 3 for the read at the end of
    // the test.
    ASSERT_EQ(config_get_int_remaining("cfg.Tvos.LIST", &value, 1), 1);
    EXPECT_EQ(value, 2);

    int otherFirst = 0, otherNext = 0, otherCount = 0;
    // The second thread starts the same list from its beginning and sees 1, then 2. The join
    // finishes its writes before the plain ints are read here.
    std::thread([&] {
        otherFirst = config_get_int("cfg.Tvos.LIST", nullptr, -1);
        otherCount = config_get_int_remaining("cfg.Tvos.LIST", &otherNext, 1);
    }).join();
    EXPECT_EQ(otherFirst, 1);
    EXPECT_EQ(otherCount, 1);
    EXPECT_EQ(otherNext, 2);

    ASSERT_EQ(config_get_int_remaining("cfg.Tvos.LIST", &value, 1), 1);
    EXPECT_EQ(value, 3) << "the other thread's walk does not move this one";
}

TEST_F(ZosConfig, StringsOutliveTheirFile) {
    // The pointer is held across config_destory: the old text must stay readable while a new
    // lookup of the same key finds nothing. Destroying the name a second time answers -1.
    const char *path = config_get_str("cfg.Tvos.PICTURE_CURVE", nullptr, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(config_destory("cfg"), 0);
    EXPECT_STREQ(path, "/zepconfig/pic.ini");
    EXPECT_EQ(config_get_str("cfg.Tvos.PICTURE_CURVE", nullptr, nullptr), nullptr);
    EXPECT_EQ(config_destory("cfg"), -1);
}

TEST_F(ZosConfig, CreateReplacesAndMissingFileFails) {
    tvhost::testing::writeRootFile("/zepconfig/second.ini", "[Tvos]\nLIST = 9\n");
    // The same name again: the new file takes the place of the old one and is not merged with it,
    // so TOP_ITEM is no longer found.
    ASSERT_EQ(config_create("/zepconfig/second.ini", "cfg"), 0);
    EXPECT_EQ(config_get_int("cfg.Tvos.LIST", nullptr, -1), 9);
    EXPECT_EQ(config_get_int("cfg.TOP_ITEM", nullptr, -1), -1);
    EXPECT_EQ(config_create("/zepconfig/absent.ini", "gone"), -1);
    EXPECT_EQ(config_get_int("gone.TOP_ITEM", nullptr, 3), 3);
}

// A list of `count` numbers, each written with `width` digits.
std::string numberList(int count, int width) {
    std::string line;
    for (int k = 0; k < count; ++k) {
        std::string number = std::to_string(k);
        if (k > 0) line += ',';
        // Needs width to be at least the digits of the largest number, since the subtraction is
        // unsigned. With width 10 the number 7 becomes 0000000007.
        line += std::string(width - number.size(), '0') + number;
    }
    return line;
}

TEST_F(ZosConfig, LongListLinesAreReadWholeOrRefusedNeverCut) {
    const std::string wide = numberList(1000, 10);  // 10999 bytes: more than 256 values of 32 bits
    // 11 bytes of name and equals sign, 20000 digits and 1999 commas make 22010 bytes, above the
    // limit of 16384.
    const std::string tooLong = "TOO_LONG = " + numberList(2000, 10);
    ASSERT_GT(tooLong.size(), zutils_sim::kConfigMaxLineBytes);
    tvhost::testing::writeRootFile("/zepconfig/long.ini", "[VAC1]\nR_VALUE = " + wide + "\n" + tooLong + "\nAFTER = 5\n");
    tvhost::log::Capture log;
    ASSERT_EQ(config_create("/zepconfig/long.ini", "long"), 0);
    EXPECT_EQ(config_get_int("long.VAC1.R_VALUE", nullptr, -1), 0);
    std::vector<int> values(2000, -1);
    // The plain get took the first of the 1000 values, so 999 are left and the last sits at index
    // 998. The padding must not turn the numbers octal: 0000000999 has to read as 999.
    ASSERT_EQ(config_get_int_remaining("long.VAC1.R_VALUE", values.data(), 2000), 999);
    EXPECT_EQ(values[998], 999) << "the last value whole";

    EXPECT_EQ(config_get_str("long.VAC1.TOO_LONG", nullptr, nullptr), nullptr) << "refused, not cut";
    auto refused = log.find("line of " + std::to_string(tooLong.size()) + " bytes is longer than 16384: refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].priority, ANDROID_LOG_ERROR);
    // The refused line is the third, after the section header and R_VALUE, with lines counted from
    // 1.
    EXPECT_NE(refused[0].text.find("/zepconfig/long.ini:3:"), std::string::npos) << refused[0].text;
    EXPECT_EQ(config_get_int("long.VAC1.AFTER", nullptr, -1), 5) << "the lines after it are read";
}

TEST_F(ZosConfig, CarriageReturnsAndAByteOrderMarkAreNotPartOfTheValues) {
    // The first three bytes are the UTF-8 byte order mark, which would otherwise become part of
    // the name TOP. The escape \xBF ends there because T is no hex digit; a name starting with A
    // to F would be drawn into it.
    tvhost::testing::writeRootFile("/zepconfig/dos.ini", "\xEF\xBB\xBFTOP = 3\r\n[Tvos]\r\nLIST = 1, 2\r\n");
    ASSERT_EQ(config_create("/zepconfig/dos.ini", "dos"), 0);
    EXPECT_EQ(config_get_int("dos.TOP", nullptr, -1), 3);
    int next = 0;
    EXPECT_EQ(config_get_int("dos.Tvos.LIST", nullptr, -1), 1);
    ASSERT_EQ(config_get_int_remaining("dos.Tvos.LIST", &next, 1), 1);
    EXPECT_EQ(next, 2);
}

TEST_F(ZosConfig, ConcurrentReadersAndReloads) {
    // Four threads look the list up 200 times each while this one loads the file over the same
    // name 20 times. The value 1 is both the first of LIST and the default passed.
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([] {
            for (int i = 0; i < 200; ++i) {
                int value = config_get_int("cfg.Tvos.LIST", nullptr, 1);
                EXPECT_EQ(value, 1);
            }
        });
    }
    for (int i = 0; i < 20; ++i) ASSERT_EQ(config_create("/zepconfig/test.ini", "cfg"), 0);
    for (auto &reader : readers) reader.join();
}

}  // namespace
