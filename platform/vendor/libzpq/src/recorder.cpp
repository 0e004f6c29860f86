// Call record, scripted answers and the reset of kept values.
#include "recorder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <iomanip>

#include <tvhost/control_args.h>

#include "zpq/control.h"

namespace zpq::detail {
namespace {

// Keeps one process-wide record behind one mutex: the calls made, the scripted answers and the
// functions that empty the typed stores. A call is turned into text by the `describe` overloads,
// that text is added to the record, and the same text then looks up a script, so how a value
// prints also decides which exact-call script matches it. A script found is turned into the
// caller's type by `parseAnswer`. The control functions at the end read and change the same record
// from tests, and `reset` empties the kept values too.
struct Record {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<std::string, std::string> scripts;
    std::vector<void (*)()> resets;
};

Record& theRecord() {
    // Never deleted, so a thread still running while static objects are destroyed at exit can go
    // on using the mutex and the maps.
    static Record* record = new Record();  // lives for the process, used from every thread
    return *record;
}

// Failures are scripted as this marker and read per result type.
const char kFailure[] = "\x01" "failure";

}  // namespace

void describe(std::ostream& out, int value) { out << value; }
void describe(std::ostream& out, unsigned int value) { out << value; }
// Without this overload a bool would be promoted to int and print as 1 or 0.
void describe(std::ostream& out, bool value) { out << (value ? "true" : "false"); }
// Default stream precision is six significant digits: 1.0f prints as "1" and 0.1f as "0.1". An
// exact-call script has to spell the value that way.
void describe(std::ostream& out, float value) { out << value; }
// Needed beside the std::string overload, because a plain pointer would otherwise convert to bool
// and print as "true". Null prints without quotes, which keeps it apart from the text "null".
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
// The phases are 8-bit fields; without the cast to unsigned the stream would print them as
// characters.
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
        // Scans back from the end, so zeros between values stay: 0,5,0,7 followed by zeros gives
        // "r=[0,5,0,7]", and a table of zeros gives "r=[]".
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

void describe(std::ostream& out, const LutBuffer& lut) {
    constexpr int kEntrySize = 3 * sizeof(unsigned int);
    // A record line stays readable: entries beyond what one request could have filled are
    // counted, not listed.
    constexpr int kListedEntries = (1 << 20) / kEntrySize;
    const auto* bytes = reinterpret_cast<const unsigned char*>(lut.data);
    // Null data or a negative size counts as no bytes, so both print as "[]" and nothing is read.
    const int size = bytes != nullptr && lut.size > 0 ? lut.size : 0;
    const int entries = size / kEntrySize;
    out << '[';
    for (int i = 0; i < entries && i < kListedEntries; ++i) {
        unsigned int entry[3];
        // Copying the bytes out avoids reading through a cast pointer; the values come out in the
        // machine's own byte order.
        std::memcpy(entry, bytes + i * kEntrySize, sizeof entry);
        out << (i ? "," : "") << '{' << entry[0] << ',' << entry[1] << ',' << entry[2] << '}';
    }
    // The limit is 1048576 / 12 = 87381 entries, so a buffer of 87383 entries ends in ",...(2
    // more)".
    if (entries > kListedEntries) out << ",...(" << entries - kListedEntries << " more)";
    out << ']';
    if (size % kEntrySize == 0) return;
    out << "+[";
    for (int i = 0; i < size % kEntrySize; ++i) {
        // The offset uses the full entry count, not the listed one, so the tail is right even when
        // the list was cut short. For 14 bytes there is one entry, and bytes 12 and 13 follow in
        // "+[...]".
        out << (i ? "," : "") << unsigned(bytes[entries * kEntrySize + i]);
    }
    out << ']';
}

void record(const std::string& text) {
    Record& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.calls.push_back(text);
}

std::optional<std::string> scripted(const std::string& method, const std::string& text) {
    Record& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The exact text wins over the bare method name: a script for "TvPqManager::getHue(0)" answers
    // window 0, while one for "TvPqManager::getHue" answers the other windows.
    auto it = r.scripts.find(text);
    if (it == r.scripts.end()) it = r.scripts.find(method);
    if (it == r.scripts.end()) return std::nullopt;
    // Returns a copy made under the lock, so clearing the scripts later can't disturb a call that
    // is already holding its answer.
    return it->second;
}

bool isFailure(const std::string& script) { return script == kFailure; }

namespace {

// The fields of a record script, as many as the record has; missing ones are 0.
template <size_t N>
std::array<long long, N> fields(const std::string& text) {
    // Value-initialised, so a failure or a short script leaves zeros: "1,2" read as four fields
    // gives 1,2,0,0. Fields beyond N are ignored.
    std::array<long long, N> values{};
    if (text == kFailure) return values;
    std::vector<std::string> parts = tvhost::control::splitFields(text, ',');
    for (size_t i = 0; i < N && i < parts.size(); ++i) {
        // Base 0 takes the radix from the prefix: "0x10" is 16 and "010" is 8. Text that is no
        // number reads as 0.
        values[i] = std::strtoll(parts[i].c_str(), nullptr, 0);
    }
    return values;
}

template <typename T>
std::vector<T> elements(const std::string& text) {
    std::vector<T> list;
    // Checked before splitting, as the marker would otherwise be parsed as an element.
    if (text == kFailure) return list;
    for (const std::string& element : tvhost::control::splitFields(text, ';')) list.push_back(parseAnswer<T>(element));
    return list;
}

}  // namespace

template <>
bool parseAnswer<bool>(const std::string& text) {
    if (text == kFailure || text == "false") return false;
    if (text == "true") return true;
    // Anything but the two words is read as a number, so "2" is true, while "0" and text without a
    // leading number are false.
    return std::strtol(text.c_str(), nullptr, 0) != 0;
}
// Answers of enum type come through here as well, so a failed one becomes the enum value -1.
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
    // The marker must not reach the caller as text, so a failure becomes the empty string, the
    // same answer as an empty script.
    return text == kFailure ? std::string() : text;
}

