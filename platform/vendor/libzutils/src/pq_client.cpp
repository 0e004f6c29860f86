// Picture-quality service client of the libzutils stand-in. The service is simulated in-process:
// events queue up and are delivered in order on one service thread, and no lock is held while a
// callback runs, so callbacks may call back into the service.
#include <zutils/zos_pq.h>
#include <zutils/zutils_sim.h>

#include "sim_internal.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kPropertyAlivePing = 4;
constexpr int32_t kEventAliveAnswer = 33;  // with a 4-byte payload: 1, the service is alive

struct Registration {
    zos_pq_callback callback;
    void *user;
};

struct Event {
    int32_t type;
    std::vector<uint8_t> payload;
};

struct Service {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Registration> callbacks;
    std::deque<Event> queue;
    bool delivering = false;
    std::vector<zutils_sim::pq::PropertyWrite> writes;
    std::map<int32_t, std::pair<int32_t, std::vector<uint8_t>>> gets;
    std::set<int32_t> heldGets;
    std::map<int32_t, int> blockedGets;
    std::map<int32_t, int> getCalls;
    std::function<void(const zutils_sim::pq::PropertyWrite &)> setListener;
    int32_t setResult = 0;
    size_t recordLimit = 0;
    int failRegistrations = 0;
    int registrations = 0;
    bool deaf = false;
    std::thread thread;

    Service() : thread([this] { run(); }) { thread.detach(); }

    void post(Event event) {
        std::lock_guard<std::mutex> guard(lock);
        queue.push_back(std::move(event));
        changed.notify_all();
    }

    void run() {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            changed.wait(guard, [this] { return !queue.empty(); });
            Event event = std::move(queue.front());
            queue.pop_front();
            std::vector<Registration> targets = callbacks;
            delivering = true;
            guard.unlock();
            for (const Registration &target : targets) {
                target.callback(event.type, event.payload.empty() ? nullptr : event.payload.data(),
                                static_cast<uint32_t>(event.payload.size()), target.user);
            }
            guard.lock();
            delivering = false;
            changed.notify_all();
        }
    }
};

// Never destroyed: its thread serves the process until it ends.
Service &service() {
    static Service *instance = new Service;
    return *instance;
}

}  // namespace

extern "C" {

int32_t zos_pq_add_callback(zos_pq_callback callback, void *user) {
    if (callback == nullptr) return -1;
    zutils_sim::internal::startPqControlSocket();
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.failRegistrations > 0) {
        s.failRegistrations--;
        return -1;
    }
    s.registrations++;
    // A callback registered again while registered still gets each event once.
    for (const Registration &r : s.callbacks) {
        if (r.callback == callback && r.user == user) return 0;
    }
    s.callbacks.push_back({callback, user});
    return 0;
}

int32_t zos_pq_set_property(int32_t id, const void *data, uint32_t size) {
    Service &s = service();
    bool answer;
    int32_t result;
    zutils_sim::pq::PropertyWrite write;
    std::function<void(const zutils_sim::pq::PropertyWrite &)> listener;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        const auto *bytes = static_cast<const uint8_t *>(data);
        write = {id, bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>()};
        if (s.recordLimit != 0 && s.writes.size() >= 2 * s.recordLimit) {
            s.writes.erase(s.writes.begin(), s.writes.begin() + static_cast<std::ptrdiff_t>(s.recordLimit));
        }
        s.writes.push_back(write);
        result = s.setResult;
        answer = id == kPropertyAlivePing && !s.deaf && result == 0;
        listener = s.setListener;
    }
    if (listener) listener(write);
    if (answer) s.post({kEventAliveAnswer, {1, 0, 0, 0}});
    return result;
}

int32_t zos_pq_get_property(int32_t id, void *out, uint32_t size) {
    Service &s = service();
    std::unique_lock<std::mutex> guard(s.lock);
    s.getCalls[id]++;
    if (s.heldGets.count(id) != 0) {
        s.blockedGets[id]++;
        s.changed.notify_all();
        s.changed.wait(guard, [&] { return s.heldGets.count(id) == 0; });
        s.blockedGets[id]--;
    }
    auto it = s.gets.find(id);
    if (it == s.gets.end()) return -1;
    if (it->second.first == 0 && out != nullptr) {
        size_t n = std::min<size_t>(size, it->second.second.size());
        memcpy(out, it->second.second.data(), n);
    }
    return it->second.first;
}

}  // extern "C"

namespace zutils_sim::pq {

void reset() {
    waitIdle();
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    s.callbacks.clear();
    s.writes.clear();
    s.gets.clear();
    s.heldGets.clear();
    s.getCalls.clear();
    s.changed.notify_all();
    s.setListener = nullptr;
    s.setResult = 0;
    s.failRegistrations = 0;
    s.registrations = 0;
    s.deaf = false;
}

void postEvent(int32_t event, std::vector<uint8_t> payload) { service().post({event, std::move(payload)}); }

bool waitIdle(std::chrono::milliseconds timeout) {
    Service &s = service();
    std::unique_lock<std::mutex> guard(s.lock);
    return s.changed.wait_for(guard, timeout, [&] { return s.queue.empty() && !s.delivering; });
}

std::vector<PropertyWrite> writes() {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.writes;
}

void scriptGet(int32_t id, int32_t result, std::vector<uint8_t> data) {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    s.gets[id] = {result, std::move(data)};
}

void setSetResult(int32_t result) {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    s.setResult = result;
}

void setSetListener(std::function<void(const PropertyWrite &)> listener) {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    s.setListener = std::move(listener);
}

void holdGets(int32_t id, bool held) {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    if (held) {
        s.heldGets.insert(id);
    } else {
        s.heldGets.erase(id);
    }
    s.changed.notify_all();
}

int gets(int32_t id) {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.getCalls.find(id);
    return it == s.getCalls.end() ? 0 : it->second;
}

int heldGets(int32_t id) {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.blockedGets.find(id);
    return it == s.blockedGets.end() ? 0 : it->second;
}

void failRegistrations(int count) {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    s.failRegistrations = count;
}

void setDeaf(bool deaf) {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    s.deaf = deaf;
}

void dropCallbacks() {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    s.callbacks.clear();
}

int registrations() {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.registrations;
}

}  // namespace zutils_sim::pq

namespace zutils_sim::internal {

void limitPqRecord(size_t writes) {
    Service &s = service();
    std::lock_guard<std::mutex> guard(s.lock);
    s.recordLimit = writes;
}

}  // namespace zutils_sim::internal
