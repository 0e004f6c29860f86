// The library's functions over the store. Each call is recorded, stays inside for the hold that
// is set, and fills its out-value from the store unless the library was told to leave it.
#include <travine/control.h>
#include <travine/travine.h>

#include <fstream>
#include <ios>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <tvhost/runtime.h>

#include "state.h"

namespace android {
namespace aio {

using travine::detail::Call;
using travine::detail::State;
using travine::detail::Store;
using travine::detail::state;

namespace {

// Answers configuration queries from a store in memory that initFunction loads from a file. Each
// query creates a Call, which records it and notices overlap, waits out the hold without the
// mutex, and then looks up its value under the mutex through answer(). readStoreFile leaves the
// text alone when the file cannot be opened, so initFunction then parses an empty text, while
// rebuildAppPath gives up and keeps the lists it has.
bool readStoreFile(std::string* text) {
    std::ifstream file(tvhost::mapPath(travine::kStoreFile), std::ios::binary);
    if (!file) return false;
    std::stringstream content;
    content << file.rdbuf();
    *text = content.str();
    return true;
}

// Runs `fill` on the store, under the state's mutex, when the library may touch the out-value.
template <typename Out, typename Fill>
int answer(const char* function, Out* out, Fill fill) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (out == nullptr || !s.initialised || s.untouched.count(function) != 0) return -1;
    // The lookups passed in write to *out only once they have found a value, so -1 goes with an
    // unchanged out-value.
    return fill(s.store, out) ? 0 : -1;
}

}  // namespace

// The store is in place, the socket started and the hold waited out before anything is thrown, so
// a store that asks for an exception still leaves the library initialised and reachable. An
// unreadable file gives -1 but counts as initialised too.
int initFunction() {
    Call call("initFunction()");
    std::string text;
    const bool readable = readStoreFile(&text);
    Store store = travine::detail::parse(text);
    // Copied out now because the store is moved into the shared state before the throw is decided.
    const std::string throwKind = store.initThrowKind;
    const std::string throwText = store.initThrowText;
    {
        // The lock must end with this block: call.hold() below takes the same mutex.
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (store.hasHold) s.hold = store.hold;
        s.store = std::move(store);
        s.initialised = true;
    }
    travine::detail::startControlSocket();
    call.hold();
    if (throwKind == "length_error") throw std::length_error(throwText);
    if (throwKind == "ios_failure") throw std::ios_base::failure(throwText);
    return readable ? 0 : -1;
}

int getCustPathList(int type, std::vector<std::string>* pathList) {
    Call call("getCustPathList(" + std::to_string(type) + ")");
    call.hold();
    return answer("getCustPathList", pathList, [&](const Store& store, std::vector<std::string>* out) {
        auto found = store.custPaths.find(type);
        if (found == store.custPaths.end()) return false;
        *out = found->second;
        return true;
    });
}

int getAppPathList(int type, std::vector<PackageEntry>* appPathList) {
    Call call("getAppPathList(" + std::to_string(type) + ")");
    call.hold();
    return answer("getAppPathList", appPathList, [&](const Store& store, std::vector<PackageEntry>* out) {
        auto found = store.appPaths.find(type);
        if (found == store.appPaths.end()) return false;
        *out = found->second;
        return true;
    });
}

// Reads and parses without the mutex, then replaces only the app paths. Versions and other entries
// added at run time survive; app entries that are not in the file are lost.
int rebuildAppPath() {
    Call call("rebuildAppPath()");
    call.hold();
    std::string text;
    if (!readStoreFile(&text)) return -1;
    Store read = travine::detail::parse(text);
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.initialised) return -1;
    s.store.appPaths = std::move(read.appPaths);
    return 0;
}

int getConfigVer(int type, std::string* version) {
    Call call("getConfigVer(" + std::to_string(type) + ")");
    call.hold();
    return answer("getConfigVer", version, [&](const Store& store, std::string* out) {
        auto found = store.versions.find(type);
        if (found == store.versions.end()) return false;
        *out = found->second;
        return true;
    });
}

int isCfgCompatible(const std::string& cfg, bool* compatible) {
    Call call("isCfgCompatible(" + cfg + ")");
    call.hold();
    // An unknown text is an answer, not a failure: the call returns 0 with *compatible false.
    return answer("isCfgCompatible", compatible, [&](const Store& store, bool* out) {
        *out = store.compatible.count(cfg) != 0;
        return true;
    });
}

int getComponentAbilityAssert(std::string* ability) {
    Call call("getComponentAbilityAssert()");
    call.hold();
    return answer("getComponentAbilityAssert", ability, [&](const Store& store, std::string* out) {
        // The flag tells a store without an ability line from one whose text is empty.
        if (!store.hasAbility) return false;
        *out = store.ability;
        return true;
    });
}

namespace travine {
namespace detail {

State& state() {
    // Never destroyed: binder threads may still call in while the process exits.
    static State* const instance = new State;
    return *instance;
}

// These must match the names the functions pass to answer(), since that is where the untouched set
// is consulted. initFunction and rebuildAppPath have no out-value and are left out.
bool isOutValueFunction(const std::string& name) {
    static const std::set<std::string> kNames = {"getCustPathList", "getAppPathList", "getConfigVer",
                                                 "isCfgCompatible", "getComponentAbilityAssert"};
    return kNames.count(name) != 0;
}

Call::Call(std::string text) {
    State& s = state();
    // fetch_add gives the count before this call: 0 for a lone call, 1 or more when another is
    // still inside.
    if (s.inside.fetch_add(1) > 0) s.overlapped = true;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.push_back(std::move(text));
}

// Also runs when initFunction throws, so the count of calls inside stays right.
Call::~Call() {
    state().inside.fetch_sub(1);
}

// Copies the hold under the mutex and sleeps without it; sleeping with it would block other calls
// and the control requests for the whole time.
void Call::hold() {
    std::chrono::milliseconds hold;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        hold = s.hold;
    }
    if (hold.count() > 0) std::this_thread::sleep_for(hold);
}

}  // namespace detail
}  // namespace travine
}  // namespace aio
}  // namespace android
