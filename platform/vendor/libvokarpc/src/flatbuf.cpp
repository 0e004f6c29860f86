// Flat buffers: a registry of pipes by name and instance, a byte ring per pipe, and the calls of
// both ends.
#include <vokarpc/qvl_flatbuf.h>

#include <map>

#include "dsp.h"
#include "flatbuf.h"

namespace vokarpc::sim {
namespace {

using Key = std::pair<std::string, int>;

// Holds shared pointers, so a pipe dropped from the map lives on for whoever still uses it. Where
// both locks are needed, the registry's is taken before the pipe's; the reverse order could
// deadlock.
struct Registry {
    std::mutex lock;
    std::map<Key, std::shared_ptr<Pipe>> pipes;
};

Registry& registry() {
    static Registry* r = [] {
        auto* fresh = new Registry;
        // After a reset, open handles keep their old pipes, while the next open of the same name
        // and instance starts a new one.
        onReset([fresh] {
            std::lock_guard<std::mutex> guard(fresh->lock);
            fresh->pipes.clear();
        });
        return fresh;
    }();
    return *r;
}

// Forgets a pipe once neither end is open.
void releaseIfUnused(const std::shared_ptr<Pipe>& pipe) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::lock_guard<std::mutex> pipeGuard(pipe->lock);
    if (pipe->processOpen || pipe->dspOpen) return;
    auto it = r.pipes.find(Key(pipe->name, pipe->instance));
    // The pointer is compared as well, because after a reset the same key may already lead to a
    // newer pipe that must stay.
    if (it != r.pipes.end() && it->second == pipe) r.pipes.erase(it);
}

size_t room(const Pipe& pipe) { return pipe.capacity - pipe.used; }

// Copies in as much as fits and returns that count; it does not wait or notify, and the caller
// holds the pipe's lock. The free space may wrap, hence the loop: with capacity 8, head 6 and used
// 1, pushing 4 bytes puts one at index 7 and three from index 0.
size_t push(Pipe& pipe, const uint8_t* in, size_t bytes) {
    size_t done = 0;
    // The room test also keeps the modulo below from dividing by zero while the capacity is still
    // 0.
    while (done < bytes && room(pipe) > 0) {
        const size_t tail = (pipe.head + pipe.used) % pipe.capacity;
        size_t run = pipe.capacity - tail;
        if (run > room(pipe)) run = room(pipe);
        if (run > bytes - done) run = bytes - done;
        std::copy(in + done, in + done + run, pipe.ring.begin() + std::ptrdiff_t(tail));
        pipe.used += run;
        done += run;
    }
    return done;
}

// The mirror of push(), under the same lock rule. With capacity 8, head 6 and used 4, a pop of 4
// takes indexes 6 and 7, moves head to 0 and takes two more from there.
size_t pop(Pipe& pipe, uint8_t* out, size_t bytes) {
    size_t done = 0;
    while (done < bytes && pipe.used > 0) {
        size_t run = pipe.capacity - pipe.head;
        if (run > pipe.used) run = pipe.used;
        if (run > bytes - done) run = bytes - done;
        std::copy(pipe.ring.begin() + std::ptrdiff_t(pipe.head), pipe.ring.begin() + std::ptrdiff_t(pipe.head + run),
                  out + done);
        pipe.head = (pipe.head + run) % pipe.capacity;
        pipe.used -= run;
        done += run;
    }
    return done;
}

// Waits on the pipe until `ready` holds; false at the deadline (none when waitMs < 0).
template <typename Ready>
bool waitUntil(Pipe& pipe, std::unique_lock<std::mutex>& guard, int waitMs, Ready ready) {
    if (waitMs < 0) {
        pipe.moved.wait(guard, ready);
        return true;
    }
    return pipe.moved.wait_for(guard, std::chrono::milliseconds(waitMs), ready);
}

std::shared_ptr<Pipe> attach(const std::string& name, int instance, bool onlyIfOpen) {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The lookup inserts an empty slot when the key is new, so the path that gives up below has to
    // erase it again.
    std::shared_ptr<Pipe>& slot = r.pipes[Key(name, instance)];
    if (slot == nullptr) {
        if (onlyIfOpen) {
            r.pipes.erase(Key(name, instance));
            return nullptr;
        }
        slot = std::make_shared<Pipe>(name, instance);
    }
    std::lock_guard<std::mutex> pipeGuard(slot->lock);
    // `dspGone` is not cleared again, so one pipe serves a single DSP end in its life. A later
    // attach under the name succeeds only after this pipe has left the registry.
    if (slot->dspOpen || slot->dspGone || (onlyIfOpen && !slot->processOpen)) return nullptr;
    slot->dspOpen = true;
    return slot;
}

}  // namespace

