// tvhalctl: drives the simulated TV HAL server through its control socket.
//   tvhalctl [-p PID] event TYPE [INTS [STRINGS]]   INTS "1,2,3", STRINGS "a,b" (notifyCallback)
//   tvhalctl journal | clear-journal
//   tvhalctl script CODE VALUE          the value, or the first result, of an operation
//   tvhalctl reply CODE 'RESULTS'       every result, as the journal shows them: '0, [1 2 3], 200'
//   tvhalctl reply 320 CMD 'RESULTS'    one transact command's result and reply bytes
//   tvhalctl hold CODE | release | held  calls of CODE wait in the server until released
//   tvhalctl sysfs PATH [VALUE]         prints a node of the sysfs map (exit 1 when unset), or sets it
//   tvhalctl clear-scripts | wakeup-mode MODE | die
#include <tvhost/control.h>

#include "sim_control.h"

int main(int argc, char** argv) {
    return tvhost::control::runTool(
            argc, argv, tvhal_sim::kControlArea,
            "usage: tvhalctl [-p PID] event TYPE [INTS [STRINGS]] | journal | clear-journal |\n"
            "                script CODE VALUE | reply CODE 'RESULTS' | reply 320 CMD 'RESULTS' |\n"
            "                hold CODE | release | held | sysfs PATH [VALUE] | clear-scripts |\n"
            "                wakeup-mode MODE | die\n",
            "tvhalctl: tvhal_server is not running");
}
