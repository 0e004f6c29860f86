// DBC manager threads: state words, stops, the shared semaphore and the cycles of each thread.
#include <zutils/zos_os.h>
#include <zutils/zutils_sim.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "engine_fixture.h"

namespace {

using fake::Neighbours;
using pqalg_test::EngineTest;
using tvhost::testing::waitFor;

class DbcManager : public EngineTest {};

// Waits until `count` threads are blocked on the DBC semaphore.
bool blockedOnTheSemaphore(int count) {
    return waitFor([&] { return zutils_sim::semaphoreWaiters("dbc_mgr_semaphore") == count; });
}

using pqalg_test::semaphoreIsFree;
using pqalg_test::takeTheSemaphore;

TEST_F(DbcManager, StopsReturnAtOnceForThreadsThatNeverStarted) {
    EXPECT_EQ(g_dbc_run_state, DBC_STATE_EXITED);
    EXPECT_TRUE(alg_dbc_mgr_destory());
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

TEST_F(DbcManager, StartRunsAndStopWaitsForTheExit) {
    ASSERT_TRUE(alg_oc_mgr_initialize());
    EXPECT_EQ(g_oc_mgr_state, DBC_STATE_RUN);
    ASSERT_TRUE(waitFor([] { return fake::read(&Neighbours::osd_contrast_steps) >= 2; }));
    EXPECT_TRUE(alg_oc_mgr_destory());
    EXPECT_EQ(g_oc_mgr_state, DBC_STATE_EXITED);
    int steps = fake::read(&Neighbours::osd_contrast_steps);
    EXPECT_TRUE(alg_oc_mgr_destory()) << "a second stop returns at once";
    EXPECT_EQ(fake::read(&Neighbours::osd_contrast_steps), steps);
}

TEST_F(DbcManager, ACompetitorHoldingTheSemaphoreBlocksTheStep) {
    dbc_constant.ui1_sleep_time = 6;
    alg_set_p_mode(1);  // every step runs the fixed backlight of the disabled path
    ASSERT_TRUE(alg_dbc_mgr_initialize());
    ASSERT_TRUE(waitFor([] { return fake::read(&Neighbours::hdr_backlight_runs) >= 2; }));
    ASSERT_TRUE(takeTheSemaphore());
    ASSERT_TRUE(blockedOnTheSemaphore(1)) << "the DBC thread waits for it";
    int held = fake::read(&Neighbours::hdr_backlight_runs);
    int monitors = fake::read(&Neighbours::suspend_monitor_runs);
    uint64_t sleeps = zutils_sim::sleeps("dbc_mgr_main");
    EXPECT_EQ(zutils_sim::semaphoreWaiters("dbc_mgr_semaphore"), 1);
    EXPECT_EQ(zutils_sim::sleeps("dbc_mgr_main"), sleeps) << "no cycle goes on meanwhile";
    EXPECT_EQ(fake::read(&Neighbours::hdr_backlight_runs), held);
    EXPECT_EQ(fake::read(&Neighbours::suspend_monitor_runs), monitors);
    alg_dbc_semaphore_post();
    EXPECT_TRUE(waitFor([&] { return fake::read(&Neighbours::hdr_backlight_runs) > held; }));
    EXPECT_TRUE(alg_dbc_mgr_destory());
}

TEST_F(DbcManager, ShortSleepSkipsTheStepButNotTheRestOfTheCycle) {
    dbc_constant.ui1_sleep_time = 6;
    alg_set_p_mode(1);
    ASSERT_TRUE(alg_dbc_mgr_create_locks());
    alg_dbc_set_short_sleep_flag(true);
    g_color_temp_reset_request = true;
    dbc_mgr_main_cycle();
    EXPECT_EQ(fake::read(&Neighbours::hdr_backlight_runs), 0);
    EXPECT_EQ(fake::read(&Neighbours::suspend_monitor_runs), 1);
    EXPECT_EQ(fake::read(&Neighbours::color_temp_resets), 1) << "a pending reset is served";
    EXPECT_FALSE(g_color_temp_reset_request);
    alg_dbc_set_short_sleep_flag(false);
    alg_set_pq_hot_load_status(1);
    dbc_mgr_main_cycle();
    EXPECT_EQ(fake::read(&Neighbours::hdr_backlight_runs), 1);
    EXPECT_FALSE(alg_get_pq_hot_load_status()) << "the reload clears the hot-load status";
    EXPECT_TRUE(semaphoreIsFree()) << "the cycle gave the semaphore back";
}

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

TEST_F(DbcManager, LightSensorWorksEveryTenthCycleOrAtOnceAfterAChange) {
    b_light_sensor_support = true;
    g_bl_ui_changed = true;
    dbc_ls_main_cycle();
    EXPECT_EQ(fake::read(&Neighbours::light_sensor_steps), 1);
    EXPECT_EQ(g_ls_sleep_step, 0);
    EXPECT_FALSE(g_bl_ui_changed);
    for (int cycle = 1; cycle < 10; ++cycle) dbc_ls_main_cycle();
    EXPECT_EQ(fake::read(&Neighbours::light_sensor_steps), 1);
    dbc_ls_main_cycle();
    EXPECT_EQ(fake::read(&Neighbours::light_sensor_steps), 2);
    EXPECT_EQ(rgb_sensor_target, 1) << "the user's colour temperature without an RGB sensor";
}

TEST_F(DbcManager, OsdContrastPeriod) {
    const struct {
        int32_t period;
        uint32_t ms;
    } cases[] = {{0, 10}, {1, 10}, {5, 50}};
    for (auto c : cases) {
        g_osd_contrast_period = c.period;
        EXPECT_EQ(dbc_osd_contrast_period_ms(), c.ms) << c.period;
    }
}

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
    EXPECT_TRUE(zhal_sim::writes(zhal_sim::Call::SetDimmingDuty).empty());
    alg_dbc_semaphore_post();
    setter.join();
    EXPECT_EQ(zhal_sim::writes(zhal_sim::Call::SetDimmingDuty).size(), 1u);
    EXPECT_TRUE(semaphoreIsFree()) << "the next Dolby backlight event does not block";
}

}  // namespace
