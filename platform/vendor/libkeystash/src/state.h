// The stand-in's state: the script, the record of calls and the stored blobs, under one mutex.
#pragma once

#include <map>
#include <mutex>
#include <utility>

#include <keystash/control.h>

namespace keystash::detail {

struct State {
    std::mutex mutex;
    std::map<std::pair<std::string, int64_t>, Answer> answers;  // by function and key type
    std::vector<Call> calls;
    std::vector<std::vector<uint8_t>> blobs;
};

State& state();

// The function names the stand-in answers.
bool isFunction(const std::string& name);

// The scripted answer of `function` for `type` (or for any type); false when there is none.
bool scripted(const State& s, const std::string& function, int64_t type, Answer* answer);

void startControlSocket();

}  // namespace keystash::detail
