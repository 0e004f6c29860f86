// The recording event sink of the link tests.
#include "link_events.h"

#include <gtest/gtest.h>

#include <cstring>

#include <tvhost/testing.h>

#include "simulated_camera.h"

namespace android::zstreaming::testing {
namespace {

// Turns what the camera link delivers into text lines that tests compare afterwards. The overrides
// format the bytes they are given and hand the line to record, which appends it under the mutex.
// Readers take the same mutex, so one thread can deliver while another polls or clears.
std::string bytesOf(uint8_t* data, int len) {
    return std::string(reinterpret_cast<const char*>(data), size_t(len));
}

}  // namespace

int LinkEvents::processResult(uint8_t* text, int len) {
    // The text is NUL-terminated right after its bytes.
    EXPECT_EQ(text[len], 0);
    record("result " + std::to_string(len) + " " + bytesOf(text, len));
    return 0;
}

int LinkEvents::processAiJson(uint8_t* data, int len) {
    EXPECT_EQ(data[len], 0);
    record("ai " + std::to_string(len) + " " + bytesOf(data, len));
    return 0;
}

// Protobuf bytes are binary, so they are logged as hex and, unlike the text deliveries, need no
// NUL behind them.
int LinkEvents::processAiProtobuf(uint8_t* data, int len) {
    record("protobuf " + std::to_string(len) + " " + hexOf(bytesOf(data, len)));
    return 0;
}

int LinkEvents::processFrame(int count, int param, uint8_t* data, int len) {
    record("frame " + std::to_string(count) + " " + std::to_string(param) + " " + std::to_string(len) + " " +
           hexOf(bytesOf(data, len)));
    return 0;
}

void LinkEvents::record(const std::string& event) {
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents.push_back(event);
}

std::vector<std::string> LinkEvents::events() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEvents;
}

bool LinkEvents::waitForEvents(size_t count, std::chrono::milliseconds timeout) const {
    // Each poll takes the lock anew inside events(), so record can get in between polls. More
    // events than `count` also end the wait.
    return tvhost::testing::waitFor([&] { return events().size() >= count; }, timeout);
}

void LinkEvents::clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents.clear();
}

}  // namespace android::zstreaming::testing
