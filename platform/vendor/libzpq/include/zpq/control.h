// Control surface of the libzpq stand-in, for tests and the host run: the record of calls, scripted
// answers, and events delivered from the library's own event thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zpq::control {

// Every manager call made in this process, in order, as text such as
// "TvPqManager::setBrightness(1,0,50,1)" (records as {a,b,...}, texts quoted, buffers as lists).
std::vector<std::string> calls();
// The calls whose text starts with `prefix`.
std::vector<std::string> callsStartingWith(const std::string& prefix);
void clearCalls();

// Makes calls answer `value` instead of what the library would: `target` is either a method
// ("TvPqManager::getBrightness") or one exact call ("TvDDCManager::getCalFileName(2)"), the exact
// call winning. The text is read as the method's result type (bool: "1"/"0"/"true"/"false").
void scriptResult(const std::string& target, const std::string& value);
// The answer of a failed call: false, -1 or the empty text. A failed setter keeps nothing.
void scriptFailure(const std::string& target);
void clearScripts();

// Forgets calls, scripts, kept values and registered entry points.
void reset();

// Sets the values getLocalDimmingData hands out (else value i for zone i).
void setLocalDimmingData(const std::vector<int32_t>& values);

// Queues an event for the library's event thread, which calls every entry point registered for
// it: display events to TvDisplayManager's entry points of that kind, picture-quality events to
// TvPqManager's of that kind, DDC events to every TvDDCManager entry point.
enum class Source { Display, Pq, Ddc };
void injectEvent(Source source, int windowId, int kind, const std::vector<uint8_t>& payload);
// As injectEvent with the payload made of little-endian int32 words.
void injectWords(Source source, int windowId, int kind, const std::vector<int32_t>& words);
// Waits until every queued event has been delivered; false on timeout.
bool drainEvents(std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Path of the control socket of process `pid`, served once TvDisplayManager::init has run.
std::string socketPath(int pid);

}  // namespace zpq::control
