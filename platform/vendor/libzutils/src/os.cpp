// OS layer of the libzutils stand-in over pthreads and the monotonic clock. Its control surface
// can drive the tick by hand, count the sleeps of each named thread and the waiters of each named
// lock, so tests wait for a state instead of sleeping.
#include <zutils/zos_os.h>
#include <zutils/zutils_sim.h>

#include "sim_internal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Target stacks are sized for a lean libc; on this host (and under the sanitizers) the same code
// needs far more, so every thread gets at least this much.
constexpr size_t kMinStackBytes = 256 * 1024;
constexpr size_t kKernelNameMax = 15;

using SleepCounter = std::atomic<uint64_t>;

struct ThreadStart {
    os_thread_entry entry;
    void *arg;
    char name[kKernelNameMax + 1];
    std::shared_ptr<SleepCounter> sleeps;
};

std::mutex gThreadsLock;
std::map<int32_t, pthread_t> gThreads;
std::map<std::string, zutils_sim::ThreadInfo> gThreadInfo;
std::map<std::string, std::shared_ptr<SleepCounter>> gSleeps;
int32_t gNextThread = 1;
std::atomic<uint32_t> gTickOffset{0};
std::atomic<bool> gManualTick{false};
std::atomic<uint32_t> gManualTickValue{0};
std::atomic<int> gFailThreads{0};
std::atomic<int64_t> gWaitLimitMs{-1};
std::mutex gFailObtainsLock;
std::map<std::string, int> gFailObtains;

// Whether this obtain of the named mutex is one the test asked to fail.
bool obtainFails(const std::string &name) {
    std::lock_guard<std::mutex> guard(gFailObtainsLock);
    auto it = gFailObtains.find(name);
    if (it == gFailObtains.end() || it->second == 0) return false;
    it->second--;
    return true;
}

// Sleeps of the running thread, when os_thread_create started it.
thread_local std::shared_ptr<SleepCounter> tSleeps;

std::shared_ptr<SleepCounter> sleepCounterOf(const std::string &name) {
    auto &counter = gSleeps[name];
    if (counter == nullptr) counter = std::make_shared<SleepCounter>(0);
    return counter;
}

void *threadMain(void *raw) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart *>(raw));
    pthread_setname_np(pthread_self(), start->name);
    tSleeps = start->sleeps;
    start->entry(start->arg);
    tSleeps.reset();
    return nullptr;
}

void countSleep() {
    if (tSleeps != nullptr) tSleeps->fetch_add(1, std::memory_order_relaxed);
}

// Take the place of os_msleep and os_usleep on the thread that installed them.
thread_local std::function<void(uint32_t)> tSleepHook;
thread_local std::function<void(uint32_t)> tMicroSleepHook;

// Waits on `cv` until `ready` holds; a negative timeout other than forever counts as forever.
// Under a wait limit a forever-wait that outlasts it ends the process with a line naming the
// lock: a test then fails at once instead of hanging on a lock that is never released.
template <typename Ready>
bool waitUntil(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, int32_t timeout_ms,
               Ready ready, const char *kind, const std::string &name) {
    if (timeout_ms < 0) {
        int64_t limit = gWaitLimitMs.load();
        if (limit < 0) {
            cv.wait(lock, ready);
        } else if (!cv.wait_for(lock, std::chrono::milliseconds(limit), ready)) {
            fprintf(stderr, "zutils: %s \"%s\" not obtained within %lld ms: never released\n", kind, name.c_str(),
                    static_cast<long long>(limit));
            abort();
        }
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
}

// Live locks by name, so a test can see how many threads wait on one the daemon created.
template <typename Lock>
class Registry {
public:
    void add(Lock *lock) {
        std::lock_guard<std::mutex> guard(lock_);
        live_.push_back(lock);
    }
    void remove(Lock *lock) {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = live_.begin(); it != live_.end(); ++it) {
            if (*it == lock) {
                live_.erase(it);
                return;
            }
        }
    }
    int waiters(const char *name) {
        std::lock_guard<std::mutex> guard(lock_);
        int total = 0;
        for (Lock *lock : live_) {
            if (lock->name != name) continue;
            std::lock_guard<std::mutex> inner(lock->lock);
            total += lock->waiters;
        }
        return total;
    }

private:
    std::mutex lock_;
    std::vector<Lock *> live_;
};

}  // namespace

struct zos_mutex {
    std::string name;
    std::mutex lock;
    std::condition_variable released;
    pthread_t owner{};
    bool owned = false;
    uint32_t depth = 0;
    int waiters = 0;
};

struct zos_semaphore {
    std::string name;
    std::mutex lock;
    std::condition_variable posted;
    uint32_t count = 0;
    int waiters = 0;
};

namespace {

Registry<zos_mutex> &mutexes() {
    static auto *instance = new Registry<zos_mutex>;
    return *instance;
}

Registry<zos_semaphore> &semaphores() {
    static auto *instance = new Registry<zos_semaphore>;
    return *instance;
}

}  // namespace

