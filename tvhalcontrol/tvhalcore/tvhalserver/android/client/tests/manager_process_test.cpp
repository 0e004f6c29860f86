// The managers and utilities in a client process against hwservicemanager and the simulated
// tvhal_server started as programs of the build tree (once for this process, as the agent is):
// peripherals and CI, user key data, the boot environment and nodes the HDMI and suspend code
// reach, each seen from the server's side with tvhalctl.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <log/log_capture.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/ServiceManagement.h>
#include <tvhost/oscalls/sim/cec_device.h>
#include <tvhost/oscalls/sim/simulated_os.h>
#include <tvhost/testing.h>

#include "CQvlHalCoreGPIOManger.h"
#include "CQvlHalCoreI2cManger.h"
#include "CQvlHalCoreWDGManger.h"
#include "HdmiManager.h"
#include "StrManager.h"
#include "UKeyUtils.h"
#include "rawciManger.h"
#include "tvhalAgent.h"

namespace {

using tvhost::testing::waitFor;

using tvhost::testing::ToolRun;

// Runs the client library in this process against real service processes and checks its effects
// from outside, by running the tvhalctl tool and reading its output and exit status. The first
// test to ask for the agent starts the service manager, then the server, then connects; later
// tests share those processes until exit. The fixture therefore clears the server's journal and
// scripts before each test, while boot variables and nodes keep their values, so a test sets those
// it depends on. Scripts prepare the server's answers before a manager call, and the journal shows
// afterwards what arrived.
ToolRun tvhalctl(const std::vector<std::string>& args) { return tvhost::testing::runTool("tvhalctl", args); }

// Fetches the whole journal anew on each call and looks for a substring, so a line given without
// its " -> result" part matches whatever the server answered.
bool journalHas(const std::string& line) {
    return tvhalctl({"journal"}).out.find(line) != std::string::npos;
}

// hwservicemanager and tvhal_server for the life of this process; the agent connected to them.
class Services {
public:
    static tvhalAgent* agent() {
        // Built on the first call and never deleted, so the services start once and the agent
        // pointer stays valid until the process ends.
        static Services* services = new Services();
        return services->mAgent;
    }

private:
    Services() {
        mManager = tvhost::testing::spawn("hwservicemanager");
        // The server registers itself with the service manager, so the manager has to answer
        // before the server is started.
        waitFor([] { return ::android::hardware::defaultServiceManager() != nullptr; });
        mServer = tvhost::testing::spawn("tvhal_server");
        // atexit takes a plain function, so the lambda can't capture the process ids; it reads
        // them from the static copies set just below.
        atexit([] {
            // The services end with this process.
            kill(sServer, SIGKILL);
            kill(sManager, SIGKILL);
            // Each child is waited for after its kill, so that neither is left behind as a zombie.
            waitpid(sServer, nullptr, 0);
            waitpid(sManager, nullptr, 0);
        });
        sServer = mServer;
        sManager = mManager;
        mAgent = tvhalAgent::getInstance();
        // The tool succeeds once the server answers, so the tests don't race its start-up.
        waitFor([] { return tvhalctl({"journal"}).status == 0; });
    }

    static inline pid_t sServer = -1;
    static inline pid_t sManager = -1;
    pid_t mManager;
    pid_t mServer;
    tvhalAgent* mAgent;
};

class ManagerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        agent = Services::agent();
        ASSERT_TRUE(agent->isConnected());
        ASSERT_EQ(tvhalctl({"clear-journal"}).status, 0);
        ASSERT_EQ(tvhalctl({"clear-scripts"}).status, 0);
    }

    tvhalAgent* agent = nullptr;
};

TEST_F(ManagerProcess, PeripheralsAndCiReachTheServerAndGiveItsAnswers) {
    ASSERT_EQ(tvhalctl({"script", "288", "1"}).status, 0);  // gpioReadBit
    EXPECT_EQ(CQvlHalCoreGPIOManger::getInstance()->QVL_HAL_GPIO_ReadBit(5), 1);
    ASSERT_EQ(tvhalctl({"script", "230", "-7"}).status, 0);  // i2cOpen
    EXPECT_EQ(CQvlHalCoreI2cManger::getInstance()->QVL_HAL_I2C_Open(1), -7);
    EXPECT_EQ(rawciManger::getInstance()->QV_CI_Open(0), 0);
    int inserted = -1;
    EXPECT_EQ(rawciManger::getInstance()->QV_CI_Detect(2, &inserted), 0);
    // A journal line holds the operation's code, its name with arguments, and the answer. The
    // negative i2c answer must show up there and at the caller unchanged.
    EXPECT_TRUE(journalHas("288 gpioReadBit(5) -> 1"));
    EXPECT_TRUE(journalHas("230 i2cOpen(1) -> -7"));
    EXPECT_TRUE(journalHas("306 zhal_cam_drvinit(0)"));
    EXPECT_TRUE(journalHas("307 zhal_cam_is_card_insert(2)"));
    EXPECT_EQ(CQvlHalCoreWDGManger::getInstance()->QVL_HAL_WDG_SET_ON_OFF(1), 0);
    // The row above gives 0 by itself; the journal proves that no request left the process.
    EXPECT_EQ(tvhalctl({"journal"}).out.find("wdgSetOnOff"), std::string::npos);
}

