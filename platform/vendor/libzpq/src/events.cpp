// Event entry points registered with the managers, and the library's event thread that calls
// them: events are queued by the control surface and delivered one at a time, never on the
// caller's thread.
#include <condition_variable>
#include <deque>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

#include "recorder.h"
#include "zpq/control.h"

namespace zpq::detail {
namespace {

// One queued event. It owns its payload, so the injecting caller may drop its own buffer as soon
// as post returns.
struct Event {
    control::Source source;
    int windowId;
    int kind;
    std::vector<uint8_t> payload;
};

// One mutex guards the queue, the entry points and both flags; it is released only while waiting
// and while entry points run. The thread starts with the first posted event, so a process that
// injects none never has it.
class EventThread {
public:
    ~EventThread() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the lock so that the thread cannot miss it between testing its condition
            // and going to sleep. The join then waits for a delivery in progress, while events
            // still queued are dropped.
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    int add(Registry registry, int kind, ZPQSDK_EVENT_CALLBACK entry) {
        if (entry == nullptr) return -1;
        // The set makes a repeated registration harmless: it answers 0 again and adds no second
        // delivery.
        std::lock_guard<std::mutex> lock(mutex_);
        // The DDC manager ignores the kind: every DDC entry point receives every DDC event.
        entries_.insert({registry, registry == Registry::Ddc ? 0 : kind, entry});
        return 0;
    }

    // Queued events stay and will find no targets. A delivery already under way works from its own
    // list and still finishes.
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.clear();
    }

    void post(Event event) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked under the lock, so concurrent posts start one thread only. The new thread blocks
        // on the mutex until this call releases it.
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        queue_.push_back(std::move(event));
        wake_.notify_all();
    }

    bool drain(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        // An empty queue is not enough, because an event leaves it before its entry points are
        // called; delivering_ covers that gap. An entry point must not wait here: its own delivery
        // would hold the condition false until the timeout.
        return idle_.wait_for(lock, timeout, [this] { return queue_.empty() && !delivering_; });
    }

private:
    struct Entry {
        Registry registry;
        int kind;
        ZPQSDK_EVENT_CALLBACK entry;
        // All three fields count, so one function registered for two kinds is two entries, and
        // each can receive its own events.
        bool operator<(const Entry& o) const {
            return std::tie(registry, kind, entry) < std::tie(o.registry, o.kind, o.entry);
        }
    };

    static Registry registryOf(control::Source source) {
        switch (source) {
            case control::Source::Display: return Registry::Display;
            case control::Source::Pq: return Registry::Pq;
            case control::Source::Ddc: break;
        }
        return Registry::Ddc;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            Event event = std::move(queue_.front());
            queue_.pop_front();
            Registry registry = registryOf(event.source);
            // Must match the 0 that add stores for DDC entries, or no DDC event would find a
            // target.
            int kind = registry == Registry::Ddc ? 0 : event.kind;
            std::vector<ZPQSDK_EVENT_CALLBACK> targets;
            for (const Entry& e : entries_) {
                if (e.registry == registry && e.kind == kind) targets.push_back(e.entry);
            }
            delivering_ = true;
            // Targets were collected first so the lock can be dropped here: an entry point may
            // then register others or inject events without deadlock. Entries added meanwhile see
            // later events only.
            lock.unlock();
            // A fresh copy per entry point: an entry may not keep or change the library's buffer.
            for (ZPQSDK_EVENT_CALLBACK target : targets) {
                std::vector<uint8_t> payload = event.payload;
                // The original kind is passed on, even for DDC, where matching used 0. An empty
                // payload arrives as a null pointer with length 0.
                target(event.windowId, event.kind, payload.empty() ? nullptr : payload.data(),
                       static_cast<int>(payload.size()));
            }
            lock.lock();
            delivering_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Event> queue_;
    std::set<Entry> entries_;
    bool delivering_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

EventThread& events() {
    static EventThread thread;
    return thread;
}

}  // namespace

int registerEntry(Registry registry, int kind, ZPQSDK_EVENT_CALLBACK entry) {
    return events().add(registry, kind, entry);
}

void clearEntries() { events().clear(); }

}  // namespace zpq::detail

namespace zpq::control {

void injectEvent(Source source, int windowId, int kind, const std::vector<uint8_t>& payload) {
    detail::events().post({source, windowId, kind, payload});
}

void injectWords(Source source, int windowId, int kind, const std::vector<int32_t>& words) {
    std::vector<uint8_t> payload;
    for (int32_t word : words) {
        // Shifting the unsigned form takes the bytes out lowest first on any host: 258 becomes 2,
        // 1, 0, 0, and -1 becomes four bytes of 255.
        auto bits = static_cast<uint32_t>(word);
        for (int shift = 0; shift < 32; shift += 8) payload.push_back(uint8_t(bits >> shift));
    }
    injectEvent(source, windowId, kind, payload);
}

bool drainEvents(std::chrono::milliseconds timeout) { return detail::events().drain(timeout); }

}  // namespace zpq::control
