// Reference counts of this process's nodes held by other processes.
#include "exports.h"

namespace tvhost::ipc {

uint64_t Exports::exportFor(Node* node, const std::string& holder) {
    bool first = false;
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mByNode.find(node);
        if (found == mByNode.end()) {
            id = mNextId++;
            mByNode[node] = id;
            mById[id] = Entry{node, 0, {}};
            first = true;
        } else {
            id = found->second;
        }
        Entry& entry = mById[id];
        entry.total += 1;
        entry.holders[holder] += 1;
    }
    if (first) node->pin();
    return id;
}

void Exports::credit(uint64_t id, const std::string& holder, int64_t count) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mById.find(id);
    if (found == mById.end() || count <= 0) return;
    found->second.total += count;
    found->second.holders[holder] += count;
}

void Exports::release(uint64_t id, const std::string& holder, int64_t count) {
    std::vector<Node*> unpinned;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mById.find(id);
        if (found == mById.end() || count <= 0) return;
        auto holderEntry = found->second.holders.find(holder);
        if (holderEntry == found->second.holders.end()) return;  // not this holder's to drop
        int64_t dropped = std::min(count, holderEntry->second);
        holderEntry->second -= dropped;
        found->second.total -= dropped;
        if (holderEntry->second == 0) found->second.holders.erase(holderEntry);
        collect(&unpinned);
    }
    unpinAll(unpinned);
}

void Exports::holderDied(const std::string& holder) {
    std::vector<Node*> unpinned;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto& [id, entry] : mById) {
            auto found = entry.holders.find(holder);
            if (found == entry.holders.end()) continue;
            entry.total -= found->second;
            entry.holders.erase(found);
        }
        collect(&unpinned);
    }
    unpinAll(unpinned);
}

void Exports::transitAnnounced(uint64_t id, const std::string& holder, uint64_t token) {
    // The credit is made under the same lock as the mark: an arrival that finds the mark must
    // find the credit too, or its release could drop the node's last count first.
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mTransits.find(token);
    if (found != mTransits.end()) {
        mTransits.erase(found);  // the message was read already
        return;
    }
    mTransits[token] = true;
    auto entry = mById.find(id);
    if (entry != mById.end()) {
        entry->second.total += 1;
        entry->second.holders[holder] += 1;
    }
}

void Exports::transitArrived(uint64_t id, const std::string& holder, uint64_t token) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mTransits.find(token);
        if (found == mTransits.end()) {
            mTransits[token] = false;
            return;
        }
        mTransits.erase(found);
    }
    release(id, holder, 1);
}

NodeRef Exports::lookup(uint64_t id) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mById.find(id);
    return found == mById.end() ? NodeRef() : NodeRef(found->second.node);
}

void Exports::collect(std::vector<Node*>* unpinned) {
    for (auto it = mById.begin(); it != mById.end();) {
        if (it->second.total > 0) {
            ++it;
            continue;
        }
        unpinned->push_back(it->second.node);
        mByNode.erase(it->second.node);
        it = mById.erase(it);
    }
}

void Exports::unpinAll(const std::vector<Node*>& nodes) {
    for (Node* node : nodes) node->unpin();
}

}  // namespace tvhost::ipc
