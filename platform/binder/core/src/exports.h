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

#include <tvhost/ipc/message.h>
#include <tvhost/ipc/node.h>

namespace tvhost::ipc {

// A process that may hold references to nodes of this one: a peer this process watches for its
// death, or this process itself (loopback). `gone` is set once, before the holder's counts are
// dropped, and counts are only taken while it is clear, so nothing is counted for a dead holder.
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
    // References `holder` let go of.
    void release(uint64_t id, Holder& holder, int64_t count);
    // Drops everything the holder had; it counts for nothing from now on.
    void holderDied(Holder& holder);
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
    enum class Transit : uint8_t { Announced, Arrived };

    // Adds `delta` to the holder's balance; an entry no holder holds any longer is erased and
    // its node queued in `unpinned`, to be let go of once the lock is released.
    void adjust(uint64_t id, Entry& entry, const Holder* holder, int64_t delta,
                std::vector<Node*>* unpinned);
    static void unpinAll(const std::vector<Node*>& nodes);

    std::mutex mMutex;
    uint64_t mNextId = 1;
    std::map<uint64_t, Entry> mById;
    std::map<Node*, uint64_t> mByNode;
    std::map<std::pair<const Holder*, uint64_t>, Transit> mTransits;  // (holder, token)
};

}  // namespace tvhost::ipc
