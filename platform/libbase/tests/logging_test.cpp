// LOG lines reach the log with the default tag and their priority; CHECK aborts with the values.
#include <android-base/logging.h>

#include <android/log.h>
#include <log/log_capture.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Captures what the logging macros and LogMessage write and compares tag, priority and text. Tag
// and minimum severity are process-wide, so a case that changes the minimum puts it back. Failed
// checks end the process and therefore run as death tests, in a child process.
TEST(Logging, SeveritiesMapToLogPriorities) {
    android::base::SetDefaultTag("base_test");
    struct Case {
        android::base::LogSeverity severity;
        int priority;
    } cases[] = {
            {android::base::VERBOSE, ANDROID_LOG_VERBOSE}, {android::base::DEBUG, ANDROID_LOG_DEBUG},
            {android::base::INFO, ANDROID_LOG_INFO},       {android::base::WARNING, ANDROID_LOG_WARN},
            {android::base::ERROR, ANDROID_LOG_ERROR},
    };
    for (const Case& c : cases) {
        tvhost::log::Capture capture;
        // LogMessage is used directly because LOG needs a literal severity name. The temporary
        // dies at the semicolon, so the line is written before the capture is read.
        android::base::LogMessage(__FILE__, __LINE__, c.severity, -1).stream() << "line " << 5;
        auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].priority, c.priority);
        EXPECT_EQ(lines[0].tag, "base_test");
        EXPECT_EQ(lines[0].text, "line 5");
    }
}

TEST(Logging, StreamMacrosAndTheMinimumSeverity) {
    tvhost::log::Capture capture;
    LOG(INFO) << "failed reading config file " << "/zepconfig/x";
    // PLOG reads errno when its message is built, so nothing may come between the two.
    errno = ENOENT;
    PLOG(ERROR) << "open";
    LOG_IF(WARNING, 1 + 1 == 3) << "never";
    const auto previous = android::base::SetMinimumLogSeverity(android::base::WARNING);
    LOG(INFO) << "dropped";
    // Without this, later cases would lose their INFO lines.
    android::base::SetMinimumLogSeverity(previous);
    CHECK(true) << "not logged";
    CHECK_EQ(2, 2);

    auto lines = capture.lines();
    // Only the first LOG and the PLOG leave a line; the other statements are filtered or have
    // passing conditions.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "failed reading config file /zepconfig/x");
    EXPECT_EQ(lines[1].priority, ANDROID_LOG_ERROR);
    EXPECT_EQ(lines[1].text, std::string("open: ") + strerror(ENOENT));
}

TEST(LoggingDeathTest, FailedChecksAbortWithTheConditionAndValues) {
    EXPECT_DEATH(CHECK(1 == 2) << "extra", "Check failed: 1 == 2 extra");
    int status = -3;
    // The pattern is a regular expression, hence the escaped parentheses. Each operand is printed
    // as source text and value, so the literal gives "0=0".
    EXPECT_DEATH(CHECK_EQ(status, 0), "Check failed: status == 0 \\(status=-3, 0=0\\)");
    EXPECT_DEATH(LOG(FATAL) << "fatal line", "fatal line");
}

}  // namespace
