// Ini configuration service of the libzutils stand-in. Every value is kept as its list of
// comma-separated elements under the key ".Section.ITEM". Lines may be as long as the longest
// list a product ships (256 values and more); a longer line is refused with an error line, so
// a value is never cut.
#define LOG_TAG "zutils"

#include <zutils/zos_config.h>
#include <zutils/zutils_sim.h>

#include <log/log.h>
#include <tvhost/runtime.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Values = std::vector<const char *>;
using IniFile = std::map<std::string, Values>;

std::shared_mutex gRegistryLock;
std::map<std::string, std::shared_ptr<const IniFile>> gRegistry;

// Strings handed out live as long as the process: one interned copy of each text, never freed.
const char *intern(const std::string &text) {
    static std::mutex lock;
    static auto *store = new std::unordered_set<std::string>;
    std::lock_guard<std::mutex> guard(lock);
    return store->insert(text).first->c_str();
}

std::string trim(const std::string &text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

std::string unquote(const std::string &text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// Splits at commas outside quotes; each element trimmed and unquoted.
Values splitList(const char *value) {
    Values values;
    std::string current;
    char quote = 0;
    for (const char *c = value; *c != '\0'; ++c) {
        if (quote != 0) {
            if (*c == quote) quote = 0;
        } else if (*c == '"' || *c == '\'') {
            quote = *c;
        } else if (*c == ',') {
            values.push_back(intern(unquote(trim(current))));
            current.clear();
            continue;
        }
        current += *c;
    }
    values.push_back(intern(unquote(trim(current))));
    return values;
}

// Comments start a line with ';' or '#', or follow white space with ';'.
std::string stripComment(const std::string &line) {
    size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos || line[begin] == ';' || line[begin] == '#') return "";
    for (size_t k = begin + 1; k < line.size(); ++k) {
        if (line[k] == ';' && (line[k - 1] == ' ' || line[k - 1] == '\t')) return line.substr(0, k);
    }
    return line;
}

// Reads "[Section]" and "ITEM = value" (or "ITEM : value") lines; answers false when the file
// cannot be read. Lines of another shape are skipped, as a tolerant ini reader does.
bool parseIni(const std::string &path, const char *shownPath, IniFile *file) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line, section;
    unsigned number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (line.size() > zutils_sim::kConfigMaxLineBytes) {
            ALOGE("%s:%u: line of %zu bytes is longer than %zu: refused", shownPath, number, line.size(),
                  zutils_sim::kConfigMaxLineBytes);
            continue;
        }
        std::string text = trim(stripComment(line));
        if (text.empty()) continue;
        if (text.front() == '[') {
            size_t close = text.find(']');
            if (close != std::string::npos) section = trim(text.substr(1, close - 1));
            continue;
        }
        size_t equals = text.find_first_of("=:");
        if (equals == std::string::npos || equals == 0) continue;
        std::string name = trim(text.substr(0, equals));
        std::string key = section.empty() ? "." + name : "." + section + "." + name;
        (*file)[key] = splitList(trim(text.substr(equals + 1)).c_str());
    }
    return true;
}

// Splits "config_name.Section.ITEM" into the registered file and its key.
std::shared_ptr<const IniFile> lookupFile(const char *key, std::string *itemKey) {
    if (key == nullptr) return nullptr;
    const char *dot = strchr(key, '.');
    if (dot == nullptr) return nullptr;
    std::string name(key, dot);
    *itemKey = dot;
    std::shared_lock<std::shared_mutex> guard(gRegistryLock);
    auto it = gRegistry.find(name);
    return it == gRegistry.end() ? nullptr : it->second;
}

const Values *lookup(const char *key, std::shared_ptr<const IniFile> *holder) {
    std::string itemKey;
    *holder = lookupFile(key, &itemKey);
    if (*holder == nullptr) return nullptr;
    auto it = (*holder)->find(itemKey);
    return it == (*holder)->end() || it->second.empty() ? nullptr : &it->second;
}

// Decimal, or hexadecimal with 0x; text without a number (such as a version token) reads as 0.
int parseInt(const char *text) {
    bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    return static_cast<int>(strtol(text, nullptr, hex ? 16 : 10));
}

// Per-thread position in the last list key read, so each thread walks its own lists.
struct Cursor {
    std::string key;
    size_t next = 0;
};
thread_local Cursor tCursor;

void startCursor(const char *key) {
    tCursor.key = key;
    tCursor.next = 1;
}

template <typename Out, typename Convert>
int remaining(const char *key, Out *out, int max, Convert convert) {
    std::shared_ptr<const IniFile> holder;
    const Values *values = lookup(key, &holder);
    if (values == nullptr || out == nullptr || max <= 0) return 0;
    if (tCursor.key != key) startCursor(key);
    int written = 0;
    while (tCursor.next < values->size() && written < max) {
        out[written++] = convert((*values)[tCursor.next++]);
    }
    return written;
}

}  // namespace

extern "C" {

int config_create(const char *path, const char *name) {
    if (path == nullptr || name == nullptr) return -1;
    auto file = std::make_shared<IniFile>();
    if (!parseIni(tvhost::mapPath(path), path, file.get())) return -1;
    std::unique_lock<std::shared_mutex> guard(gRegistryLock);
    gRegistry[name] = std::move(file);
    return 0;
}

int config_destory(const char *name) {
    if (name == nullptr) return -1;
    std::unique_lock<std::shared_mutex> guard(gRegistryLock);
    return gRegistry.erase(name) == 1 ? 0 : -1;
}

const char *config_get_str(const char *key, void *p, const char *default_value) {
    std::shared_ptr<const IniFile> holder;
    const Values *values = lookup(key, &holder);
    if (values == nullptr) return default_value;
    startCursor(key);
    return values->front();
}

int config_get_int(const char *key, void *p, int default_value) {
    std::shared_ptr<const IniFile> holder;
    const Values *values = lookup(key, &holder);
    if (values == nullptr || values->front()[0] == '\0') return default_value;
    startCursor(key);
    return parseInt(values->front());
}

int config_get_str_remaining(const char *key, const char **out, int max) {
    return remaining(key, out, max, [](const char *value) { return value; });
}

int config_get_int_remaining(const char *key, int *out, int max) {
    return remaining(key, out, max, parseInt);
}

}  // extern "C"

namespace zutils_sim {

void resetConfig() {
    std::unique_lock<std::shared_mutex> guard(gRegistryLock);
    gRegistry.clear();
}

}  // namespace zutils_sim
