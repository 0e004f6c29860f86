// How libbinder objects meet the transport: the node behind each local binder, and binders made
// from the objects that arrive.
#pragma once

#include <binder/Binder.h>
#include <tvhost/ipc/message.h>
#include <tvhost/ipc/node.h>

namespace android {
namespace internal {

// The transport's node of a BBinder: calls arrive here and go to BBinder::transact; pins are
// strong references to the binder.
class BinderNode : public tvhost::ipc::Node {
  public:
    explicit BinderNode(BBinder* owner) : mOwner(owner) {}
    ~BinderNode() override = default;
    int32_t onTransact(uint32_t code, tvhost::ipc::Message& data, tvhost::ipc::Message* reply,
                       uint32_t flags) override;
    void pin() override { mOwner->incStrong(this); }
    void unpin() override { mOwner->decStrong(this); }
    BBinder* owner() const { return mOwner; }

  private:
    BBinder* mOwner;
};

tvhost::ipc::Object toObject(const sp<IBinder>& binder);
sp<IBinder> fromObject(const tvhost::ipc::Object& object);

}  // namespace internal
}  // namespace android
