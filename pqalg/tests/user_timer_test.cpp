// User timers: expiry, dormancy, periods without catch-up, callbacks that delete timers, ids. The
// test drives the tick; after each move it waits until the timer thread has made a whole pass,
// then counts the firings.
#include <log/log_capture.h>
#include <tvhost/testing.h>
#include <zutils/zos_os.h>
#include <zutils/zutils_sim.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <vector>

#include "pqalg_fixture.h"
#include "user_timer.h"

namespace {

using tvhost::testing::waitFor;

constexpr int kSlots = 8;
std::atomic<int> gFired[kSlots];
uint32_t gTimerOf[kSlots];

void count(uint32_t slot) { gFired[slot]++; }

class UserTimer : public pqalg_test::PqalgTest {
protected:
    void SetUp() override {
        PqalgTest::SetUp();
        for (int i = 0; i < kSlots; ++i) gFired[i] = 0;
        zutils_sim::setManualTick(1000);
        user_timer_init();
    }

    // Moves the tick, then waits until the timer thread has run one whole pass after the move:
    // two sleeps begun since then mean one loop started and ended after it.
    static void advance(uint32_t ms) {
        zutils_sim::advanceTick(ms);
        uint64_t seen = zutils_sim::sleeps("user_timer");
        ASSERT_TRUE(waitFor([&] { return zutils_sim::sleeps("user_timer") >= seen + 2; }));
    }

