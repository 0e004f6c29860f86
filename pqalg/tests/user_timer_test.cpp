// User timers: expiry, dormancy, periods without catch-up, callbacks that delete timers, ids.
#include <log/log_capture.h>
#include <tvhost/testing.h>
#include <zutils/zos_os.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "user_timer.h"

namespace {

using tvhost::testing::waitFor;

constexpr int kSlots = 8;
std::atomic<int> gFired[kSlots];
std::atomic<uint32_t> gFiredAt[kSlots];
std::mutex gTicksLock;
std::vector<uint32_t> gTicks;
uint32_t gTimerOf[kSlots];

void count(uint32_t slot) {
    gFiredAt[slot] = os_get_tickcount();
    gFired[slot]++;
}

class UserTimer : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kSlots; ++i) gFired[i] = 0;
        user_timer_init();
    }
};

TEST_F(UserTimer, NoTimersMeansNothingIsDue) { EXPECT_EQ(user_timer_min_left(), 0xFFFFFFFFu); }

TEST_F(UserTimer, OneShotFiresOnceThenStaysDormantUntilReset) {
    uint32_t id = 0;
    uint32_t created = os_get_tickcount();
    ASSERT_EQ(user_timer_create(&id, count, 0, 100, 0, 1), 1);
    ASSERT_TRUE(waitFor([] { return gFired[0] == 1; }));
    EXPECT_GE(gFiredAt[0] - created, 100u) << "not before its time";

    tvhost::log::Capture log;
    ASSERT_TRUE(waitFor([&] {
        debug_print_user_timer();
        return log.contains("dormant=1");
    }));
    EXPECT_EQ(user_timer_min_left(), 0xFFFFFFFFu) << "a dormant timer is not due";
    EXPECT_EQ(user_timer_control(id, 1), 1);
    log.clear();
    debug_print_user_timer();
    EXPECT_TRUE(log.contains("dormant=1")) << "control does not re-arm";

    EXPECT_EQ(user_timer_reset(id, count, 10, 0, 1), 1);
    ASSERT_TRUE(waitFor([] { return gFired[0] == 2; }));
    EXPECT_EQ(user_timer_delete(id), 1);
}

void slowThenRecord(uint32_t slot) {
    {
        std::lock_guard<std::mutex> guard(gTicksLock);
        gTicks.push_back(os_get_tickcount());
        if (gTicks.size() != 1) return;
    }
    os_msleep(70);  // holds the timer thread for more than three periods
}

TEST_F(UserTimer, PeriodicTimerHeldUpDoesNotCatchUp) {
    tvhost::log::Capture log;
    uint32_t id = 0;
    ASSERT_EQ(user_timer_create(&id, slowThenRecord, 0, 20, 20, 1), 1);
    ASSERT_TRUE(waitFor([] {
        std::lock_guard<std::mutex> guard(gTicksLock);
        return gTicks.size() >= 4;
    }));
    user_timer_delete(id);
    std::lock_guard<std::mutex> guard(gTicksLock);
    // After the held-up call one expiry is served, then the period starts again.
    EXPECT_GE(gTicks[2] - gTicks[1], 15u);
    EXPECT_GE(gTicks[3] - gTicks[2], 15u);
    EXPECT_TRUE(log.contains("takes too long time"));
}

void deleteSelf(uint32_t slot) {
    gFired[slot]++;
    user_timer_delete(gTimerOf[slot]);
}

void deleteOther(uint32_t slot) {
    gFired[slot]++;
    user_timer_delete(gTimerOf[slot + 1]);
}

TEST_F(UserTimer, CallbackDeletingItsOwnTimerLetsTheWalkGoOn) {
    uint32_t later = 0;
    ASSERT_EQ(user_timer_create(&later, count, 1, 30, 0, 1), 1);  // behind the first in the list
    ASSERT_EQ(user_timer_create(&gTimerOf[0], deleteSelf, 0, 30, 0, 1), 1);
    ASSERT_TRUE(waitFor([] { return gFired[0] == 1 && gFired[1] == 1; }));
    tvhost::log::Capture log;
    EXPECT_EQ(user_timer_delete(gTimerOf[0]), 0) << "already gone";
    EXPECT_TRUE(log.contains("Deleting an invalid User Timer"));
    EXPECT_TRUE(log.contains("Delete user timer fail"));
    user_timer_delete(later);
}

