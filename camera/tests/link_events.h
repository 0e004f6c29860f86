// An event sink that writes down what the camera link delivers, one line per call:
//   result LEN TEXT | ai LEN TEXT | protobuf LEN HEX | frame COUNT PARAM LEN HEX | add | remove
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "utils/IZStreamingClient.h"

namespace android::zstreaming::testing {

class LinkEvents : public IZStreamingClient {
public:
    void processCameraAdd() override { record("add"); }
    void processCameraRemove() override { record("remove"); }
    int checkAlive() override {
        ++mKeepAlives;
        return 0;
    }
    int processResult(uint8_t* text, int len) override;
    int processAiJson(uint8_t* data, int len) override;
    int processAiProtobuf(uint8_t* data, int len) override;
    int processFrame(int count, int param, uint8_t* data, int len) override;
    int getCallbackSize() override { return 0; }

    std::vector<std::string> events() const;
    // Waits until `count` events came; false when they did not within the time.
    bool waitForEvents(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void clear();
    int keepAlives() const { return mKeepAlives.load(); }

private:
    void record(const std::string& event);

    mutable std::mutex mMutex;
    std::vector<std::string> mEvents;
    std::atomic<int> mKeepAlives{0};
};

}  // namespace android::zstreaming::testing
