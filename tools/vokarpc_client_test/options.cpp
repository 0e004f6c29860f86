// The option table, and the command line run from it: getopt_long's table, the checks of the
// positional words, the rebuilt words, the timing lines and the exit status all come from one row.
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <vokarpc/aprofiler.h>
#include <vokarpc/xaudio_ipc.h>

#include "flows.h"
#include "option_table.h"

namespace vokarpc_tool {
namespace {

// Flows whose own signature is not (n, args).
int runHelp(int, char**) {
    usage();
    return 0;
}
// The result of a flow like this one does not reach the exit status: its row carries ZERO, so
// runCommandLine ends with 0 whatever comes back.
int runIpc(int, char**) { return ipc_uint_test(HIFI_ID_A); }
int runIpc1(int, char**) { return ipc_uint_test1(HIFI_ID_A); }
int runIpc2(int, char** args) {
    // args[0] can be read here because the row's DSP_ID rule refuses a line with no word after the
    // option. Both tests run on the same id, one after the other.
    const int id = str2hifiId(args[0]);
    ipc_uint_test(id);
    return ipc_uint_test1(id);
}
int runShm(int, char**) { return shm_uint_test(); }
int runRpc(int, char**) { return rpc_unit_test(); }
int runBuildin(int, char**) { return pcm_play_buildin(); }
int runHifiWake(int, char**) { return qvl_hifi4_inside_wakeup(); }
int runTimerWakeup(int, char**) { return qvl_hifi4_timer_wakeup(); }
// Like runIpc2, this relies on DSP_ID for args[0] to exist; the rule counts words and does not
// look at what the word says.
int runMeminfo(int, char** args) { return rpc_meminfo(str2hifiId(args[0])); }
int runPcmCoverage(int, char**) { return qvl_pcm_coverage_test(); }

#define ANY PositionalRule{Positional::any, 0, 0}
#define EXACTLY(n) PositionalRule{Positional::exactly, n, n}
#define ONE_OF(a, b) PositionalRule{Positional::oneOf, a, b}
#define RANGE(a, b) PositionalRule{Positional::range, a, b}
// The number counts the whole command line, program and option included. FIRST_OF(5) therefore
// means three words after the option, and FIRST_OF(10) means eight.
#define FIRST_OF(words) PositionalRule{Positional::optionFirst, words, 0}
#define DSP_ID PositionalRule{Positional::dspIdFirst, 0, 0}
#define UNTIMED Timing{nullptr, 0, false}
// A `below` of 0 means no verdict, so `line` must hold exactly one conversion, %u. TIMED_VERDICT
// lines need %u and then %s, because printTiming passes a second argument for them. The format
// reaches printf through a pointer, so a mismatch is easy to miss when a row is added.
#define TIMED(line) Timing{line, 0, false}
#define TIMED_VERDICT(line, below) Timing{line, below, false}
#define TIMED_ON_SUCCESS(line) Timing{line, 0, true}
#define ZERO Status::zero
#define USAGE Status::usageOnFailure
#define DSPIN Status::dspinFailure
// This and the next three macros each fill two fields of OptionRow, `rebuild` and `word`. That
// works because the row macro puts its last parameter straight into the braces; handing it on to
// another macro would split it at the comma into two arguments.
#define WORDS Rebuild::words, nullptr
#define OPTION_WORD Rebuild::optionWord, nullptr
#define PREFIX(word) Rebuild::prefix, word
#define AFTER_FIRST(word) Rebuild::afterFirst, word

// clang-format off
#define VOKARPC_OPTIONS(X)                                                                              \
    /* option            positional     flow                       timing line                        status rebuild */ \
    X("help",            ANY,           runHelp,                   UNTIMED,                                 ZERO,  WORDS)                \
    X("ipc",             ANY,           runIpc,                    TIMED_VERDICT("ipc unit test use:%u ms, ipc_performance_result_%s\n", 50), ZERO, WORDS) \
    X("shm",             ANY,           runShm,                    TIMED("shm unit test use %u ms\n"),      ZERO,  WORDS)                \
    X("mp3dec",          ONE_OF(2, 3),  mp3_offload_dec,           TIMED("mp3 offload decoder use:%u ms\n"), ZERO, WORDS)                \
    X("dspplay",         ANY,           pcm_play_test,             UNTIMED,                                 USAGE, WORDS)                \
    X("dspcap",          ANY,           pcm_capture_test,          UNTIMED,                                 USAGE, WORDS)                \
    X("dspplay-buildin", ANY,           runBuildin,                UNTIMED,                                 ZERO,  WORDS)                \
    X("aacdec",          ONE_OF(3, 4),  aac_offload_dec,           TIMED("aac offload decoder use:%u ms\n"), ZERO, WORDS)                \
    X("vsp-rsp",         ONE_OF(2, 4),  qvl_rsp_unit_test,         TIMED("offload voice signal resampler use:%u ms\n"), ZERO, WORDS)    \
    X("rpc",             ANY,           runRpc,                    TIMED("rpc unit test use:%u ms\n"),      ZERO,  WORDS)                \
    X("vsp-awe-unit",    ONE_OF(6, 7),  qvl_wake_engine_unit_test, TIMED("awe unit test use:%u ms\n"),      ZERO,  WORDS)                \
    X("vsp-awe-dspin",   ONE_OF(3, 5),  qvl_wake_engine_dspin_test, UNTIMED,                                DSPIN, WORDS)                \
    X("hifiwake",        ANY,           runHifiWake,               UNTIMED,                                 ZERO,  WORDS)                \
    X("resampler",       EXACTLY(4),    qvl_s16leresampler,        UNTIMED,                                 ZERO,  WORDS)                \
    X("timerwakeup",     ANY,           runTimerWakeup,            UNTIMED,                                 ZERO,  WORDS)                \
    X("flatbuf-unit",    ANY,           flat_buf_test,             TIMED_VERDICT("flat buf test use:%u ms, flatbuf_performance_result_%s\n", 450), ZERO, WORDS) \
    X("ipc1",            ANY,           runIpc1,                   TIMED("ipc unit test use:%u ms\n"),      ZERO,  WORDS)                \
    X("pcm-gain",        ANY,           qvl_pcm_gain_unit_test,    TIMED("gain unit test use:%u ms\n"),     ZERO,  WORDS)                \
    X("ipc2",            DSP_ID,        runIpc2,                   UNTIMED,                                 ZERO,  WORDS)                \
    X("pcm-loopback",    FIRST_OF(5),   pcm_loopback_test,         UNTIMED,                                 ZERO,  AFTER_FIRST("pcm"))   \
    X("pcm-file",        ANY,           bcm_file_test,             UNTIMED,                                 ZERO,  WORDS)                \
    X("pcm-cap",         ANY,           bcm_pcm_test,              UNTIMED,                                 ZERO,  WORDS)                \
    X("xaf",             ANY,           xaf_test,                  UNTIMED,                                 ZERO,  WORDS)                \
    X("tbuf-file",       FIRST_OF(5),   hifi4_tbuf_test,           TIMED("tbuf unit test use:%u ms\n"),     ZERO,  PREFIX("file"))       \
    X("pcm-dump",        ANY,           xaf_dump,                  UNTIMED,                                 ZERO,  WORDS)                \
    X("shm-loopback",    FIRST_OF(5),   pcm_loopback_test,         TIMED("buffer loopback unit test use:%u ms\n"), ZERO, AFTER_FIRST("file")) \
    X("tbuf-pcm",        FIRST_OF(5),   hifi4_tbuf_test,           UNTIMED,                                 ZERO,  PREFIX("pcm"))        \
    X("qvl-pcm",         FIRST_OF(10),  qvl_pcm_test,              UNTIMED,                                 ZERO,  PREFIX("dual"))       \
    X("qvl-pcm-single",  FIRST_OF(10),  qvl_pcm_test,              UNTIMED,                                 ZERO,  PREFIX("single"))     \
    X("meminfo",         DSP_ID,        runMeminfo,                UNTIMED,                                 ZERO,  WORDS)                \
    X("vad-awe-wakeup",  ANY,           qvl_hifi_vad_awe_wakeup,   UNTIMED,                                 ZERO,  OPTION_WORD)          \
    X("playwav",         ANY,           play_wav,                  UNTIMED,                                 USAGE, WORDS)                \
    X("dsp_pro_pcm",     ANY,           dsp_pro_pcm,               TIMED_ON_SUCCESS("dsp_pro_pcm use : %u ms\n"), USAGE, WORDS)          \
    X("pcm_coverage",    ANY,           runPcmCoverage,            UNTIMED,                                 ZERO,  WORDS)                \
    X("tinycap",         ANY,           capture_wav,               UNTIMED,                                 USAGE, OPTION_WORD)          \
    X("log_ctrl",        RANGE(1, 3),   log_ctrl,                  UNTIMED,                                 ZERO,  WORDS)                \
    X("vad-awe-fetch",   ANY,           vwe_fetch,                 UNTIMED,                                 USAGE, WORDS)                \
    X("tinyplay",        ANY,           tinyplay_wav,              UNTIMED,                                 USAGE, OPTION_WORD)
// clang-format on

#define VOKARPC_OPTION_ROW(name, positional, flow, timing, status, rebuild) \
    OptionRow{name, positional, flow, timing, status, rebuild},
// A row's position is its identity: longOptions() gives index i as the value of row i, and
// runCommandLine indexes back with it. Rows can be reordered freely, since nothing else refers to
// them by number.
const OptionRow kOptions[] = {VOKARPC_OPTIONS(VOKARPC_OPTION_ROW)};
#undef VOKARPC_OPTION_ROW
constexpr int kOptionCount = int(sizeof kOptions / sizeof kOptions[0]);
// A new or removed row must change this number too. The values 0 to 37 also stay clear of the
// characters getopt_long can return: '?' is 63, 'V' 86, 'h' 104 and 'v' 118. With 64 rows, the
// last one would be taken for '?'.
static_assert(kOptionCount == 38, "the command line has 38 long options");

// getopt_long's table: no option takes an argument of its own, each gives its index.
const std::vector<option>& longOptions() {
    // Built on the first call and kept for the life of the program, so the pointer from data()
    // stays valid while getopt_long reads it.
    static const std::vector<option> table = [] {
        std::vector<option> rows;
        // The null flag pointer makes getopt_long return i itself; with a pointer there it would
        // store i and return 0, which would select the first row.
        for (int i = 0; i < kOptionCount; ++i) rows.push_back(option{kOptions[i].name, no_argument, nullptr, i});
        // getopt_long finds the end of the table by this zeroed entry and would read past the
        // vector without it.
        rows.push_back(option{nullptr, 0, nullptr, 0});
        return rows;
    }();
    return table;
}

// Checks how many words there are, not what they contain. `first` is optind, the index just after
// the option, so `tool --mp3dec a b` has argc 4, first 2 and n 2, which ONE_OF(2, 3) accepts.
// Words placed before the option are not counted in n.
bool positionalAccepted(const PositionalRule& rule, int argc, int first) {
    const int n = argc - first;
    switch (rule.kind) {
        case Positional::any: return true;
        case Positional::exactly: return n == rule.a;
        case Positional::oneOf: return n == rule.a || n == rule.b;
        case Positional::range: return n >= rule.a && n <= rule.b;
        // The option is argument 1 (getopt_long stopped right after it) and the line has `a` words.
        case Positional::optionFirst: return first == 2 && argc == rule.a;
        // One word is enough, and further words are accepted and passed on to the flow.
        case Positional::dspIdFirst: return n >= 1;
    }
    return false;
}

// Builds the flow's own argument array. For `tool --tbuf-pcm a b c`, PREFIX("pcm") gives pcm, a,
// b, c; for `tool --pcm-loopback a b c`, AFTER_FIRST("pcm") gives a, pcm, b, c. The entries point
// into argv or at string literals, so the vector owns no text and a flow must not write through an
// inserted word.
std::vector<char*> flowWords(const OptionRow& row, int argc, char** argv, int first) {
    std::vector<char*> words;
    switch (row.rebuild) {
        case Rebuild::words: break;
        // Gives the flow the layout of a main function: args[0] is the option as typed and its
        // operands start at args[1], which is how tinyplay_wav reads them.
        case Rebuild::optionWord: words.push_back(argv[first - 1]); break;
        case Rebuild::prefix: words.push_back(const_cast<char*>(row.word)); break;
        case Rebuild::afterFirst:
            // Stepping `first` here keeps the loop below from adding the same word twice. The read
            // needs at least one word after the option, which FIRST_OF(5) ensures for both rows
            // that use this rebuild.
            words.push_back(argv[first++]);
            words.push_back(const_cast<char*>(row.word));
            break;
    }
    for (int i = first; i < argc; ++i) words.push_back(argv[i]);
    // The closing null lets a flow walk the array without a count, as optparse does. It is not an
    // argument, which is why runCommandLine passes size() - 1.
    words.push_back(nullptr);
    return words;
}

void printTiming(const Timing& timing, unsigned int ms) {
    if (timing.below > 0) {
        // The bound itself fails: with 50, a run of 49 ms prints "success" and one of 50 ms prints
        // "failure".
        printf(timing.line, ms, ms < timing.below ? "success" : "failure");
    } else {
        printf(timing.line, ms);
    }
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    int index = 0;
    // Called once, so one long option selects the flow and whatever follows it is left alone. In
    // `tool --tinyplay a.wav -d 1`, the -d is not parsed here but reaches tinyplay_wav as a plain
    // word.
    const int value = getopt_long(argc, argv, "hvV", longOptions().data(), &index);
    // -1 means that no option was found, as with an empty command line or one made of plain words.
    if (value == -1) {
        puts("error options");
        return 1;
    }
    if (value == 'h' || value == 'v' || value == 'V') return 0;
    // An unknown or ambiguous option comes back as '?', 63, and ends here; the check also keeps
    // the index below inside kOptions.
    if (value < 0 || value >= kOptionCount) {
        usage();
        return 1;
    }
    const OptionRow& row = kOptions[value];
    if (!positionalAccepted(row.positional, argc, optind)) {
        usage();
        return 1;
    }
    std::vector<char*> words = flowWords(row, argc, argv, optind);
    aprofiler_timestamp start{};
    aprofiler_timestamp end{};
    // The words are rebuilt before the clock starts, so the printed time covers the flow alone.
    aprofiler_get_cur_timestamp(&start);
    const int result = row.flow(int(words.size()) - 1, words.data());
    aprofiler_get_cur_timestamp(&end);
    // A timed row normally prints its line after a failed flow as well; TIMED_ON_SUCCESS rows stay
    // silent unless the result is 0.
    if (row.timing.line != nullptr && (!row.timing.onlyWhenSucceeded || result == 0)) {
        printTiming(row.timing, aprofiler_msec_duration(&end, &start));
    }
    switch (row.status) {
        case Status::zero: return 0;
        case Status::usageOnFailure:
            if (result == 0) return 0;
            usage();
            return 1;
        case Status::dspinFailure:
            // Just -1 counts as failure here, unlike usageOnFailure, where any non-zero result
            // does.
            if (result != -1) return 0;
            puts("qvl_wake_engine_dspin_test failed");
            return 1;
    }
    return 0;
}

}  // namespace vokarpc_tool
