// OS layer of the libzutils stand-in over pthreads and the monotonic clock.
#include <zutils/zos_os.h>
#include <zutils/zutils_sim.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Target stacks are sized for a lean libc; on this host (and under the sanitizers) the same code
// needs far more, so every thread gets at least this much.
constexpr size_t kMinStackBytes = 256 * 1024;
constexpr size_t kKernelNameMax = 15;

struct ThreadStart {
    os_thread_entry entry;
    void *arg;
    char name[kKernelNameMax + 1];
};

std::mutex gThreadsLock;
std::map<int32_t, pthread_t> gThreads;
std::map<std::string, zutils_sim::ThreadInfo> gThreadInfo;
int32_t gNextThread = 1;
std::atomic<uint32_t> gTickOffset{0};
std::atomic<int> gFailThreads{0};

void *threadMain(void *raw) {
    ThreadStart start = *static_cast<ThreadStart *>(raw);
    delete static_cast<ThreadStart *>(raw);
    pthread_setname_np(pthread_self(), start.name);
    start.entry(start.arg);
    return nullptr;
}

// Waits on `cv` until `ready` holds; a negative timeout other than forever counts as forever.
template <typename Ready>
bool waitUntil(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, int32_t timeout_ms,
               Ready ready) {
    if (timeout_ms < 0) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
}

}  // namespace

struct zos_mutex {
    std::mutex lock;
    std::condition_variable released;
    pthread_t owner{};
    bool owned = false;
    uint32_t depth = 0;
};

struct zos_semaphore {
    std::mutex lock;
    std::condition_variable posted;
    uint32_t count = 0;
};

extern "C" {

int32_t os_thread_create(os_thread_entry entry, void *arg, uint32_t stack_bytes, int32_t priority,
                         const char *name) {
    if (entry == nullptr) return -1;
    if (gFailThreads.load() > 0 && gFailThreads.fetch_sub(1) > 0) return -1;
    auto *start = new ThreadStart{entry, arg, {}};
    if (name != nullptr) strncpy(start->name, name, kKernelNameMax);
    size_t stack = stack_bytes;
    if (stack < kMinStackBytes) stack = kMinStackBytes;
    if (stack < static_cast<size_t>(PTHREAD_STACK_MIN)) stack = PTHREAD_STACK_MIN;

    zutils_sim::ThreadInfo info{stack_bytes, stack, {}};
    memcpy(info.kernelName, start->name, sizeof(info.kernelName));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack);
    std::lock_guard<std::mutex> guard(gThreadsLock);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, threadMain, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete start;
        return -1;
    }
    int32_t handle = gNextThread++;
    gThreads[handle] = thread;
    // The new thread owns `start` and may already have freed it.
    gThreadInfo[name != nullptr ? name : ""] = info;
    return handle;
}

int32_t os_thread_delete(int32_t handle) {
    pthread_t thread;
    {
        std::lock_guard<std::mutex> guard(gThreadsLock);
        auto it = gThreads.find(handle);
        if (it == gThreads.end()) return -1;
        thread = it->second;
        gThreads.erase(it);
    }
    if (pthread_equal(thread, pthread_self())) return pthread_detach(thread) == 0 ? 0 : -1;
    return pthread_join(thread, nullptr) == 0 ? 0 : -1;
}

os_mutex_t os_mutex_create(const char *name) { return new (std::nothrow) zos_mutex; }

int32_t os_mutex_obtain(os_mutex_t mutex, int32_t timeout_ms) {
    if (mutex == nullptr) return 0;
    pthread_t self = pthread_self();
    std::unique_lock<std::mutex> lock(mutex->lock);
    if (mutex->owned && pthread_equal(mutex->owner, self)) {
        mutex->depth++;
        return 1;
    }
    if (!waitUntil(mutex->released, lock, timeout_ms, [&] { return !mutex->owned; })) return 0;
    mutex->owned = true;
    mutex->owner = self;
    mutex->depth = 1;
    return 1;
}

int32_t os_mutex_release(os_mutex_t mutex) {
    if (mutex == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex->lock);
    if (!mutex->owned || !pthread_equal(mutex->owner, pthread_self())) return 0;
    if (--mutex->depth == 0) {
        mutex->owned = false;
        mutex->released.notify_one();
    }
    return 1;
}

int32_t os_mutex_delete(os_mutex_t mutex) {
    delete mutex;
    return 1;
}

os_semaphore_t os_semaphore_create(uint32_t initial_count, const char *name) {
    auto *semaphore = new (std::nothrow) zos_semaphore;
    if (semaphore != nullptr) semaphore->count = initial_count;
    return semaphore;
}

int32_t os_semaphore_wait(os_semaphore_t semaphore, int32_t timeout_ms) {
    if (semaphore == nullptr) return 0;
    std::unique_lock<std::mutex> lock(semaphore->lock);
    if (!waitUntil(semaphore->posted, lock, timeout_ms, [&] { return semaphore->count > 0; })) {
        return 0;
    }
    semaphore->count--;
    return 1;
}

int32_t os_semaphore_post(os_semaphore_t semaphore) {
    if (semaphore == nullptr) return 0;
    std::lock_guard<std::mutex> lock(semaphore->lock);
    semaphore->count++;
    semaphore->posted.notify_one();
    return 1;
}

int32_t os_semaphore_delete(os_semaphore_t semaphore) {
    delete semaphore;
    return 1;
}

void os_msleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void os_usleep(uint32_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

uint32_t os_get_tickcount(void) {
    auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count();
    return static_cast<uint32_t>(ms) + gTickOffset.load(std::memory_order_relaxed);
}

}  // extern "C"

namespace zutils_sim {

void failThreadCreations(int count) { gFailThreads.store(count); }

void setTickOffset(uint32_t offset) { gTickOffset.store(offset, std::memory_order_relaxed); }

std::optional<ThreadInfo> threadInfo(const char *name) {
    std::lock_guard<std::mutex> guard(gThreadsLock);
    auto it = gThreadInfo.find(name);
    if (it == gThreadInfo.end()) return std::nullopt;
    return it->second;
}

}  // namespace zutils_sim
