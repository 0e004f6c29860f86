// Log lines: capture, null tags, per-tag levels, and the shared log file's threadtime form.
#define LOG_TAG "log_test"
#include <log/log.h>
#include <log/log_capture.h>
#include <tvhost/properties.h>
#include <tvhost/runtime.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

std::string mainLog() {
    std::ifstream in(tvhost::runtimePath("log/main.log"));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Log, CaptureRecordsPriorityTagAndText) {
    tvhost::log::Capture capture;
    ALOGE("value %d", 42);
    __android_log_print(ANDROID_LOG_INFO, nullptr, "null tag %s", "ok");
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    EXPECT_EQ(lines[0].tag, "log_test");
    EXPECT_EQ(lines[0].text, "value 42");
    EXPECT_TRUE(lines[1].nullTag);
    EXPECT_EQ(lines[1].text, "null tag ok");
}

TEST(Log, LinesReachTheSharedFileInThreadtimeForm) {
    ALOGW("threadtime marker");
    std::regex line(R"(\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} +\d+ +\d+ W log_test: threadtime marker)");
    EXPECT_TRUE(std::regex_search(mainLog(), line)) << mainLog();
    // Only the owner reads the log.
    struct stat st {};
    ASSERT_EQ(stat(tvhost::runtimePath("log/main.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(tvhost::runtimePath("log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Log, PerTagLevelFiltersTheOutputNotTheCapture) {
    ASSERT_EQ(tvhost::props::set("log.tag.quiet_tag", "E"), 0);
    EXPECT_FALSE(__android_log_is_loggable(ANDROID_LOG_WARN, "quiet_tag", ANDROID_LOG_DEBUG));
    EXPECT_TRUE(__android_log_is_loggable(ANDROID_LOG_ERROR, "quiet_tag", ANDROID_LOG_DEBUG));
    // Verbose is below the default level.
    EXPECT_FALSE(__android_log_is_loggable(ANDROID_LOG_VERBOSE, "other", ANDROID_LOG_DEBUG));

    // Fresh texts each time, so that a repeated run cannot pass on the lines of an earlier one.
    static int runs = 0;
    const std::string hidden = "hidden line " + std::to_string(++runs);
    const std::string shown = "shown line " + std::to_string(runs);
    tvhost::log::Capture capture;
    __android_log_write(ANDROID_LOG_WARN, "quiet_tag", hidden.c_str());
    __android_log_write(ANDROID_LOG_ERROR, "quiet_tag", shown.c_str());
    EXPECT_TRUE(capture.contains(hidden, "quiet_tag"));
    EXPECT_TRUE(capture.contains(shown, "quiet_tag"));
    const std::string log = mainLog();
    EXPECT_EQ(log.find(hidden), std::string::npos) << log;
    EXPECT_NE(log.find(" E quiet_tag: " + shown + "\n"), std::string::npos) << log;
}

// Levels are kept between lines; a change by any process must still apply from the next line.
TEST(Log, LevelChangesApplyFromTheNextLine) {
    const char* tag = "changing_tag";
    EXPECT_TRUE(__android_log_is_loggable(ANDROID_LOG_INFO, tag, ANDROID_LOG_DEBUG));
    ASSERT_EQ(tvhost::props::set("log.tag.changing_tag", "W"), 0);
    EXPECT_FALSE(__android_log_is_loggable(ANDROID_LOG_INFO, tag, ANDROID_LOG_DEBUG));
    EXPECT_TRUE(__android_log_is_loggable(ANDROID_LOG_WARN, tag, ANDROID_LOG_DEBUG));

    int status = -1;
    const pid_t setprop = tvhost::testing::spawn("setprop", {"log.tag.changing_tag", "V"});
    ASSERT_EQ(waitpid(setprop, &status, 0), setprop);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(__android_log_is_loggable(ANDROID_LOG_VERBOSE, tag, ANDROID_LOG_DEBUG));

    ASSERT_EQ(tvhost::props::set("log.tag", "E"), 0);
    EXPECT_FALSE(__android_log_is_loggable(ANDROID_LOG_WARN, "another_tag", ANDROID_LOG_DEBUG));
    EXPECT_TRUE(__android_log_is_loggable(ANDROID_LOG_VERBOSE, tag, ANDROID_LOG_DEBUG));
    ASSERT_EQ(tvhost::props::set("log.tag", ""), 0);
    EXPECT_TRUE(__android_log_is_loggable(ANDROID_LOG_WARN, "another_tag", ANDROID_LOG_DEBUG));
}

TEST(Log, ALineWrittenWhileTheProcessExitsIsKept) {
    // Threads may still log while a process runs its exit handlers (a death notice on a binder
    // thread, say); the log must not read state that exit has already torn down.
    int status = 0;
    const pid_t probe = tvhost::testing::spawn("log_at_exit_probe");
    ASSERT_EQ(waitpid(probe, &status, 0), probe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_NE(mainLog().find("log_at_exit: line written while the process exits: " +
                             tvhost::runtimePath("probe")),
              std::string::npos);
}

TEST(LogDeathTest, AlwaysFatalAborts) {
    EXPECT_DEATH(LOG_ALWAYS_FATAL_IF(1 + 1 == 2, "fatal %d", 7), "");
}

}  // namespace