template <>
DisplayWindowRect parseAnswer<DisplayWindowRect>(const std::string& text) {
    auto f = fields<4>(text);
    return DisplayWindowRect{int32_t(f[0]), int32_t(f[1]), int32_t(f[2]), int32_t(f[3])};
}
template <>
ZPQSDK_GEOMETRY_SETTING_DATA_ST parseAnswer<ZPQSDK_GEOMETRY_SETTING_DATA_ST>(const std::string& text) {
    auto f = fields<4>(text);
    ZPQSDK_GEOMETRY_SETTING_DATA_ST geometry{};
    // The casts keep only the low bits of each field: 256 becomes 0 in an 8-bit phase, and 65536
    // becomes 0 in a 16-bit position.
    geometry.hPhase = uint8_t(f[0]);
    geometry.vPhase = uint8_t(f[1]);
    geometry.hPosition = uint16_t(f[2]);
    geometry.vPosition = uint16_t(f[3]);
    return geometry;
}
template <>
ZPQSDK_VIDEO_COLOR_INFO_ST parseAnswer<ZPQSDK_VIDEO_COLOR_INFO_ST>(const std::string& text) {
    auto f = fields<3>(text);
    return ZPQSDK_VIDEO_COLOR_INFO_ST{int32_t(f[0]), int32_t(f[1]), int32_t(f[2])};
}
template <>
ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST parseAnswer<ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST>(const std::string& text) {
    auto f = fields<5>(text);
    ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST curve{};
    for (size_t i = 0; i < f.size(); ++i) curve.point[i] = uint8_t(f[i]);
    return curve;
}
template <>
std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST> parseAnswer<std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST>>(
    const std::string& text) {
    return elements<ZPQSDK_VIDEO_COLOR_INFO_ST>(text);
}
template <>
std::vector<int32_t> parseAnswer<std::vector<int32_t>>(const std::string& text) {
    return elements<int32_t>(text);
}

// Called by a store on its first use, while that store's mutex is held. The lock order is
// therefore store first, record second.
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
    // Works on a copy, so the filtering runs without the lock.
    std::vector<std::string> all = calls();
    std::vector<std::string> matching;
    // A string shorter than the prefix compares unequal, and an empty prefix matches every call.
    // The match is on text alone: end the prefix with "(" to leave out methods whose names merely
    // begin the same way.
    std::copy_if(all.begin(), all.end(), std::back_inserter(matching),
                 [&prefix](const std::string& c) { return c.compare(0, prefix.size(), prefix) == 0; });
    return matching;
}

void clearCalls() {
    auto& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.calls.clear();
}

// A later script for the same target replaces the earlier one, and it stays in force for repeated
// calls until cleared.
void scriptResult(const std::string& target, const std::string& value) {
    auto& r = theRecord();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.scripts[target] = value;
}

void scriptFailure(const std::string& target) { scriptResult(target, detail::kFailure); }

// Leaves the call record and the kept values as they are.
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
        // The list is copied so that the clear functions run after the lock is released. Each
        // takes its store's mutex, and a store on first use takes the record's mutex while holding
        // its own; calling them under the lock could deadlock.
        resets = r.resets;
    }
    for (auto clear : resets) clear();
    detail::clearEntries();
}

}  // namespace zpq::control