    static bool dormant(uint32_t id) {
        tvhost::log::Capture log;
        debug_print_user_timer();
        char line[64];
        snprintf(line, sizeof(line), "Id=%x, time_left=0, enable=1, dormant=1", id);
        return log.contains(line);
    }
};

TEST_F(UserTimer, NoTimersMeansNothingIsDue) {
    EXPECT_EQ(user_timer_min_left(), 0xFFFFFFFFu);
    advance(100000);
    EXPECT_EQ(user_timer_min_left(), 0xFFFFFFFFu);
}

TEST_F(UserTimer, OneShotFiresOnceAtItsTimeThenStaysDormantUntilReset) {
    uint32_t id = 0;
    ASSERT_EQ(user_timer_create(&id, count, 0, 100, 0, 1), 1);
    EXPECT_EQ(user_timer_min_left(), 100u);
    advance(99);
    EXPECT_EQ(gFired[0], 0) << "not before its time";
    advance(1);
    EXPECT_EQ(gFired[0], 1);
    advance(1000);
    EXPECT_EQ(gFired[0], 1) << "a one-shot fires once";
    EXPECT_TRUE(dormant(id));
    EXPECT_EQ(user_timer_min_left(), 0xFFFFFFFFu) << "a dormant timer is not due";

    EXPECT_EQ(user_timer_control(id, 1), 1);
    advance(1000);
    EXPECT_EQ(gFired[0], 1) << "control does not re-arm";
    EXPECT_TRUE(dormant(id));

    EXPECT_EQ(user_timer_reset(id, count, 10, 0, 1), 1);
    advance(9);
    EXPECT_EQ(gFired[0], 1);
    advance(1);
    EXPECT_EQ(gFired[0], 2) << "reset re-arms it";
    EXPECT_EQ(user_timer_delete(id), 1);
}

// The pass that fires the first timer also counts down the second, one tick before its time.
TEST_F(UserTimer, TimersOneTickApartFireOnTheirOwnTicks) {
    uint32_t first = 0, second = 0;
    ASSERT_EQ(user_timer_create(&first, count, 0, 100, 0, 1), 1);
    ASSERT_EQ(user_timer_create(&second, count, 1, 101, 0, 1), 1);
    advance(100);
    EXPECT_EQ(gFired[0], 1);
    EXPECT_EQ(gFired[1], 0) << "one tick left";
    EXPECT_EQ(user_timer_min_left(), 1u);
    advance(1);
    EXPECT_EQ(gFired[1], 1);
    EXPECT_EQ(user_timer_delete(first), 1);
    EXPECT_EQ(user_timer_delete(second), 1);
}

// The first call holds the timer thread for three and a half periods.
void heldUpOnce(uint32_t slot) {
    if (gFired[slot]++ == 0) zutils_sim::advanceTick(70);
}

TEST_F(UserTimer, PeriodicTimerHeldUpFiresOnceThenRestartsFromItsPeriod) {
    tvhost::log::Capture log;
    uint32_t id = 0;
    ASSERT_EQ(user_timer_create(&id, heldUpOnce, 0, 20, 20, 1), 1);
    advance(20);
    // The held-up call, then one expiry for all the periods it missed, on the next pass.
    ASSERT_TRUE(waitFor([] { return gFired[0] == 2; }));
    advance(0);
    EXPECT_EQ(gFired[0], 2) << "no catch-up";
    EXPECT_TRUE(log.contains("takes too long time"));
    advance(19);
    EXPECT_EQ(gFired[0], 2) << "the period starts again from the catch-up expiry";
    advance(1);
    EXPECT_EQ(gFired[0], 3);
    advance(20);
    EXPECT_EQ(gFired[0], 4);
    EXPECT_EQ(user_timer_delete(id), 1);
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
    advance(30);
    EXPECT_EQ(gFired[0], 1);
    EXPECT_EQ(gFired[1], 1) << "the timer after the deleted one still runs";
    tvhost::log::Capture log;
    EXPECT_EQ(user_timer_delete(gTimerOf[0]), 0) << "already gone";
    EXPECT_TRUE(log.contains("Deleting an invalid User Timer"));
    EXPECT_TRUE(log.contains("Delete user timer fail"));
    EXPECT_EQ(user_timer_delete(later), 1);
}

// Created from a timer callback, so the timer thread cannot walk the list in between: all three
// are due together, and the newest (walked first) deletes the one that follows it.
uint32_t gLast = 0;
void createTrio(uint32_t) {
    user_timer_create(&gLast, count, 3, 1, 0, 1);
    user_timer_create(&gTimerOf[2], count, 2, 1, 0, 1);
    user_timer_create(&gTimerOf[1], deleteOther, 1, 1, 0, 1);
    gFired[0]++;
}

TEST_F(UserTimer, CallbackDeletingTheFollowingTimerNeverRunsIt) {
    uint32_t setup = 0;
    ASSERT_EQ(user_timer_create(&setup, createTrio, 0, 10, 0, 1), 1);
    advance(10);
    ASSERT_EQ(gFired[0], 1);
    advance(1);
    EXPECT_EQ(gFired[1], 1);
    EXPECT_EQ(gFired[2], 0) << "deleted before its turn in the same walk";
    EXPECT_EQ(gFired[3], 1);
    EXPECT_EQ(user_timer_delete(gTimerOf[2]), 0);
    EXPECT_EQ(user_timer_delete(gTimerOf[1]), 1);
    EXPECT_EQ(user_timer_delete(gLast), 1);
    EXPECT_EQ(user_timer_delete(setup), 1);
}

// Each call takes as long as its slot says.
const uint32_t kTakes[kSlots] = {20, 19};
void take(uint32_t slot) {
    zutils_sim::advanceTick(kTakes[slot]);
    gFired[slot]++;
}

TEST_F(UserTimer, CallbackOfTwentyMillisecondsOrMoreIsReportedWithItsId) {
    tvhost::log::Capture log;
    uint32_t slow = 0, quick = 0;
    ASSERT_EQ(user_timer_create(&slow, take, 0, 10, 0, 1), 1);
    ASSERT_EQ(user_timer_create(&quick, take, 1, 100, 0, 1), 1);
    advance(10);
    ASSERT_EQ(gFired[0], 1);
    char expected[80];
    snprintf(expected, sizeof(expected), "Warning!!!, callback: Id %x takes too long time!!!", slow);
    EXPECT_TRUE(log.contains(expected));
    EXPECT_EQ(log.find("takes too long time").size(), 1u);
    advance(100);
    ASSERT_EQ(gFired[1], 1);
    EXPECT_EQ(log.find("takes too long time").size(), 1u) << "19 ms is not too long";
    user_timer_delete(slow);
    user_timer_delete(quick);
}

TEST_F(UserTimer, DisabledTimerNeitherCountsNorFires) {
    uint32_t disabled = 0, enabled = 0;
    ASSERT_EQ(user_timer_create(&disabled, count, 0, 10, 0, 0), 1);
    EXPECT_EQ(user_timer_min_left(), 0xFFFFFFFFu);
    ASSERT_EQ(user_timer_create(&enabled, count, 1, 40, 0, 1), 1);
    EXPECT_EQ(user_timer_min_left(), 40u);
    advance(40);
    EXPECT_EQ(gFired[1], 1);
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
