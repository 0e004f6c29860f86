// Oneway calls as the receiving process runs them: those of one sender in the order it sent them,
// whichever of its connections each came on, and those of one node one at a time, in turn.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <tvhost/ipc/message.h>
#include <tvhost/ipc/process.h>

#include "exports.h"

namespace tvhost::ipc {

struct OnewayCall {
    NodeRef node;  // empty: nothing to run (its node was gone, or its frame was refused)
    uint32_t code = 0;
    uint32_t flags = 0;
    Message data;
    CallingIdentity caller{};
};

class OnewayOrder {
  public:
    using Sender = ProcessId;

    // A call connection of the sender was opened, or closed after its last frame was read.
    // True when nothing more can come from the sender: it has died and its connections are
    // closed (calls that waited for a frame that never came have been run).
    void opened(const Sender& sender);
    bool closed(const Sender& sender);
    // The sender has died; true as for `closed`.
    bool senderGone(const Sender& sender);

    // Takes the call numbered `sequence` by `sender` (0: not numbered, due at once) and runs on
    // this thread what is due now and free to run: this call and those of its sender that waited
    // for it, each after the calls its node took in before it. A call whose node is busy is run
    // by the thread running that node.
    void arrived(const Sender& sender, uint64_t sequence, OnewayCall call);

  private:
    struct From {
        uint64_t expected = 1;
        std::map<uint64_t, OnewayCall> waiting;
        size_t connections = 0;
        bool gone = false;
    };
    // Forgets a sender of whom nothing more can come; calls that still wait for a frame that
    // will never be read are run in their order.
    bool forgetIfDone(std::map<Sender, From>::iterator from, std::vector<OnewayCall>* due);
    // Applies `change` to what is kept of the sender, then forgets it if nothing more can come.
    bool update(const Sender& sender, const std::function<void(From&)>& change);
    // Queues calls to their nodes; those whose node was idle go to `mine`, to run on this thread.
    void enqueue(std::vector<OnewayCall>& due, std::vector<OnewayCall>* mine);
    void runAll(std::vector<OnewayCall>& mine);
    static void run(OnewayCall& call);

    std::mutex mMutex;
    std::map<Sender, From> mSenders;
    std::map<Node*, std::deque<OnewayCall>> mBusy;  // nodes running a call, and the calls behind it
};

}  // namespace tvhost::ipc
