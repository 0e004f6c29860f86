// Reading store lines: entries for each function, and the knobs that make calls slow or make
// initFunction throw.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "state.h"

namespace android {
namespace aio {
namespace travine {
namespace detail {

namespace {

// Turns store text into a Store, one line at a time. parse splits the text and hands each line to
// applyLine, which picks a branch by keyword and word count and writes into the Store. A line that
// fits no branch returns false and leaves the Store as it was. Repeated cust and app lines add up
// in file order, while a later version line of the same type, ability, hold or init-throws line
// replaces the earlier one.
bool parseInt(const std::string& word, int* out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long value = strtol(word.c_str(), &end, 10);
    // strtol stops at the first character it can't use, so "12x" leaves end on 'x' and is refused.
    // ERANGE catches what overflows a long, the INT bounds what fits a 64-bit long but not an int.
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    *out = static_cast<int>(value);
    return true;
}

// What follows `words` words of the line and the blanks after them.
std::string restAfterWords(const std::string& line, int words) {
    // For "version 3 3.0 build 17  " and two words, `at` moves from 0 to 7, then from 8 to 9, and
    // the rest starts at 10; its inner and trailing blanks are kept.
    size_t at = 0;
    for (int i = 0; i < words; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = at == std::string::npos ? line.size() : line.find_first_of(" \t", at);
        if (at == std::string::npos) return "";
    }
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? "" : line.substr(at);
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

}  // namespace

bool applyLine(const std::string& line, Store* store) {
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty() || words[0][0] == '#') return false;
    const std::string& keyword = words[0];
    int type = 0;
    if (keyword == "cust" && words.size() == 3 && parseInt(words[1], &type)) {
        store->custPaths[type].push_back(words[2]);
        return true;
    }
    // The exact count means a path can't contain blanks.
    if (keyword == "app" && words.size() == 5 && parseInt(words[1], &type) &&
        (words[4] == "true" || words[4] == "false")) {
        PackageEntry entry;
        entry.name = words[2];
        entry.path = words[3];
        entry.value = words[4] == "true";
        store->appPaths[type].push_back(entry);
        return true;
    }
    if (keyword == "version" && words.size() >= 3 && parseInt(words[1], &type)) {
        store->versions[type] = restAfterWords(line, 2);
        return true;
    }
    if (keyword == "compatible" && words.size() >= 2) {
        // Taken as one text, so "compatible cfg A" stores "cfg A", not two entries.
        store->compatible.insert(restAfterWords(line, 1));
        return true;
    }
    if (keyword == "ability" && words.size() >= 2) {
        store->hasAbility = true;
        store->ability = restAfterWords(line, 1);
        return true;
    }
    int milliseconds = 0;
    if (keyword == "hold" && words.size() == 2 && parseInt(words[1], &milliseconds) && milliseconds >= 0) {
        store->hasHold = true;
        store->hold = std::chrono::milliseconds(milliseconds);
        return true;
    }
    if (keyword == "init-throws" && words.size() >= 3 &&
        (words[1] == "length_error" || words[1] == "ios_failure")) {
        store->initThrowKind = words[1];
        store->initThrowText = restAfterWords(line, 2);
        return true;
    }
    return false;
}

Store parse(const std::string& text) {
    Store store;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) applyLine(line, &store);
    return store;
}

}  // namespace detail
}  // namespace travine
}  // namespace aio
}  // namespace android
