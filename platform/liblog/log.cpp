// The log: logcat's threadtime lines on stderr and appended to <runtime>/log/main.log, so that one
// logcat shows every process of the host run; per-tag levels come from "log.tag.<TAG>".
#include <android/log.h>
#include <log/log_capture.h>
#include <tvhost/properties.h>
#include <tvhost/runtime.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

std::atomic<tvhost::log::Capture*> gCapture{nullptr};
std::mutex gCaptureInstallMutex;

int logFileFd() {
    static const int fd = [] {
        tvhost::makeDirs(tvhost::runtimePath("log"));
        const int opened = open(tvhost::runtimePath("log/main.log").c_str(),
                                O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Only the owner reads the log, also one left by an older run with a wider mode.
        if (opened >= 0) fchmod(opened, 0600);
        return opened;
    }();
    return fd;
}

char priorityLetter(int prio) {
    static const char kLetters[] = "??VDIWEFS";
    return (prio >= 0 && prio <= ANDROID_LOG_SILENT) ? kLetters[prio] : '?';
}

int priorityFromLetter(char c) {
    switch (c) {
        case 'V': case 'v': return ANDROID_LOG_VERBOSE;
        case 'D': case 'd': return ANDROID_LOG_DEBUG;
        case 'I': case 'i': return ANDROID_LOG_INFO;
        case 'W': case 'w': return ANDROID_LOG_WARN;
        case 'E': case 'e': return ANDROID_LOG_ERROR;
        case 'F': case 'f': return ANDROID_LOG_FATAL;
        case 'S': case 's': return ANDROID_LOG_SILENT;
        default: return -1;
    }
}

// The level a property names, or -1 when it is unset or names none.
int levelProperty(const std::string& name) {
    std::string value;
    if (!tvhost::props::get(name, &value) || value.empty()) return -1;
    const int prio = priorityFromLetter(value[0]);
    return prio > 0 ? prio : -1;
}

// Levels read from the store, kept until the store changes: every line asks, and reading two
// property files per line would cost more than writing the line.
struct LevelCache {
    std::mutex mutex;
    bool valid = false;
    uint32_t changeCount = 0;
    int global = -1;
    std::unordered_map<std::string, int> perTag;
};

LevelCache& levelCache() {
    // Never destroyed, since threads may still log during exit; held across fork() so that a child
    // never inherits it locked.
    static LevelCache* const cache = [] {
        auto* created = new LevelCache;
        pthread_atfork([] { levelCache().mutex.lock(); }, [] { levelCache().mutex.unlock(); },
                       [] { levelCache().mutex.unlock(); });
        return created;
    }();
    return *cache;
}

int minimumPriority(const char* tag, int defaultPrio) {
    LevelCache& cache = levelCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const uint32_t count = tvhost::props::changeCount();
    if (!cache.valid || count != cache.changeCount) {
        cache.perTag.clear();
        cache.global = levelProperty("log.tag");
        cache.changeCount = count;
        cache.valid = true;
    }
    if (tag != nullptr && tag[0] != '\0') {
        auto it = cache.perTag.find(tag);
        if (it == cache.perTag.end()) {
            it = cache.perTag.emplace(tag, levelProperty(std::string("log.tag.") + tag)).first;
        }
        if (it->second > 0) return it->second;
    }
    return cache.global > 0 ? cache.global : defaultPrio;
}

// One line per text line, as logcat prints multi-line messages.
void emit(int prio, const char* tag, const char* text) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm tm;
    localtime_r(&tv.tv_sec, &tm);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%m-%d %H:%M:%S", &tm);
    const int pid = getpid();
    const int tid = static_cast<int>(syscall(SYS_gettid));
    const char* shownTag = tag != nullptr ? tag : "";

    std::string out;
    const char* start = text;
    do {
        const char* end = strchr(start, '\n');
        size_t len = end != nullptr ? static_cast<size_t>(end - start) : strlen(start);
        char head[128];
        snprintf(head, sizeof head, "%s.%03ld %5d %5d %c %s: ", stamp,
                 static_cast<long>(tv.tv_usec / 1000), pid, tid, priorityLetter(prio), shownTag);
        out.append(head).append(start, len).push_back('\n');
        start = end != nullptr ? end + 1 : nullptr;
    } while (start != nullptr && *start != '\0');

    // One write per message keeps lines of different processes from interleaving.
    ssize_t ignored = write(STDERR_FILENO, out.data(), out.size());
    int fd = logFileFd();
    if (fd >= 0) ignored = write(fd, out.data(), out.size());
    (void)ignored;
}

}  // namespace

extern "C" int __android_log_is_loggable(int prio, const char* tag, int default_prio) {
    return prio >= minimumPriority(tag, default_prio) ? 1 : 0;
}

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
    if (text == nullptr) text = "(null)";
    if (tvhost::log::Capture* capture = gCapture.load()) capture->record(prio, tag, text);
    if (!__android_log_is_loggable(prio, tag, ANDROID_LOG_DEBUG)) return 0;
    emit(prio, tag, text);
    return 1;
}

extern "C" int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
    char buf[4096];
    vsnprintf(buf, sizeof buf, fmt, ap);
    return __android_log_write(prio, tag, buf);
}

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int rc = __android_log_vprint(prio, tag, fmt, ap);
    va_end(ap);
    return rc;
}

extern "C" void __android_log_assert(const char* cond, const char* tag, const char* fmt, ...) {
    char buf[4096];
    if (fmt != nullptr) {
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
    } else {
        snprintf(buf, sizeof buf, "Assertion failed: %s", cond != nullptr ? cond : "");
    }
    __android_log_write(ANDROID_LOG_FATAL, tag, buf);
    abort();
}

namespace tvhost::log {

Capture::Capture() {
    std::lock_guard<std::mutex> lock(gCaptureInstallMutex);
    previous_ = gCapture.exchange(this);
}

Capture::~Capture() {
    std::lock_guard<std::mutex> lock(gCaptureInstallMutex);
    gCapture.store(previous_);
}

void Capture::record(int priority, const char* tag, const char* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(Line{priority, tag != nullptr ? tag : "", tag == nullptr, text});
}

std::vector<Line> Capture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::vector<Line> Capture::find(const std::string& needle, const char* tag) const {
    std::vector<Line> out;
    for (const Line& line : lines()) {
        if (line.text.find(needle) == std::string::npos) continue;
        if (tag != nullptr && line.tag != tag) continue;
        out.push_back(line);
    }
    return out;
}

void Capture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace tvhost::log