std::shared_ptr<Pipe> dspAttach(const std::string& name, int instance) { return attach(name, instance, false); }

std::shared_ptr<Pipe> dspAttachIfOpen(const std::string& name, int instance) { return attach(name, instance, true); }

void dspDetach(const std::shared_ptr<Pipe>& pipe) {
    {
        std::lock_guard<std::mutex> guard(pipe->lock);
        pipe->dspOpen = false;
        pipe->dspGone = true;
    }
    // Wakes process calls blocked on this pipe, which then see `dspGone`. The pipe's lock is
    // already released here, as releaseIfUnused() takes it again after the registry's.
    pipe->moved.notify_all();
    releaseIfUnused(pipe);
}

long dspRead(Pipe& pipe, uint8_t* out, size_t bytes, std::chrono::milliseconds stall) {
    std::unique_lock<std::mutex> guard(pipe.lock);
    const bool ready = pipe.moved.wait_for(guard, stall, [&] { return pipe.used > 0 || pipe.processGone; });
    // The byte count decides first, so data left by a process that has closed its end is still
    // delivered before -1 is returned.
    if (pipe.used == 0) return ready ? -1 : 0;
    const size_t done = pop(pipe, out, bytes);
    guard.unlock();
    pipe.moved.notify_all();
    return long(done);
}

size_t dspWrite(Pipe& pipe, const uint8_t* in, size_t bytes, std::chrono::milliseconds stall) {
    size_t done = 0;
    std::unique_lock<std::mutex> guard(pipe.lock);
    while (done < bytes) {
        // Each round gets the full stall time anew, so a slow but steady reader does not end the
        // write. A pipe whose process end is not open yet has capacity 0, and the wait then covers
        // its opening too.
        const bool ready = pipe.moved.wait_for(guard, stall, [&] {
            return pipe.processGone || (pipe.capacity > 0 && room(pipe) > 0);
        });
        // Either ending leaves a short count, which callers compare with `bytes` to notice the
        // failure.
        if (!ready || pipe.processGone) break;
        done += push(pipe, in + done, bytes - done);
        pipe.moved.notify_all();
    }
    return done;
}

}  // namespace vokarpc::sim

using namespace vokarpc::sim;

namespace {

// What the opaque handle points to. Its shared pointer keeps the pipe alive even if a reset
// empties the registry.
struct Handle {
    std::shared_ptr<Pipe> pipe;
};

Pipe* pipeOf(QVL_FLATBUF_HANDLE handle) {
    return handle != nullptr ? static_cast<Handle*>(handle)->pipe.get() : nullptr;
}

const char* endName(uint32_t end) { return end == QVL_FLATBUF_ARM_WRITE ? "write" : "read"; }

}  // namespace

extern "C" {

QVL_FLATBUF_HANDLE QVL_FLATBUF_Create(const char* name, uint32_t end, const QVL_FLATBUF_CONFIG* config) {
    const Outcome outcome = enter("QVL_FLATBUF_Create");
    // Built before the arguments are checked, with substitutes for null ones, so that refused
    // calls reach the journal too.
    const std::string what = std::string("QVL_FLATBUF_Create name=") + (name != nullptr ? name : "(null)") +
                             " end=" + endName(end) +
                             " instance=" + std::to_string(config != nullptr ? config->instance : -1) +
                             " capacity=" + std::to_string(config != nullptr ? config->capacity : 0);
    if (outcome.fail || name == nullptr || config == nullptr || config->capacity == 0 ||
        (end != QVL_FLATBUF_ARM_WRITE && end != QVL_FLATBUF_ARM_READ)) {
        journal(what + " result=null");
        return nullptr;
    }
    std::shared_ptr<Pipe> pipe;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        std::shared_ptr<Pipe>& slot = r.pipes[Key(name, config->instance)];
        if (slot == nullptr) slot = std::make_shared<Pipe>(name, config->instance);
        std::lock_guard<std::mutex> pipeGuard(slot->lock);
        // A pipe takes one process end in its life. A second open is refused while the first is
        // open, and also after it closed for as long as the DSP's end keeps the pipe registered.
        if (!slot->processOpen && !slot->processGone) {
            slot->processOpen = true;
            slot->processEnd = end;
            slot->capacity = config->capacity;
            slot->ring.assign(config->capacity, 0);
            pipe = slot;
        }
    }
    if (pipe == nullptr) {
        journal(what + " result=null (already open)");
        return nullptr;
    }
    // A DSP end that attached first may be waiting in dspWrite() for the capacity just set.
    pipe->moved.notify_all();
    auto* handle = new Handle{pipe};
    journal(what + " handle=" + pointerText(handle));
    // Started with no lock held and the process's end already marked open, so a task can attach
    // and take both locks itself.
    startTask(pipe);
    return handle;
}

