// Control tool of the libscreengrabclient stand-in: asks the library inside a running process
// (by default the one whose control socket is newest).
//   screengrabctl [-p PID] captures | no-instance on|off | fail on|off |
//                        picture VALUE [BYTES] | picture off | reset
#include <tvhost/control.h>

int main(int argc, char** argv) {
    return tvhost::control::runTool(
            argc, argv, "screengrab",
            "usage: screengrabctl [-p PID] captures | no-instance on|off | fail on|off |\n"
            "                     picture VALUE [BYTES] | picture off | reset\n",
            "screengrabctl: no process serves a libscreengrabclient control socket");
}
