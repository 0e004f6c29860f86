// DBC manager threads: state words, stops, the shared semaphore and the cycles of each thread,
// seen through what they write to the TV HAL and the PQ service.
#include <zutils/zos_os.h>
#include <zutils/zutils_sim.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "alg_color_temp.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using pqalg_test::semaphoreIsFree;
using pqalg_test::takeTheSemaphore;
using tvhost::testing::waitFor;
using zhal_sim::Call;

class DbcManager : public EngineTest {};

// Waits until `count` threads are blocked on the DBC semaphore.
bool blockedOnTheSemaphore(int count) {
    // The wait makes later checks that nothing happened meaningful: once the thread is counted as
    // a waiter it has reached the semaphore, so it is held up there and not merely slow to start.
    // The result is false if the count isn't reached in time.
    return waitFor([&] { return zutils_sim::semaphoreWaiters("dbc_mgr_semaphore") == count; });
}

size_t duties() { return zhal_sim::writes(Call::SetDimmingDuty).size(); }

// The colour-temperature states sent to the PQ service, in order.
std::vector<int32_t> colorTempsSent() {
    // Keeps writes with id 1 and exactly 8 bytes, and joins the first two bytes with the low one
    // first: 12, 0 gives 12, and 44, 1 would give 300.
    std::vector<int32_t> states;
    for (const auto &w : zutils_sim::pq::writes()) {
        if (w.id == 1 && w.data.size() == 8) states.push_back(w.data[0] | w.data[1] << 8);
    }
    return states;
}

TEST_F(DbcManager, StopsReturnAtOnceForThreadsThatNeverStarted) {
    EXPECT_EQ(g_dbc_run_state, DBC_STATE_EXITED);
    EXPECT_TRUE(alg_dbc_mgr_destory());
    // One failure for each of the three managers below. A failed start must leave its state at
    // EXITED, because a stop waits for that state and no thread exists to set it.
    zutils_sim::failThreadCreations(3);
    tvhost::log::Capture log;
    EXPECT_FALSE(alg_ls_mgr_initialize());
    EXPECT_FALSE(alg_dbc_mgr_initialize());
    EXPECT_FALSE(alg_oc_mgr_initialize());
    EXPECT_TRUE(log.contains("dbc_set_main_task failed"));
    EXPECT_TRUE(log.contains("Error in creating dbc_mgr_main"));
    EXPECT_TRUE(log.contains("dbc_osd_contrast_main_task_process failed"));
    for (int32_t state : {int32_t(g_ls_mgr_state), int32_t(g_dbc_run_state), int32_t(g_oc_mgr_state)}) {
        EXPECT_EQ(state, DBC_STATE_EXITED);
    }
    EXPECT_TRUE(alg_ls_mgr_destory());
    EXPECT_TRUE(alg_dbc_mgr_destory());
    EXPECT_TRUE(alg_oc_mgr_destory());
}

// The OSD-contrast thread walks the OSD contrast from 128 towards UI 100 by 4 a cycle.
TEST_F(DbcManager, StartRunsAndStopWaitsForTheExit) {
    g_dbc_input_param.osd_contrast = 100;
    ASSERT_TRUE(alg_oc_mgr_initialize());
    EXPECT_EQ(g_oc_mgr_state, DBC_STATE_RUN);
    // Two writes are awaited because both are read by index below: 128 + 4 = 132, then 136. More
    // may follow before the stop takes effect, hence the comparison with at least two.
    ASSERT_TRUE(waitFor([] { return zhal_sim::writes(Call::SetOsdInfo).size() >= 2; }));
    EXPECT_TRUE(alg_oc_mgr_destory());
    EXPECT_EQ(g_oc_mgr_state, DBC_STATE_EXITED);
    auto written = zhal_sim::writes(Call::SetOsdInfo);
    EXPECT_EQ(written[0].value, 132);
    EXPECT_EQ(written[1].value, 136);
    EXPECT_TRUE(alg_oc_mgr_destory()) << "a second stop returns at once";
    EXPECT_EQ(zhal_sim::writes(Call::SetOsdInfo).size(), written.size()) << "the thread has ended";
}

