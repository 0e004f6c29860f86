// TV HAL C API stand-in: write trace, scripted reads, injected events.
#include <zhal/zhal_display.h>
#include <zhal/zhal_pq.h>
#include <zhal/zhal_sim.h>
#include <zhal/zhal_tvinput.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

using zhal_sim::Call;

// Checks the simulated HAL from both sides: tests prepare answers or events through zhal_sim, make
// the C calls, then compare results and the write record. Callbacks run on the HAL thread and
// store what they get in one global Delivered, guarded by its own mutex. Tests that inject events
// must let waitIdle() succeed before they read it. The HAL state is process-wide, so the fixture
// resets it around each test.
struct Delivered {
    std::mutex lock;
    std::vector<std::pair<uint32_t, uint32_t>> events;
    std::vector<std::thread::id> threads;
};
Delivered gDelivered;

class Zhal : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the clearing below, because reset() waits for queued events whose callbacks
        // could still add entries.
        zhal_sim::reset();
        std::lock_guard<std::mutex> guard(gDelivered.lock);
        gDelivered.events.clear();
        gDelivered.threads.clear();
    }
    // Drops callbacks and leftover scripts, so nothing from this test reaches the next one.
    void TearDown() override { zhal_sim::reset(); }
};

TEST_F(Zhal, WritesAreRecordedWithDecodedFields) {
    zhal_picture_value contrast{128, {0, 64, 128, 192, 255}, {}};
    EXPECT_EQ(zhal_video_set_contrast(3, 0, contrast), 0);
    zhal_dimming_duty duty{187, {10, 64, 128, 192, 255}, 2, {}};
    // Queued after the contrast write but before both duty writes; only the first duty write uses
    // it.
    zhal_sim::scriptWriteResult(Call::SetDimmingDuty, -1);
    EXPECT_EQ(zhal_backlight_set_dimming_duty(1, 0, duty), -1);
    EXPECT_EQ(zhal_backlight_set_dimming_duty(0, 0, duty), 0) << "the scripted failure is used once";
    uint8_t effect[4] = {1, 2, 3, 4};
    zhal_video_set_effect(8, 0, effect, sizeof(effect));
    zhal_video_set_pq_demo_mode(22);

    auto writes = zhal_sim::writes();
    // One contrast, two duty, one effect and one demo mode write. The duty write that answered -1
    // is recorded too.
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[0].text(), "contrast win=3 val=128 pts=0,64,128,192,255");
    // text() does not print the raw bytes of a contrast write, so their number is checked
    // separately.
    EXPECT_EQ(writes[0].bytes.size(), 26u);
    EXPECT_EQ(writes[1].text(), "duty mode=1 val=187 pts=10,64,128,192,255 kind=2");
    EXPECT_EQ(writes[2].target, 0u);
    EXPECT_EQ(writes[3].text(), "effect id=8 size=4");
    EXPECT_EQ(writes[3].bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(writes[4].value, 22);
    EXPECT_EQ(zhal_sim::writes(Call::SetDimmingDuty).size(), 2u);
}

// A write must still answer its scripted result when it leaves no trace in the record.
TEST_F(Zhal, RecordingOffKeepsResultsScripted) {
    zhal_sim::setRecording(false);
    zhal_sim::scriptWriteResult(Call::SetBrightness, 5);
    EXPECT_EQ(zhal_video_set_brightness(0, 0, zhal_picture_value{}), 5);
    EXPECT_TRUE(zhal_sim::writes().empty());
}

