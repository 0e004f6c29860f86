// The queue behind a passthrough wrapper's oneway calls: one thread runs the tasks one at a time,
// in the order pushed. A task counts as held by the runner until it has run.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include <hidl/Status.h>

namespace android {
namespace hardware {
namespace details {

class TaskRunner {
public:
    TaskRunner();
    // Stops the thread; tasks that have not started are dropped.
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Starts the thread; at most `limit` tasks are held at once.
    void start(size_t limit);
    // False when `limit` tasks are already held (or the runner was not started).
    bool push(const std::function<void()>& task);

    struct State;

private:
    std::shared_ptr<State> mState;
};

// The wrapper's oneway call: queued, or refused with a transaction-failed Status when full.
Return<void> addOnewayTask(TaskRunner& runner, std::function<void()> task);

}  // namespace details
}  // namespace hardware
}  // namespace android
