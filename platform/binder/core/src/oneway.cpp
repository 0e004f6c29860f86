// Oneway calls in their sender's order, one at a time per node.
//
// A sender numbers its oneway calls to a peer from 1, under one lock together with the write of
// each, so numbers have no gaps and follow the order in which the calls were made, even from
// several threads and connections. Here a call that comes before the one it follows waits, and
// is run once that one has come. A sender's count is kept from its first connection until it has
// died and its last connection is closed; frames of a dead process that are still in its sockets
// are read in their turn. Taking calls in and handing them to their node's queue happen under one
// lock, so a node's queue holds each sender's calls in that sender's order.
#include "oneway.h"

#include "process_impl.h"

namespace tvhost::ipc {

void OnewayOrder::opened(const Sender& sender) {
    std::lock_guard<std::mutex> lock(mMutex);
    ++mSenders[sender].connections;
}

bool OnewayOrder::closed(const Sender& sender) {
    return update(sender, [](From& from) {
        if (from.connections > 0) --from.connections;
    });
}

bool OnewayOrder::senderGone(const Sender& sender) {
    return update(sender, [](From& from) { from.gone = true; });
}

bool OnewayOrder::update(const Sender& sender, const std::function<void(From&)>& change) {
    std::vector<OnewayCall> due;
    std::vector<OnewayCall> mine;
    bool done;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto from = mSenders.find(sender);
        if (from == mSenders.end()) return true;  // nothing of it is kept: nothing is to come
        change(from->second);
        done = forgetIfDone(from, &due);
        enqueue(due, &mine);
    }
    runAll(mine);
    return done;
}

bool OnewayOrder::forgetIfDone(std::map<Sender, From>::iterator from, std::vector<OnewayCall>* due) {
    if (!from->second.gone || from->second.connections > 0) return false;
    for (auto& [sequence, call] : from->second.waiting) due->push_back(std::move(call));
    mSenders.erase(from);
    return true;
}

void OnewayOrder::arrived(const Sender& sender, uint64_t sequence, OnewayCall call) {
    std::vector<OnewayCall> mine;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<OnewayCall> due;
        auto found = sequence != 0 ? mSenders.find(sender) : mSenders.end();
        if (found != mSenders.end()) {
            From& from = found->second;
            if (sequence > from.expected) {
                from.waiting.emplace(sequence, std::move(call));
                return;
            }
            due.push_back(std::move(call));
            if (sequence == from.expected) ++from.expected;
            while (!from.waiting.empty() && from.waiting.begin()->first == from.expected) {
                due.push_back(std::move(from.waiting.begin()->second));
                from.waiting.erase(from.waiting.begin());
                ++from.expected;
            }
        } else {
            due.push_back(std::move(call));  // not on a connection the sender opened to us
        }
        enqueue(due, &mine);
    }
    runAll(mine);
}

void OnewayOrder::enqueue(std::vector<OnewayCall>& due, std::vector<OnewayCall>* mine) {
    for (OnewayCall& next : due) {
        if (!next.node) continue;
        auto [queue, idle] = mBusy.try_emplace(next.node.get());
        if (idle) {
            mine->push_back(std::move(next));
        } else {
            queue->second.push_back(std::move(next));
        }
    }
}

void OnewayOrder::runAll(std::vector<OnewayCall>& mine) {
    for (OnewayCall& first : mine) {
        Node* node = first.node.get();
        OnewayCall current = std::move(first);
        for (;;) {
            run(current);
            current = OnewayCall{};  // let go of its node and data before taking the next
            std::lock_guard<std::mutex> lock(mMutex);
            auto queue = mBusy.find(node);
            if (queue->second.empty()) {
                mBusy.erase(queue);
                break;
            }
            current = std::move(queue->second.front());
            queue->second.pop_front();
        }
    }
}

void OnewayOrder::run(OnewayCall& call) {
    ThreadState& thread = ThreadState::self();
    CallingIdentity previous = std::exchange(thread.identity, call.caller);
    call.node.get()->onTransact(call.code, call.data, nullptr, call.flags);
    thread.identity = previous;
}

}  // namespace tvhost::ipc
