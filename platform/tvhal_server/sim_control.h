// The control surface of the simulated TV HAL server: one request line on the platform's control
// socket (<runtime>/tvhal_server/<pid>.sock), through which tvhalctl and tests emit events, read
// the call journal, script answers and make the server die. Both ends are here.
//
//   event TYPE [INTS [STRINGS]]      INTS "1,2,3", STRINGS "a,b" (notifyCallback to the clients)
//   journal | clear-journal          one line per call: CODE NAME(ARGUMENTS) -> ANSWER
//   script CODE VALUE                the value, or the first result, of an operation
//   reply CODE RESULTS               every result, in the journal's text form
//   reply 320 COMMAND RESULTS        one transact command's result and reply bytes
//   hold CODE | release              calls of CODE wait in the server until released
//   held                             how many calls wait
//   sysfs PATH [VALUE]               prints a node of the sysfs map, or sets it
//   clear-scripts | wakeup-mode MODE | die
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <utils/Errors.h>

#include "TvhalServerSim.h"

namespace tvhal_sim {

constexpr const char* kControlArea = "tvhal_server";

// Server side: serves the control socket for `sim` on a thread of its own.
bool startControl(const sp<TvhalServerSim>& sim);
// One request, as the socket serves it (for tests of the request forms).
std::string serveControl(TvhalServerSim& sim, const std::string& line);

// Client side, bound to one server process.
class SimControl {
public:
    // Null when no server process serves a control socket (asks once, or waits up to 10 s).
    static std::unique_ptr<SimControl> connect(bool wait);

    // Each returns OK when the server took the request, DEAD_OBJECT when it did not answer and
    // BAD_VALUE when it refused the request.
    ::android::status_t emitEvent(int32_t type, const std::vector<int32_t>& ints,
                                  const std::vector<std::string>& strings, int32_t* delivered);
    ::android::status_t readJournal(std::vector<JournalEntry>* entries);
    ::android::status_t clearJournal();
    ::android::status_t script(uint32_t code, int32_t answer);
    ::android::status_t scriptReply(uint32_t code, const std::string& results);
    ::android::status_t scriptTransactReply(int32_t command, const std::string& results);
    ::android::status_t clearScripts();
    ::android::status_t setWakeUpMode(int32_t mode);
    ::android::status_t hold(uint32_t code);
    ::android::status_t release();
    ::android::status_t held(int* calls);
    // A node of the server's sysfs map; UNKNOWN_ERROR when it is not set. A path holds no space
    // and neither holds a newline (BAD_VALUE).
    ::android::status_t readSysfs(const std::string& path, std::string* value);
    ::android::status_t writeSysfs(const std::string& path, const std::string& value);
    // OK when the server is gone afterwards.
    ::android::status_t die();

    int pid() const { return mPid; }

private:
    explicit SimControl(int pid) : mPid(pid) {}
    ::android::status_t call(const std::string& line, std::string* reply);

    int mPid;
};

// The journal's line form and its reading back.
std::string journalLine(const JournalEntry& entry);
bool parseJournalLine(const std::string& line, JournalEntry* entry);

}  // namespace tvhal_sim
