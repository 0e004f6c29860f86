// Script parsing: words per line, checked against the known calls and settings.
#include "script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include <vokarpc/sim.h>

namespace vokarpc::sim {
namespace {

// Calls a rule may name; messages are "msgN".
const char* const kCalls[] = {
    "xAudio_Ipc_Init", "QVL_MEM_Allocate", "QVL_MEM_GetVirtAddr", "QVL_MEM_Transfer",
    "QVL_FLATBUF_Create", "QVL_FLATBUF_Read", "QVL_FLATBUF_Write", "QVL_TBUF_Create",
    "QVL_SRCS16LE_Init", "qvl_resampler_init", "qvl_resampler", "QvlACodecInit_Mp3Dec",
    "QvlACodecExec_Mp3Dec", "QvlACodecInit_AacDec", "QvlACodecExec_AacDec", "QVL_PCMGAIN_Create",
    "QVL_PCMGAIN_Open", "QVL_PCMGAIN_Process", "QVL_AWE_Create", "QVL_AWE_Open", "QVL_AWE_PushBuf",
    "QVL_AWE_Process", "awe_asr", "pcm_client_open", "pcm_client_writei", "pcm_client_readi",
    "QVL_PCM_Open", "QVL_PCM_Read", "pcm_process_client_open", "pcm_process_client_dqbuf",
};

// Expanded from the same list as the Setting enum, so a name's index here equals its enum value;
// parseLine relies on that.
const char* const kSettingNames[] = {
#define VOKARPC_SETTING_NAME(name, value, text) #name,
    VOKARPC_SIM_SETTINGS(VOKARPC_SETTING_NAME)
#undef VOKARPC_SETTING_NAME
};

// Accepts a word that is a decimal number from end to end and at least minimum: "12" passes, "12x"
// and an out-of-range number fail. The output is written on success alone.
bool parseNumber(const std::string& word, long minimum, long* value) {
    // On an empty word strtol returns 0 with end at the terminator, which would pass the test
    // below as a valid 0.
    if (word.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would make a good
    // number fail.
    errno = 0;
    const long parsed = strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < minimum) return false;
    *value = parsed;
    return true;
}

// A message needs a number after the prefix: "msg34" is known, a bare "msg" is not. The number is
// not checked against a list of messages.
bool knownCall(const std::string& call) {
    long id = 0;
    if (call.rfind("msg", 0) == 0) return parseNumber(call.substr(3), 0, &id);
    for (const char* known : kCalls) {
        if (call == known) return true;
    }
    return false;
}

// Turns WHEN into an inclusive range: "5" gives 5 to 5, "5-9" gives 5 to 9, and "5-" has no upper
// end. Counting starts at 1, so "0" is refused.
bool parseWhen(const std::string& word, Rule* rule) {
    // Leaves the rule's defaults, 1 to UINT64_MAX, which already cover every call.
    if (word == "all") return true;
    const size_t dash = word.find('-');
    long from = 0;
    long to = 0;
    if (dash == std::string::npos) {
        if (!parseNumber(word, 1, &from)) return false;
        to = from;
    } else {
        // A leading dash, as in "-5", leaves an empty first part and is refused here.
        if (!parseNumber(word.substr(0, dash), 1, &from)) return false;
        const std::string rest = word.substr(dash + 1);
        if (rest.empty()) {
            to = LONG_MAX;
        } else if (!parseNumber(rest, from, &to)) {
            return false;
        }
    }
    rule->from = uint64_t(from);
    // LONG_MAX stands for an open end and is widened to the largest count.
    rule->to = to == LONG_MAX ? UINT64_MAX : uint64_t(to);
    return true;
}

// "" or why the line is not a rule.
std::string parseLine(const std::vector<std::string>& words, Script* script) {
    // Needs at least one word; parseScript skips blank lines before calling.
    const std::string& verb = words[0];
    if (verb == "set") {
        if (words.size() != 3) return "set takes a name and a value";
        for (int i = 0; i < static_cast<int>(Setting::count); ++i) {
            if (words[1] == kSettingNames[i]) {
                long value = 0;
                if (!parseNumber(words[2], 0, &value)) return "the value of " + words[1] + " must be a number >= 0";
                // A later set of the same name replaces the earlier value.
                script->settings[i] = value;
                return "";
            }
        }
        return "unknown setting " + words[1];
    }
    Rule rule;
    // Counts the verb too: three words, or four for "short", which adds COUNT.
    size_t expected = 3;
    if (verb == "fail") {
        rule.kind = RuleKind::fail;
    } else if (verb == "wrong") {
        rule.kind = RuleKind::wrong;
    } else if (verb == "busy") {
        rule.kind = RuleKind::busy;
    } else if (verb == "short") {
        rule.kind = RuleKind::shortCount;
        expected = 4;
    } else {
        return "unknown rule " + verb + " (fail, wrong, busy, short or set)";
    }
    if (words.size() != expected) return verb + (expected == 4 ? " takes CALL WHEN COUNT" : " takes CALL WHEN");
    if (!knownCall(words[1])) return "unknown call " + words[1];
    rule.call = words[1];
    if (!parseWhen(words[2], &rule)) return "WHEN must be K, K-L, K- or all, not " + words[2];
    if (expected == 4 && !parseNumber(words[3], 0, &rule.value)) return "COUNT must be a number >= 0";
    // Reached after every check has passed, so a bad line adds no rule; rules keep the order of
    // the text.
    script->rules.push_back(rule);
    return "";
}

}  // namespace

// The values come from the same list as the enum, so each default lands at its own setting's
// index.
Script defaultScript() {
    Script script;
    const long defaults[] = {
#define VOKARPC_SETTING_VALUE(name, value, text) value,
        VOKARPC_SIM_SETTINGS(VOKARPC_SETTING_VALUE)
#undef VOKARPC_SETTING_VALUE
    };
    for (int i = 0; i < static_cast<int>(Setting::count); ++i) script.settings[i] = defaults[i];
    return script;
}

bool parseScript(const std::string& text, Script* script, std::string* error) {
    // Parses into a local copy, so the first bad line ends the parse and leaves the caller's
    // script untouched.
    Script parsed = defaultScript();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counts blank and comment lines too, so the number in an error matches the text.
        ++number;
        // A # starts a comment anywhere in a line, even inside a word.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream wordStream(line);
        std::vector<std::string> words;
        for (std::string word; wordStream >> word;) words.push_back(word);
        if (words.empty()) continue;
        const std::string why = parseLine(words, &parsed);
        if (!why.empty()) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    *script = parsed;
    return true;
}

// Runs the full parse and drops the script; an empty result means the text is valid.
std::string checkScript(const std::string& text) {
    Script script;
    std::string error;
    return parseScript(text, &script, &error) ? "" : error;
}

// Lists one setting per line as name, default and text, taken from the defaults and not from a
// loaded script.
std::string describeSettings() {
    std::string out;
#define VOKARPC_SETTING_TEXT(name, value, text) out += std::string(#name) + " " + std::to_string(value) + "  " + text + "\n";
    VOKARPC_SIM_SETTINGS(VOKARPC_SETTING_TEXT)
#undef VOKARPC_SETTING_TEXT
    return out;
}

}  // namespace vokarpc::sim
