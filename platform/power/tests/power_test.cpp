// The suspend seam records each request, returns only when the armed wake-up fires, and refuses
// what would leave the host "suspended" for good.
#include <tvhost/power.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <tvhost/runtime.h>
#include <tvhost/testing.h>

namespace {

// Drives the suspend seam through its public calls and checks three traces: return value with
// errno, the callback's effect and the text of the request log. The log is read back whole and
// searched for fragments, since each line starts with a process id that varies. The fixture clears
// the pending wake-up and the log before each test.
std::string readLog() {
    std::ifstream in(tvhost::power::requestLogPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PowerTest : public ::testing::Test {
protected:
    // Both outlive a single test: the wake-up is process-wide and the log is only ever appended
    // to. Without this, a leftover wake-up would let a suspend succeed where a refusal is
    // expected.
    void SetUp() override {
        tvhost::power::disarmWakeup();
        unlink(tvhost::power::requestLogPath().c_str());
    }
};

TEST_F(PowerTest, SuspendReturnsWhenTheArmedWakeupFires) {
    bool fired = false;
    // Capturing the local by reference works because suspend() runs the callback on this thread
    // before it returns.
    tvhost::power::armWakeup("dsp-timer", std::chrono::milliseconds(20), [&] { fired = true; });
    ASSERT_EQ(0, tvhost::power::suspend("mem"));
    EXPECT_TRUE(fired);
    const std::string log = readLog();
    EXPECT_NE(std::string::npos, log.find("suspend state=mem wake-source=dsp-timer")) << log;
    EXPECT_NE(std::string::npos, log.find("resume state=mem woken-by=dsp-timer")) << log;
    // The wake-up is used up: a second suspend has nothing to wake it.
    EXPECT_EQ(-1, tvhost::power::suspend("mem"));
}

TEST_F(PowerTest, RefusesWithoutWakeSourceOrWithUnknownState) {
    errno = 0;
    EXPECT_EQ(-1, tvhost::power::suspend("mem"));
    EXPECT_EQ(EAGAIN, errno);
    // A wake-up is armed here so that the state name is the sole reason for the refusal, giving
    // EINVAL and not EAGAIN.
    tvhost::power::armWakeup("dsp-timer", std::chrono::milliseconds(0), nullptr);
    // Cleared so that the EAGAIN from the first refusal cannot linger into the next check.
    errno = 0;
    EXPECT_EQ(-1, tvhost::power::suspend("disk"));
    EXPECT_EQ(EINVAL, errno);
    const std::string log = readLog();
    EXPECT_NE(std::string::npos, log.find("refused=no-wake-source")) << log;
    EXPECT_NE(std::string::npos, log.find("suspend state=disk refused=unknown-state")) << log;
}

TEST_F(PowerTest, NeverWritesThePowerStateFileOfThePathRoot) {
    tvhost::power::armWakeup("dsp-timer", std::chrono::milliseconds(0), nullptr);
    ASSERT_EQ(0, tvhost::power::suspend("mem"));
    struct stat st {};
    // A non-zero result means stat() did not find the file, so the mapped tree must not hold one
    // beforehand.
    EXPECT_NE(0, stat(tvhost::mapPath("/sys/power/state").c_str(), &st));
}

}  // namespace
