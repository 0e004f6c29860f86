// The five functions of the key-provisioning library: each records its call and answers from
// the script; the store keeps what it is given.
#include <keystash/key_provision.h>

#include <cstring>

#include "state.h"

using keystash::Answer;
using keystash::Call;
using keystash::detail::State;
using keystash::detail::state;

namespace {

// The longest key text the record keeps.
constexpr size_t kMaxRecordedText = 4096;

std::string textOf(const char* text) {
    return text == nullptr ? std::string() : std::string(text, strnlen(text, kMaxRecordedText));
}

// Records `call` with its answer and returns the result; `write` puts a written-out value in place.
template <class Write>
int finish(State& s, Call call, int64_t type, int unscripted, Write write) {
    Answer answer;
    if (!keystash::detail::scripted(s, call.function, type, &answer)) {
        answer.result = unscripted;
    } else if (answer.writesOut && call.outGiven) {
        write(answer);
    }
    call.result = answer.result;
    s.calls.push_back(std::move(call));
    return answer.result;
}

}  // namespace

extern "C" {

int key_provision_store(int reserved1, int reserved2, const char* blob, int size) {
    keystash::detail::startControlSocket();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Call call;
    call.function = "key_provision_store";
    call.ints = {reserved1, reserved2, size};
    if (blob != nullptr && size > 0) call.bytes.assign(blob, blob + size);
    const bool storable = blob != nullptr && size >= 0;
    const int result = finish(s, call, keystash::kAnyType, storable ? 0 : -1, [](const Answer&) {});
    if (storable && result == 0) s.blobs.emplace_back(blob, blob + size);
    return result;
}

int key_provision_query(int reserved1, int reserved2, uint32_t type, const char* name, void* out) {
    keystash::detail::startControlSocket();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Call call;
    call.function = "key_provision_query";
    call.ints = {reserved1, reserved2, type};
    call.text = textOf(name);
    call.outGiven = out != nullptr;
    return finish(s, call, type, -1, [out](const Answer& answer) {
        const auto size = static_cast<uint32_t>(answer.out);
        std::memcpy(out, &size, sizeof size);
    });
}

int key_provision_query_v2(int reserved1, int reserved2, uint32_t type, const char* uuid, int* out,
                           int* value) {
    keystash::detail::startControlSocket();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Call call;
    call.function = "key_provision_query_v2";
    call.ints = {reserved1, reserved2, type};
    if (value != nullptr) call.ints.push_back(*value);
    call.text = textOf(uuid);
    call.outGiven = out != nullptr;
    return finish(s, call, type, -1, [out](const Answer& answer) { *out = static_cast<int>(answer.out); });
}

int key_provision_checksum(uint32_t type, int reserved1, int reserved2, const char* key) {
    keystash::detail::startControlSocket();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Call call;
    call.function = "key_provision_checksum";
    call.ints = {type, reserved1, reserved2};
    const std::string text = textOf(key);
    call.bytes.assign(text.begin(), text.end());
    return finish(s, call, type, -1, [](const Answer&) {});
}

int key_provision_calc_checksum(const char* keybox, int length, char* out) {
    keystash::detail::startControlSocket();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Call call;
    call.function = "key_provision_calc_checksum";
    call.ints = {length};
    if (keybox != nullptr && length > 0) call.bytes.assign(keybox, keybox + length);
    call.outGiven = out != nullptr;
    return finish(s, call, keystash::kAnyType, -1, [out](const Answer& answer) {
        std::memcpy(out, answer.outBytes.data(), answer.outBytes.size());
    });
}

}  // extern "C"
