// The detector's network set-up, in a network namespace this test makes (root only; skipped
// otherwise). Everything that sets addresses, flags, rules or routes runs on a thread that has
// left the machine's namespace, and the detector's threads and the programs it runs inherit that
// namespace; it goes away with the thread.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <tvhost/devices/clock.h>
#include <tvhost/testing.h>

#include "net_namespace.h"
#include "usb_fixture.h"

namespace android::zstreaming::testing {
namespace {

using namespace std::chrono_literals;

short interfaceFlags(const char* name) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    memcpy(request.ifr_name, name, strnlen(name, IFNAMSIZ - 1));
    int result = ioctl(fd, SIOCGIFFLAGS, &request);
    close(fd);
    return result == 0 ? request.ifr_flags : 0;
}

size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The scenario, on a thread of its own namespace. Why it stopped early, or "".
void inOwnNamespace(std::string* skipped) {
    if (unshare(CLONE_NEWNET) != 0) {
        *skipped = std::string("cannot make a network namespace: ") + strerror(errno);
        return;
    }
    // Nothing below may reach the machine's namespace.
    ASSERT_NE(namespaceOf("/proc/thread-self/ns/net"), namespaceOf("/proc/self/ns/net"));
    std::string made = run("ip tuntap add dev usb0 mode tap && ip link set usb0 promisc on && echo made");
    if (made.find("made") == std::string::npos) {
        *skipped = "cannot make a tap interface: " + made;
        return;
    }
    ASSERT_EQ(interfaceFlags("usb0") & IFF_UP, 0);

    FakeDevices::clear();
    Detector detector(&tvhost::devices::systemClock(), true);
    FakeDevices::network(0, "2bc5/604/100");
    FakeDevices::video(3, "2bc5/604/100");

    auto start = std::chrono::steady_clock::now();
    detector.deliver("add@/devices/platform/usb1/1-1/1-1:1.0/video4linux/video3");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(detector.sink.adds(), 1);
    EXPECT_TRUE(detector->isNetworkSetUp());
    EXPECT_TRUE(detector->isKeepAlive());

    std::string address = run("ip -o -4 addr show dev usb0");
    EXPECT_NE(address.find("inet 192.168.111.3/24"), std::string::npos) << address;
    short flags = interfaceFlags("usb0");
    EXPECT_TRUE(flags & IFF_UP);
    EXPECT_TRUE(flags & IFF_BROADCAST);
    // Flags it had before are kept.
    EXPECT_TRUE(flags & IFF_PROMISC);
    EXPECT_TRUE(flags & IFF_MULTICAST);
    std::string rules = run("ip rule list");
    EXPECT_EQ(count(rules, "to 192.168.111.0/24 lookup 100"), 1u) << rules;
    std::string routes = run("ip route show table 100");
    EXPECT_NE(routes.find("192.168.111.0/24 dev usb0 proto static scope link"), std::string::npos) << routes;

    // Plugged in again while the network is set up: nothing happens.
    detector.deliver("add@/devices/platform/usb1/1-1/1-1:1.0/video4linux/video3");
    EXPECT_EQ(detector.sink.adds(), 1);
    EXPECT_EQ(count(run("ip rule list"), "to 192.168.111.0/24 lookup 100"), 1u);

    // Unplugged: the network device's uevent file goes first, then the video node's remove.
    std::filesystem::remove(tvhost::testing::rootDir() + "/sys/class/net/usb0/device/uevent");
    detector.deliver("remove@/devices/platform/usb1/1-1/1-1:1.0/video4linux/video3");
    EXPECT_EQ(detector.sink.removes(), 1);
    EXPECT_FALSE(detector->isNetworkSetUp());
    EXPECT_EQ(detector.sink.adds(), 1);
    detector.destroy();
    FakeDevices::clear();
}

TEST(UsbNetwork, SetsUpTheCameraInterfaceOnceAndReportsAddAndRemove) {
    if (geteuid() != 0) GTEST_SKIP() << "making a network namespace needs root";
    ino_t machine = namespaceOf("/proc/self/ns/net");
    std::string skipped;
    std::thread scenario(inOwnNamespace, &skipped);
    scenario.join();
    ASSERT_EQ(namespaceOf("/proc/self/ns/net"), machine);
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace android::zstreaming::testing