// Factory mode: every DBC cycle steps the PWM duty towards the maximum.
TEST_F(DbcManager, ACompetitorHoldingTheSemaphoreBlocksTheStep) {
    dbc_constant.ui1_sleep_time = 6;
    alg_set_p_mode(1);
    ASSERT_TRUE(alg_dbc_mgr_initialize());
    ASSERT_TRUE(waitFor([] { return duties() >= 3; })) << "cycle after cycle passes the semaphore";
    ASSERT_TRUE(takeTheSemaphore());
    ASSERT_TRUE(blockedOnTheSemaphore(1)) << "the DBC thread waits for it";
    // The count is read after the thread is seen waiting. Read earlier, it could still be raised
    // by a step that had already passed the semaphore.
    size_t held = duties();
    uint64_t sleeps = zutils_sim::sleeps("dbc_mgr_main");
    EXPECT_EQ(zutils_sim::semaphoreWaiters("dbc_mgr_semaphore"), 1);
    EXPECT_EQ(zutils_sim::sleeps("dbc_mgr_main"), sleeps) << "no cycle goes on meanwhile";
    EXPECT_EQ(duties(), held);
    alg_dbc_semaphore_post();
    EXPECT_TRUE(waitFor([&] { return duties() > held; }));
    EXPECT_TRUE(alg_dbc_mgr_destory());
}

// The first cycle writes 77 for the resume and skips its factory-mode step, yet still sends colour
// temperature 1 for the pending reset. With the flag off, the second cycle steps on from there to
// 78 and serves the hot reload.
TEST_F(DbcManager, ShortSleepSkipsTheStepButNotTheRestOfTheCycle) {
    dbc_constant.ui1_sleep_time = 6;
    alg_set_p_mode(1);
    ASSERT_TRUE(alg_dbc_mgr_create_locks());
    alg_dbc_set_short_sleep_flag(true);
    alg_set_dbc_str_onoff(1);  // a resume request for the suspend monitor
    g_color_temp_reset_request = true;
    dbc_mgr_main_cycle();
    EXPECT_EQ(values(Call::SetDimmingDuty), std::vector<int>{77}) << "the resume, and no step";
    EXPECT_EQ(colorTempsSent(), std::vector<int32_t>{1}) << "a pending reset is served";
    EXPECT_FALSE(g_color_temp_reset_request);
    alg_dbc_set_short_sleep_flag(false);
    alg_set_pq_hot_load_status(1);
    dbc_mgr_main_cycle();
    EXPECT_EQ(values(Call::SetDimmingDuty), (std::vector<int>{77, 78})) << "the step goes on from the resume";
    EXPECT_FALSE(alg_get_pq_hot_load_status()) << "the reload clears the hot-load status";
    EXPECT_TRUE(semaphoreIsFree()) << "the cycle gave the semaphore back";
}

// A post without a successful wait would raise the count to two, and two threads could then step
// at once. One cycle runs before the semaphore exists and one after, and then a second taker must
// still block.
TEST_F(DbcManager, CyclesWithoutTheSemaphoreNeverRaiseItsCount) {
    dbc_constant.ui1_sleep_time = 6;
    EXPECT_FALSE(alg_dbc_semaphore_wait()) << "not created yet";
    dbc_mgr_main_cycle();  // runs unguarded and must not post
    ASSERT_TRUE(alg_dbc_mgr_create_locks());
    dbc_mgr_main_cycle();
    ASSERT_TRUE(takeTheSemaphore());
    std::atomic<bool> second{false};
    std::thread competitor([&] {
        alg_dbc_semaphore_wait();
        second = true;
        alg_dbc_semaphore_post();
    });
    EXPECT_TRUE(blockedOnTheSemaphore(1));
    EXPECT_FALSE(second.load()) << "the count is one: a second taker waits";
    alg_dbc_semaphore_post();
    competitor.join();
    EXPECT_TRUE(second.load());
}

