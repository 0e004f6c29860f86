// The control requests of the simulated nodes, served on <runtime>/devices/<pid>.sock for
// devicectl (tools/devicectl.cpp lists them).
#include <tvhost/oscalls/sim/simulated_os.h>

#include <cstdlib>
#include <sstream>

namespace tvhost::os::sim {
namespace {

// Turns one line of text into an operation on the simulated nodes and returns the reply as text.
// The line is split into words; the first picks the command, and for node commands the second is
// the fixed path used to look the node up. Commands that script answers or failures go to helpers
// that check their words before touching the node, so a malformed request changes nothing. Replies
// are the requested lines, "ok", an "error:" line, or this usage text when the words don't fit.
constexpr const char kUsage[] =
        "usage: nodes | calls PATH | clear PATH | input PATH HEX | state PATH |\n"
        "       answer PATH REQUEST HEX | answer PATH REQUEST errno N |\n"
        "       fail PATH open|close|ioctl|poll|read|write ERRNO | fail PATH ioctl REQUEST ERRNO |\n"
        "       fail PATH none | sleeps | skip-sleeps on|off\n";

bool parseNumber(const std::string& text, unsigned long* value) {
    // strtoul would accept a minus sign and wrap, turning "-1" into the largest value, so it is
    // refused here. Base 0 lets a request be written as 0x10 (16), 020 (16) or 16.
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    *value = std::strtoul(text.c_str(), &end, 0);
    // Parsing must have reached the end of the text, so "12x" is refused.
    return *end == '\0';
}

bool parseKind(const std::string& text, Call::Kind* kind) {
    // Comparing with kindName() keeps the words accepted here the same as those describe() prints.
    for (Call::Kind k : {Call::Open, Call::Close, Call::Ioctl, Call::Poll, Call::Read, Call::Write}) {
        if (text == kindName(k)) {
            *kind = k;
            return true;
        }
    }
    return false;
}

// The words after the first `skip`, joined by single spaces.
std::string joinedFrom(const std::vector<std::string>& words, size_t skip) {
    // Hex may be typed in several words: for input PATH 0f 36 and a skip of 2 this gives "0f 36",
    // which parseHex() reads as two bytes.
    std::string text;
    for (size_t i = skip; i < words.size(); ++i) text += (i > skip ? " " : "") + words[i];
    return text;
}

std::string serveFail(SimulatedNode& node, const std::vector<std::string>& words) {
    Call::Kind kind;
    unsigned long request = 0;
    unsigned long error = 0;
    if (words.size() == 3 && words[2] == "none") {
        node.clearFailures();
    } else if (words.size() == 4 && parseKind(words[2], &kind) && parseNumber(words[3], &error) &&
               error > 0) {
        // Four words fail a whole kind of call. With "ioctl" this covers every request, while the
        // five-word form below names a single one.
        node.fail(kind, static_cast<int>(error));
    } else if (words.size() == 5 && words[2] == "ioctl" && parseNumber(words[3], &request) &&
               parseNumber(words[4], &error) && error > 0) {
        node.failRequest(request, static_cast<int>(error));
    } else {
        return kUsage;
    }
    return "ok\n";
}

std::string serveAnswer(SimulatedNode& node, const std::vector<std::string>& words) {
    unsigned long request = 0;
    if (words.size() < 4 || !parseNumber(words[2], &request)) return kUsage;
    unsigned long error = 0;
    // Tested before the hex is parsed; "errno" has letters that are not hex digits, so it cannot
    // be mistaken for data.
    if (words[3] == "errno") {
        if (words.size() != 5 || !parseNumber(words[4], &error) || error == 0) return kUsage;
        node.answer(request, Answer::failure(static_cast<int>(error)));
        return "ok\n";
    }
    Answer answer;
    // The result stays 0, so scripted data always goes with a successful ioctl.
    if (!parseHex(joinedFrom(words, 3), &answer.bytes)) return kUsage;
    node.answer(request, answer);
    return "ok\n";
}

}  // namespace

std::string SimulatedOs::control(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    // Words split at whitespace and there is no quoting, so a path with a space in it cannot be
    // named.
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) return kUsage;
    const std::string& command = words[0];
    if (command == "nodes" && words.size() == 1) {
        // Held over both maps while openDescriptors() takes the node's own mutex. Code that holds
        // a node's mutex must therefore not wait for this one, or the two could deadlock.
        std::lock_guard<std::mutex> lock(mMutex);
        std::string text;
        for (const auto& [mapped, node] : mNodes) {
            text += mFixedPaths[mapped] + " " + std::to_string(node->openDescriptors()) + "\n";
        }
        return text;
    }
    if (command == "sleeps" && words.size() == 1) {
        std::string text;
        for (auto sleep : sleeps()) text += std::to_string(sleep.count()) + "\n";
        return text;
    }
    if (command == "skip-sleeps" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        skipSleeps(words[1] == "on");
        return "ok\n";
    }
    if (words.size() < 2) return kUsage;
    // The shared pointer keeps the node alive until the reply is made, even if it is unplugged
    // meanwhile.
    std::shared_ptr<SimulatedNode> target = node(words[1]);
    const bool known = command == "calls" || command == "clear" || command == "input" ||
                       command == "state" || command == "answer" || command == "fail";
    // An unknown command gets the usage text even when its path is wrong too; the missing node is
    // reported only for commands that exist.
    if (!known) return kUsage;
    if (target == nullptr) return "error: no simulated node at " + words[1] + "\n";
    if (command == "calls" && words.size() == 2) {
        std::string text;
        for (const Call& call : target->calls()) text += describe(call) + "\n";
        return text;
    }
    if (command == "clear" && words.size() == 2) {
        target->clearCalls();
        return "ok\n";
    }
    if (command == "state" && words.size() == 2) return target->state();
    if (command == "input" && words.size() >= 3) {
        std::vector<uint8_t> bytes;
        if (!parseHex(joinedFrom(words, 2), &bytes)) return kUsage;
        // One descriptor that took the message is enough for "ok".
        return target->queueInput(bytes) ? "ok\n" : "error: " + words[1] + " is not open\n";
    }
    if (command == "answer") return serveAnswer(*target, words);
    if (command == "fail") return serveFail(*target, words);
    // Reached by a known command with the wrong number of words, such as "calls PATH extra".
    return kUsage;
}

}  // namespace tvhost::os::sim
