// Nodes of this process that peers hold references to, by the id they travel under, with the
// count each holder process has. A node is pinned while any holder counts it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <tvhost/ipc/message.h>
#include <tvhost/ipc/node.h>

namespace tvhost::ipc {

class Exports {
  public:
    // The id of `node` for `holder`, counting one more reference held by it.
    uint64_t exportFor(Node* node, const std::string& holder);
    // More references to a known id, held by `holder` (handed on by a third process).
    void credit(uint64_t id, const std::string& holder, int64_t count);
    void release(uint64_t id, const std::string& holder, int64_t count);
    void holderDied(const std::string& holder);
    // A node sent back to this process holds one reference for the message that carries it,
    // announced by the sender's Acquire and dropped when the message is read here; either may
    // come first, and the count never dips in between.
    void transitAnnounced(uint64_t id, const std::string& holder, uint64_t token);
    void transitArrived(uint64_t id, const std::string& holder, uint64_t token);
    // The node under `id`, held for the caller; empty when unknown.
    NodeRef lookup(uint64_t id);

  private:
    struct Entry {
        Node* node;
        int64_t total = 0;
        std::map<std::string, int64_t> holders;
    };
    // Drops the entries whose count reached zero; the caller unpins outside the lock.
    void collect(std::vector<Node*>* unpinned);
    static void unpinAll(const std::vector<Node*>& nodes);

    std::mutex mMutex;
    uint64_t mNextId = 1;
    std::map<uint64_t, Entry> mById;
    std::map<Node*, uint64_t> mByNode;
    std::map<uint64_t, bool> mTransits;  // token -> announced (true) or arrived (false) first
};

}  // namespace tvhost::ipc
