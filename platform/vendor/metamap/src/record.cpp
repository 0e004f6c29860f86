// The shared record of the stand-in mapping libraries.
#include "metamap/record.h"

#include "record_control.h"

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace metamap_sim {
namespace {

// A daemon that runs for long keeps only the newest calls.
constexpr size_t kKeptCalls = 20000;

struct Record {
    std::deque<std::string> calls;
    std::map<std::string, int32_t, std::less<>> results;
    int32_t static_support = 0;
    // Nine slots, index 0 to 8. The setter and the getter check that range, and the request parser
    // admits no other index.
    uint32_t control_info[9] = {1, 0, 1, 0, 1, 0, 1, 0, 1};
    std::vector<uint8_t> demo = {1, 2, 3, 4};
    std::string version = "metamap stand-in 1.0";
    // Per library, the id and function pairs in registration order. A repeated id is appended
    // rather than replaced, and callback() settles which one counts.
    std::map<std::string, std::vector<std::pair<int32_t, void *>>> callbacks;
};

// Guards the Record. It is not recursive, so a function that holds it must not call another one
// here that takes it.
std::mutex gLock;
// Atomic and outside the Record, so a caller can ask whether to record before it builds the call
// text, without taking gLock.
std::atomic<bool> gRecording{true};

// Built on first use, so a library may call in during its own start-up. Callers hold gLock while
// they use the reference.
Record &rec() {
    static Record instance;
    return instance;
}

}  // namespace

// Drops the registered callbacks and scripted results along with the calls, and switches recording
// back on. Use clearCalls() to lose the calls alone.
void reset() {
    std::lock_guard<std::mutex> guard(gLock);
    rec() = Record();
    gRecording = true;
}

void setRecording(bool on) { gRecording = on; }
bool recording() { return gRecording; }

// Returns copies, oldest first, so the caller can read them without the lock. An empty prefix
// matches each call.
std::vector<std::string> calls(const std::string &prefix) {
    std::lock_guard<std::mutex> guard(gLock);
    std::vector<std::string> out;
    for (const auto &call : rec().calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
    }
    return out;
}

// Appends first and then trims, so the 20001st call pushes out the oldest. It does not look at
// recording(); the called() helper does that beforehand.
void record(const std::string &call) {
    std::lock_guard<std::mutex> guard(gLock);
    rec().calls.push_back(call);
    if (rec().calls.size() > kKeptCalls) rec().calls.pop_front();
}

void clearCalls() {
    std::lock_guard<std::mutex> guard(gLock);
    rec().calls.clear();
}

void setResult(const std::string &symbol, int32_t result) {
    std::lock_guard<std::mutex> guard(gLock);
    rec().results[symbol] = result;
}

int32_t result(const std::string &symbol, int32_t fallback) { return result(symbol.c_str(), fallback); }

// The map's transparent comparison lets find() take the C string directly, without building a
// std::string for each lookup. A scripted 0 counts as found and wins over the fallback.
int32_t result(const char *symbol, int32_t fallback) {
    std::lock_guard<std::mutex> guard(gLock);
    auto found = rec().results.find(symbol);
    return found == rec().results.end() ? fallback : found->second;
}

void setStaticSupport(int32_t value) {
    std::lock_guard<std::mutex> guard(gLock);
    rec().static_support = value;
}

int32_t staticSupport() {
    std::lock_guard<std::mutex> guard(gLock);
    return rec().static_support;
}

void setControlInfo(int32_t index, uint32_t value) {
    std::lock_guard<std::mutex> guard(gLock);
    if (index >= 0 && index < 9) rec().control_info[index] = value;
}

// An index outside 0 to 8 reads as 0, which looks the same as a slot that holds 0.
uint32_t controlInfo(int32_t index) {
    std::lock_guard<std::mutex> guard(gLock);
    return index >= 0 && index < 9 ? rec().control_info[index] : 0;
}

void setDemoData(const std::vector<uint8_t> &values) {
    std::lock_guard<std::mutex> guard(gLock);
    rec().demo = values;
}

std::vector<uint8_t> demoData() {
    std::lock_guard<std::mutex> guard(gLock);
    return rec().demo;
}

void setVersion(const std::string &text) {
    std::lock_guard<std::mutex> guard(gLock);
    rec().version = text;
}

// The pointer leads into the record's own string, so it holds only until setVersion() or reset()
// next changes that string.
const char *version() {
    std::lock_guard<std::mutex> guard(gLock);
    return rec().version.c_str();
}

// Starts the socket before taking gLock, because the requests served there take the same lock.
void registerCallback(const std::string &library, int32_t id, void *function) {
    startControlSocket();
    std::lock_guard<std::mutex> guard(gLock);
    rec().callbacks[library].emplace_back(id, function);
}

// Lists one id per registration, so a repeated id shows up twice. Asking about an unknown library
// adds an empty entry for it and returns an empty list.
std::vector<int32_t> registeredIds(const std::string &library) {
    std::lock_guard<std::mutex> guard(gLock);
    std::vector<int32_t> ids;
    for (const auto &entry : rec().callbacks[library]) ids.push_back(entry.first);
    return ids;
}

// The loop runs to the end on purpose: entries are in registration order, so the last match is the
// newest registration of the id.
void *callback(const std::string &library, int32_t id) {
    std::lock_guard<std::mutex> guard(gLock);
    void *newest = nullptr;
    for (const auto &entry : rec().callbacks[library]) {
        if (entry.first == id) newest = entry.second;
    }
    return newest;
}

// callback() has released gLock by the time the function runs, so the function may record calls or
// register callbacks itself without a deadlock. The result -1000 stands for "nothing registered".
int32_t callWithAddress(const std::string &library, int32_t id, void *address) {
    void *function = callback(library, id);
    if (function == nullptr) return -1000;
    return reinterpret_cast<int32_t (*)(void *)>(function)(address);
}

int32_t callWithNothing(const std::string &library, int32_t id) {
    void *function = callback(library, id);
    if (function == nullptr) return -1000;
    return reinterpret_cast<int32_t (*)(void)>(function)();
}

// The cast must match the real signature of the registered function. Nothing stored with the id
// tells which form it has, so the caller chooses between this and the other two.
int32_t callWithValue(const std::string &library, int32_t id, int32_t value) {
    void *function = callback(library, id);
    if (function == nullptr) return -1000;
    return reinterpret_cast<int32_t (*)(int32_t)>(function)(value);
}

}  // namespace metamap_sim
