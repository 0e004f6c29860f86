// Test-only stand-ins for the HDR parameters the DBC engine reads.
#include "fake_neighbours.h"

#include <mutex>

#include "alg_hdr_param.h"

namespace fake {

// The values are read from the manager threads and set by the tests.
static std::mutex gLock;

// Built on first use and handed out by reference without taking gLock, so code that shares the
// values with a running thread has to go through the locking functions.
Neighbours &neighbours() {
    static Neighbours instance;
    return instance;
}

void resetNeighbours() {
    std::lock_guard<std::mutex> guard(gLock);
    neighbours() = Neighbours();
}

// Takes a pointer to member, so one function serves every int field:
// read(&Neighbours::yq5730_writes) copies that counter under the lock.
int read(int Neighbours::*counter) {
    std::lock_guard<std::mutex> guard(gLock);
    return neighbours().*counter;
}

// Returns a copy, so a test can walk the list while other threads go on recording.
std::vector<std::string> hdrCalls() {
    std::lock_guard<std::mutex> guard(gLock);
    return neighbours().hdr_calls;
}

void recordHdrCall(const std::string &call) {
    std::lock_guard<std::mutex> guard(gLock);
    neighbours().hdr_calls.push_back(call);
}

// Runs f with gLock held. The mutex is not recursive, so f must not call another function here
// that takes it.
template <typename F>
static auto locked(F f) {
    std::lock_guard<std::mutex> guard(gLock);
    return f(neighbours());
}

}  // namespace fake

using fake::locked;
using fake::Neighbours;

bool alg_hdr_auto_mapping_smart_q_enable(void) { return locked([](Neighbours &n) { return n.smart_q_enable; }); }
int32_t alg_hdr_get_localdimming_level(void) { return locked([](Neighbours &n) { return n.localdimming_level; }); }
uint8_t alg_hdr_get_dim_step(void) { return locked([](Neighbours &n) { return n.hdr_dim_step; }); }
bool alg_video_is_support_yq5730(void) { return locked([](Neighbours &n) { return n.yq5730_support; }); }
// The increment happens inside the lock; the multiplication by 0 then turns the new count into the
// success result.
int32_t alg_video_pq_set_yq5730_data(void) { return locked([](Neighbours &n) { return ++n.yq5730_writes; }) * 0; }
