// Option parsing for tinycap.
#include "optparse.h"

#include <cstdio>
#include <cstring>

namespace {

// A lone "-" is an ordinary word. "--" does pass this test, so that the scan in optparse stops on
// it.
bool isOption(const char* word) { return word != nullptr && word[0] == '-' && word[1] != '\0'; }

// The option string's entry for a letter: 0 unknown, 1 a flag, 2 takes a value.
int kindOf(const char* optstring, char letter) {
    // A colon in the option string is a marker, and strchr would otherwise find it and accept "-:"
    // as an option.
    if (letter == ':') return 0;
    const char* at = strchr(optstring, letter);
    if (at == nullptr) return 0;
    return at[1] == ':' ? 2 : 1;
}

int optparse_error(struct optparse* options, const char* message, char letter) {
    snprintf(options->errmsg, sizeof options->errmsg, "%s -- '%c'", message, letter);
    return '?';
}

// Moves the `count` words at `from` to `to`, shifting the words between them behind.
void rotate(char** argv, int to, int from, int count) {
    // Taking the words in order keeps an option ahead of its value. With t, a, -c, 2 and to 1,
    // from 2, count 2, the first pass gives t, -c, a, 2 and the second t, -c, 2, a.
    for (int moved = 0; moved < count; ++moved) {
        char* word = argv[from + moved];
        for (int i = from + moved; i > to + moved; --i) argv[i] = argv[i - 1];
        argv[to + moved] = word;
    }
}

}  // namespace

void optparse_init(struct optparse* options, char** argv) {
    options->argv = argv;
    options->optind = argv[0] != nullptr ? 1 : 0;
    options->optopt = 0;
    options->optarg = nullptr;
    options->errmsg[0] = '\0';
}

int optparse(struct optparse* options, const char* optstring) {
    char** argv = options->argv;
    options->errmsg[0] = '\0';
    options->optopt = 0;
    options->optarg = nullptr;
    const char* word = argv[options->optind];
    if (word == nullptr) return -1;
    if (strcmp(word, "--") == 0) {
        ++options->optind;
        return -1;
    }
    // The next option, which comes forward past the words that are not options.
    int at = options->optind;
    while (argv[at] != nullptr && !isOption(argv[at])) ++at;
    // optind is not moved here, so it indexes the first plain word for the caller.
    if (argv[at] == nullptr || strcmp(argv[at], "--") == 0) return -1;
    const char letter = argv[at][1];
    const int kind = kindOf(optstring, letter);
    const bool separateValue = kind == 2 && argv[at][2] == '\0';
    const bool missingValue = separateValue && argv[at + 1] == nullptr;
    // A separate value travels with its option, so two words are moved and consumed; an attached
    // or missing value leaves one.
    const int words = separateValue && !missingValue ? 2 : 1;
    if (at != options->optind) rotate(argv, options->optind, at, words);
    word = argv[options->optind];
    options->optopt = letter;
    options->optind += words;
    if (kind == 0) return optparse_error(options, "invalid option", letter);
    if (missingValue) return optparse_error(options, "option requires an argument", letter);
    // optind has already passed both words, so a separate value lies just before it. For "-c2" the
    // value starts at the third character.
    if (kind == 2) options->optarg = separateValue ? argv[options->optind - 1] : const_cast<char*>(word) + 2;
    return letter;
}
