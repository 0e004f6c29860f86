// Shared state of the simulated DSPs: the script, this process's call counts and the journal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "script.h"

namespace vokarpc::sim {

// What the script makes of one call.
struct Outcome {
    uint64_t n = 0;  // this call's number, from 1
    bool fail = false;
    bool wrong = false;
    bool busy = false;
    bool shortened = false;
    long count = 0;  // with `shortened`
};

// Counts one call of `call` and applies the script's rules to it.
Outcome enter(const std::string& call);
long setting(Setting which);
std::chrono::milliseconds stallLimit();

// Appends "pid=P " + line to the journal.
void journal(const std::string& line);
// Up to `max` bytes as hex digits, "..." when there were more.
std::string hex(const void* data, size_t bytes, size_t max = 32);
// A pointer as text, for journal lines.
std::string pointerText(const void* pointer);

// Runs `clear` whenever reset() is called, after the script is read again.
void onReset(std::function<void()> clear);

}  // namespace vokarpc::sim
