// Property store: each property is a file named after it in <runtime>/properties. A write goes to
// a temporary file renamed into place, so readers never see half a value and concurrent writers
// cannot corrupt each other; "ro." properties are created with link(), which fails once one exists.
// A counter in a shared mapping moves after every change, so readers may keep what they derived
// from the store until it moves.
#include <tvhost/properties.h>
#include <tvhost/runtime.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tvhost::props {

namespace {

const std::string& storeDir() {
    static const std::string dir = [] {
        std::string d = runtimePath("properties");
        makeDirs(d);
        return d;
    }();
    return dir;
}

bool validName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-' || c == '@' || c == ':';
    });
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

static_assert(std::atomic<uint32_t>::is_always_lock_free, "the counter is shared between processes");

std::atomic<uint32_t>* sharedCounter() {
    static std::atomic<uint32_t>* const counter = []() -> std::atomic<uint32_t>* {
        int fd = open((storeDir() + "/.changes").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return nullptr;
        void* mapped = MAP_FAILED;
        if (ftruncate(fd, sizeof(uint32_t)) == 0) {
            mapped = mmap(nullptr, sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        }
        close(fd);
        return mapped == MAP_FAILED ? nullptr : static_cast<std::atomic<uint32_t>*>(mapped);
    }();
    return counter;
}

void noteChange() {
    if (std::atomic<uint32_t>* counter = sharedCounter()) counter->fetch_add(1);
}

// Writes the value to a fresh temporary file in the store and returns its path, or "" on failure.
std::string writeTemp(const std::string& value) {
    static std::atomic<unsigned> counter{0};
    std::string tmp = storeDir() + "/.tmp." + std::to_string(getpid()) + "." +
                      std::to_string(counter.fetch_add(1));
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "";
    bool ok = write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    close(fd);
    if (!ok) {
        unlink(tmp.c_str());
        return "";
    }
    return tmp;
}

}  // namespace

bool get(const std::string& name, std::string* value) {
    if (!validName(name)) return false;
    int fd = open((storeDir() + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[kMaxValueLength + 1];
    ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    if (n < 0) return false;
    value->assign(buf, static_cast<size_t>(std::min<ssize_t>(n, kMaxValueLength)));
    return true;
}

int set(const std::string& name, const std::string& value) {
    if (!validName(name) || value.size() > kMaxValueLength) return -1;
    std::string path = storeDir() + "/" + name;
    std::string tmp = writeTemp(value);
    if (tmp.empty()) return -1;
    int rc;
    if (startsWith(name, "ro.")) {
        rc = link(tmp.c_str(), path.c_str());
        unlink(tmp.c_str());
    } else {
        rc = rename(tmp.c_str(), path.c_str());
        if (rc != 0) unlink(tmp.c_str());
    }
    if (rc != 0) return -1;
    noteChange();
    return 0;
}

uint32_t changeCount() {
    if (std::atomic<uint32_t>* counter = sharedCounter()) return counter->load();
    // Without the shared counter every read must look at the store again.
    static std::atomic<uint32_t> unshared{0};
    return unshared.fetch_add(1);
}

std::vector<std::pair<std::string, std::string>> list() {
    std::vector<std::pair<std::string, std::string>> out;
    DIR* dir = opendir(storeDir().c_str());
    if (dir == nullptr) return out;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        std::string value;
        if (name[0] != '.' && get(name, &value)) out.emplace_back(name, value);
    }
    closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

void clearVolatile() {
    for (const auto& [name, value] : list()) {
        if (!startsWith(name, "persist.")) unlink((storeDir() + "/" + name).c_str());
    }
    noteChange();
}

int parseBool(const std::string& value) {
    static const char* const kTrue[] = {"1", "y", "yes", "on", "true"};
    static const char* const kFalse[] = {"0", "n", "no", "off", "false"};
    for (const char* t : kTrue) {
        if (value == t) return 1;
    }
    for (const char* f : kFalse) {
        if (value == f) return 0;
    }
    return -1;
}

bool parseInteger(const std::string& value, long long minimum, long long maximum, long long* out) {
    if (value.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = strtoll(value.c_str(), &end, 0);
    if (errno != 0 || end == value.c_str() || *end != '\0') return false;
    if (parsed < minimum || parsed > maximum) return false;
    *out = parsed;
    return true;
}

}  // namespace tvhost::props
