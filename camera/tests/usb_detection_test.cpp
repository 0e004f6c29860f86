// The USB detector in the machine's own network namespace: event parsing, device scans, the id
// table, the refusal of unsafe interface names, and the end of the event loop. No device tree
// here holds both a camera video node and a camera network interface, so the network set-up
// never runs (it is shown in a test-made namespace, usb_network_test).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include <log/log_capture.h>
#include <tvhost/control.h>
#include <tvhost/testing.h>

#include "usb_fixture.h"

namespace android::zstreaming::testing {
namespace {

using namespace std::chrono_literals;
using tvhost::testing::rootDir;
using tvhost::testing::writeRootFile;

// The device tree is emptied on both sides of a test, because a Detector already looks for devices
// while it is being constructed and would pick up leftovers.
class UsbDetection : public ::testing::Test {
protected:
    void SetUp() override { FakeDevices::clear(); }
    void TearDown() override { FakeDevices::clear(); }
};

TEST_F(UsbDetection, ParsesActionsAndVideoNodes) {
    // The expected action is 1 for an add, 2 for a remove and 0 for a change alone; when one
    // string holds both an add and a remove, 2 is expected. An add outlives later events: video2
    // added and then a change of usb0 still gives action 1 and index 2.
    struct Case {
        std::vector<const char*> events;
        int action;
        bool videoSeen;
        int videoIndex;
    } cases[] = {
            {{"add@/devices/platform/usb1/1-1/1-1:1.0/video4linux/video3"}, 1, true, 3},
            // Only the first character after the prefix is the index.
            {{"add@/devices/platform/usb1/1-1/1-1:1.0/video4linux/video15"}, 1, true, 1},
            {{"add@/devices/x/video4linux/video?"}, 1, true, -1},
            {{"change@/devices/x/video4linux/video"}, 0, false, -1},
            {{"add@/devices/x/net/usb0"}, 1, false, -1},
            {{"add@/devices/x/video4linux/video2", "change@/devices/x/net/usb0"}, 1, true, 2},
            {{"add@/a remove@/b"}, 2, false, -1},
    };
    for (const Case& c : cases) {
        // A new detector for each case, since action, video flag and index carry over from one
        // event to the next.
        Detector detector;
        for (const char* event : c.events) detector.deliver(event);
        SCOPED_TRACE(c.events.back());
        EXPECT_EQ(detector->action(), c.action);
        EXPECT_EQ(detector->isVideoSeen(), c.videoSeen);
        EXPECT_EQ(detector->videoIndex(), c.videoIndex);
        EXPECT_EQ(detector.sink.removes(), 0);
    }
}

TEST_F(UsbDetection, AVideoRemoveReportsTheCameraGoneOnceItsNetworkDeviceIsGone) {
    // The network device is a camera, the video node is not: the check stops after the network
    // device has been taken as the camera's.
    FakeDevices::network(0, "2bc5/604/100");
    FakeDevices::video(3, "1234/5678/1");
    tvhost::log::Capture log;
    Detector detector;
    // This add makes the detector look up both devices and remember usb0's uevent path, which the
    // later removes test for.
    detector.deliver("add@/devices/usb1/1-1/1-1:1.0/video4linux/video3");
    EXPECT_TRUE(log.contains("usbPath = /sys/class/net/usb0/device/uevent"));
    EXPECT_TRUE(log.contains("videoId:3, usbId:0 not TOVANIS_BOTH"));

    detector.deliver("remove@/devices/usb1/1-1/1-1:1.0/video4linux/video3");
    EXPECT_TRUE(log.contains("USBEventInterrupt::parseUevent /sys/class/net/usb0/device/uevent exist"));
    // As long as the remembered uevent file exists, a video remove is not reported and the video
    // flag stays set.
    EXPECT_EQ(detector.sink.removes(), 0);
    EXPECT_TRUE(detector->isVideoSeen());

    // Deleting the file plays the part of the network device leaving; the same remove event now
    // reports the camera gone and resets the index to -1.
    std::filesystem::remove(rootDir() + "/sys/class/net/usb0/device/uevent");
    detector.deliver("remove@/devices/usb1/1-1/1-1:1.0/video4linux/video3");
    EXPECT_EQ(detector.sink.removes(), 1);
    EXPECT_TRUE(log.contains("parseUevent fopen /sys/class/net/usb0/device/uevent failed"));
    EXPECT_TRUE(log.contains("USBEventInterrupt::handleUevent video removed"));
    EXPECT_FALSE(detector->isVideoSeen());
    EXPECT_EQ(detector->videoIndex(), -1);
    // The video node's 1234/5678 is no camera, so the pair was never complete: no add is reported
    // and no program is run.
    EXPECT_EQ(detector.sink.adds(), 0);
    EXPECT_TRUE(detector.runner.runs().empty());
}

TEST_F(UsbDetection, EachDetectionStartsWithAPauseAndOnlyAddsOfVideoNodesStartOne) {
    Detector detector;
    // The one at start.
    EXPECT_EQ(detector.fakeClock.sleeps(), std::vector<std::chrono::milliseconds>{200ms});
    detector.deliver("add@/devices/x/net/usb0");
    detector.deliver("remove@/devices/x/video4linux/video1");
    // Still only the pause from the start: neither the add of a network device nor the remove of a
    // video node began a detection.
    EXPECT_EQ(detector.fakeClock.count(200ms), 1u);
    detector.deliver("add@/devices/x/video4linux/video1");
    // The remembered add and video node start a detection after any later event too.
    detector.deliver("change@/devices/x/power");
    // Three pauses: one at start, one for the added video node and one for the later change event.
    EXPECT_EQ(detector.fakeClock.count(200ms), 3u);
}

// Of the names tried here, those with the prefix and a single digit match: video3 gives 3, while
// video20 and a bare usb give -2. That value means no match, and -1 means the directory is
// missing.
TEST_F(UsbDetection, DeviceScansTakeTheFirstMatchingFileOrCharacterDevice) {
    Detector detector;
    struct Case {
        const char* dir;
        std::vector<const char*> files;
        const char* prefix;
        int expected;
    } cases[] = {
            {"/scan/video20/", {"video20"}, "video", -2},
            {"/scan/video3/", {"null", "tty0", "video3"}, "video", 3},
            {"/scan/empty/", {}, "video", -2},
            {"/scan/bare/", {"usb"}, "usb", -2},
            {"/scan/usb/", {"lo", "eth0", "usb4"}, "usb", 4},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(rootDir() + c.dir);
        // The files are empty, since the scan is expected to go by name and file type.
        for (const char* file : c.files) writeRootFile(std::string(c.dir) + file, "");
        EXPECT_EQ(detector->getDeviceIdNum(c.dir, c.prefix), c.expected) << c.dir;
    }
    EXPECT_EQ(detector->getDeviceIdNum("/scan/missing/", "video"), -1);

    // Directories and symbolic links are passed over.
    std::filesystem::create_directories(rootDir() + "/scan/kinds/video9");
    // The link's target is a regular file, so video5 can only be passed over for being a link. The
    // name target lacks the prefix and cannot match by itself.
    writeRootFile("/scan/kinds/target", "");
    std::filesystem::create_symlink(rootDir() + "/scan/kinds/target", rootDir() + "/scan/kinds/video5");
    EXPECT_EQ(detector->getDeviceIdNum("/scan/kinds/", "video"), -2);
    // Creating a device node takes privileges, so the check is skipped where mknod fails. A result
    // of 6 also shows that video9 and video5 are still ignored beside a real match.
    if (mknod((rootDir() + "/scan/kinds/video6").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        EXPECT_EQ(detector->getDeviceIdNum("/scan/kinds/", "video"), 6);
    }
}

TEST_F(UsbDetection, ProductLinesDecideCameraAndKeepAlive) {
    // One detector serves all rows, so their order matters: "2bc5" leaves the keep-alive flag
    // alone and expects true only because "2bc5/604" before it set it. Put after "1234/5678/1" it
    // would have to expect false.
    Detector detector;
    tvhost::log::Capture log;
    struct Case {
        const char* product;  // null: no uevent file
        int type;
        bool keepAlive;
    } cases[] = {
            {"2bc5/604/100", 2, true},
            {"416/5030/1", 2, false},
            {"416/5041/1", 2, true},
            {"1d6b/102/404", 2, false},
            {"416/5044/1", 2, true},
            {"416/5050/1", 2, false},
            {"416/5051/1", -1, false},
            {"1234/5678/1", -1, false},
            {"2bc5/604", 2, true},
            // A split error leaves the flag as it was.
            {"2bc5", -1, true},
            {"", -1, true},
            {nullptr, -1, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        // The row number is also the device number, so each row reads its own file. The null row
        // is the twelfth, which is why the failed open below names usb11.
        if (c.product != nullptr) FakeDevices::network(index, c.product);
        EXPECT_EQ(detector->checkWhatDeviceType("net/usb", index), c.type) << (c.product ? c.product : "none");
        EXPECT_EQ(detector->isKeepAlive(), c.keepAlive) << (c.product ? c.product : "none");
        ++index;
    }
    // Only "2bc5" fails to split. The empty product leaves the PRODUCT line out of the file, so
    // there is nothing to split, and the null row has no file.
    EXPECT_EQ(log.find("isVendorInZstreamingRange string split error").size(), 1u);
    EXPECT_TRUE(log.contains("int_vid = 2bc5, int_pid = 604"));
    EXPECT_TRUE(log.contains("checkWhatDeviceType fopen devId:/sys/class/net/usb11/device/uevent failed"));
    FakeDevices::video(2, "2bc5/604/100");
    // The network rows may have logged a usbPath line, so the log is emptied before checking that
    // a video node logs none.
    log.clear();
    EXPECT_EQ(detector->checkWhatDeviceType("video4linux/video", 2), 2);
    EXPECT_TRUE(log.contains("path = /sys/class/video4linux/video2/device/uevent"));
    EXPECT_FALSE(log.contains("usbPath ="));
}

TEST_F(UsbDetection, RoutesRunIpWithFixedArgumentsAndRefuseUnsafeNames) {
    Detector detector;
    ASSERT_TRUE(detector->addRoute("usb0"));
    std::vector<std::vector<std::string>> expected = {
            {"ip", "rule", "add", "to", "192.168.111.0/24", "table", "100"},
            {"ip", "route", "add", "192.168.111.0/24", "dev", "usb0", "proto", "static", "scope", "link",
             "table", "100"},
    };
    // Each argument is its own element, so the interface name reaches ip as one word with no shell
    // to interpret it.
    EXPECT_EQ(detector.runner.runs(), expected);

    tvhost::log::Capture log;
    // The long name has 16 characters, one more than Linux allows for an interface.
    for (const char* name : {"usb0;id", "usb$(id)", "usb`id`", "usb 0", "usb0\n", "abcdefghijklmnop", ""}) {
        EXPECT_FALSE(detector->addRoute(name)) << name;
    }
    EXPECT_FALSE(detector->addRoute(nullptr));
    EXPECT_EQ(detector.runner.runs().size(), 2u) << "ip ran for a refused name";
    // Seven names are tried, but the empty one is reported by the null line instead. That leaves 6
    // here and makes 2 there, together with the real null.
    EXPECT_EQ(log.find("addRoute refusing interface name").size(), 6u);
    EXPECT_EQ(log.find("addRoute nullptr == netDevName err").size(), 2u);
    // Underscore, dot and dash are accepted, so the refusal is not limited to letters and digits.
    EXPECT_TRUE(detector->addRoute("usb_1.a-b"));
}

TEST_F(UsbDetection, TheDestructorEndsAPendingWaitAtOnce) {
    Detector detector;
    // Destruction runs on another thread so that the test can time it; a direct call that hung
    // would never reach the check.
    auto destroyed = std::async(std::launch::async, [&] { detector.destroy(); });
    EXPECT_EQ(destroyed.wait_for(1s), std::future_status::ready);
}

TEST_F(UsbDetection, TheSystemsChannelTakesEventsFromUeventInject) {
    tvhost::log::Capture log;
    // Declared before the detector, which keeps a pointer to it and so has to be destroyed first.
    RecordingSink sink;
    // Built without seams, so it uses its default event channel, clock and program runner and not
    // the fixture's.
    auto detector = std::make_unique<USBEventInterrupt>(&sink);
    // The inject socket opens once the detection at start is done.
    std::string socket = tvhost::control::socketPath("uevent", getpid());
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return access(socket.c_str(), F_OK) == 0; }));
    std::string command = tvhost::testing::binDir() + "/uevent_inject -p " + std::to_string(getpid()) +
                          " add@/devices/usb1/1-1/1-1:1.0/video4linux/video4";
    ASSERT_EQ(system(command.c_str()), 0);
    // The tool's exit status does not show that the event was handled; that happens on the
    // detector's own thread, so the index is polled.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return detector->videoIndex() == 4; }));
    auto destroyed = std::async(std::launch::async, [&] { detector.reset(); });
    EXPECT_EQ(destroyed.wait_for(1s), std::future_status::ready);
}

}  // namespace
}  // namespace android::zstreaming::testing
