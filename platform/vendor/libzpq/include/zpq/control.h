// Control surface of the libzpq stand-in, for tests and the host run: the record of calls, scripted
// answers, and events delivered from the library's own event thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zpq::control {

// Every manager call made in this process, in order, as text such as
// "TvPqManager::setBrightness(1,0,50,1)": records as {a,b,...} in the library's field order,
// texts quoted, buffers as the library saw them on entry (curve entries and zone values as
// lists, gamma tables up to their last non-zero entry, a LUT as its whole entries followed by
// "+[...]" with the bytes after the last one). Look-ups the library makes of its own answers
// (the point count behind getCustGammaCurveData, the rows and columns behind
// getLocalDimmingData) are not calls and are not recorded.
std::vector<std::string> calls();
// The calls whose text starts with `prefix`.
std::vector<std::string> callsStartingWith(const std::string& prefix);
void clearCalls();

// Makes calls answer `value` instead of what the library would: `target` is either a method
// ("TvPqManager::getBrightness") or one exact call as the record shows it
// ("TvDDCManager::getCalFileName(2)"), the exact call winning. The text is read as the
// method's result: numbers, bool as "true"/"false" or a number, a record as its fields in the
// library's order ("1,2,3,4"), a text as it stands. A method that fills the caller's buffer
// (getCustGammaCurveData, getIpqCustGammaCurveData, getLocalDimmingData, getOption) writes the
// scripted list or text instead: entries "r,g,b;r,g,b", values "1;2;3".
void scriptResult(const std::string& target, const std::string& value);
// The answer of a failed call: false, -1, the empty text or a zero record; a failed setter keeps
// nothing, a failed registration registers nothing, a failed buffer filler writes nothing.
void scriptFailure(const std::string& target);
void clearScripts();

// Forgets calls, scripts, kept values and registered entry points.
void reset();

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
