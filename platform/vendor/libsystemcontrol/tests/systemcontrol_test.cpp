// The system-control stand-in: one client per process, null while the service is said to be
// unreachable, from a test or from its tool.
#include <systemcontrol/SystemControlClient.h>
#include <systemcontrol/systemcontrol_control.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tvhost/testing.h>

namespace {

namespace control = systemcontrol::control;

// Checks that the process keeps getting the same client, that the setting turns it into null and
// back, and that the tool can do the same from outside. Setting and count outlive a test, so the
// fixture resets them on both sides of it.
class SystemControl : public ::testing::Test {
protected:
    void SetUp() override { control::reset(); }
    void TearDown() override { control::reset(); }
};

TEST_F(SystemControl, OneClientPerProcessOrNoneWhileUnreachable) {
    SystemControlClient* client = SystemControlClient::getInstance();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(SystemControlClient::getInstance(), client);
    control::setNoInstance(true);
    EXPECT_EQ(SystemControlClient::getInstance(), nullptr);
    control::setNoInstance(false);
    EXPECT_EQ(SystemControlClient::getInstance(), client);
    // Three calls gave the client and one gave null; all four count.
    EXPECT_EQ(control::instanceCalls(), 4);
}

// Aims systemcontrolctl at this process by pid and gives its exit status, or -1 when it did not
// exit normally.
int tool(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-p", std::to_string(getpid())};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = tvhost::testing::spawn("systemcontrolctl", all);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(SystemControl, TheToolDrivesTheLibraryOfARunningProcess) {
    ASSERT_NE(SystemControlClient::getInstance(), nullptr);  // serves the socket
    EXPECT_EQ(tool({"no-instance", "on"}), 0);
    EXPECT_EQ(SystemControlClient::getInstance(), nullptr);
    EXPECT_EQ(tool({"no-instance", "off"}), 0);
    EXPECT_NE(SystemControlClient::getInstance(), nullptr);
    EXPECT_EQ(tool({"calls"}), 0);
    EXPECT_EQ(tool({"no-instance", "maybe"}), 2);
    EXPECT_EQ(tool({}), 2);
    EXPECT_EQ(tool({"reset"}), 0);
    // The three getInstance calls above are forgotten, and reading the count does not add to it.
    EXPECT_EQ(control::instanceCalls(), 0);
}

}  // namespace
