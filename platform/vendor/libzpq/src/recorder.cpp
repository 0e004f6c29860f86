// Call record, scripted answers and the reset of kept values.
#include "recorder.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>

#include "zpq/control.h"

namespace zpq::detail {
namespace {

struct Record {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<std::string, std::string> scripts;
    std::vector<void (*)()> resets;
};

Record& theRecord() {
    static Record* record = new Record();  // lives for the process, used from every thread
    return *record;
}

// Failures are scripted as this marker and read per result type.
const char kFailure[] = "\x01" "failure";

}  // namespace

void describe(std::ostream& out, int value) { out << value; }
void describe(std::ostream& out, unsigned int value) { out << value; }
void describe(std::ostream& out, bool value) { out << (value ? "true" : "false"); }
void describe(std::ostream& out, float value) { out << value; }
void describe(std::ostream& out, const char* text) {
    if (text == nullptr) {
        out << "null";
    } else {
        out << std::quoted(text);
    }
}
void describe(std::ostream& out, const std::string& text) { out << std::quoted(text); }
void describe(std::ostream& out, const DisplayWindowRect& r) {
    out << '{' << r.x << ',' << r.y << ',' << r.width << ',' << r.height << '}';
}
void describe(std::ostream& out, const ZPQSDK_GEOMETRY_SETTING_DATA_ST& g) {
    out << '{' << unsigned(g.hPhase) << ',' << unsigned(g.vPhase) << ',' << g.hPosition << ','
        << g.vPosition << '}';
}
void describe(std::ostream& out, const ZPQSDK_VIDEO_COLOR_INFO_ST& c) {
    out << '{' << c.red << ',' << c.green << ',' << c.blue << '}';
}
void describe(std::ostream& out, const ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST& a) {
    out << '{';
    for (int i = 0; i < 5; ++i) out << (i ? "," : "") << unsigned(a.point[i]);
    out << '}';
}
void describe(std::ostream& out, const ZPQSDK_VIDEO_GAMMA_DATA_ST& gamma) {
    // Each table up to its last non-zero entry, so that short tables read short.
    auto table = [&out](const char* name, const uint16_t* values) {
        int used = ZPQSDK_GAMMA_TABLE_SIZE;
        while (used > 0 && values[used - 1] == 0) --used;
        out << name << "=[";
        for (int i = 0; i < used; ++i) out << (i ? "," : "") << values[i];
        out << ']';
    };
    out << '{';
    table("r", gamma.red);
    out << ',';
    table("g", gamma.green);
    out << ',';
    table("b", gamma.blue);
    out << '}';
}

void record(const std::string& text) {
    Record& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.calls.push_back(text);
}

std::optional<std::string> scripted(const std::string& method, const std::string& text) {
    Record& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.scripts.find(text);
    if (it == r.scripts.end()) it = r.scripts.find(method);
    if (it == r.scripts.end()) return std::nullopt;
    return it->second;
}

template <>
bool parseAnswer<bool>(const std::string& text) {
    if (text == kFailure || text == "false") return false;
    if (text == "true") return true;
    return std::strtol(text.c_str(), nullptr, 0) != 0;
}
template <>
int parseAnswer<int>(const std::string& text) {
    if (text == kFailure) return -1;
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 0));
}
template <>
float parseAnswer<float>(const std::string& text) {
    if (text == kFailure) return -1.0f;
    return std::strtof(text.c_str(), nullptr);
}
template <>
std::string parseAnswer<std::string>(const std::string& text) {
    return text == kFailure ? std::string() : text;
}

void registerReset(void (*clear)()) {
    Record& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.resets.push_back(clear);
}

}  // namespace zpq::detail

namespace zpq::control {

using detail::theRecord;

std::vector<std::string> calls() {
    auto& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.calls;
}

std::vector<std::string> callsStartingWith(const std::string& prefix) {
    std::vector<std::string> all = calls();
    std::vector<std::string> matching;
    std::copy_if(all.begin(), all.end(), std::back_inserter(matching),
                 [&prefix](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; });
    return matching;
}

void clearCalls() {
    auto& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.calls.clear();
}

void scriptResult(const std::string& target, const std::string& value) {
    auto& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.scripts[target] = value;
}

void scriptFailure(const std::string& target) { scriptResult(target, detail::kFailure); }

void clearScripts() {
    auto& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.scripts.clear();
}

void reset() {
    std::vector<void (*)()> resets;
    {
        auto& r = theRecord();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.calls.clear();
        r.scripts.clear();
        resets = r.resets;
    }
    for (auto clear : resets) clear();
    detail::clearEntries();
}

}  // namespace zpq::control
