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

TEST(ZosSemaphore, WaitBlocksUntilPosted) {
    os_semaphore_t semaphore = os_semaphore_create(0, "test_semaphore");
    ASSERT_NE(semaphore, nullptr);
    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        os_semaphore_wait(semaphore, OS_WAIT_FOREVER);
        passed = true;
    });
    EXPECT_EQ(os_semaphore_wait(semaphore, 20), 0) << "nothing posted yet";
    EXPECT_FALSE(passed.load());
    os_semaphore_post(semaphore);
    EXPECT_TRUE(tvhost::testing::waitFor([&] { return passed.load(); }));
    waiter.join();
    os_semaphore_delete(semaphore);
}

TEST(ZosSemaphore, CountsPosts) {
    os_semaphore_t semaphore = os_semaphore_create(1, "test_semaphore");
    EXPECT_NE(os_semaphore_wait(semaphore, OS_WAIT_FOREVER), 0);
    EXPECT_EQ(os_semaphore_wait(semaphore, 10), 0);
    os_semaphore_post(semaphore);
    os_semaphore_post(semaphore);
    EXPECT_NE(os_semaphore_wait(semaphore, 10), 0);
    EXPECT_NE(os_semaphore_wait(semaphore, 10), 0);
    EXPECT_EQ(os_semaphore_wait(semaphore, 10), 0);
    os_semaphore_delete(semaphore);
}

TEST(ZosTick, WrapsAtTwoToTheThirtyTwoAndDifferencesStaySmall) {
    zutils_sim::setTickOffset(0);
    uint32_t raw = os_get_tickcount();
    zutils_sim::setTickOffset(0u - raw - 30u);  // 30 ms before the wrap
    uint32_t before = os_get_tickcount();
    EXPECT_GT(before, 0xFFFFFF00u);
    ASSERT_TRUE(tvhost::testing::waitFor([] { return os_get_tickcount() < 0x1000u; }));
    uint32_t after = os_get_tickcount();
    EXPECT_LT(static_cast<uint32_t>(after - before), 5000u);
    EXPECT_GE(static_cast<uint32_t>(after - before), 30u);
    zutils_sim::setTickOffset(0);
}

struct ThreadSeen {
    std::atomic<bool> ran{false};
    char name[16] = {};
    char stackProbe[4096];  // more than the 2048 bytes asked for
};

void recordThread(void *arg) {
    auto *seen = static_cast<ThreadSeen *>(arg);
    char local[8192];
    memset(local, 1, sizeof(local));
    memcpy(seen->stackProbe, local, sizeof(seen->stackProbe));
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
    auto info = zutils_sim::threadInfo("eighteen_chars_abc");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->requestedStack, 2048u);
    EXPECT_GE(info->actualStack, 64u * 1024u);
    EXPECT_EQ(os_thread_delete(handle), -1) << "a handle is released once";
}

TEST(ZosThread, NullEntryFails) {
    EXPECT_EQ(os_thread_create(nullptr, nullptr, 0x20000, 40, "none"), -1);
}

}  // namespace
