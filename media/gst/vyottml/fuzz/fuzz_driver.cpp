// Runs a fuzz target where the compiler brings no libFuzzer: every corpus input once, then random
// mutations of them (byte edits, splices, markup tokens) until a run count or a time is reached.
//   fuzz_vyottml [-runs=N] [-max_total_time=SECONDS] [-seed=N] [corpus file or folder ...]
// An input that makes the sanitizers stop is written to crash-<seed>-<run> in the current folder.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// Feeds inputs to LLVMFuzzerTestOneInput in one process, one after the other. main gathers the
// corpus through addInputs and runs each entry unchanged, then runs what mutate makes of the
// entries until a limit is met. Before each call it stores the input and a file name in two
// globals, because a sanitizer ends the process inside the call and its callback gets no
// arguments. Mutants are not added to the corpus, so each one starts from an original entry.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Pieces of markup that random bytes would seldom form. The last one is built from a count and a
// character, because a plain literal holding a zero would become an empty string.
const std::string kTokens[] = {
    "<tt", "</tt>", "</tt:tt>", "<tt:tt>", "<?xml version=\"1.0\"?>", "<head>", "</head>",
    "<body>", "</body>", "<div>", "</div>", "<p begin=\"00:00:01.5\" end=\"00:00:03.25\">", "</p>",
    "<span style=\"s\">", "</span>", "<br/>", "<styling>", "<style xml:id=\"s\" ",
    "tts:fontWeight=\"bold\" ", "tts:textDecoration=\"underline\" ", "<layout>",
    "<region id=\"r\" tts:origin=\"10% 80%\" tts:textAlign=\"right\"/>", " region=\"r\"",
    "xmlns:tts=\"http://www.w3.org/ns/ttml#styling\"", "<![CDATA[", "]]>", "<!--", "-->",
    "&amp;", "&#", "<!DOCTYPE tt [<!ENTITY e \"x\">]>", "&e;", "99999:99:99.99999", "\n\n",
    std::string(1, '\0'),
};

std::string gCurrent;
std::string gCrashName;

#if defined(__SANITIZE_ADDRESS__)
void saveCrash() {
    std::ofstream(gCrashName, std::ios::binary) << gCurrent;
    fprintf(stderr, "input written to %s\n", gCrashName.c_str());
}
#endif

void addInputs(const std::string& path, std::vector<std::string>& corpus) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = opendir(path.c_str())) {
            while (dirent* e = readdir(dir)) {
                // Skipping dot names leaves out "." and "..", which would otherwise recurse
                // without end, and hidden files as well.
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

// Needs at least one corpus entry, which main ensures: pick(0) gives 0, and an empty corpus has no
// element 0. All randomness comes from rng, so the same seed and corpus order give the same
// mutants.
std::string mutate(const std::vector<std::string>& corpus, std::mt19937_64& rng) {
    auto pick = [&](size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); };
    std::string s = corpus[pick(corpus.size())];
    const int edits = 1 + static_cast<int>(pick(8));
    for (int i = 0; i < edits; ++i) {
        switch (pick(6)) {
            case 0:
                if (!s.empty()) s[pick(s.size())] = static_cast<char>(rng());
                break;
            case 1:
                s.insert(pick(s.size() + 1), 1, static_cast<char>(rng()));
                break;
            case 2:
                if (!s.empty()) {
                    size_t at = pick(s.size());
                    // Stays inside the string: at position 90 of 100 bytes the bound is min(64,
                    // 10), so 1 to 10 bytes go.
                    s.erase(at, 1 + pick(std::min<size_t>(64, s.size() - at)));
                }
                break;
            case 3:
                if (!s.empty()) {
                    size_t at = pick(s.size());
                    s.insert(pick(s.size() + 1), s.substr(at, 1 + pick(64)));
                }
                break;
            case 4: {
                s.insert(pick(s.size() + 1), kTokens[pick(sizeof kTokens / sizeof kTokens[0])]);
                break;
            }
            default: {
                const std::string& other = corpus[pick(corpus.size())];
                // Joins a front part of s to a back part of a corpus entry. The + 1 lets either
                // part be empty or whole.
                s = s.substr(0, pick(s.size() + 1)) + other.substr(pick(other.size() + 1));
                break;
            }
        }
    }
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
        if (sscanf(argv[i], "-runs=%ld", &runs) == 1 ||
            sscanf(argv[i], "-max_total_time=%ld", &seconds) == 1 ||
            sscanf(argv[i], "-seed=%lu", &seed) == 1) {
            continue;
        }
        if (argv[i][0] == '-') continue;  // other libFuzzer options mean nothing here
        addInputs(argv[i], corpus);
    }
    if (corpus.empty()) corpus.emplace_back("<tt><body><p begin=\"0:01.0\" end=\"0:02.0\">x</p></body></tt>");
    // With -max_total_time alone, runs stays at -1 and time is the limit; with neither option this
    // count ends the loop.
    if (runs < 0 && seconds <= 0) runs = 10000;

#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(saveCrash);
#endif
    std::mt19937_64 rng(seed);
    // The clock starts before the corpus pass, which uses up time but is not cut short by it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long done = 0;
    for (const auto& input : corpus) {
        gCurrent = input;
        gCrashName = "crash-" + std::to_string(seed) + "-corpus-" + std::to_string(done);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        ++done;
    }
    // Both limits apply when given, and the corpus counts: 30 entries with -runs=100 leave 70
    // mutants.
    while ((runs < 0 || done < runs) &&
           (seconds <= 0 || std::chrono::steady_clock::now() < until)) {
        gCurrent = mutate(corpus, rng);
        gCrashName = "crash-" + std::to_string(seed) + "-" + std::to_string(done);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(gCurrent.data()), gCurrent.size());
        ++done;
    }
    printf("fuzz_vyottml: %ld inputs, seed %lu, no fault\n", done, seed);
    return 0;
}
