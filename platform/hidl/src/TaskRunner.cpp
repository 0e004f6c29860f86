// The passthrough oneway queue: one worker thread, FIFO, bounded.
#include <hidl/TaskRunner.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace android {
namespace hardware {
namespace details {

// Shared with the worker, so a runner destroyed from inside one of its own tasks (the task held
// the last reference to the wrapper) leaves the worker valid state to finish on.
struct TaskRunner::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    size_t limit = 0;
    size_t held = 0;  // queued plus the one running
    bool stopping = false;
};

TaskRunner::TaskRunner() : mState(std::make_shared<State>()) {}

TaskRunner::~TaskRunner() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mState->mutex);
        mState->stopping = true;
        dropped.swap(mState->queue);
    }
    mState->wake.notify_all();
    // The dropped tasks' captures are released here, outside the lock.
}

void TaskRunner::start(size_t limit) {
    std::lock_guard<std::mutex> lock(mState->mutex);
    if (mState->limit != 0 || limit == 0) return;
    mState->limit = limit;
    std::shared_ptr<State> state = mState;
    std::thread([state] {
        std::unique_lock<std::mutex> lock(state->mutex);
        for (;;) {
            state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
            if (state->stopping) return;
            std::function<void()> task = std::move(state->queue.front());
            state->queue.pop_front();
            lock.unlock();
            task();
            task = nullptr;  // its captures go on this thread, outside the lock
            lock.lock();
            --state->held;
        }
    }).detach();
}

bool TaskRunner::push(const std::function<void()>& task) {
    {
        std::lock_guard<std::mutex> lock(mState->mutex);
        if (mState->limit == 0 || mState->stopping || mState->held >= mState->limit) return false;
        mState->queue.push_back(task);
        ++mState->held;
    }
    mState->wake.notify_one();
    return true;
}

Return<void> addOnewayTask(TaskRunner& runner, std::function<void()> task) {
    if (!runner.push(task)) {
        return Status::fromExceptionCode(Status::EX_TRANSACTION_FAILED,
                                         "Passthrough oneway function queue exceeds maximum size.");
    }
    return Status::ok();
}

}  // namespace details
}  // namespace hardware
}  // namespace android
