// uevent_inject [-p PID] TEXT...: hands one device event to the process reading uevents (the
// newest one, or PID), as if the kernel had sent it. Only the text's first string is an event's
// "action@devpath" line, e.g.
//   uevent_inject add@/devices/platform/usb1/1-1/1-1:1.0/video4linux/video0
#include <tvhost/control.h>

int main(int argc, char** argv) {
    return tvhost::control::runTool(
            argc, argv, "uevent",
            "usage: uevent_inject [-p PID] TEXT...\n"
            "  sends TEXT (the words joined by blanks) as one device event, e.g.\n"
            "  uevent_inject add@/devices/platform/usb1/1-1/1-1:1.0/video4linux/video0\n",
            "no process reads device events (is zstreamingservice running?)");
}
