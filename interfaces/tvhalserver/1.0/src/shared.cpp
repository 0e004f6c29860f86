// Pieces every family of the package shares: the wrappers' oneway queue, and the fatal end
// of a broken implementation contract.
#include <log/log.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/class_shapes.h>

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

void fatal(const char* tag, const std::string& message) {
    __android_log_assert(nullptr, tag, "%s", message.c_str());
}

namespace {
constexpr size_t kOnewayQueueLimit = 3000;
}

OnewayQueue::OnewayQueue() {
    mRunner.start(kOnewayQueueLimit);
}

Return<void> OnewayQueue::add(std::function<void()> task) {
    // A full queue refuses the task with the transaction-failed status.
    return ::android::hardware::details::addOnewayTask(mRunner, std::move(task));
}

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
