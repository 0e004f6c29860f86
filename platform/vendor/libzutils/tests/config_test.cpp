// Ini configuration service of the libzutils stand-in.
#include <zutils/zos_config.h>

#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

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
        ASSERT_EQ(config_create("/zepconfig/test.ini", "cfg"), 0);
    }
    void TearDown() override { config_destory("cfg"); }
};

struct Case {
    const char *key;
    const char *text;  // nullptr: not found
    int number;        // with default 5
};

TEST_F(ZosConfig, LooksUpSectionsItemsAndDefaults) {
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
    EXPECT_EQ(config_get_int("cfg.Tvos.LIST", nullptr, -1), 1);
    int numbers[256] = {};
    ASSERT_EQ(config_get_int_remaining("cfg.Tvos.LIST", numbers, 256), 3);
    EXPECT_EQ(numbers[0], 2);
    EXPECT_EQ(numbers[2], 4);
    EXPECT_EQ(config_get_int_remaining("cfg.Tvos.LIST", numbers, 256), 0);

    EXPECT_STREQ(config_get_str("cfg.Tvos.WORDS", nullptr, nullptr), "COLOUR_VOLUME");
    const char *words[256] = {};
    ASSERT_EQ(config_get_str_remaining("cfg.Tvos.WORDS", words, 256), 2);
    EXPECT_STREQ(words[0], "LOCAL DIMMING");
    EXPECT_STREQ(words[1], "HDR");

    // The version token counts as a value, so a fifteen-element list yields fifteen.
    EXPECT_EQ(config_get_int("cfg.Drives.LIGHT_SENSOR.PARA", nullptr, -1), 0);
    EXPECT_EQ(config_get_int_remaining("cfg.Drives.LIGHT_SENSOR.PARA", numbers, 256), 14);
    EXPECT_EQ(numbers[13], 14);
    EXPECT_EQ(config_get_int_remaining("cfg.Tvos.MISSING", numbers, 256), 0);
}

TEST_F(ZosConfig, RemainingCursorBelongsToEachThread) {
    int value = 0;
    ASSERT_EQ(config_get_int("cfg.Tvos.LIST", nullptr, -1), 1);
    ASSERT_EQ(config_get_int_remaining("cfg.Tvos.LIST", &value, 1), 1);
    EXPECT_EQ(value, 2);

    int otherFirst = 0, otherNext = 0, otherCount = 0;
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
    const char *path = config_get_str("cfg.Tvos.PICTURE_CURVE", nullptr, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(config_destory("cfg"), 0);
    EXPECT_STREQ(path, "/zepconfig/pic.ini");
    EXPECT_EQ(config_get_str("cfg.Tvos.PICTURE_CURVE", nullptr, nullptr), nullptr);
    EXPECT_EQ(config_destory("cfg"), -1);
}

TEST_F(ZosConfig, CreateReplacesAndMissingFileFails) {
    tvhost::testing::writeRootFile("/zepconfig/second.ini", "[Tvos]\nLIST = 9\n");
    ASSERT_EQ(config_create("/zepconfig/second.ini", "cfg"), 0);
    EXPECT_EQ(config_get_int("cfg.Tvos.LIST", nullptr, -1), 9);
    EXPECT_EQ(config_get_int("cfg.TOP_ITEM", nullptr, -1), -1);
    EXPECT_EQ(config_create("/zepconfig/absent.ini", "gone"), -1);
    EXPECT_EQ(config_get_int("gone.TOP_ITEM", nullptr, 3), 3);
}

TEST_F(ZosConfig, ConcurrentReadersAndReloads) {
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