// A working cycle reads the light sensor; the tick moves a second between cycles so that each
// working cycle is free to read.
TEST_F(DbcManager, LightSensorWorksEveryTenthCycleOrAtOnceAfterAChange) {
    zutils_sim::setManualTick(100000);
    b_light_sensor_support = true;
    alg_set_dbc_lightsensor_onoff(1);
    zutils_sim::pq::scriptGet(2, 0, {100, 0, 0, 0});
    // A changed UI backlight makes the very next cycle work without waiting for its turn. That
    // cycle clears the flag and restarts the count, so nine idle cycles follow before the next
    // read.
    g_bl_ui_changed = true;
    auto cycle = [] {
        zutils_sim::advanceTick(1000);
        dbc_ls_main_cycle();
    };
    cycle();
    EXPECT_EQ(zutils_sim::pq::gets(2), 1);
    EXPECT_EQ(g_ls_sleep_step, 0);
    EXPECT_FALSE(g_bl_ui_changed);
    for (int c = 1; c < 10; ++c) cycle();
    EXPECT_EQ(zutils_sim::pq::gets(2), 1) << "nine idle cycles";
    cycle();
    EXPECT_EQ(zutils_sim::pq::gets(2), 2) << "the tenth works";
    EXPECT_EQ(rgb_sensor_target, 1) << "the user's colour temperature without an RGB sensor";
    b_light_sensor_support = false;
    alg_set_dbc_color_temp(9);
    // Ten cycles are enough to include a working one, so the unchanged target and read count come
    // from the absent sensor and not from an idle stretch.
    for (int c = 0; c < 10; ++c) cycle();
    EXPECT_EQ(zutils_sim::pq::gets(2), 2);
    EXPECT_EQ(rgb_sensor_target, 1) << "without a light sensor the target is not updated";
}

TEST_F(DbcManager, OsdContrastPeriod) {
    const struct {
        int32_t period;
        uint32_t ms;
    } cases[] = {{0, 10}, {1, 10}, {5, 50}};
    for (auto c : cases) {
        // The period counts units of 10 ms with a minimum of one unit: 5 gives 50, and 0 gives 10,
        // which keeps the thread from looping without a sleep.
        g_osd_contrast_period = c.period;
        EXPECT_EQ(dbc_osd_contrast_period_ms(), c.ms) << c.period;
    }
}

// Under mode 15 the setter writes the duty from its caller's thread, so it must share the
// semaphore with the DBC step. The test plays that step by holding it: no duty appears until the
// post, and one follows.
TEST_F(DbcManager, UiBacklightDuringDolbyHoldTakesTheSemaphore) {
    ASSERT_TRUE(alg_dbc_mgr_create_locks());
    alg_dbc_ctrl_state(15);
    ASSERT_TRUE(takeTheSemaphore());  // a DBC step in progress
    std::atomic<bool> done{false};
    std::thread setter([&] {
        alg_set_dbc_backlight(40);
        done = true;
    });
    EXPECT_TRUE(blockedOnTheSemaphore(1));
    EXPECT_FALSE(done.load()) << "the duty writes wait for the step";
    EXPECT_TRUE(zhal_sim::writes(Call::SetDimmingDuty).empty());
    alg_dbc_semaphore_post();
    setter.join();
    EXPECT_EQ(zhal_sim::writes(Call::SetDimmingDuty).size(), 1u);
    EXPECT_TRUE(semaphoreIsFree()) << "the next Dolby backlight event does not block";
}

// With the RGB sensor on, the DBC cycle walks the colour temperature to the light-sensor target.
// A refused target (13) leaves the state where the walk left it and is not tried again.
TEST_F(DbcManager, ColorTemperatureWalksToTheTargetAndKeepsItsStateOnARefusal) {
    dbc_constant.ui1_sleep_time = 6;
    b_rgb_sensor_support = true;
    alg_set_dbc_rgbsensor(1);
    rgb_sensor_target = 12;
    dbc_mgr_main_cycle();
    // The walk starts by sending the current state 1, enters the range at 9 and moves by one to
    // 12.
    EXPECT_EQ(colorTempsSent(), (std::vector<int32_t>{1, 9, 10, 11, 12}));
    EXPECT_EQ(cur_color_temp, 12);
    dbc_mgr_main_cycle();
    EXPECT_EQ(colorTempsSent().size(), 5u) << "nothing changed";
    rgb_sensor_target = CT_STATE_FAIL;
    dbc_mgr_main_cycle();
    EXPECT_EQ(cur_color_temp, 12) << "the state applied, not the refusal";
    EXPECT_EQ(pre_rgb_sensor_target, CT_STATE_FAIL) << "taken as handled";
    dbc_mgr_main_cycle();
    EXPECT_EQ(colorTempsSent().size(), 5u) << "no send for the refusal, and no retry";
    // The walk back begins at 12, the last state applied, which is sent again before 11 and 10.
    // Had the refused 13 been stored as the current state, the walk would start from a state that
    // was not applied.
    rgb_sensor_target = 10;
    dbc_mgr_main_cycle();
    EXPECT_EQ(colorTempsSent(), (std::vector<int32_t>{1, 9, 10, 11, 12, 12, 11, 10})) << "from the state applied";
}

}  // namespace
