// Script, call counts and journal of the simulated DSPs.
#include "dsp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include <tvhost/runtime.h>
#include <vokarpc/sim.h>

namespace vokarpc::sim {
namespace {

// Everything the calls of one process share here, guarded by `lock`. The script is read lazily by
// the first enter() or setting(), and the counts run on per call name until reset() clears them.
struct State {
    std::mutex lock;
    bool loaded = false;
    Script script = defaultScript();
    std::map<std::string, uint64_t> counts;
    std::vector<std::function<void()>> resetHooks;
};

State& state() {
    static State* s = new State;  // lives to the end of the process: DSP threads may still log
    return *s;
}

// The caller holds `lock`. `loaded` is set before the file is opened, so a missing or rejected
// script is not tried again until reset().
void loadLocked(State& s) {
    if (s.loaded) return;
    s.loaded = true;
    std::ifstream in(scriptPath());
    if (!in) {
        s.script = defaultScript();
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parseScript(text.str(), &s.script, &error)) {
        fprintf(stderr, "vokarpc: ignoring the script %s: %s\n", scriptPath().c_str(), error.c_str());
        // The failed parse was given the live script to fill, so the defaults are put back whole.
        s.script = defaultScript();
    }
}

}  // namespace

std::string scriptPath() { return tvhost::runtimePath("vokarpc/script"); }
std::string journalPath() { return tvhost::runtimePath("vokarpc/journal"); }
std::string sourcePath(const std::string& name) { return tvhost::runtimePath("vokarpc/source-" + name); }
std::string playbackPath(unsigned int device) {
    return tvhost::runtimePath("vokarpc/played-D" + std::to_string(device) + ".pcm");
}

Outcome enter(const std::string& call) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    loadLocked(s);
    Outcome outcome;
    // Counting starts at 1 and covers failing calls too: a rule with from=2 and to=3 hits the
    // second and third call of that name.
    outcome.n = ++s.counts[call];
    // There is no early exit, so matching rules add up, for instance busy with wrong. When two of
    // them shorten, the later one sets the count.
    for (const Rule& rule : s.script.rules) {
        if (rule.call != call || outcome.n < rule.from || outcome.n > rule.to) continue;
        switch (rule.kind) {
            case RuleKind::fail: outcome.fail = true; break;
            case RuleKind::wrong: outcome.wrong = true; break;
            case RuleKind::busy: outcome.busy = true; break;
            case RuleKind::shortCount:
                outcome.shortened = true;
                outcome.count = rule.value;
                break;
        }
    }
    return outcome;
}

long setting(Setting which) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    loadLocked(s);
    return s.script.settings[static_cast<int>(which)];
}

std::chrono::milliseconds stallLimit() { return std::chrono::milliseconds(setting(Setting::stall_ms)); }

void journal(const std::string& line) {
    const std::string path = journalPath();
    static std::once_flag folder;
    std::call_once(folder, [&] { tvhost::makeDirs(path.substr(0, path.rfind('/'))); });
    const std::string text = "pid=" + std::to_string(getpid()) + " " + line + "\n";
    // One write per line with O_APPEND: lines of threads and processes never interleave.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // A journal that cannot be opened loses the line silently, and the simulated call goes on.
    if (fd < 0) return;
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;
    ::close(fd);
}

std::string hex(const void* data, size_t bytes, size_t max) {
    static const char digits[] = "0123456789abcdef";
    const auto* p = static_cast<const uint8_t*>(data);
    std::string out;
    // A null pointer gives empty text whatever `bytes` says, so callers may pass a missing payload
    // straight in.
    if (p == nullptr) return out;
    const size_t shown = bytes < max ? bytes : max;
    for (size_t i = 0; i < shown; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    // With 40 bytes and max 32 the text is 64 digits and then the dots.
    if (shown < bytes) out += "...";
    return out;
}

std::string pointerText(const void* pointer) {
    char text[32];
    snprintf(text, sizeof text, "%p", pointer);
    return text;
}

void onReset(std::function<void()> clear) {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.resetHooks.push_back(std::move(clear));
}

void reset() {
    State& s = state();
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.loaded = false;
        s.counts.clear();
        loadLocked(s);
        // The hooks are copied and run after the lock is released. The mutex is not recursive, so
        // a hook that called enter(), setting() or onReset() under it would deadlock.
        hooks = s.resetHooks;
    }
    for (const auto& hook : hooks) hook();
}

}  // namespace vokarpc::sim
