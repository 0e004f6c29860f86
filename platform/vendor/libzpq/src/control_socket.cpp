// The stand-in's control socket: lets a tool in another process inject events into, script and
// read the call record of the library inside a running service. One request line per connection.
#include <sstream>

#include <tvhost/control.h>

#include "recorder.h"
#include "zpq/control.h"

namespace zpq::control {
std::string socketPath(int pid) { return tvhost::control::socketPath("zpq", pid); }
}  // namespace zpq::control

namespace zpq::detail {
namespace {

bool parseSource(const std::string& name, control::Source* source) {
    if (name == "display") *source = control::Source::Display;
    else if (name == "pq") *source = control::Source::Pq;
    else if (name == "ddc") *source = control::Source::Ddc;
    else return false;
    return true;
}

const char kUsage[] =
    "usage: event display|pq|ddc WINDOW KIND [WORD...] | calls | script TARGET [VALUE] | "
    "fail TARGET | clear\n";

// Runs one request and returns the reply text.
std::string serve(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "event") {
        std::string sourceName;
        control::Source source;
        int window = 0, kind = 0;
        if (!(in >> sourceName >> window >> kind) || !parseSource(sourceName, &source)) {
            return kUsage;
        }
        std::vector<int32_t> words;
        long long word;
        while (in >> word) words.push_back(static_cast<int32_t>(word));
        if (!in.eof()) return kUsage;  // a word that is not a number
        control::injectWords(source, window, kind, words);
        return control::drainEvents() ? "ok\n" : "error: events not delivered\n";
    }
    if (command == "calls") {
        std::string text;
        for (const std::string& call : control::calls()) text += call + "\n";
        return text;
    }
    if (command == "clear") {
        // The record and the scripts; what the library keeps stays.
        control::clearCalls();
        control::clearScripts();
        return "ok\n";
    }
    if (command == "script" || command == "fail") {
        std::string target, value;
        in >> target;
        std::getline(in >> std::ws, value);
        if (target.empty()) return kUsage;
        if (command == "fail") {
            control::scriptFailure(target);
        } else {
            control::scriptResult(target, value);
        }
        return "ok\n";
    }
    return kUsage;
}

}  // namespace

void startControlSocket() {
    static tvhost::control::Server server("zpq", [](const tvhost::control::Request& request) {
        return serve(request.line);
    });
    server.start();
}

}  // namespace zpq::detail
