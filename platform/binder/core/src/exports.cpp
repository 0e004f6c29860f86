// Reference counts of this process's nodes held by other processes.
//
// What the table keeps: a node is dropped only when no process holds a reference to it, so a
// holder's call can never find its node gone. Every reference a holder has is counted here, or
// is on its way here on a stream that is read before the reference can be let go of:
//  - a node this process sends is counted (exportFor) before the message leaves;
//  - a node a holder hands on to a third process is credited to the third one by the holder's
//    Acquire, written on the holder's control stream before the message and before any release
//    of its own, so the holder's balance stays above zero until the credit has been read;
//  - a node sent back here, or the target of a oneway call, holds one reference for the message
//    from the sender's Acquire until the message is read. Acquire and message travel on
//    different streams and pair up by token: whichever is read first, the balance never dips
//    under what the sender holds.
// Streams are read in no order relative to one another, so a holder's release may be read before
// the credit a third process sent it; its balance is then below zero for a while and the entry
// stays, kept by the balance of the sender of that credit. A holder's death is applied after all
// it wrote to this process has been read (see ProcessImpl::peerDied), so the credits it sent for
// others count before its own references go. Each change of a balance, and the erasing of an
// entry no one holds any longer, happen under one lock: no reader sees a count between two steps.
#include "exports.h"

namespace tvhost::ipc {

uint64_t Exports::exportFor(Node* node, Holder& holder) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mByNode.find(node);
    if (holder.gone.load()) return found != mByNode.end() ? found->second : mNextId++;
    uint64_t id;
    if (found == mByNode.end()) {
        id = mNextId++;
        mByNode[node] = id;
        mById[id].node = node;
        // Pinned under the lock: a release that empties the entry cannot unpin it first.
        node->pin();
    } else {
        id = found->second;
    }
    std::vector<Node*> none;  // one more reference never empties an entry
    adjust(id, mById[id], &holder, 1, &none);
    return id;
}

void Exports::credit(uint64_t id, Holder& holder, int64_t count) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mById.find(id);
    if (found == mById.end() || count <= 0 || holder.gone.load()) return;
    std::vector<Node*> none;
    adjust(id, found->second, &holder, count, &none);
}

void Exports::release(uint64_t id, Holder& holder, int64_t count) {
    std::vector<Node*> unpinned;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mById.find(id);
        if (found == mById.end() || count <= 0 || holder.gone.load()) return;
        adjust(id, found->second, &holder, -count, &unpinned);
    }
    unpinAll(unpinned);
}

void Exports::holderDied(Holder& holder) {
    std::vector<Node*> unpinned;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        holder.gone = true;
        for (auto it = mById.begin(); it != mById.end();) {
            auto current = it++;  // adjust may erase it
            auto balance = current->second.balance.find(&holder);
            if (balance == current->second.balance.end()) continue;
            adjust(current->first, current->second, &holder, -balance->second, &unpinned);
        }
        auto from = mTransits.lower_bound({&holder, 0});
        auto to = from;
        while (to != mTransits.end() && to->first.first == &holder) ++to;
        mTransits.erase(from, to);
    }
    unpinAll(unpinned);
}

void Exports::transitAnnounced(uint64_t id, Holder& holder, uint64_t token) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (holder.gone.load()) return;
    auto transit = mTransits.find({&holder, token});
    if (transit != mTransits.end()) {
        if (transit->second == Transit::Arrived) mTransits.erase(transit);  // read already
        return;
    }
    auto found = mById.find(id);
    if (found == mById.end()) return;  // the message will find no node
    mTransits[{&holder, token}] = Transit::Announced;
    std::vector<Node*> none;
    adjust(id, found->second, &holder, 1, &none);
}

void Exports::transitArrived(uint64_t id, Holder& holder, uint64_t token) {
    std::vector<Node*> unpinned;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (holder.gone.load()) return;
        auto found = mById.find(id);
        auto transit = mTransits.find({&holder, token});
        if (transit == mTransits.end()) {
            // The Acquire is still on its way; it will find this and count nothing.
            if (found != mById.end()) mTransits[{&holder, token}] = Transit::Arrived;
            return;
        }
        if (transit->second != Transit::Announced) return;  // a token read twice
        mTransits.erase(transit);
        if (found != mById.end()) adjust(id, found->second, &holder, -1, &unpinned);
    }
    unpinAll(unpinned);
}

NodeRef Exports::lookup(uint64_t id) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mById.find(id);
    return found == mById.end() ? NodeRef() : NodeRef(found->second.node);
}

size_t Exports::size() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mById.size();
}

void Exports::adjust(uint64_t id, Entry& entry, const Holder* holder, int64_t delta,
                     std::vector<Node*>* unpinned) {
    auto balance = entry.balance.emplace(holder, 0).first;
    const bool held = balance->second > 0;
    balance->second += delta;
    const bool holds = balance->second > 0;
    if (holds && !held) ++entry.holding;
    if (held && !holds) --entry.holding;
    if (balance->second == 0) entry.balance.erase(balance);
    if (entry.holding > 0) return;
    unpinned->push_back(entry.node);
    mByNode.erase(entry.node);
    mById.erase(id);
}

void Exports::unpinAll(const std::vector<Node*>& nodes) {
    for (Node* node : nodes) node->unpin();
}

}  // namespace tvhost::ipc
