// The process-wide queue of what players report, delivered to Java in push order by one thread
// attached to the VM as "VYMediaPlayer".
#pragma once

#include <jni.h>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>
#include <thread>

#include "ExtraEventDataBase.h"

class VYGstPlayer;

using PlayerCallbackFunction = void (*)(JNIEnv* env, VYGstPlayer* player,
                                        ExtraEventDataBase* payload);

struct PlayerCallback {
    PlayerCallbackFunction function;
    ExtraEventDataBase* payload;  // owned
};

struct PlayerEvent {
    VYGstPlayer* player;
    int32_t code;  // -1 for a callback item
    uint8_t argument;
    PlayerCallback* callback;  // owned, null for an event item
    bool wait;
    uint64_t sequence;  // identifies the item to a waiting push; never reused
};

class PlayerEventPool {
public:
    explicit PlayerEventPool(JavaVM* vm);
    ~PlayerEventPool();
    PlayerEventPool(const PlayerEventPool&) = delete;
    PlayerEventPool& operator=(const PlayerEventPool&) = delete;

    void pushEvent(VYGstPlayer* player, int32_t code, uint8_t argument);
    void pushCallback(VYGstPlayer* player, PlayerCallbackFunction function,
                      ExtraEventDataBase* payload);
    bool pushEventAndWait(VYGstPlayer* player, int32_t code, uint8_t argument, long timeoutMs);
    bool pushCallbackAndWait(VYGstPlayer* player, PlayerCallbackFunction function,
                             ExtraEventDataBase* payload, long timeoutMs);

    void doCreateThread();
    void releaseThread();

    // A player about to be destroyed: its queued items are discarded, its later pushes dropped,
    // and a delivery to it in progress (on another thread) is waited for.
    void beginDiscard(VYGstPlayer* player);
    // The player at this address is gone; a new player may reuse the address.
    void endDiscard(uintptr_t playerAddress);

private:
    void pushEvent(PlayerEvent* item);
    bool pushEventAndWait(PlayerEvent* item, long timeoutMs);
    bool queueLocked(PlayerEvent* item);
    void doReleaseThread();
    void threadFunc();
    void deliver(JNIEnv* env, PlayerEvent* item);
    bool pendingLocked(uint64_t sequence) const;
    static void destroy(PlayerEvent* item);

    JavaVM* vm;
    std::mutex threadMutex;
    std::thread* thread = nullptr;
    std::list<PlayerEvent*> queue;
    std::mutex queueMutex;
    std::condition_variable queueCond;
    std::condition_variable doneCond;
    bool running = false;
    // Under queueMutex.
    uint64_t lastSequence = 0;
    PlayerEvent* delivering = nullptr;
    std::set<uintptr_t> discarded;
    std::thread::id deliveryThread;
};
