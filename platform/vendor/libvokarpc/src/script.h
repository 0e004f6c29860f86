// The simulated DSPs' script: rules about calls and settings, parsed from text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vokarpc::sim {

// name, default, what it does
#define VOKARPC_SIM_SETTINGS(X)                                                                  \
    X(stall_ms, 3000, "a DSP task gives up after this long without its peer moving")             \
    X(timer_ms, 100, "delay of the wake-up timer that message 34 arms")                          \
    X(awe_references, 2, "reference channels the wake engine reports (1 or 2)")                  \
    X(awe_queue, 8, "pushed chunks the wake engine holds before it answers busy")                \
    X(awe_wake_chunks, 50, "a wake word after every N chunks of engine input (0: never)")        \
    X(awe_chunk_ms, 20, "DSP-input mode: one chunk of microphone input every N ms")              \
    X(awe_voip_bytes, 640, "DSP-input mode: bytes of each VoIP data call")                       \
    X(vwe_asr_bytes, 16000, "bytes of processed ASR data message 101 sends (no source file)")    \
    X(xaf_render_bytes, 196608, "bytes the render buffer of the audio framework sends (no source file)")

enum class Setting {
#define VOKARPC_SETTING_ENUM(name, value, text) name,
    VOKARPC_SIM_SETTINGS(VOKARPC_SETTING_ENUM)
#undef VOKARPC_SETTING_ENUM
    count
};

enum class RuleKind { fail, wrong, busy, shortCount };

struct Rule {
    RuleKind kind = RuleKind::fail;
    std::string call;
    uint64_t from = 1;
    uint64_t to = UINT64_MAX;
    long value = 0;
};

struct Script {
    std::vector<Rule> rules;
    long settings[static_cast<int>(Setting::count)];
};

// The defaults, without rules.
Script defaultScript();
// Parses `text` over the defaults; false with "line N: why" in `error`.
bool parseScript(const std::string& text, Script* script, std::string* error);

}  // namespace vokarpc::sim
