// TV HAL C API stand-in: the simulated HAL state behind the calls and its control surface.
#include "zhal_state.h"

#include <zhal/zhal_display.h>
#include <zhal/zhal_pq.h>
#include <zhal/zhal_tvinput.h>

#include <cstring>
#include <sstream>
#include <utility>

namespace zhal_sim {

// Holds one process-wide State that the HAL calls and the test controls both reach through
// state(). Reads take a scripted answer, then a default, then zeros; writes take a scripted result
// or 0 and are recorded and passed to a listener. Injected events go into one queue, which a
// single background thread empties by calling the registered callbacks. One mutex guards all of
// this, and it is released before a callback or the listener runs, so that they can call back in.
const char *callName(Call call) {
    switch (call) {
#define ZHAL_SIM_NAME(name, text) \
    case Call::name:              \
        return text;
        ZHAL_SIM_WRITES(ZHAL_SIM_NAME) ZHAL_SIM_READS(ZHAL_SIM_NAME)
#undef ZHAL_SIM_NAME
    }
    return "?";
}

bool callByName(const std::string &name, Call *call) {
// The parameter is called entry because a macro parameter called name would also replace the
// function argument in the comparison.
#define ZHAL_SIM_FIND(entry, text) \
    if (name == text) {            \
        *call = Call::entry;       \
        return true;               \
    }
    ZHAL_SIM_WRITES(ZHAL_SIM_FIND) ZHAL_SIM_READS(ZHAL_SIM_FIND)
#undef ZHAL_SIM_FIND
    return false;
}

bool isWrite(Call call) {
// Each write adds one comparison, so the return line expands to false || call == Call::A || call
// == Call::B and so on. A call added to the write list is covered without a change here.
#define ZHAL_SIM_IS(entry, text) || call == Call::entry
    return false ZHAL_SIM_WRITES(ZHAL_SIM_IS);
#undef ZHAL_SIM_IS
}

std::string Write::text() const {
    std::ostringstream out;
    out << callName(call);
    switch (call) {
        case Call::SetDimmingDuty:
            out << " mode=" << target << " val=" << value;
            break;
        // Cases that return here skip the curve points appended after the switch; those that break
        // get them.
        case Call::SetPqDemoMode:
            out << " mode=" << value;
            return out.str();
        case Call::SetEffect:
            out << " id=" << target << " size=" << bytes.size();
            return out.str();
        case Call::SetBrightnessLut:
        case Call::SetPanelData:
            out << " win=" << target << " size=" << bytes.size();
            return out.str();
        default:
            out << " win=" << target << " val=" << value;
            break;
    }
    // The casts make the stream print numbers; a uint8_t would be printed as a character.
    out << " pts=" << int(points[0]) << ',' << int(points[1]) << ',' << int(points[2]) << ','
        << int(points[3]) << ',' << int(points[4]);
    if (call == Call::SetDimmingDuty) out << " kind=" << int(kind);
    return out.str();
}

void reset() {
    // Lets pending events finish before their callbacks are dropped. It must come before the
    // guard, since waitIdle() locks the same non-recursive mutex.
    waitIdle();
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.writes.clear();
    s.scripts.clear();
    s.defaults.clear();
    s.writeResults.clear();
    s.calls.clear();
    s.tvinputCallbacks.clear();
    s.displayCallbacks.clear();
    s.recording = true;
    s.epoch = std::chrono::steady_clock::now();
}

// Returns a copy, so the caller can walk it while other threads go on writing.
std::vector<Write> writes() {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.writes;
}

std::vector<Write> writes(Call call) {
    std::vector<Write> selected;
    for (Write &w : writes()) {
        if (w.call == call) selected.push_back(std::move(w));
    }
    return selected;
}

void clearWrites() {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.writes.clear();
}

// With recording off, writes still use up their scripted results and still reach the listener.
void setRecording(bool on) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.recording = on;
}

// Zero means no limit. Otherwise the record grows to twice the limit and then loses its oldest
// part: with 100, the write that finds 200 entries drops 100 and leaves 101.
void limitRecord(size_t writes) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.recordLimit = writes;
}

void setWriteListener(std::function<void(const Write &)> listener) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.listener = std::move(listener);
}

void script(Call call, int32_t result, std::vector<uint8_t> data) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.scripts[call].push_back({result, std::move(data)});
}

// Replaces the earlier default and is not used up. It answers whenever the script queue of the
// call is empty.
void setDefault(Call call, int32_t result, std::vector<uint8_t> data) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.defaults[call] = {result, std::move(data)};
}

void scriptWriteResult(Call call, int32_t result) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.writeResults[call].push_back(result);
}

int calls(Call call) {
    State &s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // find() keeps a mere question from adding an entry to the map.
    auto it = s.calls.find(call);
    return it == s.calls.end() ? 0 : it->second;
}

