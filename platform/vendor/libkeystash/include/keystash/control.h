// Control surface of the libkeystash stand-in, for tests and the host run (the same requests
// reach a running process through its control socket, `keystashctl`, served from the first call).
//
// Every call is recorded with what it was passed. Each function answers what was scripted for
// it and the key type (or for it and any type); unscripted, the store answers 0 and keeps the
// blob, every other function answers -1 (nothing provisioned) and writes nothing to its output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace keystash {

struct Call {
    std::string function;        // "key_provision_query" ...
    std::vector<int64_t> ints;   // the integer arguments in order; for query_v2 also *value
    std::string text;            // the name or UUID text ("" for none)
    std::vector<uint8_t> bytes;  // the blob, key text or keybox passed
    bool outGiven = false;       // an output location was passed
    int result = 0;
};

// One line: key_provision_store(0, 0, 2, [0102]) -> 0
std::string describe(const Call& call);
// "0a1b" for {0x0a, 0x1b}.
std::string hexOf(const std::vector<uint8_t>& bytes);

// What a function answers: its result and, when `writesOut`, the value written to its output
// (a uint32 for key_provision_query, an int for key_provision_query_v2, bytes of `outBytes` for
// key_provision_calc_checksum).
struct Answer {
    int result = 0;
    bool writesOut = false;
    int64_t out = 0;
    std::vector<uint8_t> outBytes;
};

constexpr int64_t kAnyType = -1;

// False for a name that is not one of the five functions.
bool script(const std::string& function, int64_t type, const Answer& answer);
std::vector<Call> calls();
void clearCalls();
// The blobs stored, in order.
std::vector<std::vector<uint8_t>> blobs();
// No script, no record, no blobs.
void reset();

}  // namespace keystash
