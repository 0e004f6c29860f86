// Test-command service of the libzutils stand-in.
#include <zutils/zos_zcli.h>
#include <zutils/zutils_sim.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Runs command lines through zos_zcli_execute and checks the handler's result, the arguments it
// received and the text it printed. The commands test.iii and test.sssi, which report through
// gOtherArgs, are registered before main, and the tests register the others. Registrations last
// for the whole process, so a command added by one test is still there in the next.
extern std::string gOtherArgs;

namespace {

int gSingle = 0;

int single(int value) {
    gSingle = value;
    return 0;
}

// ctx is the vector handed to execute. The text is copied because it is valid only during the
// call.
void collect(const char *text, void *ctx) { static_cast<std::vector<std::string> *>(ctx)->push_back(text); }

TEST(ZosZcli, RunsCommandsOfEveryFormat) {
    ASSERT_EQ(zos_zcli_addCommand("test.i", "one int ", "", "i", reinterpret_cast<zos_zcli_handler>(single)), 0);
    std::vector<std::string> out;
    EXPECT_EQ(zos_zcli_execute("test.i 0x2c", collect, &out), 0);
    EXPECT_EQ(gSingle, 44);
    EXPECT_EQ(zos_zcli_execute("test.iii 1 2 -3", collect, &out), 0);
    EXPECT_EQ(gOtherArgs, "0");
    // Leading blanks are skipped, and the 7 is the handler's own return value passed through.
    EXPECT_EQ(zos_zcli_execute("  test.sssi one two three 4", collect, &out), 7);
    EXPECT_EQ(gOtherArgs, "one,two,three,4");
    EXPECT_EQ(out, std::vector<std::string>{"done 4"});
}

TEST(ZosZcli, RejectsUnknownCommandsAndBadArguments) {
    std::vector<std::string> out;
    EXPECT_EQ(zos_zcli_execute("pqalg.none 1", collect, &out), -1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find("unknown command"), std::string::npos);
    // Emptied so that finding it empty below shows that neither handler ran.
    gOtherArgs.clear();
    EXPECT_EQ(zos_zcli_execute("test.iii 1 x 3", collect, &out), -1);
    EXPECT_EQ(zos_zcli_execute("test.sssi a b", collect, &out), -1);
    EXPECT_TRUE(gOtherArgs.empty());
    // One line for the unknown command and one usage line for each of the two bad argument lists.
    EXPECT_EQ(out.size(), 3u);
    EXPECT_EQ(zos_zcli_execute("", collect, &out), 0) << "an empty line is no command";
    EXPECT_EQ(zos_zcli_addCommand("test.bad", "", "", "ix", reinterpret_cast<zos_zcli_handler>(single)), -1);
}

TEST(ZosZcli, KeepsTheRegistrationOrderAndTheLinesRun) {
    // Drops the lines of earlier tests, so the comparison at the end sees just the two run here.
    zutils_sim::zcli::resetLines();
    ASSERT_EQ(zos_zcli_addCommand("test.later", "", "", "i", reinterpret_cast<zos_zcli_handler>(single)), 0);
    ASSERT_EQ(zos_zcli_addCommand("test.i", "again ", "", "i", reinterpret_cast<zos_zcli_handler>(single)), 0);
    std::vector<std::string> names = zutils_sim::zcli::commands();
    // Answers the index of a name, or the size of the list when it is absent.
    auto at = [&](const std::string &name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("test.sssi"), at("test.later")) << "registered from a static constructor, before main";
    EXPECT_EQ(std::count(names.begin(), names.end(), "test.i"), 1) << "a second registration keeps its place";
    std::vector<std::string> out;
    zos_zcli_execute("test.later 1", collect, &out);
    zos_zcli_execute("", collect, &out);
    EXPECT_EQ(zutils_sim::zcli::lines(), (std::vector<std::string>{"test.later 1", ""}));
}

}  // namespace
