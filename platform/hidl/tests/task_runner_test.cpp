// The passthrough oneway queue: bounded, FIFO, on one thread, dropping what is left at the end.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <hidl/TaskRunner.h>
#include <tvhost/testing.h>

using android::hardware::Status;
using android::hardware::details::addOnewayTask;
using android::hardware::details::TaskRunner;

namespace {

// A gate the first task waits on, so the queue can be filled while it runs.
struct Gate {
    // Guards both flags. They only go from false to true, so a wait that begins after release()
    // returns at once.
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    bool entered = false;
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        // waitEntered() sleeps on the same condition variable as wait(), hence notify_all and a
        // predicate for each side.
        cv.notify_all();
        // Sleeping gives up the mutex, which is what lets waitEntered() and release() get in.
        cv.wait(lock, [&] { return open; });
    }
    void waitEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [&] { return entered; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
};

// Filled on the runner's thread and polled from the test's thread, so both go through the mutex.
struct Recorder {
    std::mutex mutex;
    std::vector<int> order;
    std::thread::id thread;
    void add(int i) {
        std::lock_guard<std::mutex> lock(mutex);
        order.push_back(i);
        thread = std::this_thread::get_id();
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return order.size();
    }
};

}  // namespace

TEST(TaskRunner, RefusesTheTaskBeyondItsLimitAndRunsTheRestInOrder) {
    Gate gate;
    Recorder recorder;
    TaskRunner runner;
    // The limit counts the running task: 1 is held at the gate, 2 and 3 wait behind it, which
    // makes three, and 4 is refused.
    runner.start(3);
    ASSERT_TRUE(runner.push([&] {
        gate.wait();
        recorder.add(1);
    }));
    gate.waitEntered();
    EXPECT_TRUE(runner.push([&] { recorder.add(2); }));
    EXPECT_TRUE(runner.push([&] { recorder.add(3); }));
    EXPECT_FALSE(runner.push([&] { recorder.add(4); }));
    gate.release();
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return recorder.size() == 3; }));
    // Read without the mutex: the three accepted tasks have recorded themselves and no other is
    // queued, so nothing writes here now.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), recorder.order);
    EXPECT_NE(std::this_thread::get_id(), recorder.thread);
    // Drained: the queue takes tasks again.
    EXPECT_TRUE(runner.push([&] { recorder.add(5); }));
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return recorder.size() == 4; }));
}

TEST(TaskRunner, OnewayTaskOfAFullQueueFailsWithTheQueueMessage) {
    auto gate = std::make_shared<Gate>();  // outlives the worker's wait
    TaskRunner runner;
    runner.start(1);
    // With a limit of 1 this task takes the only place, whether it is already running or still
    // queued, so there is no need for waitEntered().
    ASSERT_TRUE(addOnewayTask(runner, [gate] { gate->wait(); }).isOk());
    android::hardware::Return<void> refused = addOnewayTask(runner, [] {});
    EXPECT_EQ(Status::EX_TRANSACTION_FAILED, refused.getStatus().exceptionCode());
    EXPECT_STREQ("Passthrough oneway function queue exceeds maximum size.",
                 refused.getStatus().exceptionMessage());
    gate->release();
}

TEST(TaskRunner, UnstartedRunnerTakesNothing) {
    TaskRunner runner;
    EXPECT_FALSE(runner.push([] {}));
}

TEST(TaskRunner, DestructionDropsTasksThatHaveNotStarted) {
    // Shared with the task because the runner is destroyed while its thread is still blocked in
    // wait().
    auto gate = std::make_shared<Gate>();
    auto witness = std::make_shared<int>(0);
    bool droppedRan = false;
    {
        TaskRunner runner;
        runner.start(10);
        ASSERT_TRUE(runner.push([gate] { gate->wait(); }));
        gate->waitEntered();
        ASSERT_TRUE(runner.push([witness, &droppedRan] { droppedRan = true; }));
        // One reference is the test's, the other belongs to the lambda in the queue.
        EXPECT_EQ(2, witness.use_count());
    }
    EXPECT_EQ(1, witness.use_count());  // the pending task and its captures are gone
    // Opened only after the runner is gone; earlier, the first task could finish and let the
    // pending one start.
    gate->release();
    EXPECT_FALSE(droppedRan);
}
