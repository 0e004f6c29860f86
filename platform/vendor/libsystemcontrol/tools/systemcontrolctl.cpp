// Control tool of the system-control stand-in: asks the library inside a running process (by
// default the one whose control socket is newest).
//   systemcontrolctl [-p PID] no-instance on|off | calls | reset
#include <tvhost/control.h>

int main(int argc, char** argv) {
    return tvhost::control::runTool(argc, argv, "systemcontrol",
                                    "usage: systemcontrolctl [-p PID] no-instance on|off | calls | reset\n",
                                    "systemcontrolctl: no process serves a system-control control socket");
}
