// The stand-in's state: what the store holds, the test knobs, and the record of calls with its
// overlap flag. Everything here is guarded by one internal mutex that is never held across a
// call's stay inside the library, so overlapping callers really do overlap.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <android/aio/PackageEntry.h>

namespace android {
namespace aio {
namespace travine {
namespace detail {

struct Store {
    std::map<int, std::vector<std::string>> custPaths;
    std::map<int, std::vector<PackageEntry>> appPaths;
    std::map<int, std::string> versions;
    std::set<std::string> compatible;
    bool hasAbility = false;
    std::string ability;
    bool hasHold = false;
    std::chrono::milliseconds hold{0};
    std::string initThrowKind;  // "length_error", "ios_failure" or ""
    std::string initThrowText;
};

// Applies one store line; false when it is no entry (blank, comment, unknown or malformed).
bool applyLine(const std::string& line, Store* store);
Store parse(const std::string& text);

struct State {
    std::mutex mutex;
    Store store;
    bool initialised = false;
    std::chrono::milliseconds hold{0};
    std::set<std::string> untouched;
    std::vector<std::string> calls;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
};

State& state();

// The function names whose out-value can be left untouched.
bool isOutValueFunction(const std::string& name);

// One call's stay inside the library: recorded at entry, counted while it lasts.
class Call {
  public:
    explicit Call(std::string text);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Stays inside for the hold currently set.
    void hold();
};

void startControlSocket();

}  // namespace detail
}  // namespace travine
}  // namespace aio
}  // namespace android
