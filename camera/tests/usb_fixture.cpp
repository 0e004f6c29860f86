// The USB detector's test fixture.
#include "usb_fixture.h"

#include <filesystem>

#include <tvhost/testing.h>

#include "usb/run_program.h"

namespace android::zstreaming::testing {

using namespace std::chrono_literals;

void RecordingSink::processCameraAdd() {
    // The lock lets a test read the counts while the detector is still running on its own thread.
    std::lock_guard<std::mutex> lock(mMutex);
    ++mAdds;
}

void RecordingSink::processCameraRemove() {
    std::lock_guard<std::mutex> lock(mMutex);
    ++mRemoves;
}

int RecordingSink::adds() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mAdds;
}

int RecordingSink::removes() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRemoves;
}

// Reports success for every command without running anything, so addRoute goes on from its first
// ip call to its second.
int RecordingRunner::run(const std::vector<std::string>& argv) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRuns.push_back(argv);
    return 0;
}

std::vector<std::vector<std::string>> RecordingRunner::runs() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRuns;
}

// An empty product leaves the PRODUCT line out altogether, while "2bc5/604/100" puts
// PRODUCT=2bc5/604/100 between the DRIVER and TYPE lines.
std::string FakeDevices::uevent(const std::string& product) {
    std::string text = "DEVTYPE=usb_interface\nDRIVER=cdc_ether\n";
    if (!product.empty()) text += "PRODUCT=" + product + "\n";
    return text + "TYPE=239/2/1\n";
}

void FakeDevices::video(int index, const std::string& product) {
    std::string name = "video" + std::to_string(index);
    // An empty regular file stands in for the device node; the scan accepts either kind, and a
    // regular file needs no privileges.
    tvhost::testing::writeRootFile("/dev/" + name, "");
    tvhost::testing::writeRootFile("/sys/class/video4linux/" + name + "/device/uevent", uevent(product));
}

void FakeDevices::network(int index, const std::string& product) {
    std::string name = "usb" + std::to_string(index);
    tvhost::testing::writeRootFile("/proc/net/dev_snmp6/" + name, "");
    tvhost::testing::writeRootFile("/sys/class/net/" + name + "/device/uevent", uevent(product));
}

void FakeDevices::clear() {
    // /scan belongs to the directory scan test. remove_all does not treat a missing directory as
    // an error, so this also works on an empty root.
    for (const char* top : {"/dev", "/proc", "/sys", "/scan"}) {
        std::filesystem::remove_all(tvhost::testing::rootDir() + top);
    }
}

Detector::Detector(tvhost::devices::Clock* clock, bool realRunner) {
    USBEventInterrupt::Seams seams;
    auto events = std::make_unique<tvhost::uevent::Channel>(0);
    // The raw pointer is taken before ownership moves into the seams. It is good only while the
    // detector lives, so deliver and settle must not be called after destroy.
    mEvents = events.get();
    seams.events = std::move(events);
    seams.clock = clock != nullptr ? clock : &fakeClock;
    if (realRunner) {
        seams.run = runProgram;
    } else {
        // The lambda holds this, and the sink and fake clock are passed by address, so the
        // Detector must stay where it was built.
        seams.run = [this](const std::vector<std::string>& argv) { return runner.run(argv); };
    }
    mDetector = std::make_unique<USBEventInterrupt>(&sink, std::move(seams));
    // Lets the detection at start finish, so a test begins with a detector that is idle.
    settle();
}

Detector::~Detector() {
    // Ends the detector while the sink, runner and clock it uses still exist. After destroy the
    // pointer is already null and this does nothing.
    mDetector.reset();
}

void Detector::settle() {
    // A failed ASSERT returns from settle alone; the calling test is marked as failed but carries
    // on.
    ASSERT_TRUE(mEvents->waitDrained(10s)) << "the event loop did not come back to its wait";
}

void Detector::deliver(const std::string& event) {
    mEvents->inject(event);
    // Waiting here lets a test check the results straight after deliver, with no polling.
    settle();
}

}  // namespace android::zstreaming::testing
