// effecttester: sets and reads the parameters of the platform's audio effects from a shell.
//   effecttester                        the general help
//   effecttester INDEX                  the help of one effect
//   effecttester INDEX PARAM VALUE...   applies one command, then reads more from standard input
#include <cstdio>

#include "effect_command.h"
#include "effect_help.h"
#include "effect_output.h"
#include "effect_session.h"
#include "effect_table.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        printGeneralHelp(argv[0]);
        return 0;
    }
    if (argc < 4) {
        int effectIndex = 0;
        sscanf(argv[1], "%d", &effectIndex);
        PrintHelp(effectIndex, argv[0]);
        return 0;
    }
    say("start...\n");
    EffectCommand command;
    sscanf(argv[1], "%d", &command.effectIndex);
    sscanf(argv[2], "%d", &command.paramIndex);
    if (!validEffectIndex(command.effectIndex)) {
        say("EffectIndex = %d is invalid\n", command.effectIndex);
        return -1;
    }
    ArgumentSource arguments(argc - 3, argv + 3);
    // Fewer values than the command takes: its help, and nothing is sent.
    if (arguments.remaining() < valuesNeeded(command, arguments)) {
        PrintHelp(command.effectIndex, argv[0]);
        return -1;
    }
    readValues(command, arguments);

    EffectSession session;
    int status = -1;
    if (session.apply(command) != Outcome::Fatal) status = session.runLoop(command, stdin);
    session.disableAll();
    return status;
}
