// The TV HAL stand-in's control socket, <runtime>/zhal/<pid>.sock: lets pqalg_inject in another
// process inject events, set the scene, script answers and read the write record of the HAL
// inside a running daemon. Served from the first callback registration on.
#include "zhal_state.h"

#include <tvhost/control.h>
#include <tvhost/control_args.h>

#include <sstream>

namespace zhal_sim {
namespace {

// Answers one text request line with one text reply. serve() picks a handler by the first word,
// and the handler checks its words before it touches the HAL state shared with the C calls. Events
// go through the delivery queue and are waited for, while scenes and scripts only change what
// later HAL calls answer. A refused request comes back as an error followed by this usage text.
const char kUsage[] =
    "usage: pqalg_inject hal tvinput DEVICE EVENT [WORD...] | hal display WINDOW EVENT [WORD...]\n"
    "       pqalg_inject hal scene NAME | hal scene APL FIRST-LAST:PERCENT...\n"
    "       pqalg_inject hal script CALL RESULT [BYTE...] | hal writes [CALL] | hal clear\n";

std::string refused(const std::string &why) { return "error: " + why + "\n" + kUsage; }

std::string serveEvent(bool tvinput, std::istringstream &in) {
    std::string id, event;
    long long idValue = 0, eventValue = 0;
    std::vector<uint8_t> payload;
    in >> id >> event;
    if (!tvhost::control::parseNumber(id, 0, UINT32_MAX, &idValue) ||
        !tvhost::control::parseNumber(event, 0, UINT32_MAX, &eventValue) || !tvhost::control::readWords(in, &payload)) {
        return refused("bad event");
    }
    auto idWord = static_cast<uint32_t>(idValue);
    auto eventWord = static_cast<uint32_t>(eventValue);
    if (tvinput) {
        injectTvinput(idWord, eventWord, std::move(payload));
    } else {
        injectDisplay(idWord, eventWord, std::move(payload));
    }
    // waitIdle() waits for the whole queue, so the reply also depends on events posted earlier. On
    // a timeout the event is not withdrawn and may still be delivered later.
    return waitIdle() ? "ok\n" : "error: the event was not handled in time\n";
}

// "4-27:100" is bins 4 to 27 with 100 percent of the pixels.
bool parseRange(const std::string &text, SceneRange *range) {
    size_t dash = text.find('-'), colon = text.find(':');
    // Both separators must be present and in this order, or the middle substr below would get a
    // wrong length. For "4-27:100" dash is 1 and colon is 4, giving "4", two characters "27", and
    // "100".
    if (dash == std::string::npos || colon == std::string::npos || dash > colon) return false;
    long long first = 0, last = 0, percent = 0;
    if (!tvhost::control::parseNumber(text.substr(0, dash), 0, 31, &first) ||
        !tvhost::control::parseNumber(text.substr(dash + 1, colon - dash - 1), 0, 31, &last) ||
        !tvhost::control::parseNumber(text.substr(colon + 1), 0, 100, &percent)) {
        return false;
    }
    *range = {uint32_t(first), uint32_t(last), uint32_t(percent)};
    return true;
}

std::string serveScene(std::istringstream &in) {
    std::string first;
    if (!(in >> first)) return refused("a scene needs a name or an APL");
    long long apl = 0;
    // A first word that does not parse as 0 to 255 is tried as a scene name.
    if (!tvhost::control::parseNumber(first, 0, 255, &apl)) {
        std::string rest;
        if (in >> rest) return refused("a named scene takes no more words");
        if (setScene(first)) return "ok\n";
        std::string names;
        for (const std::string &name : sceneNames()) names += " " + name;
        return refused("unknown scene " + first + " (scenes:" + names + ")");
    }
    std::vector<SceneRange> spread;
    std::string token;
    while (in >> token) {
        SceneRange range;
        if (!parseRange(token, &range)) return refused("bad bin range " + token);
        spread.push_back(range);
    }
    // An empty spread is stopped here because setScene() would accept it and answer all-zero bins.
    // setScene() also refuses reversed ranges such as 27-4, which parseRange() lets through. With
    // 4-27:100 each of the 24 bins gets 60000 / 24 = 2500 pixels.
    if (spread.empty() || !setScene(uint32_t(apl), spread)) return refused("bad scene (percentages above 100?)");
    return "ok\n";
}

std::string serveScript(std::istringstream &in) {
    std::string name, resultText;
    in >> name >> resultText;
    Call call;
    long long result = 0;
    std::vector<uint8_t> data;
    // The name is resolved first because call has no value until callByName() succeeds.
    if (!callByName(name, &call)) return refused("unknown call " + name);
    if (!tvhost::control::parseNumber(resultText, INT32_MIN, INT32_MAX, &result) ||
        !tvhost::control::readBytes(in, &data)) {
        return refused("bad script");
    }
    // Writes and reads keep separate queues: a write takes just a result, a read takes a result
    // with data. Repeated requests append, so answers are used in the order they were sent.
    if (isWrite(call)) {
        if (!data.empty()) return refused("a write answers a result only");
        scriptWriteResult(call, int32_t(result));
    } else {
        script(call, int32_t(result), std::move(data));
    }
    return "ok\n";
}

std::string serveWrites(std::istringstream &in) {
    std::string name;
    Call call;
    // Without a name the whole record is listed, and call stays unset and unused.
    bool filtered = static_cast<bool>(in >> name);
    if (filtered && !callByName(name, &call)) return refused("unknown call " + name);
    std::string text;
    for (const Write &w : filtered ? writes(call) : writes()) text += "t=" + std::to_string(w.ms) + "ms " + w.text() + "\n";
    return text;
}

std::string serve(const std::string &line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "tvinput" || command == "display") return serveEvent(command == "tvinput", in);
    if (command == "scene") return serveScene(in);
    if (command == "script") return serveScript(in);
    if (command == "writes") return serveWrites(in);
    if (command == "clear") {
        clearWrites();
        return "ok\n";
    }
    return refused("unknown request: hal " + command);
}

}  // namespace

void startControlSocket() {
    static tvhost::control::Server server("zhal", [](const tvhost::control::Request &request) {
        return serve(request.line);
    });
    // A served process may run for long without anyone clearing its record, so the record is
    // bounded once the socket is up. If start() fails, the limit is left as it was.
    if (server.start()) limitRecord(kServedRecordLimit);
}

}  // namespace zhal_sim