int QVL_FLATBUF_Read(QVL_FLATBUF_HANDLE handle, void* dst, uint32_t size, int wait) {
    Pipe* pipe = pipeOf(handle);
    const Outcome outcome = enter("QVL_FLATBUF_Read");
    if (pipe == nullptr || dst == nullptr || outcome.fail) return -1;
    std::unique_lock<std::mutex> guard(pipe->lock);
    if (pipe->processEnd != QVL_FLATBUF_ARM_READ) return -1;
    ++pipe->processCalls;
    if (size == 0) return 0;
    // The result can be ignored, since the state checked next tells data, end and timeout apart. A
    // wait of 0 only looks; a negative one blocks until bytes arrive or the DSP detaches.
    waitUntil(*pipe, guard, wait, [&] { return pipe->used > 0 || pipe->dspGone; });
    if (pipe->used == 0) return pipe->dspGone ? -1 : 0;
    const size_t done = pop(*pipe, static_cast<uint8_t*>(dst), size);
    pipe->processBytes += done;
    guard.unlock();
    pipe->moved.notify_all();
    return int(done);
}

int QVL_FLATBUF_Write(QVL_FLATBUF_HANDLE handle, const void* src, uint32_t size, int wait) {
    Pipe* pipe = pipeOf(handle);
    const Outcome outcome = enter("QVL_FLATBUF_Write");
    if (pipe == nullptr || src == nullptr || outcome.fail) return -1;
    std::unique_lock<std::mutex> guard(pipe->lock);
    if (pipe->processEnd != QVL_FLATBUF_ARM_WRITE) return -1;
    ++pipe->processCalls;
    const auto* in = static_cast<const uint8_t*>(src);
    // One deadline covers the whole call, unlike dspWrite(), whose limit restarts with each wait.
    // It goes unused when `wait` is negative.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait < 0 ? 0 : wait);
    size_t done = 0;
    while (done < size) {
        auto ready = [&] { return room(*pipe) > 0 || pipe->dspGone; };
        if (wait < 0) {
            pipe->moved.wait(guard, ready);
        } else if (!pipe->moved.wait_until(guard, deadline, ready)) {
            break;
        }
        if (pipe->dspGone) break;
        done += push(*pipe, in + done, size - done);
        // The reader has to be woken inside the loop, because a write larger than the ring depends
        // on it: 10 bytes through a capacity of 4 go in as 4, 4 and 2 if each piece is drained in
        // full.
        pipe->moved.notify_all();
    }
    pipe->processBytes += done;
    // Bytes accepted before the DSP left are reported as a short count; -1 means that none were.
    if (done == 0 && size > 0 && pipe->dspGone) return -1;
    return int(done);
}

void QVL_FLATBUF_Destroy(QVL_FLATBUF_HANDLE handle) {
    if (handle == nullptr) return;
    auto* h = static_cast<Handle*>(handle);
    std::shared_ptr<Pipe> pipe = h->pipe;
    std::string line;
    {
        std::lock_guard<std::mutex> guard(pipe->lock);
        pipe->processOpen = false;
        pipe->processGone = true;
        // Taken before the task is joined, so `left` counts the bytes still unread at the moment
        // of closing, even if the task drains them afterwards.
        line = "QVL_FLATBUF_Destroy name=" + pipe->name + " instance=" + std::to_string(pipe->instance) +
               " end=" + endName(pipe->processEnd) + " calls=" + std::to_string(pipe->processCalls) +
               " bytes=" + std::to_string(pipe->processBytes) + " left=" + std::to_string(pipe->used);
    }
    pipe->moved.notify_all();
    // The join comes after `processGone` and the wake-up, and without the pipe's lock; otherwise a
    // task waiting on this pipe might not finish. It also precedes the release, so the task has
    // ended before the handle goes.
    if (pipe->task.joinable()) pipe->task.join();
    journal(line);
    releaseIfUnused(pipe);
    delete h;
}

}  // extern "C"