TEST_F(ManagerProcess, UserKeyDataWrittenIsReadBackByName) {
    // The zero at index 4 would end a copy made as a string and lose the last byte.
    uint8_t key[6] = {0xde, 0xad, 0xbe, 0xef, 0, 1};
    EXPECT_EQ(UKeyUtils::writeUKeyData("hdcp_rx_key", key, 6), 0);
    uint8_t other[2] = {7, 7};
    // A second key is written between the first write and its read, so a store that kept just the
    // latest data would fail.
    EXPECT_EQ(UKeyUtils::writeUKeyData("other", other, 2), 0);
    uint8_t read[6] = {};
    EXPECT_EQ(UKeyUtils::readUKeyData("hdcp_rx_key", read, 6), 0);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 6), std::vector<uint8_t>(key, key + 6));
}

TEST_F(ManagerProcess, TheBootEnvironmentAndNodesAreTheServersAsTheShellSeesThem) {
    HdmiManager* hdmi = HdmiManager::getInstance();
    // One switch sets two variables: on gives 1 and 9, off gives 0 for both.
    hdmi->setACWeakupEnable(true);
    EXPECT_EQ(tvhalctl({"env", "ubootenv.var.cec_ac_wakeup"}).out, "1\n");
    EXPECT_EQ(tvhalctl({"env", "ubootenv.var.ffv_cec_switch"}).out, "9\n");
    hdmi->setACWeakupEnable(false);
    EXPECT_EQ(tvhalctl({"env", "ubootenv.var.cec_ac_wakeup"}).out, "0\n");
    EXPECT_EQ(tvhalctl({"env", "ubootenv.var.ffv_cec_switch"}).out, "0\n");

    // Set from the shell, read by the library.
    ASSERT_EQ(tvhalctl({"env", "ubootenv.var.suspend_mode", "str"}).status, 0);
    EXPECT_EQ(getStrEnable(), 1);
    // The mode has to match "str" exactly; a longer text that starts with it counts as disabled.
    ASSERT_EQ(tvhalctl({"env", "ubootenv.var.suspend_mode", "strx"}).status, 0);
    EXPECT_EQ(getStrEnable(), 0);
    setUbootSuspendEnv("off");
    EXPECT_EQ(tvhalctl({"env", "ubootenv.var.suspend"}).out, "off\n");
    EXPECT_EQ(tvhalctl({"env", "ubootenv.var.never_set"}).status, 1);

    // The CEC control value goes to the device in this process and to the server's node.
    tvhost::os::sim::SimulatedOs os;
    auto cec = std::make_shared<tvhost::os::sim::CecDevice>();
    os.plug(tvhost::os::sim::CecDevice::kPath, cec);
    os.skipSleeps(true);
    // The simulated device must be plugged in before init, and init must come before the control
    // call that uses it.
    ASSERT_EQ(hdmi->init(), 0);
    EXPECT_EQ(hdmi->optionCecControl(2), 0);
    EXPECT_TRUE(journalHas("195 tvWriteSysfs(\"/sys/class/hdmirx/hdmirx0/cec\", \"2\") -> 0"));
    hdmi->unInit();
    // The singleton is dropped here so that it doesn't outlive the simulated system, which ends
    // with this test.
    HdmiManager::exitInstance();
}

TEST_F(ManagerProcess, TheResumeSequenceRunsAgainstTheServerProcess) {
    ASSERT_EQ(tvhalctl({"sysfs", "/sys/class/tarvo_pm/is_suspend_finish", "1"}).status, 0);
    ASSERT_EQ(tvhalctl({"wakeup-mode", "1"}).status, 0);
    const pid_t setprop = tvhost::testing::spawn("setprop", {"sys.suspend.state", "resume"});
    // The property is set by another process; waiting for it to end makes sure "resume" is in
    // place before the wait below starts.
    ASSERT_EQ(waitpid(setprop, nullptr, 0), setprop);
    // Capturing starts before the call, so the end line of the resume thread can't be missed.
    tvhost::log::Capture capture;
    EXPECT_EQ(StrManager::GetInstance()->waitStrResume(), 0);
    // The call above returns while the resume work goes on in a thread. The values below are final
    // once that thread has logged its end.
    ASSERT_TRUE(waitFor([&] { return capture.contains("StrResumeThreadFunc end\n", "StrManager"); }));
    char value[PROPERTY_VALUE_MAX] = {};
    property_get("sys.suspend.state", value, "");
    EXPECT_STREQ(value, "none");
    EXPECT_EQ(tvhalctl({"sysfs", "/sys/class/tarvo_pm/input_state"}).out, "0\n");
    EXPECT_EQ(tvhalctl({"sysfs", "/sys/class/remote/qvremote/wake_event"}).out, "1\n");
    // This node was set to 1 at the start, so the 0 is the work of the resume sequence.
    EXPECT_EQ(tvhalctl({"sysfs", "/sys/class/tarvo_pm/is_suspend_finish"}).out, "0\n");
    EXPECT_EQ(tvhalctl({"env", "ubootenv.var.suspend"}).out, "off\n");
    EXPECT_TRUE(journalHas("panelSetBacklight(1)"));
    EXPECT_EQ(StrManager::GetInstance()->getStatus(), STR_STATE_RESUMED);
    property_get("persist.sys.fpp_suspend", value, "");
    EXPECT_STREQ(value, "off");
}

}  // namespace
