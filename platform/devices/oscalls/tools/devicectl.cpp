// devicectl: drives the simulated device nodes of a running process (by default the newest one
// serving <runtime>/devices/<pid>.sock); the reply on stdout.
//   devicectl [-p PID] nodes                         each plugged path and its open descriptors
//   devicectl [-p PID] calls PATH | clear PATH       the node's record of calls, one per line
//   devicectl [-p PID] input PATH HEX                one message to every open descriptor
//   devicectl [-p PID] state PATH                    the device's own state (uinput: its events)
//   devicectl [-p PID] answer PATH REQUEST HEX       what an ioctl's data reads back (result 0)
//   devicectl [-p PID] answer PATH REQUEST errno N
//   devicectl [-p PID] fail PATH KIND ERRNO | fail PATH ioctl REQUEST ERRNO | fail PATH none
//   devicectl [-p PID] sleeps | skip-sleeps on|off
#include <tvhost/control.h>

int main(int argc, char** argv) {
    return tvhost::control::runTool(
            argc, argv, "devices",
            "usage: devicectl [-p PID] nodes | calls PATH | clear PATH | input PATH HEX | state PATH\n"
            "       devicectl [-p PID] answer PATH REQUEST HEX | answer PATH REQUEST errno N\n"
            "       devicectl [-p PID] fail PATH open|close|ioctl|poll|read|write ERRNO\n"
            "       devicectl [-p PID] fail PATH ioctl REQUEST ERRNO | fail PATH none\n"
            "       devicectl [-p PID] sleeps | skip-sleeps on|off\n",
            "devicectl: no process serves simulated devices");
}