TEST_F(Zhal, ReadsFollowTheScriptCallByCallThenTheDefault) {
    zhal_sim::script(Call::GetDistribution, ZHAL_DISTRIBUTION_NOT_IMPLEMENTED);
    zhal_distribution frame{};
    frame.entries[0].count = 500;
    frame.bin_number = 32;
    zhal_sim::script(Call::GetDistribution, 0, zhal_sim::bytesOf(frame));
    zhal_distribution out{};
    // A marker value that shows whether a read touched the buffer: it must survive the failed read
    // and be overwritten by the next one.
    out.bin_number = 99;
    EXPECT_EQ(zhal_video_get_distribution(0, 0, 3, &out), 4);
    EXPECT_EQ(out.bin_number, 99u) << "a failed read leaves the buffer";
    EXPECT_EQ(zhal_video_get_distribution(0, 0, 0, &out), 0);
    EXPECT_EQ(out.entries[0].count, 500u);
    EXPECT_EQ(out.bin_number, 32u);
    EXPECT_EQ(zhal_video_get_distribution(0, 0, 0, &out), 0);
    EXPECT_EQ(out.bin_number, 0u) << "the default answer is zeroed data";
    // The failed, the scripted and the default read all count.
    EXPECT_EQ(zhal_sim::calls(Call::GetDistribution), 3);

    // One answer of two 32-bit words is split over two output arguments, 100 to the first and 40
    // to the second.
    zhal_sim::setDefault(Call::GetOsdPixelInfo, 0, zhal_sim::bytesOf(std::array<uint32_t, 2>{100, 40}));
    uint32_t full = 0, shown = 0;
    EXPECT_EQ(zhal_video_get_osd_pixel_info(&full, &shown), 0);
    EXPECT_EQ(full, 100u);
    EXPECT_EQ(shown, 40u);

    // The script holds three bytes but the buffer takes two, so 7 and 9 arrive and 11 is cut off.
    zhal_sim::script(Call::GetBacklightEffect, 0, {7, 9, 11});
    uint8_t effect[2] = {};
    uint32_t size = 2;
    EXPECT_EQ(zhal_backlight_get_effect(0, 0, effect, &size), 0);
    EXPECT_EQ(effect[0], 7);
    EXPECT_EQ(effect[1], 9);
}

void onTvinput(uint32_t device, uint32_t event, void *payload, uint32_t size, void *user) {
    std::lock_guard<std::mutex> guard(gDelivered.lock);
    gDelivered.events.emplace_back(device, event);
    gDelivered.threads.push_back(std::this_thread::get_id());
}

void onDisplay(uint32_t window, uint32_t event, void *payload, uint32_t size, void *user) {
    std::lock_guard<std::mutex> guard(gDelivered.lock);
    // Adding 1000 tells display events from TV input events in the shared list, and adding the
    // first payload byte proves that the payload arrived. Window 4, event 5 and payload {1} give
    // {1004, 6}.
    gDelivered.events.emplace_back(1000 + window, event + (payload != nullptr ? *static_cast<uint8_t *>(payload) : 0));
    gDelivered.threads.push_back(std::this_thread::get_id());
}

TEST_F(Zhal, EventsReachCallbacksInOrderOnTheHalThread) {
    // The scripted refusal is used up by the first registration, so the second one succeeds.
    zhal_sim::script(Call::AddTvinputCallback, -1);
    EXPECT_EQ(zhal_tvinput_add_callback(onTvinput, nullptr, 0), -1);
    EXPECT_EQ(zhal_tvinput_add_callback(onTvinput, nullptr, 0), 0);
    EXPECT_EQ(zhal_display_add_callback(onDisplay, nullptr), 0);
    zhal_sim::injectTvinput(2, 1);
    zhal_sim::injectDisplay(4, 5, {1});
    zhal_sim::injectTvinput(2, 3);
    // Must come before taking the lock: the callbacks need the same mutex, so holding it here
    // would block delivery until the wait times out.
    ASSERT_TRUE(zhal_sim::waitIdle());
    std::lock_guard<std::mutex> guard(gDelivered.lock);
    // The display event stays between the two TV input events because both kinds share one queue.
    EXPECT_EQ(gDelivered.events, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1}, {1004, 6}, {2, 3}}));
    ASSERT_EQ(gDelivered.threads.size(), 3u);
    EXPECT_NE(gDelivered.threads[0], std::this_thread::get_id());
    EXPECT_EQ(gDelivered.threads[0], gDelivered.threads[2]);
}

// Registers the same function with the same user pointer twice; the repeat succeeds but must not
// double the deliveries.
TEST_F(Zhal, ACallbackRegisteredTwiceGetsEachEventOnce) {
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(zhal_tvinput_add_callback(onTvinput, nullptr, 0), 0);
        EXPECT_EQ(zhal_display_add_callback(onDisplay, nullptr), 0);
    }
    zhal_sim::injectTvinput(2, 1);
    zhal_sim::injectDisplay(4, 5, {1});
    ASSERT_TRUE(zhal_sim::waitIdle());
    std::lock_guard<std::mutex> guard(gDelivered.lock);
    EXPECT_EQ(gDelivered.events, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 1}, {1004, 6}}));
    // Both registrations are counted, though the second adds no further delivery.
    EXPECT_EQ(zhal_sim::calls(Call::AddTvinputCallback), 2);
}

}  // namespace
