// zeppqalg as a process of its own on a small ini chain, driven from outside with pqalg_inject
// as a user would: the PWM follows the scene, suspend and resume reach the panel, test commands
// answer through their descriptor, and a deaf PQ service makes the daemon register again.
#include <tvhost/control.h>
#include <tvhost/properties.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "inject_tool.h"

namespace {

using pqalg_inject_test::inject;
using pqalg_inject_test::ToolRun;
using tvhost::testing::waitFor;

// Work mode 1, a cycle every 10 ms and a start delay of 5 cycles.
void installChain() {
    tvhost::testing::writeRootFile("/zepconfig/json_sys.ini", "[HID]\nHID_7 = /zepconfig/hw/hid7.ini\n");
    tvhost::testing::writeRootFile("/zepconfig/hw/hid7.ini",
                                   "PANEL = /zepconfig/hw/panel.ini\n[Tvos]\nPICTURE_CURVE = /zepconfig/hw/pic.ini\n"
                                   "BACKLIGHT_PARA = /zepconfig/hw/bl.ini\n");
    tvhost::testing::writeRootFile("/zepconfig/hw/bl.ini",
                                   "[DynamicBacklight]\nSLEEP_TIME = 10\nSTART_D = 5\n[DBC_CONTROL]\nWORK_M = 1\n");
    std::string curves = "[ALL_SOURCE]\nBACKLIGHT.MIX_ON = 60,90,128,180,255\n";
    for (const char *source : {"ATV", "DTV", "AV", "HDMI", "YPBPR", "PC", "STORAGE"}) {
        curves += std::string("[") + source + "]\n";
        for (const char *item : {"brightness", "contrast", "saturation", "sharpness"}) {
            curves += std::string(item) + " = 0,64,128,192,255\n";
        }
    }
    tvhost::testing::writeRootFile("/zepconfig/hw/pic.ini", curves);
    tvhost::testing::writeRootFile("/zepconfig/hw/panel.ini", "OSD_BL_CORRECT = 30\n");
}

// The PWM duties of the write record, oldest first.
std::vector<int> duties(const std::string &pid) {
    std::vector<int> values;
    std::istringstream in(inject(pid + "hal writes duty").output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" duty mode=0 val=") == std::string::npos) continue;
        values.push_back(atoi(line.c_str() + line.find("val=") + 4));
    }
    return values;
}

// At least `steps` duties in a row, each one unit from the one before in the direction given.
bool walks(const std::vector<int> &values, int direction, size_t steps) {
    size_t run = 0;
    for (size_t k = 1; k < values.size(); ++k) {
        run = values[k] == values[k - 1] + direction ? run + 1 : 0;
        if (run >= steps) return true;
    }
    return false;
}

// The shared log of this test process's runtime directory, from byte `from` on.
std::string mainLog(size_t from = 0) {
    std::ifstream in(tvhost::testing::runtimeDir() + "/log/main.log");
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    return from < all.size() ? all.substr(from) : std::string();
}

class ZeppqalgProcess : public ::testing::Test {
protected:
    void SetUp() override {
        logStart = mainLog().size();  // earlier cases' daemons wrote the lines before
        installChain();
        tvhost::props::set("ro.tvhost.project_id", "65543");
        daemon = tvhost::testing::spawn("zeppqalg");
        ASSERT_GT(daemon, 0);
        ASSERT_TRUE(waitFor([this] {
            return tvhost::control::newestProcess("zutils") == daemon && tvhost::control::newestProcess("zhal") == daemon;
        })) << "the stand-ins serve their sockets once the daemon has registered";
        pid = "-p " + std::to_string(daemon) + " ";
    }
    void TearDown() override {
        if (daemon > 0) {
            int status = tvhost::testing::killAndWait(daemon, SIGTERM);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the daemon was still running";
        }
    }
    ToolRun run(const std::string &args) { return inject(pid + args); }

    // Whether this case's daemon has logged `text`.
    bool logged(const std::string &text) const { return mainLog(logStart).find(text) != std::string::npos; }

    pid_t daemon = -1;
    std::string pid;
    size_t logStart = 0;
};

TEST_F(ZeppqalgProcess, ThePwmFollowsTheSceneAndSuspendAndResumeReachThePanel) {
    for (const char *request : {"pq event 26 1", "pq event 21 1", "pq event 0 2", "pq event 1 80", "pq event 7 50",
                                "hal tvinput 0 0", "hal scene bright"}) {
        ToolRun sent = run(request);
        ASSERT_EQ(sent.status, 0) << request << ": " << sent.output;
    }
    // Far enough up that the dark scene has room to walk down.
    EXPECT_TRUE(waitFor([this] { return walks(duties(pid), +1, 20); }))
        << "a bright scene walks the PWM up\n" << run("hal writes").output;
    ASSERT_EQ(run("hal clear").status, 0);
    ASSERT_EQ(run("hal scene dark").status, 0);
    EXPECT_TRUE(waitFor([this] { return walks(duties(pid), -1, 5); }))
        << "a dark scene walks it down\n" << run("hal writes").output;

    ASSERT_EQ(run("hal display 0 7 0").status, 0);
    EXPECT_TRUE(waitFor([this] {
        auto values = duties(pid);
        return !values.empty() && values.back() == 0;
    })) << "suspend: duty 0";
    ASSERT_EQ(run("hal clear").status, 0);
    ASSERT_EQ(run("hal display 0 7 1").status, 0);
    EXPECT_TRUE(waitFor([this] {
        auto values = duties(pid);
        return !values.empty() && values.front() == 77;
    })) << "resume: 77 first";
}

TEST_F(ZeppqalgProcess, TestCommandsAnswerThroughTheirDescriptor) {
    ToolRun debug = run("pq zcli pqalg.dbc_debug 1");
    EXPECT_EQ(debug.status, 0);
    EXPECT_EQ(debug.output, "") << "a silent command";
    EXPECT_TRUE(waitFor([this] { return logged("test_alg_dbc_print_enable value=1"); }));
    EXPECT_EQ(run("pq zcli pqalg.nothing 1").output, "unknown command: pqalg.nothing\n");
    ASSERT_EQ(run("pq zcli pqalg.osd_contrast_set 300").status, 0);
    ToolRun osd = run("hal writes osd_info");
    EXPECT_NE(osd.output.find("osd_info win=1 val=44"), std::string::npos) << osd.output;
}

// Event 26 ends the registration passes, so the alive watch runs from then on.
TEST_F(ZeppqalgProcess, ADeafServiceMakesTheDaemonRegisterAgain) {
    ASSERT_EQ(run("pq event 26 1").status, 0);
    ASSERT_TRUE(waitFor([this] { return logged("loop2="); }));
    ASSERT_EQ(run("pq deaf on").status, 0);
    EXPECT_TRUE(waitFor([this] { return logged("PQALG_GET_DISPLAY_ALIVE error! add callback again"); }))
        << "within two pings";
}

}  // namespace
