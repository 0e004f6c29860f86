// Runs a fuzz target where the compiler brings no libFuzzer: every corpus input once, then random
// mutations of them (byte edits, splices, the tokens of a dictionary) until a run count or a time
// is reached. Options as libFuzzer reads them:
//   TARGET [-runs=N] [-max_total_time=SECONDS] [-seed=N] [-dict=FILE] [corpus file or folder ...]
// A dictionary holds one token a line, in double quotes, with \\, \" and \xNN escapes ("#" starts
// a comment, a name= before the quotes is allowed). An input that makes the sanitizers stop is
// written to crash-<seed>-<run> in the current folder.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// Feeds the fuzz target byte strings, first the corpus as loaded, then mutations of it. The
// options fill the token list and the corpus, and a seeded generator then drives the mutations in
// one loop. The input about to run and its crash file name are kept in globals, because the
// sanitizer's death callback takes no arguments and has to find them there. Both must therefore be
// set before each call of the target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Filled while the options are read and not changed afterwards; may stay empty, in which case
// mutate() inserts short runs of one byte instead.
std::vector<std::string> gTokens;
std::string gCurrent;
std::string gCrashName;

#if defined(__SANITIZE_ADDRESS__)
void saveCrash() {
    std::ofstream(gCrashName, std::ios::binary) << gCurrent;
    fprintf(stderr, "input written to %s\n", gCrashName.c_str());
}
#endif

// One dictionary line: the token between its first and last double quote, unescaped.
bool parseToken(const std::string& line, std::string* token) {
    // The last quote closes the token, so an escaped quote inside needs no special search. A line
    // with a single quote has open == close and is refused. The "#" counts as a comment mark in
    // the first column, not after leading blanks.
    size_t open = line.find('"');
    size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open || line.compare(0, 1, "#") == 0) return false;
    token->clear();
    for (size_t i = open + 1; i < close; ++i) {
        char c = line[i];
        // A backslash right before the closing quote has nothing to escape and is kept as a plain
        // character.
        if (c != '\\' || i + 1 >= close) {
            token->push_back(c);
            continue;
        }
        char next = line[++i];
        if (next == 'x' && i + 2 < close) {
            token->push_back(static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            token->push_back(next);
        }
    }
    return true;
}

void addDictionary(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        fprintf(stderr, "cannot read the dictionary %s\n", path.c_str());
        exit(2);
    }
    std::string line;
    std::string token;
    while (std::getline(in, line)) {
        if (parseToken(line, &token)) gTokens.push_back(token);
    }
}

void addInputs(const std::string& path, std::vector<std::string>& corpus) {
    struct stat st {};
    // A path that cannot be examined is passed over silently, unlike an unreadable dictionary,
    // which ends the program with status 2.
    if (stat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* e = readdir(dir)) {
                // Skipping names that start with a dot leaves out hidden files and also "." and
                // "..", which would make the recursion go round in circles.
                if (e->d_name[0] != '.') addInputs(path + "/" + e->d_name, corpus);
            }
            closedir(dir);
        }
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    corpus.push_back(bytes.str());
}

// Copies one corpus entry and applies 1 to 8 random edits in turn, each on the result of the one
// before. The corpus must not be empty; main() adds an empty input when none was loaded. Mutants
// are not added to the corpus.
std::string mutate(const std::vector<std::string>& corpus, std::mt19937_64& rng) {
    // Gives a value from 0 to n - 1, and 0 for n == 0, where the modulo would divide by zero.
    auto pick = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
    std::string s = corpus[pick(corpus.size())];
    const int edits = 1 + static_cast<int>(pick(8));
    for (int i = 0; i < edits; ++i) {
        switch (pick(6)) {
            case 0:
                if (!s.empty()) s[pick(s.size())] = static_cast<char>(rng());
                break;
            case 1:
                // size() + 1 positions, since inserting at the very end is valid too; this also
                // lets an empty string grow again.
                s.insert(pick(s.size() + 1), 1, static_cast<char>(rng()));
                break;
            case 2:
                if (!s.empty()) {
                    size_t at = pick(s.size());
                    // Removes at least one byte and stays inside the string: with 10 bytes and at
                    // = 7, min(64, 3) allows 1 to 3 bytes.
                    s.erase(at, 1 + pick(std::min<size_t>(64, s.size() - at)));
                }
                break;
            case 3:
                if (!s.empty()) {
                    size_t at = pick(s.size());
                    // Copies a piece of up to 64 bytes to another place; substr() cuts the length
                    // at the end of the string.
                    s.insert(pick(s.size() + 1), s.substr(at, 1 + pick(64)));
                }
                break;
            case 4:
                if (!gTokens.empty()) {
                    s.insert(pick(s.size() + 1), gTokens[pick(gTokens.size())]);
                } else {
                    s.insert(pick(s.size() + 1), std::string(1 + pick(4), static_cast<char>(rng())));
                }
                break;
            default: {
                const std::string& other = corpus[pick(corpus.size())];
                // Joins a head of this input to a tail of another, or of the same entry if it is
                // picked again. Either part may be empty.
                s = s.substr(0, pick(s.size() + 1)) + other.substr(pick(other.size() + 1));
                break;
            }
        }
    }
    // Keeps mutants at 64 KiB or less; corpus inputs run at their full length.
    if (s.size() > 64 * 1024) s.resize(64 * 1024);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = -1;
    long seconds = 0;
    unsigned long seed = 1;
    std::vector<std::string> corpus;
    for (int i = 1; i < argc; ++i) {
        // A pattern that does not match leaves its variable alone, so the three can be tried in
        // turn on one argument.
        if (sscanf(argv[i], "-runs=%ld", &runs) == 1 ||
            sscanf(argv[i], "-max_total_time=%ld", &seconds) == 1 ||
            sscanf(argv[i], "-seed=%lu", &seed) == 1) {
            continue;
        }
        if (strncmp(argv[i], "-dict=", 6) == 0) {
            addDictionary(argv[i] + 6);
            continue;
        }
        if (argv[i][0] == '-') continue;  // other libFuzzer options mean nothing here
        addInputs(argv[i], corpus);
    }
    if (corpus.empty()) corpus.emplace_back();
    // Without either limit the loop below would not end.
    if (runs < 0 && seconds <= 0) runs = 10000;

#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(saveCrash);
#endif
    std::mt19937_64 rng(seed);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long done = 0;
    for (const auto& input : corpus) {
        // A copy for saveCrash(); the target itself reads the corpus entry.
        gCurrent = input;
        gCrashName = "crash-" + std::to_string(seed) + "-corpus-" + std::to_string(done);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        ++done;
    }
    // Corpus inputs count as runs: with -runs=100 and 30 of them, 70 mutants follow. The corpus is
    // run whole even if it exceeds the limit. With both limits given, the first one reached ends
    // the loop, and the time is looked at between runs, not during one.
    while ((runs < 0 || done < runs) &&
           (seconds <= 0 || std::chrono::steady_clock::now() < until)) {
        gCurrent = mutate(corpus, rng);
        gCrashName = "crash-" + std::to_string(seed) + "-" + std::to_string(done);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(gCurrent.data()), gCurrent.size());
        ++done;
    }
    const char* name = strrchr(argv[0], '/');
    printf("%s: %ld inputs, seed %lu, no fault\n", name != nullptr ? name + 1 : argv[0], done, seed);
    return 0;
}
