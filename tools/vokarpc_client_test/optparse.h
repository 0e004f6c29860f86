// A getopt-like parser over a word array that needs no global state: single-letter options whose
// value ("c:" in the option string) is attached ("-c2") or the next word ("-c 2"); "--" ends the
// options; other words are moved behind the options, so options may follow them.
#pragma once

struct optparse {
    char** argv;
    int optind;     // next word; after the last option, the first word that is not one
    int optopt;     // the letter of the last option
    char* optarg;   // its value
    char errmsg[64];
};

void optparse_init(struct optparse* options, char** argv);
// The next option's letter, '?' (with errmsg) for an unknown letter or a missing value, -1 at the end.
int optparse(struct optparse* options, const char* optstring);
