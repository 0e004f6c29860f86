// The screen-capture stand-in: a capture is the pattern the control surface names, every call is
// recorded, and the client can be made unreachable or failing, from a test or from its tool.
#include <screencontrol/ScreenControlClient.h>
#include <screencontrol/screengrab_control.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tvhost/testing.h>

namespace {

namespace control = screengrab::control;

// Checks the capture client from inside the process and through the screengrabctl tool aimed at
// this same process. The settings and the record belong to the whole process, so the fixture
// resets them before and after each test to keep one test from affecting the next. Each test sets
// a state, captures, and compares the return value, pixels and length, or the record; buffers from
// successful captures are freed by the test.
class ScreenGrab : public ::testing::Test {
protected:
    void SetUp() override { control::reset(); }
    void TearDown() override { control::reset(); }
};

TEST_F(ScreenGrab, ACaptureIsTheMallocedPatternOfItsSize) {
    auto client = ScreenControlClient::getInstance();
    ASSERT_NE(client, nullptr);
    void* data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(client->startScreenCapBuffer(-1, -1, -1, -1, 7, 5, 2, &data, &length), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 35u);
    const auto* pixels = static_cast<const uint8_t*>(data);
    for (int y = 0; y < 5; ++y) {
        // Rows follow each other without padding, so the stride is the width. The last pixel, (6,
        // 4), sits at index 34 and holds 6 + 3 * 4 + 17 * 2 = 52.
        for (int x = 0; x < 7; ++x) EXPECT_EQ(pixels[y * 7 + x], control::patternAt(x, y, 2));
    }
    free(data);
    const auto made = control::captures();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].width, 7);
    EXPECT_EQ(made[0].type, 2);
    EXPECT_TRUE(made[0].delivered);
    EXPECT_EQ(control::capturesText(), "startScreenCapBuffer(-1,-1,-1,-1,7,5,2) -> ok\n");
}

TEST_F(ScreenGrab, NoInstanceAndFailingCapturesAsSet) {
    control::setNoInstance(true);
    EXPECT_EQ(ScreenControlClient::getInstance(), nullptr);
    control::setNoInstance(false);
    auto client = ScreenControlClient::getInstance();
    ASSERT_NE(client, nullptr);
    control::setFailing(true);
    // Starts non-null, with a non-zero length, so the checks below prove that a failed capture
    // overwrites both instead of leaving them as they were.
    void* data = &data;
    uint32_t length = 9;
    EXPECT_EQ(client->startScreenCapBuffer(0, 0, 10, 10, 4, 4, 1, &data, &length), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
    control::setFailing(false);
    // A size without pixels fails too.
    EXPECT_EQ(client->startScreenCapBuffer(0, 0, 10, 10, 0, 4, 1, &data, &length), -1);
    // Both kinds of failure must be on record: the one caused by the setting and the one caused by
    // the zero width.
    const auto made = control::captures();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(made[0].delivered);
    EXPECT_FALSE(made[1].delivered);
}

TEST_F(ScreenGrab, AChosenPictureIsHandedOutWhateverSizeIsAsked) {
    auto client = ScreenControlClient::getInstance();
    ASSERT_NE(client, nullptr);
    // Six bytes stand against the 1280 * 720 = 921,600 asked for below; the length must report
    // what was really handed out.
    control::setPicture(std::vector<uint8_t>(6, 42));
    void* data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(client->startScreenCapBuffer(-1, -1, -1, -1, 1280, 720, 1, &data, &length), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 6u);  // shorter than asked
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + 6),
              std::vector<uint8_t>(6, 42));
    free(data);
    control::setPicture({});
    ASSERT_EQ(client->startScreenCapBuffer(-1, -1, -1, -1, 2, 2, 1, &data, &length), 0);
    EXPECT_EQ(length, 4u);
    // Index 3 of a 2 x 2 capture is pixel (1, 1), which the pattern makes 1 + 3 + 17 = 21.
    EXPECT_EQ(static_cast<uint8_t*>(data)[3], control::patternAt(1, 1, 1));
    free(data);
}

// Passes this process's own pid, so the request cannot land in another process with a newer
// socket. Gives the tool's exit status, or -1 when waiting fails or the tool did not exit
// normally.
int tool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-p", std::to_string(getpid())};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = tvhost::testing::spawn("screengrabctl", all);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(ScreenGrab, TheToolDrivesTheLibraryOfARunningProcess) {
    // Must come first: without a getInstance call there is no socket for the tool to reach.
    ASSERT_NE(ScreenControlClient::getInstance(), nullptr);  // serves the socket
    EXPECT_EQ(tool({"no-instance", "on"}), 0);
    EXPECT_EQ(ScreenControlClient::getInstance(), nullptr);
    EXPECT_EQ(tool({"no-instance", "off"}), 0);
    EXPECT_EQ(tool({"fail", "on"}), 0);
    void* data = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(ScreenControlClient::getInstance()->startScreenCapBuffer(1, 2, 3, 4, 2, 2, 0, &data, &length), -1);
    EXPECT_EQ(tool({"captures"}), 0);
    EXPECT_EQ(tool({"fail", "off"}), 0);
    EXPECT_EQ(tool({"picture", "9", "3"}), 0);
    ASSERT_EQ(ScreenControlClient::getInstance()->startScreenCapBuffer(1, 2, 3, 4, 2, 2, 0, &data, &length), 0);
    // "picture 9 3" means three bytes of value 9, so the 2 x 2 capture is one byte short and index
    // 2 is its last.
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(static_cast<uint8_t*>(data)[2], 9);
    free(data);
    EXPECT_EQ(tool({"picture", "off"}), 0);
    // 300 does not fit a one-byte pixel, "maybe" is neither on nor off, and an empty request names
    // no command; all three must end in exit status 2.
    EXPECT_EQ(tool({"picture", "300"}), 2);
    EXPECT_EQ(tool({"fail", "maybe"}), 2);
    EXPECT_EQ(tool({}), 2);
    EXPECT_EQ(tool({"reset"}), 0);
    EXPECT_TRUE(control::captures().empty());
}

}  // namespace
