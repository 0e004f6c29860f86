// The system-control stand-in: one client per process, made unreachable on request, and a
// control socket (<runtime>/systemcontrol/<pid>.sock) served from the first getInstance on.
#define LOG_TAG "systemcontrol"

#include <systemcontrol/SystemControlClient.h>
#include <systemcontrol/systemcontrol_control.h>

#include <mutex>
#include <sstream>
#include <string>

#include <log/log.h>
#include <tvhost/control.h>

namespace systemcontrol::control {
namespace {

// Hands out one client object per process, or null while the setting says the service is
// unreachable, and counts how often it was asked. Setting and count share one mutex and are
// changed by tests directly or by socket requests through serve. getInstance starts that socket
// first and then decides under the lock.
struct State {
    std::mutex mutex;
    bool noInstance = false;
    int calls = 0;
};

State& state() {
    static State* s = new State();
    return *s;
}

const char kUsage[] = "usage: no-instance on|off | calls | reset\n";

// Missing words stay empty, so a command without its argument falls through to the usage text. The
// functions called here take the mutex themselves.
std::string serve(const std::string& line) {
    std::istringstream in(line);
    std::string command, word, extra;
    in >> command >> word >> extra;
    if (!extra.empty()) return kUsage;
    if (command == "calls" && word.empty()) return std::to_string(instanceCalls()) + "\n";
    if (command == "reset" && word.empty()) return reset(), "ok\n";
    if (command == "no-instance" && (word == "on" || word == "off")) {
        return setNoInstance(word == "on"), "ok\n";
    }
    return kUsage;
}

void startControlSocket() {
    static tvhost::control::Server* server = new tvhost::control::Server(
            "systemcontrol", [](const tvhost::control::Request& request) { return serve(request.line); });
    server->start();
}

}  // namespace

void setNoInstance(bool none) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().noInstance = none;
}

int instanceCalls() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

void reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().noInstance = false;
    state().calls = 0;
}

}  // namespace systemcontrol::control

SystemControlClient* SystemControlClient::getInstance() {
    // Runs before the setting is looked at, so a process that gets null can still be switched back
    // from outside.
    systemcontrol::control::startControlSocket();
    static SystemControlClient* instance = new SystemControlClient();
    auto& s = systemcontrol::control::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Counted before the check, so calls answered with null count as well.
    ++s.calls;
    if (s.noInstance) {
        ALOGW("system control service not reachable");
        return nullptr;
    }
    return instance;
}
