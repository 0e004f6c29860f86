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
// it wrote to this process's control streams has been read (see ProcessImpl::peerDied), so the
// credits it sent for others count before its own references go; what its messages still on their
// way hold stays until they are read, or until nothing more can be read from it. Each change of
// a balance, and the erasing of an entry no one holds any longer, happen under one lock: no
// reader sees a count between two steps.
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

void Exports::handedOn(uint64_t id, Holder& holder, const ProcessId& from, uint64_t token) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mById.find(id);
    if (found == mById.end() || holder.gone.load()) return;
    auto record = mHandedOn.find({&holder, token});
    if (record != mHandedOn.end()) {
        mHandedOn.erase(record);  // confirmed already
    } else {
        mHandedOn[{&holder, token}] = HandOn{id, from, false};
    }
    std::vector<Node*> none;
    adjust(id, found->second, &holder, 1, &none);
}

void Exports::confirmed(Holder& holder, uint64_t token) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (holder.gone.load()) return;
    auto record = mHandedOn.find({&holder, token});
    if (record == mHandedOn.end()) {
        mHandedOn[{&holder, token}] = HandOn{0, {}, true};
    } else if (!record->second.confirmedFirst) {
        mHandedOn.erase(record);
    }
}

void Exports::allReadFrom(Holder& holder, const ProcessId& from) {
    std::vector<Node*> unpinned;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto record = mHandedOn.lower_bound({&holder, 0});
        while (record != mHandedOn.end() && record->first.first == &holder) {
            if (record->second.confirmedFirst || record->second.from != from) {
                ++record;
                continue;
            }
            // Credited for a message that never came.
            auto found = mById.find(record->second.id);
            if (found != mById.end()) adjust(found->first, found->second, &holder, -1, &unpinned);
            record = mHandedOn.erase(record);
        }
    }
    unpinAll(unpinned);
}

std::vector<std::string> Exports::unconfirmedFrom(const ProcessId& from) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> holders;
    for (const auto& [key, record] : mHandedOn) {
        if (record.confirmedFirst || record.from != from) continue;
        if (holders.empty() || holders.back() != key.first->endpoint) holders.push_back(key.first->endpoint);
    }
    return holders;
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
        settle(holder, true, &unpinned);
    }
    unpinAll(unpinned);
}

void Exports::holderFinished(Holder& holder) {
    std::vector<Node*> unpinned;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        holder.gone = true;
        settle(holder, false, &unpinned);
    }
    unpinAll(unpinned);
}

void Exports::settle(Holder& holder, bool keep, std::vector<Node*>* unpinned) {
    auto handedOn = mHandedOn.lower_bound({&holder, 0});
    while (handedOn != mHandedOn.end() && handedOn->first.first == &holder) handedOn = mHandedOn.erase(handedOn);
    std::map<uint64_t, int64_t> inFlight;
    auto from = mTransits.lower_bound({&holder, 0});
    while (from != mTransits.end() && from->first.first == &holder) {
        if (keep && from->second.side == Side::Announced) {
            ++inFlight[from->second.id];
            ++from;
        } else {
            from = mTransits.erase(from);
        }
    }
    std::map<uint64_t, int64_t> delta;  // what takes each balance to what its messages hold
    for (auto& [id, entry] : mById) {
        auto balance = entry.balance.find(&holder);
        if (balance != entry.balance.end()) delta[id] = -balance->second;
    }
    for (auto& [id, count] : inFlight) delta[id] += count;
    for (auto& [id, change] : delta) {
        auto found = mById.find(id);
        if (found != mById.end() && change != 0) adjust(id, found->second, &holder, change, unpinned);
    }
}

void Exports::transitAnnounced(uint64_t id, Holder& holder, uint64_t token) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (holder.gone.load()) return;
    auto transit = mTransits.find({&holder, token});
    if (transit != mTransits.end()) {
        if (transit->second.side == Side::Arrived) mTransits.erase(transit);  // read already
        return;
    }
    auto found = mById.find(id);
    if (found == mById.end()) return;  // the message will find no node
    mTransits[{&holder, token}] = Transit{Side::Announced, id};
    std::vector<Node*> none;
    adjust(id, found->second, &holder, 1, &none);
}

void Exports::transitArrived(uint64_t id, Holder& holder, uint64_t token) {
    std::vector<Node*> unpinned;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mById.find(id);
        auto transit = mTransits.find({&holder, token});
        if (transit == mTransits.end()) {
            // The Acquire is still on its way; it will find this and count nothing.
            if (found != mById.end() && !holder.gone.load()) {
                mTransits[{&holder, token}] = Transit{Side::Arrived, id};
            }
            return;
        }
        // A dead holder's message still lets go of what its Acquire counted.
        if (transit->second.side != Side::Announced || transit->second.id != id) return;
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
