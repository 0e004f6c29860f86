// Control surface of the libzutils stand-in for tests and the host run: the project id, the tick,
// threads and locks, the ini files and the picture-quality service (events, recorded property
// writes, scripted reads).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zutils_sim {

// Back to the state at load: the project id from the property, the real tick without offset, no
// failing thread creation or mutex obtain, no wait limit, no ini file registered and the PQ
// service reset.
void reset();

// Project id answered by sys_cfg_get_project_id_u32; nullopt makes it fail. Without a call here
// the property "ro.tvhost.project_id" is used when set.
void setProjectId(std::optional<uint32_t> id);

// Added to the monotonic milliseconds behind os_get_tickcount, to bring the wrap near.
void setTickOffset(uint32_t offset);
// A tick the test drives: while set, os_get_tickcount answers `start` plus every advanceTick
// since; nullopt returns to the clock.
void setManualTick(std::optional<uint32_t> start);
void advanceTick(uint32_t ms);

// While set, os_msleep on the calling thread (only that one) calls `hook` with the milliseconds
// instead of sleeping, so a test can count a loop's sleeps and act at each; an empty function
// removes it.
void setSleepHook(std::function<void(uint32_t ms)> hook);
// The same for os_usleep, with the microseconds.
void setMicroSleepHook(std::function<void(uint32_t us)> hook);

// os_msleep and os_usleep calls made so far by the threads started under that name. A thread
// that has begun two more sleeps since a change has run one whole pass of its loop after it.
uint64_t sleeps(const char *thread_name);

// A bound on every wait for ever on a mutex or semaphore: one that outlasts it ends the process
// with a line naming the lock, so a test never hangs on a lock its code failed to release.
// nullopt (the default) waits for ever.
void setWaitLimit(std::optional<std::chrono::milliseconds> limit);

// Threads blocked right now in os_semaphore_wait or os_mutex_obtain on the live semaphore or
// mutex of that name.
int semaphoreWaiters(const char *name);
int mutexWaiters(const char *name);

// Lines of an ini file longer than this are refused with an error line.
constexpr size_t kConfigMaxLineBytes = 16384;
// Forgets every registered ini file.
void resetConfig();

// The next `count` os_thread_create calls fail.
void failThreadCreations(int count);
// The next `count` os_mutex_obtain calls on mutexes of that name fail (answer 0).
void failMutexObtains(const char *name, int count);

// Stack size and name the last thread of that name was started with.
struct ThreadInfo {
    uint32_t requestedStack;
    size_t actualStack;
    char kernelName[16];
};
std::optional<ThreadInfo> threadInfo(const char *name);

namespace pq {

struct PropertyWrite {
    int32_t id;
    std::vector<uint8_t> data;
};

// Forgets callbacks, recorded writes, scripts, holds, the listener and modes (waits for the event
// queue to drain).
void reset();
// Queues an event for every registered callback; delivered in order on the service thread.
void postEvent(int32_t event, std::vector<uint8_t> payload = {});
// Waits until every queued event has been delivered and handled.
bool waitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Every zos_pq_set_property so far.
std::vector<PropertyWrite> writes();
// Answer of zos_pq_get_property for an id: result and bytes (copied up to the size asked).
void scriptGet(int32_t id, int32_t result, std::vector<uint8_t> data);
// How many times get_property was called for an id since the reset.
int gets(int32_t id);
// Result of the following set_property calls (0 by default).
void setSetResult(int32_t result);
// Called for every set_property as it happens, on the caller's thread; an empty function
// removes it.
void setSetListener(std::function<void(const PropertyWrite &)> listener);
// While held, get_property of that id blocks until released; heldGets counts the blocked readers.
void holdGets(int32_t id, bool held);
int heldGets(int32_t id);
// The next `count` registrations fail.
void failRegistrations(int count);
// A deaf service does not answer the alive ping (property 4) with event 33.
void setDeaf(bool deaf);
// The service restarts and forgets its callbacks.
void dropCallbacks();
int registrations();

}  // namespace pq

namespace zcli {

// Command names in the order they were first registered (registrations survive reset()).
std::vector<std::string> commands();
// Every line zos_zcli_execute was given since the last reset, as given.
std::vector<std::string> lines();
void resetLines();

}  // namespace zcli
}  // namespace zutils_sim
