// The command line's one table: for each long option (its index is the value getopt_long gives)
// what positional words it accepts, the flow it runs, the timing line printed after it, how its
// result becomes the exit status and how the flow's words are rebuilt from the command line.
#pragma once

namespace vokarpc_tool {

enum class Positional { any, exactly, oneOf, range, optionFirst, dspIdFirst };
struct PositionalRule {
    Positional kind;
    int a;
    int b;
};

struct Timing {
    const char* line;         // printf format: the milliseconds, then a verdict when below > 0
    unsigned int below;       // the verdict is "success" below this many milliseconds
    bool onlyWhenSucceeded;
};

enum class Status {
    zero,            // the flow's result is shown in its lines; the program ends with 0
    usageOnFailure,  // a non-zero result prints the usage and ends with 1
    dspinFailure,    // -1 prints "qvl_wake_engine_dspin_test failed" and ends with 1
};

enum class Rebuild {
    words,        // the words after the option
    optionWord,   // the option word, then the words after it
    prefix,       // `word`, then the words after the option
    afterFirst,   // the first word after the option, `word`, the rest
};

using Flow = int (*)(int n, char** args);

struct OptionRow {
    const char* name;
    PositionalRule positional;
    Flow flow;
    Timing timing;
    Status status;
    Rebuild rebuild;
    const char* word;
};

// Runs the command line; the program's exit status.
int runCommandLine(int argc, char** argv);

}  // namespace vokarpc_tool
