// Control surface of the libtravine stand-in, for tests and the host run (the same requests reach
// a running service through its control socket, `travinectl`).
//
// The store is read by initFunction from "/vendor/etc/travine.conf" (through the path mapping),
// one entry per line; a line whose first non-blank character is "#" is a comment, other lines
// are ignored:
//   cust TYPE PATH                        a path of getCustPathList(TYPE), in file order
//   app TYPE NAME PATH true|false         an entry of getAppPathList(TYPE)
//   version TYPE TEXT                     getConfigVer(TYPE); TEXT runs to the end of the line
//   compatible TEXT                       isCfgCompatible gives true for exactly these texts
//   ability TEXT                          getComponentAbilityAssert (the last such line)
//   hold MS                               every call stays MS milliseconds inside the library
//   init-throws length_error|ios_failure TEXT   initFunction throws that exception with TEXT
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace android {
namespace aio {
namespace travine {

inline constexpr char kStoreFile[] = "/vendor/etc/travine.conf";

// Replaces the store with the entries of `text` (lines as in the store file) and counts the
// library as initialised, as initFunction would after reading it.
void fill(const std::string& text);
// Adds one store line to what the library holds; false when the line is not an entry.
bool addStoreLine(const std::string& line);

// The function (by name, "isCfgCompatible") returns -1 and leaves its out-value as it was; ""
// for none. False for a name that is not one of the library's out-value functions.
bool leaveUntouched(const std::string& function);
// How long every call stays inside the library, so that calls that are not kept apart overlap.
void setHold(std::chrono::milliseconds hold);

// Every call since the last clear, in order of entry: "initFunction()", "getConfigVer(3)",
// "isCfgCompatible(TEXT)", ...
std::vector<std::string> calls();
// Whether two calls were ever inside the library at once since the last clear.
bool overlapped();
void clearCalls();

// Back to a library that was never initialised: empty store, no record, no hold, every function
// touching its out-value.
void reset();

// Path of the control socket of process `pid`, served once initFunction has run.
std::string socketPath(int pid);

}  // namespace travine
}  // namespace aio
}  // namespace android
