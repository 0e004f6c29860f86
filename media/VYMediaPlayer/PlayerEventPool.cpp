// Event pool: one FIFO for all players, one delivery thread, waiting pushes and the discard of
// a destroyed player's items.
#include "PlayerEventPool.h"

#include <chrono>

#include "VYGstPlayer.h"
#include "VYJniAttach.h"
#include "VYLog.h"

// Queues items from any thread in one list and hands them one at a time to a single worker thread,
// which the first push starts and a release ends. Threads share the queue, the item being
// delivered, the sequence counter and the discard set under queueMutex, while threadMutex guards
// starting and stopping the worker. Where both are held, threadMutex is taken first. A waiting
// push and a discard both sleep on doneCond, which is signalled after each delivery, on a discard
// and on release.
PlayerEventPool::PlayerEventPool(JavaVM* vm) : vm(vm) {}

PlayerEventPool::~PlayerEventPool() {
    std::lock_guard<std::mutex> lock(threadMutex);
    doReleaseThread();
}

void PlayerEventPool::pushEvent(VYGstPlayer* player, int32_t code, uint8_t argument) {
    pushEvent(new PlayerEvent{player, code, argument, nullptr, false, 0});
}

void PlayerEventPool::pushCallback(VYGstPlayer* player, PlayerCallbackFunction function,
                                   ExtraEventDataBase* payload) {
    // The code -1 only marks a callback item in the log; delivery chooses by the callback pointer.
    // The payload belongs to the pool from here on, even if the item is dropped.
    pushEvent(new PlayerEvent{player, -1, 0, new PlayerCallback{function, payload}, false, 0});
}

bool PlayerEventPool::pushEventAndWait(VYGstPlayer* player, int32_t code, uint8_t argument,
                                       long timeoutMs) {
    return pushEventAndWait(new PlayerEvent{player, code, argument, nullptr, true, 0}, timeoutMs);
}

bool PlayerEventPool::pushCallbackAndWait(VYGstPlayer* player, PlayerCallbackFunction function,
                                          ExtraEventDataBase* payload, long timeoutMs) {
    return pushEventAndWait(
        new PlayerEvent{player, -1, 0, new PlayerCallback{function, payload}, true, 0}, timeoutMs);
}

// Appends under queueMutex, or destroys the item of a player being destroyed. False when the
// item was dropped.
bool PlayerEventPool::queueLocked(PlayerEvent* item) {
    // The set holds plain addresses, so an entry can be looked up or erased without touching the
    // player behind it.
    if (discarded.count(reinterpret_cast<uintptr_t>(item->player)) != 0) {
        destroy(item);
        return false;
    }
    item->sequence = ++lastSequence;
    queue.push_back(item);
    return true;
}

void PlayerEventPool::pushEvent(PlayerEvent* item) {
    std::lock_guard<std::mutex> threadLock(threadMutex);
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!queueLocked(item)) return;
    }
    if (thread != nullptr) {
        std::lock_guard<std::mutex> lock(queueMutex);
        queueCond.notify_one();
    } else {
        // Called with queueMutex free, because doCreateThread locks it itself and the mutex is not
        // recursive.
        doCreateThread();
    }
}

// Returns true once the item is delivered, dropped or discarded, or the thread is released; false
// means only that the time ran out, and the item then stays queued for later delivery.
bool PlayerEventPool::pushEventAndWait(PlayerEvent* item, long timeoutMs) {
    uint64_t sequence;
    {
        std::lock_guard<std::mutex> threadLock(threadMutex);
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!queueLocked(item)) return true;
        // Copied while the lock is held, since the worker may free the item as soon as the lock is
        // released.
        sequence = item->sequence;
        if (thread != nullptr) {
            queueCond.notify_one();
        } else {
            running = true;
            thread = new std::thread(&PlayerEventPool::threadFunc, this);
        }
    }
    std::unique_lock<std::mutex> lock(queueMutex);
    auto done = [this, sequence] { return !running || !pendingLocked(sequence); };
    // Zero or a negative timeout waits without limit; 500 gives up after half a second.
    if (timeoutMs <= 0) {
        doneCond.wait(lock, done);
        return true;
    }
    if (!doneCond.wait_for(lock, std::chrono::milliseconds(timeoutMs), done)) {
        VYLOG("pushEventAnWait time out!");
        return false;
    }
    return true;
}

