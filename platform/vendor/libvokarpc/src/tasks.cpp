// DSP tasks that serve a flat buffer as soon as the process opens its end: the flat buffer test's
// four buffers and the audio framework's capture and render buffers.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "dsp.h"
#include "flatbuf.h"
#include "sources.h"

namespace vokarpc::sim {
namespace {

// Runs the DSP side of known flat buffers, each on its own thread. startTask finds the task by the
// pipe's name, attaches the DSP end, and detaches it when the task returns. A task either drains
// the pipe and checks or hashes what arrives, or feeds it a text or a source's bytes. Both
// directions move data in pieces and stop early once the process's end is gone, and each task
// journals how much it moved.
constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr uint64_t kFlatBufDataBytes = 5760000;
// sizeof counts the terminating zero, so it is sent and compared along with the text.
const char kCmdToDsp[] = "flat buffer api test, this is test samples FlatBufCmdArm2Dsp";
const char kCmdFromDsp[] = "flat buffer api test, this is test samples FlatBufCmdDsp2Arm";

// Reads up to `bytes` (all when bytes is 0) until the process's end is gone; feeds `sink`.
uint64_t drain(Pipe& pipe, uint64_t bytes, const std::function<void(const uint8_t*, size_t)>& sink) {
    uint8_t buffer[16384];
    uint64_t got = 0;
    while (bytes == 0 || got < bytes) {
        size_t want = sizeof buffer;
        // Caps the last read so that nothing past the requested amount is taken: after 16000 of
        // 20000 bytes, want is 4000.
        if (bytes != 0 && bytes - got < want) want = size_t(bytes - got);
        const long n = dspRead(pipe, buffer, want, kPoll);
        // A negative count ends the drain; zero means nothing arrived this time, so it tries
        // again.
        if (n < 0) break;
        if (n == 0) continue;
        sink(buffer, size_t(n));
        got += uint64_t(n);
    }
    return got;
}

// Writes `bytes` bytes; fewer when the process's end goes away first.
size_t feedBytes(Pipe& pipe, const uint8_t* data, size_t bytes) {
    size_t done = 0;
    while (done < bytes) {
        done += dspWrite(pipe, data + done, bytes - done, kPoll);
        // processGone is read under the pipe's lock, and after the write, so bytes already
        // accepted still count.
        std::lock_guard<std::mutex> guard(pipe.lock);
        if (pipe.processGone) break;
    }
    return done;
}

// Writes the source's bytes until it ends or the process's end is gone.
uint64_t feed(Pipe& pipe, Source& source) {
    uint8_t buffer[16384];
    uint64_t sent = 0;
    for (;;) {
        const size_t n = source.read(buffer, sizeof buffer);
        if (n == 0) break;
        const size_t done = feedBytes(pipe, buffer, n);
        sent += done;
        // feedBytes comes up short when the process's end is gone, so reading more of the source
        // would be pointless.
        if (done < n) break;
    }
    return sent;
}

// Takes the running hash as an argument, so a stream hashed piece by piece gives the same result
// however it was split.
uint64_t fnv1a(uint64_t hash, const uint8_t* data, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
    return hash;
}

std::string who(const Pipe& pipe) { return "dsp name=" + pipe.name + " instance=" + std::to_string(pipe.instance); }

void checkText(Pipe& pipe, const char* expected, size_t bytes) {
    std::string got;
    drain(pipe, bytes, [&](const uint8_t* data, size_t n) { got.append(reinterpret_cast<const char*>(data), n); });
    // The size is compared first, which keeps memcmp from reading past a short text.
    const bool match = got.size() == bytes && memcmp(got.data(), expected, bytes) == 0;
    journal(who(pipe) + " received=" + std::to_string(got.size()) + " text=" + (match ? "match" : "mismatch"));
}

void sendBytes(Pipe& pipe, Source source) {
    const uint64_t sent = feed(pipe, source);
    journal(who(pipe) + " sent=" + std::to_string(sent));
}

// With bytes 0 the count runs until the process's end is gone, as the capture task uses it.
void countBytes(Pipe& pipe, uint64_t bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    const uint64_t got = drain(pipe, bytes, [&](const uint8_t* data, size_t n) { hash = fnv1a(hash, data, n); });
    // Room for 16 hex digits and the terminator.
    char text[24];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    journal(who(pipe) + " received=" + std::to_string(got) + " fnv=" + text);
}

using Task = std::function<void(Pipe&)>;

const std::map<std::string, Task>& tasks() {
    // Built once and kept for the rest of the program, so task threads can refer to its entries.
    static const std::map<std::string, Task> table = {
        {"FlatBufCmdArm2Dsp", [](Pipe& p) { checkText(p, kCmdToDsp, sizeof kCmdToDsp); }},
        {"FlatBufCmdDsp2Arm",
         [](Pipe& p) {
             const size_t sent = feedBytes(p, reinterpret_cast<const uint8_t*>(kCmdFromDsp), sizeof kCmdFromDsp);
             journal(who(p) + " sent=" + std::to_string(sent));
         }},
        {"FlatBufDataArm2Dsp", [](Pipe& p) { countBytes(p, kFlatBufDataBytes); }},
        {"FlatBufDataDsp2Arm", [](Pipe& p) { sendBytes(p, Source::once("flatbuf-data", kFlatBufDataBytes)); }},
        {"QVL.XAF.CAPTURE", [](Pipe& p) { countBytes(p, 0); }},
        {"QVL.XAF.RENDER",
         [](Pipe& p) { sendBytes(p, Source::once("xaf-render", uint64_t(setting(Setting::xaf_render_bytes)))); }},
    };
    return table;
}

}  // namespace

// Call it once per pipe unless the earlier thread was joined: assigning over a joinable
// std::thread ends the program.
void startTask(const std::shared_ptr<Pipe>& pipe) {
    auto it = tasks().find(pipe->name);
    // A name without a task is normal; that pipe simply gets no thread here.
    if (it == tasks().end()) return;
    std::shared_ptr<Pipe> end = dspAttach(pipe->name, pipe->instance);
    if (end == nullptr) return;
    const Task& task = it->second;
    // Holds the attached end by shared pointer, so it outlives the caller's reference. The task is
    // held by reference, which is valid because the table is static.
    pipe->task = std::thread([end, &task] {
        task(*end);
        dspDetach(end);
    });
}

}  // namespace vokarpc::sim
