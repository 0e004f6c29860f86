// The oneway queue of a passthrough wrapper: a TaskRunner of the runtime, started with room for
// 3000 pending tasks when the wrapper is made.
#pragma once

#include <functional>
#include <utility>

#include <hidl/Status.h>
#include <hidl/TaskRunner.h>

namespace hidl_package {

class OnewayQueue {
public:
    static constexpr size_t kLimit = 3000;

    OnewayQueue() { mRunner.start(kLimit); }

    // A full queue refuses the task with the transaction-failed status and its message.
    ::android::hardware::Return<void> add(std::function<void()> task) {
        return ::android::hardware::details::addOnewayTask(mRunner, std::move(task));
    }

private:
    ::android::hardware::details::TaskRunner mRunner;
};

}  // namespace hidl_package
