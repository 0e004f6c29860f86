// The streaming service hosted by the test process and registered as "zstreamingservice", on a
// simulated camera process reached through the mapped camera endpoint. Its detector has no
// kernel events and there is no camera tree, so it stays idle: the test reports the camera
// through the service's sink. Calls come from zstreaming_client processes or this process.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <log/log_capture.h>
#include <zep/zstreaming/IZStreamingCallback.h>

#include "fake_wait_clock.h"
#include "service/ZStreamingService.h"
#include "simulated_camera.h"
#include "tool_runner.h"

namespace android::zstreaming::testing {

class StreamingService : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new service, registered in place of the one before.
    void startService();
    void stopService();
    // zstreaming_client with `args`; its output without the newline (the call has to succeed).
    std::string call(const std::vector<std::string>& args);
    // The camera came: as the detector reports it.
    void cameraAdded() { service->processCameraAdd(); }
    // Waits until the camera's journal holds `count` commands.
    bool journalReaches(size_t count);
    // Sends one A2 reply text from the camera, unasked.
    void cameraReplies(const std::string& text);

    tvhost::log::Capture log;
    // The keep-alive timer's intervals pass only when the test moves this clock.
    FakeWaitClock keepAliveClock;
    std::unique_ptr<SimulatedCamera> camera;
    sp<ZStreamingService> service;
    std::atomic<bool> keepAlive{false};
    std::function<void(int)> beforeReplyWait;
};

// A listener of this process that writes down what it gets.
class RecordingListener : public ::zep::zstreaming::BnZStreamingCallback {
public:
    explicit RecordingListener(std::string name = "") : mName(std::move(name)) {}
    ::android::binder::Status onAiData(const std::string& data) override;
    ::android::binder::Status onProtoBuf(const std::vector<uint8_t>& data) override;
    ::android::binder::Status onFrame(int32_t count, int32_t param, const std::vector<uint8_t>& data) override;
    std::vector<std::string> calls() const;

    // Every named listener's calls, in the order they came, with its name.
    static std::vector<std::string> allCalls();
    static void clearAll();

private:
    void record(const std::string& call);
    std::string mName;
    mutable std::mutex mMutex;
    std::vector<std::string> mCalls;
};

}  // namespace android::zstreaming::testing