// The item is still queued or being delivered.
bool PlayerEventPool::pendingLocked(uint64_t sequence) const {
    // The worker takes an item off the queue before running it, so without this check a waiter
    // would return in the middle of its callback.
    if (delivering != nullptr && delivering->sequence == sequence) return true;
    for (const PlayerEvent* queued : queue) {
        if (queued->sequence == sequence) return true;
    }
    return false;
}

void PlayerEventPool::doCreateThread() {
    std::lock_guard<std::mutex> lock(queueMutex);
    running = true;
    thread = new std::thread(&PlayerEventPool::threadFunc, this);
}

void PlayerEventPool::releaseThread() {
    std::lock_guard<std::mutex> lock(threadMutex);
    doReleaseThread();
}

void PlayerEventPool::doReleaseThread() {
    if (thread == nullptr) return;
    {
        // This lock must end before the join below, because the worker needs queueMutex to see
        // that running is false.
        std::lock_guard<std::mutex> lock(queueMutex);
        running = false;
        for (PlayerEvent* item : queue) destroy(item);
        queue.clear();
        doneCond.notify_all();
        queueCond.notify_all();
    }
    if (thread->get_id() == std::this_thread::get_id()) {
        thread->detach();  // released from a callback: the loop ends after this delivery
    } else {
        thread->join();
    }
    delete thread;
    thread = nullptr;
}

void PlayerEventPool::beginDiscard(VYGstPlayer* player) {
    std::unique_lock<std::mutex> lock(queueMutex);
    discarded.insert(reinterpret_cast<uintptr_t>(player));
    for (auto it = queue.begin(); it != queue.end();) {
        if ((*it)->player == player) {
            destroy(*it);
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    doneCond.notify_all();
    // A callback that destroys its own player is the delivery in progress: nothing to wait for.
    if (deliveryThread == std::this_thread::get_id()) return;
    // Once this returns, no other thread is inside a callback for this player, and its address in
    // the set keeps new items out until endDiscard.
    doneCond.wait(lock, [this, player] {
        return delivering == nullptr || delivering->player != player;
    });
}

void PlayerEventPool::endDiscard(uintptr_t playerAddress) {
    std::lock_guard<std::mutex> lock(queueMutex);
    discarded.erase(playerAddress);
}

void PlayerEventPool::threadFunc() {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        deliveryThread = std::this_thread::get_id();
    }
    bool attached = false;
    JNIEnv* env = jniAttach(attached, vm);
    if (env == nullptr) {
        VYLOG("Error on attach thread!");
        return;
    }
    for (;;) {
        PlayerEvent* item;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            if (!running) break;
            if (queue.empty()) {
                // A wakeup proves nothing by itself, so the loop goes back to test running and the
                // queue again.
                queueCond.wait(lock);
                continue;
            }
            item = queue.front();
            queue.pop_front();
            delivering = item;
        }
        deliver(env, item);
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            // Cleared under the lock before the item is freed, because pendingLocked and
            // beginDiscard read through this pointer.
            delivering = nullptr;
            doneCond.notify_all();
        }
        destroy(item);
    }
    if (attached) jniDetach(vm);
}

void PlayerEventPool::deliver(JNIEnv* env, PlayerEvent* item) {
    if (item->callback != nullptr) {
        item->callback->function(env, item->player, item->callback->payload);
    } else {
        env->CallVoidMethod(item->player->listener, item->player->onEventMethod,
                            static_cast<jint>(item->code), static_cast<jshort>(item->argument));
    }
    // An exception a callback left behind must not reach the next JNI call.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        VYLOG("Java callback left an exception pending (code %d); cleared", item->code);
    }
}

void PlayerEventPool::destroy(PlayerEvent* item) {
    if (item->callback != nullptr) {
        delete item->callback->payload;
        delete item->callback;
    }
    delete item;
}
