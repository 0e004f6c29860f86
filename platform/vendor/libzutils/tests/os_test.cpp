// OS layer of the libzutils stand-in: recursive mutex, counting semaphore, tick wrap, threads.
#include <zutils/zos_os.h>
#include <zutils/zutils_sim.h>

#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>

namespace {

// Exercises the mutexes, semaphores, tick counter and threads of the OS layer, together with the
// zutils_sim controls that force failures, count waiters, limit waits and drive the tick. Success
// is nonzero for a mutex call but 0 for a semaphore call, so the checks differ between the two.
// Tests of blocking start a second thread, poll the waiter count until that thread is known to
// wait, and only then check that it has not got through. Tests that change the tick or the wait
// limit in this process put them back at the end.
TEST(ZosMutex, OwnerObtainsAgainAndOthersWaitUntilFullyReleased) {
    os_mutex_t mutex = os_mutex_create("test_mutex");
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(os_mutex_obtain(mutex, OS_WAIT_FOREVER), 0);
    ASSERT_NE(os_mutex_obtain(mutex, OS_WAIT_FOREVER), 0);

    int32_t otherWhileHeld = -1;
    std::thread([&] { otherWhileHeld = os_mutex_obtain(mutex, 20); }).join();
    EXPECT_EQ(otherWhileHeld, 0);
    std::thread([&] { otherWhileHeld = os_mutex_release(mutex); }).join();
    EXPECT_EQ(otherWhileHeld, 0) << "only the owner may release";

    EXPECT_NE(os_mutex_release(mutex), 0);
    std::thread([&] { otherWhileHeld = os_mutex_obtain(mutex, 20); }).join();
    EXPECT_EQ(otherWhileHeld, 0) << "one release of two leaves it held";

    EXPECT_NE(os_mutex_release(mutex), 0);
    EXPECT_EQ(os_mutex_release(mutex), 0) << "released more often than obtained";
    std::thread([&] {
        otherWhileHeld = os_mutex_obtain(mutex, OS_WAIT_FOREVER);
        os_mutex_release(mutex);
    }).join();
    EXPECT_NE(otherWhileHeld, 0);
    os_mutex_delete(mutex);
}

TEST(ZosMutex, ObtainsOfANamedMutexCanBeMadeToFail) {
    os_mutex_t mutex = os_mutex_create("failing_mutex");
    os_mutex_t other = os_mutex_create("other_mutex");
    // Arms one failure for this name alone. The obtain that fails leaves the mutex free, so the
    // one after it succeeds at once.
    zutils_sim::failMutexObtains("failing_mutex", 1);
    EXPECT_EQ(os_mutex_obtain(other, OS_WAIT_FOREVER), 1);
    EXPECT_EQ(os_mutex_obtain(mutex, OS_WAIT_FOREVER), 0);
    EXPECT_EQ(os_mutex_obtain(mutex, OS_WAIT_FOREVER), 1) << "only the next one";
    os_mutex_release(mutex);
    os_mutex_release(other);
    os_mutex_delete(mutex);
    os_mutex_delete(other);
}

TEST(ZosMutex, WaitersOfANamedMutexAreCounted) {
    os_mutex_t mutex = os_mutex_create("counted_mutex");
    ASSERT_NE(os_mutex_obtain(mutex, OS_WAIT_FOREVER), 0);
    std::atomic<bool> obtained{false};
    std::thread other([&] {
        os_mutex_obtain(mutex, OS_WAIT_FOREVER);
        obtained = true;
        os_mutex_release(mutex);
    });
    // Without this wait the next check could pass merely because the thread had not started yet.
    ASSERT_TRUE(tvhost::testing::waitFor([] { return zutils_sim::mutexWaiters("counted_mutex") == 1; }));
    EXPECT_FALSE(obtained.load());
    EXPECT_EQ(zutils_sim::mutexWaiters("other_name"), 0);
    os_mutex_release(mutex);
    // Joined before the mutex is deleted, as the thread still has to release it.
    other.join();
    EXPECT_TRUE(obtained.load());
    EXPECT_EQ(zutils_sim::mutexWaiters("counted_mutex"), 0);
    os_mutex_delete(mutex);
}

// The platform convention: 0 is success, for the wait as for every other call.
TEST(ZosSemaphore, WaitBlocksUntilPostedAndAnswersZero) {
    os_semaphore_t semaphore = os_semaphore_create(0, "test_semaphore");
    ASSERT_NE(semaphore, nullptr);
    std::atomic<bool> passed{false};
    // Starts at a value that is neither success nor failure, so the 0 checked later must come from
    // the wait.
    std::atomic<int32_t> answer{-7};
    std::thread waiter([&] {
        // Stored before passed is set, so whoever sees passed as true also sees the answer.
        answer = os_semaphore_wait(semaphore, OS_WAIT_FOREVER);
        passed = true;
    });
    ASSERT_TRUE(tvhost::testing::waitFor([] { return zutils_sim::semaphoreWaiters("test_semaphore") == 1; }));
    EXPECT_FALSE(passed.load());
    EXPECT_EQ(os_semaphore_post(semaphore), 0);
    EXPECT_TRUE(tvhost::testing::waitFor([&] { return passed.load(); }));
    waiter.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(zutils_sim::semaphoreWaiters("test_semaphore"), 0);
    EXPECT_EQ(os_semaphore_delete(semaphore), 0);
    EXPECT_EQ(zutils_sim::semaphoreWaiters("test_semaphore"), 0) << "a deleted semaphore is not looked at";
}

TEST(ZosSemaphore, CountsPostsAndATimedWaitRunsOut) {
    // The initial count of 1 lets the first wait through without a post; the next finds 0 and runs
    // out after 10 ms.
    os_semaphore_t semaphore = os_semaphore_create(1, "test_semaphore");
    EXPECT_EQ(os_semaphore_wait(semaphore, OS_WAIT_FOREVER), 0);
    EXPECT_EQ(os_semaphore_wait(semaphore, 10), -1);
    // Posts made while nobody waits are kept: two of them let two waits through, and the third
    // runs out.
    os_semaphore_post(semaphore);
    os_semaphore_post(semaphore);
    EXPECT_EQ(os_semaphore_wait(semaphore, 10), 0);
    EXPECT_EQ(os_semaphore_wait(semaphore, 10), 0);
    EXPECT_EQ(os_semaphore_wait(semaphore, 10), -1);
    os_semaphore_delete(semaphore);
    EXPECT_EQ(os_semaphore_wait(nullptr, OS_WAIT_FOREVER), -1);
    EXPECT_EQ(os_semaphore_post(nullptr), -1);
}

TEST(ZosSemaphoreDeathTest, AWaitLimitEndsAWaitThatIsNeverPosted) {
    // In this style the child process runs the test binary afresh up to the dying statement, which
    // suits a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so its limit of 50 ms does not reach this one. The
    // limit turns an endless wait into the end of the process, with a message that names the
    // semaphore.
    EXPECT_DEATH(
            {
                zutils_sim::setWaitLimit(std::chrono::milliseconds(50));
                os_semaphore_t semaphore = os_semaphore_create(0, "never_posted");
                os_semaphore_wait(semaphore, OS_WAIT_FOREVER);
            },
            "semaphore \"never_posted\" not obtained within 50 ms");
    zutils_sim::setWaitLimit(std::chrono::milliseconds(5000));
    os_semaphore_t semaphore = os_semaphore_create(1, "posted");
    EXPECT_EQ(os_semaphore_wait(semaphore, OS_WAIT_FOREVER), 0) << "a free one is taken as ever";
    os_semaphore_delete(semaphore);
    zutils_sim::setWaitLimit(std::nullopt);
}

TEST(ZosTick, WrapsAtTwoToTheThirtyTwoAndDifferencesStaySmall) {
    zutils_sim::setTickOffset(0);
    uint32_t raw = os_get_tickcount();
    // Unsigned arithmetic wraps on purpose: with raw at 1000 the offset is 4294966266, and the two
    // add up to 4294967266, which is 30 below 2^32.
    zutils_sim::setTickOffset(0u - raw - 30u);  // 30 ms before the wrap
    uint32_t before = os_get_tickcount();
    EXPECT_GT(before, 0xFFFFFF00u);
    ASSERT_TRUE(tvhost::testing::waitFor([] { return os_get_tickcount() < 0x1000u; }));
    uint32_t after = os_get_tickcount();
    // Unsigned subtraction stays right across the wrap: from 0xFFFFFFE2 to 5 it gives 35. The
    // lower bound of 30 holds because the wrap itself lies about that far ahead.
    EXPECT_LT(static_cast<uint32_t>(after - before), 5000u);
    EXPECT_GE(static_cast<uint32_t>(after - before), 30u);
    zutils_sim::setTickOffset(0);
}

TEST(ZosTick, DrivenByHandIncludingTheWrap) {
    zutils_sim::setManualTick(1000);
    EXPECT_EQ(os_get_tickcount(), 1000u);
    os_msleep(2);
    EXPECT_EQ(os_get_tickcount(), 1000u) << "only advanceTick moves it";
    zutils_sim::advanceTick(25);
    EXPECT_EQ(os_get_tickcount(), 1025u);
    // 16 ticks before the wrap, so advancing by 32 lands on 16.
    zutils_sim::setManualTick(0xFFFFFFF0u);
    zutils_sim::advanceTick(0x20);
    EXPECT_EQ(os_get_tickcount(), 0x10u);
    zutils_sim::setManualTick(std::nullopt);
    uint32_t real = os_get_tickcount();
    EXPECT_TRUE(tvhost::testing::waitFor([&] { return os_get_tickcount() != real; })) << "the clock again";
}

// Mixes both sleep calls with a time of zero: each call counts as one sleep, however short.
void sleepThrice(void *) {
    os_msleep(0);
    os_usleep(0);
    os_msleep(0);
}

TEST(ZosThread, SleepsAreCountedPerThreadName) {
    // Compared as differences below, so sleeps counted earlier in the process do not matter.
    uint64_t before = zutils_sim::sleeps("sleeper");
    uint64_t others = zutils_sim::sleeps("other_thread");
    int32_t handle = os_thread_create(sleepThrice, nullptr, 0x20000, 40, "sleeper");
    ASSERT_NE(handle, -1);
    // The count read next is complete only if the delete returns after the thread has ended.
    EXPECT_EQ(os_thread_delete(handle), 0);
    EXPECT_EQ(zutils_sim::sleeps("sleeper") - before, 3u);
    os_msleep(0);  // this thread was not started by the OS layer: counted nowhere
    EXPECT_EQ(zutils_sim::sleeps("other_thread"), others);
    EXPECT_EQ(zutils_sim::sleeps("sleeper") - before, 3u);
}

struct ThreadSeen {
    std::atomic<bool> ran{false};
    char name[16] = {};
    char stackProbe[4096];  // more than the 2048 bytes asked for
};

// Writes 8192 bytes of stack, four times the 2048 asked for, so it can only run if the stack was
// raised. Copying part of the array into seen gives the writes a visible use.
void recordThread(void *arg) {
    auto *seen = static_cast<ThreadSeen *>(arg);
    char local[8192];
    memset(local, 1, sizeof(local));
    memcpy(seen->stackProbe, local, sizeof(seen->stackProbe));
    // Asks the system for the name, which on Linux holds at most 15 characters and a terminator.
    pthread_getname_np(pthread_self(), seen->name, sizeof(seen->name));
    seen->ran = true;
}

TEST(ZosThread, LongNameIsCutAndSmallStackIsRaised) {
    ThreadSeen seen;
    int32_t handle = os_thread_create(recordThread, &seen, 2048, 50, "eighteen_chars_abc");
    ASSERT_NE(handle, -1);
    EXPECT_EQ(os_thread_delete(handle), 0);
    EXPECT_TRUE(seen.ran.load());
    EXPECT_STREQ(seen.name, "eighteen_chars_");
    // Looked up by the full name of 18 characters, not by the 15 the system keeps.
    auto info = zutils_sim::threadInfo("eighteen_chars_abc");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->requestedStack, 2048u);
    EXPECT_GE(info->actualStack, 64u * 1024u);
    EXPECT_EQ(os_thread_delete(handle), -1) << "a handle is released once";
}

TEST(ZosThread, NullEntryFails) {
    // The failure value is -1, which is why handles are compared with -1 and not with 0.
    EXPECT_EQ(os_thread_create(nullptr, nullptr, 0x20000, 40, "none"), -1);
}

}  // namespace
