// Path mapping and the raw property store.
#include <tvhost/properties.h>
#include <tvhost/runtime.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(PathMapping, FixedPathsLandInThePrivateRoot) {
    const std::string root = tvhost::testing::rootDir();
    ASSERT_FALSE(root.empty());
    struct Case {
        std::string in, out;
    } cases[] = {
            {"/zepconfig/json_sys.ini", root + "/zepconfig/json_sys.ini"},
            {"/dev/cec", root + "/dev/cec"},
            {"relative/file", "relative/file"},
            {"", ""},
            {root + "/userdata/x", root + "/userdata/x"},  // already mapped
    };
    for (const Case& c : cases) EXPECT_EQ(tvhost::mapPath(c.in), c.out) << c.in;
}

TEST(PathMapping, WrittenFileIsReadBackThroughTheMapping) {
    tvhost::testing::writeRootFile("/userdata/small_pq.ini", "[a]\nb=1\n");
    std::ifstream in(tvhost::mapPath("/userdata/small_pq.ini"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "[a]");
}

TEST(RuntimeDir, IsThePrivateDirectory) {
    EXPECT_EQ(tvhost::runtimeDir(), tvhost::testing::runtimeDir());
    EXPECT_NE(tvhost::runtimeDir().find("/tmp/tvhost-test-"), std::string::npos);
}

TEST(PropertyStore, SetGetAndLimits) {
    std::string value;
    EXPECT_FALSE(tvhost::props::get("sys.unset.thing", &value));
    EXPECT_EQ(tvhost::props::set("sys.a", "1"), 0);
    ASSERT_TRUE(tvhost::props::get("sys.a", &value));
    EXPECT_EQ(value, "1");
    EXPECT_EQ(tvhost::props::set("sys.a", ""), 0);
    ASSERT_TRUE(tvhost::props::get("sys.a", &value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(tvhost::props::set("sys.long", std::string(91, 'x')), 0);
    EXPECT_EQ(tvhost::props::set("sys.long", std::string(92, 'x')), -1);
    ASSERT_TRUE(tvhost::props::get("sys.long", &value));
    EXPECT_EQ(value.size(), 91u);
    EXPECT_EQ(tvhost::props::set("../escape", "1"), -1);
    EXPECT_EQ(tvhost::props::set("a/b", "1"), -1);
}

TEST(PropertyStore, ReadOnlyIsSetOnceAndVolatileClearKeepsPersist) {
    EXPECT_EQ(tvhost::props::set("ro.odm.zep.version.x", "1.0"), 0);
    EXPECT_EQ(tvhost::props::set("ro.odm.zep.version.x", "2.0"), -1);
    EXPECT_EQ(tvhost::props::set("persist.vendor.keep", "yes"), 0);
    EXPECT_EQ(tvhost::props::set("sys.forget", "yes"), 0);
    tvhost::props::clearVolatile();
    std::string value;
    EXPECT_TRUE(tvhost::props::get("persist.vendor.keep", &value));
    EXPECT_FALSE(tvhost::props::get("sys.forget", &value));
}

}  // namespace
