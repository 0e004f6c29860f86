// Nodes of this process that peers hold references to, by the id they travel under, with the
// count each holder process has. A node stays exported while any holder counts it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <tvhost/ipc/message.h>
#include <tvhost/ipc/node.h>

namespace tvhost::ipc {

// A process instance: its endpoint and pid.
using ProcessId = std::pair<std::string, pid_t>;

// A process that may hold references to nodes of this one: a peer this process watches for its
// death, or this process itself (loopback). `gone` is set, under the table's lock, when its
// counts are dropped; none are taken after, so nothing is counted for a dead holder.
struct Holder {
    std::string endpoint;
    std::atomic<bool> gone{false};
};

class Exports {
  public:
    // The id of `node` for `holder`, counting one more reference held by it (none when the
    // holder is gone: the id then names no node).
    uint64_t exportFor(Node* node, Holder& holder);
    // References handed to `holder` by a third process that holds the node itself.
    void credit(uint64_t id, Holder& holder, int64_t count);
    // One reference handed to `holder` by the third process `from`, in the message `token`
    // names. Counted at once; it stands until the holder confirms the message came, or tells that
    // it has read all `from` sent (`from` has died: a message it never wrote never comes).
    void handedOn(uint64_t id, Holder& holder, const ProcessId& from, uint64_t token);
    void confirmed(Holder& holder, uint64_t token);
    void allReadFrom(Holder& holder, const ProcessId& from);
    // The holders with references from `from` they have not confirmed yet.
    std::vector<std::string> unconfirmedFrom(const ProcessId& from);
    // References `holder` let go of.
    void release(uint64_t id, Holder& holder, int64_t count);
    // Drops the references of a holder that died, but for those of its messages still on their
    // way (its calls and sent-back nodes it announced): a message sent before its sender died is
    // still read, and its node is still there. From now on nothing more is counted for it.
    void holderDied(Holder& holder);
    // Nothing more will be read from the dead holder: drops what its messages still held.
    void holderFinished(Holder& holder);
    // A node on its way back to this process (an object of a message, or the target of a oneway
    // call) holds one reference for the message, announced by the sender's Acquire on its
    // control stream and dropped when the message is read here; either may come first.
    void transitAnnounced(uint64_t id, Holder& holder, uint64_t token);
    void transitArrived(uint64_t id, Holder& holder, uint64_t token);
    // The node under `id`, held for the caller; empty when unknown.
    NodeRef lookup(uint64_t id);
    // Nodes exported now.
    size_t size();

  private:
    struct Entry {
        Node* node = nullptr;
        // Each holder's balance; below zero while a holder's release has overtaken a credit
        // for it that is still on its way from a third process.
        std::map<const Holder*, int64_t> balance;
        size_t holding = 0;  // holders whose balance is above zero
    };
    enum class Side : uint8_t { Announced, Arrived };
    struct Transit {
        Side side;
        uint64_t id;
    };

    // Adds `delta` to the holder's balance; an entry no holder holds any longer is erased and
    // its node queued in `unpinned`, to be let go of once the lock is released.
    void adjust(uint64_t id, Entry& entry, const Holder* holder, int64_t delta,
                std::vector<Node*>* unpinned);
    static void unpinAll(const std::vector<Node*>& nodes);
    // Sets every balance of the holder to what its announced transits hold (`keep`) or to none.
    void settle(Holder& holder, bool keep, std::vector<Node*>* unpinned);

    std::mutex mMutex;
    uint64_t mNextId = 1;
    std::map<uint64_t, Entry> mById;
    std::map<Node*, uint64_t> mByNode;
    std::map<std::pair<const Holder*, uint64_t>, Transit> mTransits;  // (holder, token)
    struct HandOn {
        uint64_t id;
        ProcessId from;
        bool confirmedFirst;  // the holder's confirmation came before the credit
    };
    std::map<std::pair<const Holder*, uint64_t>, HandOn> mHandedOn;  // (holder, token)
};

}  // namespace tvhost::ipc
