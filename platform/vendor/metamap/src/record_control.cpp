// The mapping stand-ins' control socket, <runtime>/metamap/<pid>.sock: lets pqalg_inject in
// another process read the call record, script answers and what the libraries report, and call a
// callback the daemon registered, inside a running daemon. Served from the first callback
// registration on.
#include "record_control.h"

#include "metamap/record.h"

#include <tvhost/control.h>
#include <tvhost/control_args.h>

#include <climits>
#include <sstream>

namespace metamap_sim {
namespace {

const char kUsage[] =
    "usage: pqalg_inject map calls [PREFIX] | map clear | map result SYMBOL VALUE\n"
    "       pqalg_inject map support VALUE | map control INDEX VALUE | map demo [BYTE...]\n"
    "       pqalg_inject map callbacks LIBRARY | map call LIBRARY ID value N|null|none\n";

// The "error: " prefix marks a failed request for the reader of the reply, and the usage follows
// for requests that were malformed.
std::string refused(const std::string &why) { return "error: " + why + "\n" + kUsage; }

// Fails on a missing word as well as on one that parseNumber rejects for the given bounds. The
// long long carries both the int32_t and the uint32_t ranges that callers ask for.
bool readInt(std::istringstream &in, long long low, long long high, long long *value) {
    std::string word;
    return static_cast<bool>(in >> word) && tvhost::control::parseNumber(word, low, high, value);
}

// Takes a word off the stream to find out, so it belongs after the last expected argument; a word
// it finds is lost.
bool atEnd(std::istringstream &in) {
    std::string more;
    return !(in >> more);
}

// With no prefix given the read fails and leaves the string empty, which selects each recorded
// call. An empty record gives an empty reply.
std::string serveCalls(std::istringstream &in) {
    std::string prefix;
    in >> prefix;
    if (!atEnd(in)) return refused("calls takes one prefix at most");
    std::string text;
    for (const std::string &call : calls(prefix)) text += call + "\n";
    return text;
}

std::string serveCall(std::istringstream &in) {
    std::string library, form;
    long long id = 0;
    if (!(in >> library) || !readInt(in, INT32_MIN, INT32_MAX, &id) || !(in >> form)) {
        return refused("call needs LIBRARY ID and a form");
    }
    int32_t answer = 0;
    // The form is compared before atEnd() runs. In the other order atEnd() would swallow the
    // number that follows "value". An extra word after "null" or "none" ends in the refusal below.
    if (form == "null" && atEnd(in)) {
        answer = callWithAddress(library, int32_t(id), nullptr);
    } else if (form == "none" && atEnd(in)) {
        answer = callWithNothing(library, int32_t(id));
    } else if (form == "value") {
        long long value = 0;
        if (!readInt(in, INT32_MIN, INT32_MAX, &value) || !atEnd(in)) return refused("value needs one number");
        answer = callWithValue(library, int32_t(id), int32_t(value));
    } else {
        return refused("unknown call form " + form);
    }
    // The request was well formed here, so the reply names the missing callback and leaves out the
    // usage.
    if (answer == -1000) return "error: no callback " + std::to_string(id) + " registered by " + library + "\n";
    return std::to_string(answer) + "\n";
}

// The first word picks the branch. Each branch parses its whole line before it changes the record
// or calls anything, so a refused request leaves the state as it was. "clear" with an extra word
// falls through to the unknown request at the end.
std::string serve(const std::string &line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    long long value = 0, index = 0;
    if (command == "calls") return serveCalls(in);
    if (command == "call") return serveCall(in);
    if (command == "clear" && atEnd(in)) {
        clearCalls();
        return "ok\n";
    }
    if (command == "result") {
        std::string symbol;
        if (!(in >> symbol) || !readInt(in, INT32_MIN, INT32_MAX, &value) || !atEnd(in)) {
            return refused("result needs SYMBOL VALUE");
        }
        setResult(symbol, int32_t(value));
        return "ok\n";
    }
    if (command == "support") {
        if (!readInt(in, INT32_MIN, INT32_MAX, &value) || !atEnd(in)) return refused("support needs one number");
        setStaticSupport(int32_t(value));
        return "ok\n";
    }
    if (command == "control") {
        // The bounds 0 to 8 match the nine control slots. Without this check setControlInfo()
        // would silently ignore a wrong index and the sender would still read "ok".
        if (!readInt(in, 0, 8, &index) || !readInt(in, 0, UINT32_MAX, &value) || !atEnd(in)) {
            return refused("control needs INDEX (0..8) VALUE");
        }
        setControlInfo(int32_t(index), uint32_t(value));
        return "ok\n";
    }
    if (command == "demo") {
        std::vector<uint8_t> bytes;
        if (!tvhost::control::readBytes(in, &bytes)) return refused("demo takes bytes 0..255");
        setDemoData(bytes);
        return "ok\n";
    }
    if (command == "callbacks") {
        std::string library;
        if (!(in >> library) || !atEnd(in)) return refused("callbacks needs one LIBRARY");
        std::string text;
        // The space goes in front of each id but the first, so ids 5, 2 and 3 give "5 2 3". With
        // nothing registered the reply is a bare newline.
        for (int32_t id : registeredIds(library)) text += (text.empty() ? "" : " ") + std::to_string(id);
        return text + "\n";
    }
    return refused("unknown request: map " + command);
}

}  // namespace

// The static server is constructed once, even when several threads register their first callbacks
// together, and lives until the process ends. Its handler needs only the text line of a request.
void startControlSocket() {
    static tvhost::control::Server server("metamap", [](const tvhost::control::Request &request) {
        return serve(request.line);
    });
    server.start();
}

}  // namespace metamap_sim
