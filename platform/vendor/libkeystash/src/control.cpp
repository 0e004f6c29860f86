// The stand-in's state and its control surface: the script, the record, the kept blobs, and the
// control socket (<runtime>/keystash/<pid>.sock) served from the first call on.
#include <keystash/control.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <tvhost/control.h>

#include "state.h"

namespace keystash {
namespace detail {

State& state() {
    // Never destroyed: a thread may still call the library while the process exits.
    static State* s = new State();
    return *s;
}

bool isFunction(const std::string& name) {
    for (const char* known : {"key_provision_store", "key_provision_query", "key_provision_query_v2",
                              "key_provision_checksum", "key_provision_calc_checksum"}) {
        if (name == known) return true;
    }
    return false;
}

bool scripted(const State& s, const std::string& function, int64_t type, Answer* answer) {
    for (int64_t key : {type, kAnyType}) {
        auto it = s.answers.find({function, key});
        if (it != s.answers.end()) {
            *answer = it->second;
            return true;
        }
    }
    return false;
}

namespace {

constexpr const char kUsage[] =
        "usage: calls | clear | blobs | reset |\n"
        "       script FUNCTION TYPE|any RESULT [OUT]   (OUT: a number, or hex bytes for\n"
        "                                                key_provision_calc_checksum)\n";

bool parseInt(const std::string& text, int64_t* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 0);
    return *end == '\0';
}

bool parseHex(const std::string& text, std::vector<uint8_t>* bytes) {
    if (text.size() % 2 != 0) return false;
    bytes->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const unsigned long byte = std::strtoul(pair.c_str(), &end, 16);
        if (*end != '\0' || pair.find_first_of("+- x") != std::string::npos) return false;
        bytes->push_back(static_cast<uint8_t>(byte));
    }
    return true;
}

std::string serveScript(const std::vector<std::string>& words) {
    if (words.size() < 4 || words.size() > 5 || !isFunction(words[1])) return kUsage;
    int64_t type = kAnyType;
    if (words[2] != "any" && (!parseInt(words[2], &type) || type < 0)) return kUsage;
    int64_t result = 0;
    if (!parseInt(words[3], &result)) return kUsage;
    Answer answer;
    answer.result = static_cast<int>(result);
    if (words.size() == 5) {
        answer.writesOut = true;
        const bool parsed = words[1] == "key_provision_calc_checksum"
                                    ? parseHex(words[4], &answer.outBytes)
                                    : parseInt(words[4], &answer.out);
        if (!parsed) return kUsage;
    }
    script(words[1], type, answer);
    return "ok\n";
}

std::string serve(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) return kUsage;
    if (words[0] == "script") return serveScript(words);
    if (words.size() != 1) return kUsage;
    if (words[0] == "calls") {
        std::string text;
        for (const Call& call : calls()) text += describe(call) + "\n";
        return text;
    }
    if (words[0] == "blobs") {
        std::string text;
        for (const auto& blob : blobs()) text += std::to_string(blob.size()) + " " + hexOf(blob) + "\n";
        return text;
    }
    if (words[0] == "clear") return clearCalls(), "ok\n";
    if (words[0] == "reset") return reset(), "ok\n";
    return kUsage;
}

}  // namespace

void startControlSocket() {
    static tvhost::control::Server* server = new tvhost::control::Server(
            "keystash", [](const tvhost::control::Request& request) { return serve(request.line); });
    server->start();
}

}  // namespace detail

std::string hexOf(const std::vector<uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (uint8_t byte : bytes) {
        snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

std::string describe(const Call& call) {
    std::string line = call.function + "(";
    // The integers before the text and the bytes, in the order the function takes them.
    for (size_t i = 0; i < call.ints.size(); ++i) line += (i > 0 ? ", " : "") + std::to_string(call.ints[i]);
    if (!call.text.empty()) line += ", \"" + call.text + "\"";
    if (!call.bytes.empty()) line += ", [" + hexOf(call.bytes) + "]";
    if (call.outGiven) line += ", out";
    return line + ") -> " + std::to_string(call.result);
}

bool script(const std::string& function, int64_t type, const Answer& answer) {
    if (!detail::isFunction(function)) return false;
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers[{function, type}] = answer;
    return true;
}

std::vector<Call> calls() {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

void clearCalls() {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
}

std::vector<std::vector<uint8_t>> blobs() {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.blobs;
}

void reset() {
    detail::State& s = detail::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.clear();
    s.calls.clear();
    s.blobs.clear();
}

}  // namespace keystash
