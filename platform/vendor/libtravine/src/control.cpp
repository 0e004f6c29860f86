// The stand-in's test API and its control socket, through which `travinectl` reaches the library
// inside a running service.
#include <travine/control.h>

#include <sstream>

#include <tvhost/control.h>

#include "state.h"

namespace android {
namespace aio {
namespace travine {

using detail::State;
using detail::state;

// Lets tests and socket requests change the configuration store, the hold and the call record that
// the library's functions work with. Socket requests go through serve, which mostly calls the same
// public functions as the tests; these lock the shared state themselves, so serve must not hold
// the mutex around them. fill parses before locking and then replaces the whole store, while
// addStoreLine edits the store in place. Text without a hold entry leaves the current hold as it
// was.
void fill(const std::string& text) {
    detail::Store store = detail::parse(text);
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (store.hasHold) s.hold = store.hold;
    s.store = std::move(store);
    s.initialised = true;
}

bool addStoreLine(const std::string& line) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!detail::applyLine(line, &s.store)) return false;
    if (s.store.hasHold) s.hold = s.store.hold;
    return true;
}

// Names add up over several calls until "" clears them all. A refused name changes nothing.
bool leaveUntouched(const std::string& function) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (function.empty()) {
        s.untouched.clear();
        return true;
    }
    if (!detail::isOutValueFunction(function)) return false;
    s.untouched.insert(function);
    return true;
}

// A call that has already copied the old hold sleeps it out; the new one applies to calls that
// read it later.
void setHold(std::chrono::milliseconds hold) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hold = hold;
}

std::vector<std::string> calls() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

bool overlapped() {
    return state().overlapped.load();
}

// The count of calls now inside is left alone, because each of them will still subtract itself on
// leaving.
void clearCalls() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    s.overlapped = false;
}

void reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.store = detail::Store();
    s.initialised = false;
    s.hold = std::chrono::milliseconds(0);
    s.untouched.clear();
    s.calls.clear();
    s.overlapped = false;
}

std::string socketPath(int pid) {
    return tvhost::control::socketPath("travine", pid);
}

namespace detail {

namespace {

const char kUsage[] =
    "usage: calls | overlap | clear | hold MS | untouched FUNCTION|none | store LINE | empty\n";

std::string serve(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::string rest;
    // Takes the rest of the line with its inner blanks, so "store version 3 a b" passes "version 3
    // a b" on as one entry.
    std::getline(in >> std::ws, rest);
    if (command == "calls" && rest.empty()) {
        std::string text;
        for (const std::string& call : calls()) text += call + "\n";
        return text;
    }
    if (command == "overlap" && rest.empty()) return overlapped() ? "yes\n" : "no\n";
    if (command == "clear" && rest.empty()) {
        clearCalls();
        return "ok\n";
    }
    if (command == "hold") {
        char* end = nullptr;
        // A missing number becomes -1, so the first test below refuses it before *end is read; end
        // is still null in that case.
        long milliseconds = rest.empty() ? -1 : strtol(rest.c_str(), &end, 10);
        if (milliseconds < 0 || milliseconds > 60000 || *end != '\0') return kUsage;
        setHold(std::chrono::milliseconds(milliseconds));
        return "ok\n";
    }
    if (command == "untouched" && !rest.empty()) {
        return leaveUntouched(rest == "none" ? "" : rest) ? "ok\n" : kUsage;
    }
    if (command == "store" && !rest.empty()) {
        return addStoreLine(rest) ? "ok\n" : "error: not a store entry: " + rest + "\n";
    }
    if (command == "empty" && rest.empty()) {
        // Narrower than reset(): the library stays initialised and keeps its hold and record.
        // Lookups by type then give -1, while isCfgCompatible still returns 0 with false.
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.store = Store();
        return "ok\n";
    }
    return kUsage;
}

}  // namespace

void startControlSocket() {
    static tvhost::control::Server* server = new tvhost::control::Server(
        "travine", [](const tvhost::control::Request& request) { return serve(request.line); });
    server->start();
}

}  // namespace detail
}  // namespace travine
}  // namespace aio
}  // namespace android
