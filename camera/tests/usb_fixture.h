// The USB detector under test: a recording sink, an injected event channel, a fake clock or the
// real one, a recording or the real program runner, and device trees in the private path root.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <tvhost/devices/clock.h>
#include <tvhost/devices/sim/fake_clock.h>
#include <tvhost/uevent.h>

#include "usb/USBEventInterrupt.h"
#include "utils/IZStreamingClient.h"

namespace android::zstreaming::testing {

class RecordingSink : public IZStreamingClient {
public:
    void processCameraAdd() override;
    void processCameraRemove() override;
    int checkAlive() override { return 0; }
    int processResult(uint8_t*, int) override { return 0; }
    int processAiJson(uint8_t*, int) override { return 0; }
    int processAiProtobuf(uint8_t*, int) override { return 0; }
    int processFrame(int, int, uint8_t*, int) override { return 0; }
    int getCallbackSize() override { return 0; }

    int adds() const;
    int removes() const;

private:
    mutable std::mutex mMutex;
    int mAdds = 0;
    int mRemoves = 0;
};

// One argument vector per program the detector ran.
class RecordingRunner {
public:
    int run(const std::vector<std::string>& argv);
    std::vector<std::vector<std::string>> runs() const;

private:
    mutable std::mutex mMutex;
    std::vector<std::vector<std::string>> mRuns;
};

// A device of the fake sysfs tree: its node in /dev or /proc/net/dev_snmp6 and its uevent file.
struct FakeDevices {
    // "/dev/videoN" and "/sys/class/video4linux/videoN/device/uevent" with `product`.
    static void video(int index, const std::string& product);
    // "/proc/net/dev_snmp6/usbN" and "/sys/class/net/usbN/device/uevent" with `product`.
    static void network(int index, const std::string& product);
    static std::string uevent(const std::string& product);
    // Removes /dev, /proc and /sys of the private root.
    static void clear();
};

class Detector {
public:
    // Fake clock and recording runner unless told otherwise.
    explicit Detector(tvhost::devices::Clock* clock = nullptr, bool realRunner = false);
    ~Detector();

    USBEventInterrupt& operator*() { return *mDetector; }
    USBEventInterrupt* operator->() { return mDetector.get(); }
    // Hands an event to the event loop and waits until it has been handled.
    void deliver(const std::string& event);
    // Waits until the loop has handled every event so far and waits for the next.
    void settle();
    void destroy() { mDetector.reset(); }

    RecordingSink sink;
    RecordingRunner runner;
    tvhost::devices::sim::FakeClock fakeClock;

private:
    tvhost::uevent::Channel* mEvents = nullptr;
    std::unique_ptr<USBEventInterrupt> mDetector;
};

}  // namespace android::zstreaming::testing
