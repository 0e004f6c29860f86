// Control tool of the libzpq stand-in: sends one request to the library inside a running process
// (by default the one whose control socket is newest) and prints the reply.
//   zpq_inject [-p PID] event display|pq|ddc WINDOW KIND [WORD...]   words are little-endian int32
//   zpq_inject [-p PID] calls                      the record of library calls
//   zpq_inject [-p PID] script TARGET [VALUE]      TARGET a method or one exact call
//   zpq_inject [-p PID] fail TARGET
//   zpq_inject [-p PID] clear                      forgets the record and the scripts
#include <tvhost/control.h>

int main(int argc, char** argv) {
    return tvhost::control::runTool(
        argc, argv, "zpq",
        "usage: zpq_inject [-p PID] event display|pq|ddc WINDOW KIND [WORD...]\n"
        "       zpq_inject [-p PID] calls | script TARGET [VALUE] | fail TARGET | clear\n",
        "zpq_inject: no process serves a libzpq control socket");
}
