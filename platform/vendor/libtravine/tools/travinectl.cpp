// Control tool of the libtravine stand-in: one request to the library inside a running service
// (by default the newest process serving its control socket); the reply on stdout.
//   travinectl [-p PID] calls            the record of library calls
//   travinectl [-p PID] overlap          "yes" when two calls were ever inside at once
//   travinectl [-p PID] clear            forgets the record and the overlap
//   travinectl [-p PID] hold MS          every call stays MS milliseconds inside
//   travinectl [-p PID] untouched FUNCTION|none
//   travinectl [-p PID] store LINE       adds a store line ("cust 2 /a", "version 3 text" ...)
//   travinectl [-p PID] empty            empties the store
#include <tvhost/control.h>

int main(int argc, char** argv) {
    return tvhost::control::runTool(
        argc, argv, "travine",
        "usage: travinectl [-p PID] calls | overlap | clear | hold MS | untouched FUNCTION|none\n"
        "       travinectl [-p PID] store LINE | empty\n",
        "travinectl: no process serves a libtravine control socket");
}