extern "C" {

int32_t os_thread_create(os_thread_entry entry, void *arg, uint32_t stack_bytes, int32_t priority,
                         const char *name) {
    if (entry == nullptr) return -1;
    if (gFailThreads.load() > 0 && gFailThreads.fetch_sub(1) > 0) return -1;
    std::string fullName = name != nullptr ? name : "";
    auto start = std::make_unique<ThreadStart>();
    start->entry = entry;
    start->arg = arg;
    strncpy(start->name, fullName.c_str(), kKernelNameMax);
    size_t stack = stack_bytes;
    if (stack < kMinStackBytes) stack = kMinStackBytes;
    if (stack < static_cast<size_t>(PTHREAD_STACK_MIN)) stack = PTHREAD_STACK_MIN;

    zutils_sim::ThreadInfo info{stack_bytes, stack, {}};
    memcpy(info.kernelName, start->name, sizeof(info.kernelName));
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack);
    std::lock_guard<std::mutex> guard(gThreadsLock);
    start->sleeps = sleepCounterOf(fullName);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, threadMain, start.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) return -1;
    start.release();  // the new thread owns it now
    int32_t handle = gNextThread++;
    gThreads[handle] = thread;
    gThreadInfo[fullName] = info;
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

os_mutex_t os_mutex_create(const char *name) {
    auto *mutex = new (std::nothrow) zos_mutex;
    if (mutex == nullptr) return nullptr;
    mutex->name = name != nullptr ? name : "";
    mutexes().add(mutex);
    return mutex;
}

int32_t os_mutex_obtain(os_mutex_t mutex, int32_t timeout_ms) {
    if (mutex == nullptr || obtainFails(mutex->name)) return 0;
    pthread_t self = pthread_self();
    std::unique_lock<std::mutex> lock(mutex->lock);
    if (mutex->owned && pthread_equal(mutex->owner, self)) {
        mutex->depth++;
        return 1;
    }
    mutex->waiters++;
    bool obtained = waitUntil(mutex->released, lock, timeout_ms, [&] { return !mutex->owned; }, "mutex", mutex->name);
    mutex->waiters--;
    if (!obtained) return 0;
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
    if (mutex == nullptr) return 0;
    mutexes().remove(mutex);
    delete mutex;
    return 1;
}

os_semaphore_t os_semaphore_create(uint32_t initial_count, const char *name) {
    auto *semaphore = new (std::nothrow) zos_semaphore;
    if (semaphore == nullptr) return nullptr;
    semaphore->name = name != nullptr ? name : "";
    semaphore->count = initial_count;
    semaphores().add(semaphore);
    return semaphore;
}

int32_t os_semaphore_wait(os_semaphore_t semaphore, int32_t timeout_ms) {
    if (semaphore == nullptr) return -1;
    std::unique_lock<std::mutex> lock(semaphore->lock);
    semaphore->waiters++;
    bool taken = waitUntil(semaphore->posted, lock, timeout_ms, [&] { return semaphore->count > 0; }, "semaphore",
                           semaphore->name);
    semaphore->waiters--;
    if (!taken) return -1;
    semaphore->count--;
    return 0;
}

int32_t os_semaphore_post(os_semaphore_t semaphore) {
    if (semaphore == nullptr) return -1;
    std::lock_guard<std::mutex> lock(semaphore->lock);
    semaphore->count++;
    semaphore->posted.notify_one();
    return 0;
}

int32_t os_semaphore_delete(os_semaphore_t semaphore) {
    if (semaphore == nullptr) return -1;
    semaphores().remove(semaphore);
    delete semaphore;
    return 0;
}

void os_msleep(uint32_t ms) {
    countSleep();
    if (tSleepHook) {
        tSleepHook(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void os_usleep(uint32_t us) {
    countSleep();
    if (tMicroSleepHook) {
        tMicroSleepHook(us);
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

uint32_t os_get_tickcount(void) {
    if (gManualTick.load(std::memory_order_acquire)) return gManualTickValue.load(std::memory_order_acquire);
    auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count();
    return static_cast<uint32_t>(ms) + gTickOffset.load(std::memory_order_relaxed);
}

}  // extern "C"

namespace zutils_sim {

void failThreadCreations(int count) { gFailThreads.store(count); }

void failMutexObtains(const char *name, int count) {
    std::lock_guard<std::mutex> guard(gFailObtainsLock);
    gFailObtains[name != nullptr ? name : ""] = count;
}

void setWaitLimit(std::optional<std::chrono::milliseconds> limit) {
    gWaitLimitMs.store(limit ? limit->count() : -1);
}

void setSleepHook(std::function<void(uint32_t ms)> hook) { tSleepHook = std::move(hook); }

void setMicroSleepHook(std::function<void(uint32_t us)> hook) { tMicroSleepHook = std::move(hook); }

void setTickOffset(uint32_t offset) { gTickOffset.store(offset, std::memory_order_relaxed); }

void setManualTick(std::optional<uint32_t> start) {
    if (start) gManualTickValue.store(*start, std::memory_order_release);
    gManualTick.store(start.has_value(), std::memory_order_release);
}

void advanceTick(uint32_t ms) { gManualTickValue.fetch_add(ms, std::memory_order_acq_rel); }

uint64_t sleeps(const char *thread_name) {
    std::lock_guard<std::mutex> guard(gThreadsLock);
    return sleepCounterOf(thread_name != nullptr ? thread_name : "")->load(std::memory_order_relaxed);
}

int semaphoreWaiters(const char *name) { return semaphores().waiters(name != nullptr ? name : ""); }

int mutexWaiters(const char *name) { return mutexes().waiters(name != nullptr ? name : ""); }

namespace internal {

void resetFailedObtains() {
    std::lock_guard<std::mutex> guard(gFailObtainsLock);
    gFailObtains.clear();
}

}  // namespace internal

std::optional<ThreadInfo> threadInfo(const char *name) {
    std::lock_guard<std::mutex> guard(gThreadsLock);
    auto it = gThreadInfo.find(name);
    if (it == gThreadInfo.end()) return std::nullopt;
    return it->second;
}

}  // namespace zutils_sim
