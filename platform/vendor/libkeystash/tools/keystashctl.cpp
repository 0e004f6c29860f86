// Control tool of the libkeystash stand-in: asks the library inside a running process (by
// default the one whose control socket is newest).
//   keystashctl [-p PID] calls | clear | blobs | reset
//   keystashctl [-p PID] script FUNCTION TYPE|any RESULT [OUT]
#include <tvhost/control.h>

int main(int argc, char** argv) {
    return tvhost::control::runTool(
            argc, argv, "keystash",
            "usage: keystashctl [-p PID] calls | clear | blobs | reset\n"
            "       keystashctl [-p PID] script FUNCTION TYPE|any RESULT [OUT]\n",
            "keystashctl: no process serves a libkeystash control socket");
}
