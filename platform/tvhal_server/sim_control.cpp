// Both ends of the simulated server's control requests, over the platform's control socket.
#define LOG_TAG "tvhal_server"

#include "sim_control.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <log/log.h>
#include <tvhost/control.h>
#include <tvhost/control_args.h>

namespace tvhal_sim {

using ::android::BAD_VALUE;
using ::android::DEAD_OBJECT;
using ::android::OK;
using ::android::status_t;
using ::android::UNKNOWN_ERROR;

namespace {

// SimControl::call recognises a refused request by the prefix "usage:", so this text and the
// message built in serveReply must both keep starting with it.
constexpr const char kUsage[] =
        "usage: event TYPE [INTS [STRINGS]] | journal | clear-journal | script CODE VALUE |\n"
        "       reply CODE RESULTS | reply 320 COMMAND RESULTS | clear-scripts |\n"
        "       wakeup-mode MODE | env NAME [VALUE] | hold CODE | release | held | sysfs PATH [VALUE] |\n"
        "       die\n";

// Base 0 accepts decimal, 0x hex and octal with a leading 0, so 27, 0x1b and 033 all give 27. The
// whole text has to be used up, so "27x" is refused, although *value may already have been
// overwritten by then.
bool parseInt(const std::string& text, long long* value) {
    // strtoll on an empty text stops at once on the terminating null, which the check at the end
    // would take for a complete number 0.
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtoll(text.c_str(), &end, 0);
    return *end == '\0';
}

// The rest of `line` after its first `words` space-separated words.
std::string restAfter(const std::string& line, size_t words) {
    // For "reply 68 0, [1 2], 2" and two words, `at` moves from 0 to 6 and then to 9, leaving "0,
    // [1 2], 2". Cutting the line itself, not rejoining split words, keeps the inner spaces as
    // they were sent. A line with too few words ends in npos and gives an empty string.
    size_t at = 0;
    for (size_t i = 0; i < words && at != std::string::npos; ++i) {
        at = line.find(' ', at);
        if (at != std::string::npos) ++at;
    }
    return at == std::string::npos ? std::string() : line.substr(at);
}

std::string serveEvent(TvhalServerSim& sim, const std::vector<std::string>& words) {
    long long type = 0;
    // The command is words[0], so two to four words mean a type with optional integers and
    // strings.
    if (words.size() < 2 || words.size() > 4 || !parseInt(words[1], &type)) return kUsage;
    std::vector<int32_t> ints;
    for (const std::string& part : tvhost::control::splitFields(words.size() > 2 ? words[2] : "", ',')) {
        long long value = 0;
        // One bad integer refuses the whole request before emitEvent runs, so no callback receives
        // a shortened list.
        if (!parseInt(part, &value)) return kUsage;
        ints.push_back(static_cast<int32_t>(value));
    }
    std::vector<hidl_string> strings;
    for (const std::string& part : tvhost::control::splitFields(words.size() > 3 ? words[3] : "", ',')) strings.emplace_back(part);
    const size_t delivered = sim.emitEvent(static_cast<int32_t>(type), hidl_vec<int32_t>(ints),
                                           hidl_vec<hidl_string>(strings));
    // SimControl::emitEvent reads the count at a fixed offset in this sentence, so the text in
    // front of it and that offset have to change together.
    return "delivered to " + std::to_string(delivered) + " callback(s)\n";
}

std::string serveReply(TvhalServerSim& sim, const std::vector<std::string>& words,
                       const std::string& line) {
    long long code = 0;
    if (words.size() < 3 || !parseInt(words[1], &code)) return kUsage;
    std::string error;
    bool ok;
    // Replies for code 320 are kept per command, so their results start one word later: in "reply
    // 320 5 0, [1 2]" the command is 5 and the results are "0, [1 2]".
    if (code == 320) {
        long long command = 0;
        if (words.size() < 4 || !parseInt(words[2], &command)) return kUsage;
        ok = sim.scriptTransactReply(static_cast<int32_t>(command), restAfter(line, 3), &error);
    } else {
        ok = sim.scriptReply(static_cast<uint32_t>(code), restAfter(line, 2), &error);
    }
    return ok ? "ok\n" : "usage: reply " + std::to_string(code) + ": " + error + "\n";
}

// env NAME: the boot-environment variable's value; env NAME VALUE sets it (the rest of the line).
std::string serveEnv(TvhalServerSim& sim, const std::vector<std::string>& words, const std::string& line) {
    // mEnv is reached directly here and not through a method of sim, so this lock has to cover
    // both the write and the lookup. The value is copied into the reply while the lock is still
    // held.
    std::lock_guard<std::mutex> lock(sim.mMutex);
    if (words.size() > 2) {
        sim.mEnv[words[1]] = restAfter(line, 2);
        return "ok\n";
    }
    // Looking up with find keeps a query for an unknown name from adding it, as operator[] would.
    // serveControl has already checked that words[1] exists and is not empty.
    auto it = sim.mEnv.find(words[1]);
    if (it == sim.mEnv.end()) return "error: no environment variable " + words[1] + "\n";
    return it->second + "\n";
}

}  // namespace

// parseJournalLine reads this form back, so the two change together. A void operation has an empty
// answer and its line still ends in ") -> " with the trailing space.
std::string journalLine(const JournalEntry& entry) {
    return std::to_string(entry.code) + " " + entry.name + "(" + entry.arguments + ") -> " +
           entry.answer;
}

// In "27 setVRRMode(1) -> 1" the space is at 2 and the parenthesis at 13, which gives the name; ")
// -> " matches at 15, so the arguments are "1" and the answer starts at 20. *entry is written only
// on success.
bool parseJournalLine(const std::string& line, JournalEntry* entry) {
    const size_t space = line.find(' ');
    const size_t open = line.find('(');
    long long code = 0;
    if (space == std::string::npos || open == std::string::npos || open < space ||
        !parseInt(line.substr(0, space), &code)) {
        return false;
    }
    // The argument text ends at the first ") -> " outside a quoted string.
    bool quoted = false;
    for (size_t i = open + 1; i < line.size(); ++i) {
        // Skipping the character after a backslash keeps an escaped quote from ending the string,
        // so a ") -> " inside a string argument is not mistaken for the end of the arguments.
        if (quoted && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && line.compare(i, 5, ") -> ") == 0) {
            entry->code = static_cast<uint32_t>(code);
            entry->name = line.substr(space + 1, open - space - 1);
            entry->arguments = line.substr(open + 1, i - open - 1);
            entry->answer = line.substr(i + 5);
            return true;
        }
    }
    return false;
}

// Apart from event and reply, whose helpers check their own words, a command's name and word count
// are tested in one condition. A wrong count therefore matches no branch and falls through to the
// usage text at the end.
std::string serveControl(TvhalServerSim& sim, const std::string& line) {
    const std::vector<std::string> words = tvhost::control::splitFields(line, ' ');
    const std::string command = words.empty() ? "" : words[0];
    long long value = 0;
    if (command == "event") return serveEvent(sim, words);
    if (command == "journal" && words.size() == 1) {
        std::string text;
        // One newline per entry is what SimControl::readJournal splits on; an empty journal gives
        // an empty reply, which call reports as OK.
        for (const JournalEntry& entry : sim.journal()) text += journalLine(entry) + "\n";
        return text;
    }
    if (command == "clear-journal" && words.size() == 1) {
        sim.clearJournal();
        return "ok\n";
    }
    if (command == "script" && words.size() == 3) {
        long long code = 0;
        if (!parseInt(words[1], &code) || !parseInt(words[2], &value)) return kUsage;
        sim.script(static_cast<uint32_t>(code), static_cast<int32_t>(value));
        return "ok\n";
    }
    if (command == "reply") return serveReply(sim, words, line);
    if (command == "clear-scripts" && words.size() == 1) {
        sim.clearScripts();
        return "ok\n";
    }
    if (command == "wakeup-mode" && words.size() == 2 && parseInt(words[1], &value)) {
        sim.setWakeUpMode(static_cast<int32_t>(value));
        return "ok\n";
    }
    // There is no upper limit on the words here or for sysfs, because a value may contain spaces
    // and is taken as the rest of the line.
    if (command == "env" && words.size() >= 2 && !words[1].empty()) return serveEnv(sim, words, line);
    // Zero and negative codes are refused before the cast, which would turn -1 into 4294967295.
    if (command == "hold" && words.size() == 2 && parseInt(words[1], &value) && value > 0) {
        sim.hold(static_cast<uint32_t>(value));
        return "ok\n";
    }
    if (command == "release" && words.size() == 1) {
        sim.release();
        return "ok\n";
    }
    if (command == "held" && words.size() == 1) return std::to_string(sim.held()) + "\n";
    if (command == "sysfs" && words.size() >= 2 && !words[1].empty()) {
        if (words.size() > 2) {
            sim.setSysfs(words[1], restAfter(line, 2));
            return "ok\n";
        }
        // This string hides the integer `value` declared at the top of the function.
        std::string value;
        if (!sim.sysfs(words[1], &value)) return "error: no sysfs node " + words[1] + "\n";
        return value + "\n";
    }
    if (command == "die" && words.size() == 1) {
        ALOGI("told to die");
        // SIGKILL cannot be caught, so no destructor or exit handler runs and clients see the
        // server vanish as it would in a crash.
        kill(getpid(), SIGKILL);
        return "";
    }
    return kUsage;
}

// The static is initialised once, so a second call would start the same object again, still
// serving the first sim. The lambda holds a strong reference that keeps that sim alive.
bool startControl(const sp<TvhalServerSim>& sim) {
    // Lives as long as the server process.
    static tvhost::control::Server* server = new tvhost::control::Server(
            kControlArea,
            [sim](const tvhost::control::Request& request) { return serveControl(*sim, request.line); });
    return server->start();
}

std::unique_ptr<SimControl> SimControl::connect(bool wait) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const int pid = tvhost::control::newestProcess(kControlArea);
        if (pid > 0) {
            std::unique_ptr<SimControl> control(new SimControl(pid));
            // The journal request serves as the probe because it changes nothing in the server.
            std::string reply;
            // A socket file can outlive a server that has not been reaped yet.
            if (control->call("journal", &reply) == OK) return control;
        }
        // The deadline is tested after an attempt, so connect(false) still asks once; a waiting
        // caller tries again every 20 ms.
        if (!wait || std::chrono::steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Turns the text protocol into a status: a failed exchange is DEAD_OBJECT, with its error text
// dropped, and otherwise the prefix of the reply decides. The reply stays available to the caller
// in both refused cases.
status_t SimControl::call(const std::string& line, std::string* reply) {
    std::string error;
    if (!tvhost::control::request(tvhost::control::socketPath(kControlArea, mPid), line, {}, reply,
                                  &error)) {
        return DEAD_OBJECT;
    }
    // A reply shorter than the prefix, such as "ok" with its newline or an empty journal, compares
    // unequal and counts as success.
    if (reply->compare(0, 6, "usage:") == 0) return BAD_VALUE;
    if (reply->compare(0, 6, "error:") == 0) return UNKNOWN_ERROR;
    return OK;
}

namespace {
std::string joined(const std::vector<int32_t>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}
std::string joined(const std::vector<std::string>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + values[i];
    return text;
}
}  // namespace

status_t SimControl::emitEvent(int32_t type, const std::vector<int32_t>& ints,
                               const std::vector<std::string>& strings, int32_t* delivered) {
    // Strings travel comma-separated on one line: they hold neither ',' nor ' ' nor a newline.
    for (const std::string& s : strings) {
        if (s.find_first_of(", \n") != std::string::npos) return BAD_VALUE;
    }
    std::string reply;
    // The fields arrive in serveEvent as words[1] to words[3], so type 5 with {1, 2} and {"a",
    // "b"} is sent as "event 5 1,2 a,b".
    const status_t err = call("event " + std::to_string(type) + " " + joined(ints) + " " + joined(strings),
                              &reply);
    // "delivered to " is 13 characters long, so strtol starts at the count and stops at the space
    // after it. On failure *delivered is left untouched.
    if (err == OK) *delivered = static_cast<int32_t>(std::strtol(reply.c_str() + 13, nullptr, 10));
    return err;
}

status_t SimControl::readJournal(std::vector<JournalEntry>* entries) {
    std::string reply;
    const status_t err = call("journal", &reply);
    if (err != OK) return err;
    // Cleared only once the server has answered, so a failed call leaves the caller's entries
    // alone. A line that does not parse ends the reading with the earlier entries already stored.
    entries->clear();
    std::istringstream in(reply);
    for (std::string line; std::getline(in, line);) {
        JournalEntry entry;
        if (!parseJournalLine(line, &entry)) return BAD_VALUE;
        entries->push_back(std::move(entry));
    }
    return OK;
}

status_t SimControl::clearJournal() {
    std::string reply;
    return call("clear-journal", &reply);
}

status_t SimControl::script(uint32_t code, int32_t answer) {
    std::string reply;
    return call("script " + std::to_string(code) + " " + std::to_string(answer), &reply);
}

// The results go out unescaped and serveReply takes the rest of the line. Code 320 belongs in
// scriptTransactReply, since here the first word of its results would be read as the command.
status_t SimControl::scriptReply(uint32_t code, const std::string& results) {
    std::string reply;
    return call("reply " + std::to_string(code) + " " + results, &reply);
}

status_t SimControl::scriptTransactReply(int32_t command, const std::string& results) {
    std::string reply;
    return call("reply 320 " + std::to_string(command) + " " + results, &reply);
}

status_t SimControl::clearScripts() {
    std::string reply;
    return call("clear-scripts", &reply);
}

status_t SimControl::setWakeUpMode(int32_t mode) {
    std::string reply;
    return call("wakeup-mode " + std::to_string(mode), &reply);
}

status_t SimControl::hold(uint32_t code) {
    std::string reply;
    return call("hold " + std::to_string(code), &reply);
}

status_t SimControl::release() {
    std::string reply;
    return call("release", &reply);
}

status_t SimControl::held(int* calls) {
    std::string reply;
    const status_t err = call("held", &reply);
    // The reply is the number and a newline, where strtol stops.
    if (err == OK) *calls = static_cast<int>(std::strtol(reply.c_str(), nullptr, 10));
    return err;
}

status_t SimControl::readSysfs(const std::string& path, std::string* value) {
    std::string reply;
    const status_t err = call("sysfs " + path, &reply);
    // Removes the one newline that serveControl adds after the value.
    if (err == OK) *value = reply.substr(0, reply.size() - 1);
    return err;
}

status_t SimControl::writeSysfs(const std::string& path, const std::string& value) {
    // The server reads the path as a single word, so a space would move part of it into the value.
    // The value may contain spaces, but a newline would break the one-line request.
    if (path.find_first_of(" \n") != std::string::npos || value.find('\n') != std::string::npos) {
        return BAD_VALUE;
    }
    std::string reply;
    return call("sysfs " + path + " " + value, &reply);
}

// A server that was already gone also gives OK, since DEAD_OBJECT does not tell the two cases
// apart.
status_t SimControl::die() {
    std::string reply;
    const status_t err = call("die", &reply);
    // The server ends before it can answer.
    return err == DEAD_OBJECT || err == OK ? OK : err;
}

}  // namespace tvhal_sim
