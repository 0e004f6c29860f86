// Control surface of the libzutils stand-in for tests and the host run: the project id, the tick,
// and the picture-quality service (events, recorded property writes, scripted reads).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace zutils_sim {

// Project id answered by sys_cfg_get_project_id_u32; nullopt makes it fail. Without a call here
// the property "ro.tvhost.project_id" is used when set.
void setProjectId(std::optional<uint32_t> id);

// Added to the monotonic milliseconds behind os_get_tickcount, to bring the wrap near.
void setTickOffset(uint32_t offset);

// The next `count` os_thread_create calls fail.
void failThreadCreations(int count);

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

// Forgets callbacks, recorded writes, scripts and modes (waits for the event queue to drain).
void reset();
// Queues an event for every registered callback; delivered in order on the service thread.
void postEvent(int32_t event, std::vector<uint8_t> payload = {});
// Waits until every queued event has been delivered and handled.
bool waitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Every zos_pq_set_property so far.
std::vector<PropertyWrite> writes();
// Answer of zos_pq_get_property for an id: result and bytes (copied up to the size asked).
void scriptGet(int32_t id, int32_t result, std::vector<uint8_t> data);
// Result of the following set_property calls (0 by default).
void setSetResult(int32_t result);
// The next `count` registrations fail.
void failRegistrations(int count);
// A deaf service does not answer the alive ping (property 4) with event 33.
void setDeaf(bool deaf);
// The service restarts and forgets its callbacks.
void dropCallbacks();
int registrations();

}  // namespace pq
}  // namespace zutils_sim
