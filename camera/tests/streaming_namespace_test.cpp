// The whole camera path inside two network namespaces this test makes (root only; skipped
// otherwise): the program in one, with the veth end usb0 and the camera tree under the path
// root; the simulated camera at 192.168.111.10:10001 on the peer cam0 in the other. The program
// finds the camera, sets up usb0, connects on the first request, gets its reply and hands the
// camera's AI data to a listening process. Neither namespace has a way out, and both go with
// the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <binder/IServiceManager.h>
#include <nlohmann/json.hpp>
#include <cutils/properties.h>
#include <tvhost/testing.h>

#include "simulated_camera.h"
#include "tool_runner.h"
#include "net_namespace.h"
#include "usb_fixture.h"

namespace android::zstreaming::testing {
namespace {

using namespace std::chrono_literals;
using tvhost::testing::waitFor;

// Runs `body` on a thread inside the namespace `fd`; programs it starts stay in it.
void inNamespace(int fd, const std::function<void()>& body) {
    std::thread inside([&] {
        if (setns(fd, CLONE_NEWNET) != 0) {
            ADD_FAILURE() << "setns: " << strerror(errno);
            return;
        }
        body();
    });
    inside.join();
}

// A new network namespace, held open by the descriptor returned (-1 with the reason).
int makeNamespace(std::string* why) {
    int fd = -1;
    std::thread maker([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            *why = std::string("cannot make a network namespace: ") + strerror(errno);
            return;
        }
        fd = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    });
    maker.join();
    return fd;
}

bool registered(const char* name) {
    Vector<String16> names = defaultServiceManager()->listServices();
    return std::find(names.begin(), names.end(), String16(name)) != names.end();
}

std::string property(const char* name) {
    char value[PROPERTY_VALUE_MAX] = {};
    property_get(name, value, "");
    return value;
}

class Namespaces {
public:
    ~Namespaces() {
        for (int fd : {program, camera}) {
            if (fd >= 0) close(fd);
        }
    }
    int program = -1;
    int camera = -1;
};

TEST(StreamingNamespaces, TheProgramFindsTheCameraConnectsAndDeliversItsData) {
    if (geteuid() != 0) GTEST_SKIP() << "making network namespaces needs root";
    const ino_t machine = namespaceOf("/proc/self/ns/net");
    const char* kPairOnTheMachine = "ip -o link show | grep -c -w -e usb0 -e cam0";
    const std::string pairBefore = run(kPairOnTheMachine);
    Namespaces ns;
    std::string why;
    ns.program = makeNamespace(&why);
    if (ns.program >= 0) ns.camera = makeNamespace(&why);
    if (ns.camera < 0) GTEST_SKIP() << why;

    // The veth pair is made in the program's namespace; its peer moves to the camera's, which a
    // paused child stands for while `ip` needs a process there.
    pid_t holder = -1;
    inNamespace(ns.camera, [&] {
        ASSERT_NE(namespaceOf("/proc/thread-self/ns/net"), machine);
        holder = fork();
        if (holder == 0) {
            for (;;) pause();
        }
    });
    ASSERT_GT(holder, 0);
    std::string made;
    inNamespace(ns.program, [&] {
        ASSERT_NE(namespaceOf("/proc/thread-self/ns/net"), machine);
        made = run("ip link add usb0 type veth peer name cam0 && ip link set cam0 netns " + std::to_string(holder) +
                   " && ip link set lo up && echo made");
    });
    tvhost::testing::killAndWait(holder, SIGKILL);
    if (made.find("made") == std::string::npos) GTEST_SKIP() << "cannot make a veth pair: " << made;
    inNamespace(ns.camera, [&] {
        made = run("ip addr add 192.168.111.10/24 dev cam0 && ip link set cam0 up && ip link set lo up && echo made");
    });
    ASSERT_NE(made.find("made"), std::string::npos) << made;

    FakeDevices::clear();
    FakeDevices::network(0, "2bc5/604/100");
    FakeDevices::video(3, "2bc5/604/100");
    startServiceManager();
    property_set("sys.zep.usb.status", "0");
    unsetenv("TVHOST_NET_MAP");  // inside its namespace the program reaches the real address

    std::unique_ptr<SimulatedCamera> camera;
    inNamespace(ns.camera, [&] { camera = std::make_unique<SimulatedCamera>(10001, "192.168.111.10"); });
    ASSERT_TRUE(camera->listening());
    std::unique_ptr<RunningProgram> program;
    inNamespace(ns.program, [&] { program = std::make_unique<RunningProgram>("zstreamingservice", std::vector<std::string>{}); });
    ASSERT_TRUE(waitFor([] { return registered("zstreamingservice"); }));
    // Found at start: usb0 has the service's address and the policy route, the camera is present.
    ASSERT_TRUE(waitFor([] { return property("sys.zep.usb.status") == "1"; }));
    inNamespace(ns.program, [&] {
        EXPECT_NE(run("ip -o -4 addr show dev usb0").find("inet 192.168.111.3/24"), std::string::npos);
        EXPECT_NE(run("ip rule list").find("to 192.168.111.0/24 lookup 100"), std::string::npos);
    });
    // The link connects at the first request, not at detection.
    EXPECT_EQ(camera->connections(), 0);
    ToolRun zoom = runProgram("zstreaming_client", {"setZoomSwitch", "true"});
    EXPECT_EQ(zoom.out, "true\n") << zoom.err;
    EXPECT_EQ(camera->connections(), 1);
    EXPECT_EQ(camera->journal(), std::vector<std::string>{R"({"cmd_id":14,"param":1})"});

    RunningProgram listener("zstreaming_client", {"listen", "--count", "1"});
    std::string line;
    ASSERT_TRUE(listener.nextLine(&line));
    ASSERT_EQ(line, "listening");
    camera->request({"ai", writeTestFile("ai.json", R"({"face":[10,20]})")});
    ASSERT_TRUE(listener.nextLine(&line));
    EXPECT_EQ(line, R"(onAiData {"face":[10,20]})");
    EXPECT_EQ(listener.wait(), 0);

    // No way out: only loopback and the pair, and no default route, on either side.
    inNamespace(ns.program, [&] {
        EXPECT_EQ(run("ip route show default"), "");
        std::string links = run("ip -o link show");
        EXPECT_EQ(std::count(links.begin(), links.end(), '\n'), 2) << links;
    });
    inNamespace(ns.camera, [&] {
        EXPECT_EQ(run("ip route show default"), "");
        std::string links = run("ip -o link show");
        EXPECT_EQ(std::count(links.begin(), links.end(), '\n'), 2) << links;
        // The link's bytes came in over the pair.
        nlohmann::json stats = nlohmann::json::parse(run("ip -j -s link show cam0"), nullptr, false);
        ASSERT_TRUE(stats.is_array() && !stats.empty()) << stats;
        EXPECT_GT(stats[0]["stats64"]["rx"]["packets"].get<long>(), 0);
    });
    program.reset();
    camera.reset();
    FakeDevices::clear();
    EXPECT_EQ(namespaceOf("/proc/self/ns/net"), machine);
    EXPECT_EQ(run(kPairOnTheMachine), pairBefore);
}

}  // namespace
}  // namespace android::zstreaming::testing