// Returns before delivery; use waitIdle() to know that the callbacks have run.
void injectTvinput(uint32_t device, uint32_t event, std::vector<uint8_t> payload) {
    state().post({true, device, event, std::move(payload)});
}

void injectDisplay(uint32_t window, uint32_t event, std::vector<uint8_t> payload) {
    state().post({false, window, event, std::move(payload)});
}

// Returns false on timeout. Called from inside a callback it can only time out, because delivering
// stays true until that callback returns.
bool waitIdle(std::chrono::milliseconds timeout) {
    State &s = state();
    std::unique_lock<std::mutex> guard(s.lock);
    return s.changed.wait_for(guard, timeout, [&] { return s.events.empty() && !s.delivering; });
}

}  // namespace zhal_sim

namespace zhal_sim {

// The thread is the last member declared, so the mutex, queue and condition variable exist before
// run() uses them. It is detached because its loop has no exit to join on.
State::State() : thread([this] { run(); }) { thread.detach(); }

void State::post(Event event) {
    std::lock_guard<std::mutex> guard(lock);
    events.push_back(std::move(event));
    // run() and waitIdle() wait on the same condition variable, so notify_one could wake a waiter
    // that has no use for the new event.
    changed.notify_all();
}

void State::run() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        changed.wait(guard, [this] { return !events.empty(); });
        Event event = std::move(events.front());
        events.pop_front();
        // The lists are copied because a callback registered during delivery may change the
        // originals while the lock is free. Such a callback first sees the next event.
        auto tvinput = tvinputCallbacks;
        auto display = displayCallbacks;
        // Set before unlocking: the event has already left the queue, and without this flag
        // waitIdle() would report idle while callbacks run.
        delivering = true;
        guard.unlock();
        // The buffer belongs to this loop pass, so callbacks must not keep the pointer. An empty
        // payload arrives as null with size 0.
        void *payload = event.payload.empty() ? nullptr : event.payload.data();
        auto size = static_cast<uint32_t>(event.payload.size());
        if (event.tvinput) {
            for (auto &r : tvinput) r.first(event.id, event.type, payload, size, r.second);
        } else {
            for (auto &r : display) r.first(event.id, event.type, payload, size, r.second);
        }
        guard.lock();
        delivering = false;
        changed.notify_all();
    }
}

State &state() {
    // Never deleted, so the detached thread cannot outlive the state it uses.
    static State *instance = new State;
    return *instance;
}

int32_t State::read(Call call, void *out, size_t size) {
    std::lock_guard<std::mutex> guard(lock);
    // Counts every read, including those answered with a failure.
    calls[call]++;
    const Answer *answer = nullptr;
    Answer scripted;
    auto &queue = scripts[call];
    if (!queue.empty()) {
        scripted = std::move(queue.front());
        queue.pop_front();
        answer = &scripted;
    } else {
        auto it = defaults.find(call);
        if (it != defaults.end()) answer = &it->second;
    }
    if (answer == nullptr) {
        if (out != nullptr) memset(out, 0, size);
        return 0;
    }
    // A failing answer leaves the caller's buffer untouched. On success the data is cut or padded
    // to size: 3 bytes into a buffer of 8 gives those 3 and then 5 zeros.
    if (out != nullptr && answer->result == 0) {
        size_t n = std::min(size, answer->data.size());
        memcpy(out, answer->data.data(), n);
        memset(static_cast<uint8_t *>(out) + n, 0, size - n);
    }
    return answer->result;
}

int32_t State::write(Call call, uint32_t target, uint32_t flags, int value, const uint8_t *points,
                     uint8_t kind, const void *data, size_t size) {
    std::function<void(const Write &)> notify;
    int32_t result = 0;
    Write record;
    {
        std::lock_guard<std::mutex> guard(lock);
        // The result is taken before the recording check, so scripts advance even when nothing is
        // recorded.
        auto &queue = writeResults[call];
        if (!queue.empty()) {
            result = queue.front();
            queue.pop_front();
        }
        if (!recording && !listener) return result;
        record.call = call;
        record.ms = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - epoch).count());
        record.target = target;
        record.flags = flags;
        record.value = value;
        record.points = {};
        if (points != nullptr) memcpy(record.points.data(), points, record.points.size());
        record.kind = kind;
        const auto *bytes = static_cast<const uint8_t *>(data);
        if (bytes != nullptr) record.bytes.assign(bytes, bytes + size);
        if (recording) {
            // Dropping a whole block of recordLimit entries keeps the cost of shifting the vector
            // off most writes.
            if (recordLimit != 0 && writes.size() >= 2 * recordLimit) {
                writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(recordLimit));
            }
            writes.push_back(record);
        }
        notify = listener;
    }
    // Runs without the lock, so the listener may call writes() or a HAL function without deadlock.
    // It works on copies of the function and the record.
    if (notify) notify(record);
    return result;
}

}  // namespace zhal_sim
