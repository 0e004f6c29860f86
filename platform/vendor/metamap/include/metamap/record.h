// Record of the stand-in mapping and demura libraries ("libmetamap.so", "metamap_hdr_plus.so",
// "metamap_hdr_plus_ext.so", "libmurafix.so"). The libraries are loaded at run time by the
// daemon; they and the tests share this one record: every call with its arguments, the results
// a test scripts, and the callbacks the daemon registered, which a test can call.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace metamap_sim {

// Everything back to the defaults: calls succeed, no call recorded, no callback registered.
void reset();

// "name(arg,arg)" per call, oldest first (the newest 20000); `prefix` keeps only calls whose text
// starts with it.
std::vector<std::string> calls(const std::string &prefix = "");
void record(const std::string &call);
// Forgets the recorded calls only.
void clearCalls();
// Calls are recorded unless switched off (for benchmarks: then a call allocates nothing);
// results are scripted either way. A reset switches it on.
void setRecording(bool on);
bool recording();

// The answer of `symbol` from now on; `fallback` when none was scripted.
void setResult(const std::string &symbol, int32_t result);
int32_t result(const std::string &symbol, int32_t fallback);
int32_t result(const char *symbol, int32_t fallback);

// What the library reports.
void setStaticSupport(int32_t value);
int32_t staticSupport();
void setControlInfo(int32_t index, uint32_t value);
uint32_t controlInfo(int32_t index);
void setDemoData(const std::vector<uint8_t> &values);
std::vector<uint8_t> demoData();
void setVersion(const std::string &text);
const char *version();

// Callbacks the daemon handed to `library`, by id, in the order registered. The first
// registration also starts the control socket, through which pqalg_inject's "map" requests reach
// this record in a running daemon.
void registerCallback(const std::string &library, int32_t id, void *function);
std::vector<int32_t> registeredIds(const std::string &library);
void *callback(const std::string &library, int32_t id);

// Calls a registered callback of `library` as the library would: with an address (null
// included), with nothing, or with a value. Answers -1000 when `id` was not registered.
int32_t callWithAddress(const std::string &library, int32_t id, void *address);
int32_t callWithNothing(const std::string &library, int32_t id);
int32_t callWithValue(const std::string &library, int32_t id, int32_t value);

}  // namespace metamap_sim