// Created from a timer callback, so the timer thread cannot walk the list in between: all three
// are due at once, and the newest (walked first) deletes the one that follows it.
uint32_t gLast = 0;
void createTrio(uint32_t) {
    user_timer_create(&gLast, count, 3, 0, 0, 1);
    user_timer_create(&gTimerOf[2], count, 2, 0, 0, 1);
    user_timer_create(&gTimerOf[1], deleteOther, 1, 0, 0, 1);
    gFired[0]++;
}

TEST_F(UserTimer, CallbackDeletingTheFollowingTimerNeverRunsIt) {
    uint32_t setup = 0;
    ASSERT_EQ(user_timer_create(&setup, createTrio, 0, 10, 0, 1), 1);
    ASSERT_TRUE(waitFor([] { return gFired[1] == 1 && gFired[3] == 1; }));
    EXPECT_EQ(gFired[2], 0);
    EXPECT_EQ(user_timer_delete(gTimerOf[2]), 0);
    user_timer_delete(gTimerOf[1]);
    user_timer_delete(gLast);
    user_timer_delete(setup);
}

void takeLong(uint32_t slot) {
    os_msleep(25);
    gFired[slot]++;
}

TEST_F(UserTimer, SlowCallbackIsReportedWithItsId) {
    tvhost::log::Capture log;
    uint32_t id = 0;
    ASSERT_EQ(user_timer_create(&id, takeLong, 0, 10, 0, 1), 1);
    ASSERT_TRUE(waitFor([] { return gFired[0] == 1; }));
    char expected[80];
    snprintf(expected, sizeof(expected), "Warning!!!, callback: Id %x takes too long time!!!", id);
    ASSERT_TRUE(waitFor([&] { return log.contains(expected); }));
    EXPECT_EQ(log.find("takes too long time").size(), 1u);
    user_timer_delete(id);
}

TEST_F(UserTimer, DisabledTimerNeitherCountsNorFires) {
    uint32_t disabled = 0, enabled = 0;
    ASSERT_EQ(user_timer_create(&disabled, count, 0, 10, 0, 0), 1);
    EXPECT_EQ(user_timer_min_left(), 0xFFFFFFFFu);
    ASSERT_EQ(user_timer_create(&enabled, count, 1, 40, 0, 1), 1);
    EXPECT_LE(user_timer_min_left(), 40u);
    ASSERT_TRUE(waitFor([] { return gFired[1] == 1; }));
    EXPECT_EQ(gFired[0], 0);
    user_timer_delete(disabled);
    user_timer_delete(enabled);
}

TEST_F(UserTimer, IdsAreUniqueAmongLiveTimersAndNeverZero) {
    std::set<uint32_t> live;
    std::vector<uint32_t> ids;
    for (int i = 0; i < 64; ++i) {
        uint32_t id = 0;
        ASSERT_EQ(user_timer_create(&id, count, 0, 100000, 0, 0), 1);
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(live.insert(id).second) << id;
        ids.push_back(id);
    }
    for (int i = 0; i < 64; i += 2) {
        ASSERT_EQ(user_timer_delete(ids[i]), 1);
        live.erase(ids[i]);
    }
    for (int i = 0; i < 32; ++i) {
        uint32_t id = 0;
        ASSERT_EQ(user_timer_create(&id, count, 0, 100000, 0, 0), 1);
        EXPECT_TRUE(live.insert(id).second) << id;
    }
    for (uint32_t id : live) EXPECT_EQ(user_timer_delete(id), 1);
    EXPECT_EQ(user_timer_create(nullptr, count, 0, 10, 0, 1), 0);
    EXPECT_EQ(user_timer_reset(12345678, count, 10, 0, 1), 0);
    EXPECT_EQ(user_timer_control(12345678, 1), 0);
}

}  // namespace
