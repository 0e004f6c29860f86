// Control surface of the TV HAL C API stand-in: every write is recorded with its fields decoded,
// every read and registration answers from a per-call script, and events are injected from the
// HAL's own thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zhal_sim {

#define ZHAL_SIM_WRITES(X)                        \
    X(SetBrightness, "brightness")                \
    X(SetContrast, "contrast")                    \
    X(SetSaturation, "saturation")                \
    X(SetSharpness, "sharpness")                  \
    X(SetOsdInfo, "osd_info")                     \
    X(SetPqDemoMode, "demo_mode")                 \
    X(SetEffect, "effect")                        \
    X(SetBrightnessLut, "brightness_lut")         \
    X(SetPanelData, "panel_data")                 \
    X(SetDimmingDuty, "duty")

#define ZHAL_SIM_READS(X)                         \
    X(AddTvinputCallback, "tvinput_add_callback") \
    X(AddDisplayCallback, "display_add_callback") \
    X(GetTvinputInfo, "tvinput_info")             \
    X(GetWindowId, "window_id")                   \
    X(GetDistribution, "distribution")            \
    X(GetAverageLuma, "average_luma")             \
    X(GetOsdPixelInfo, "osd_pixel_info")          \
    X(GetPqFeatureSupport, "pq_feature_support")  \
    X(GetMetadata, "metadata")                    \
    X(GetBacklightEffect, "backlight_effect")

enum class Call {
#define ZHAL_SIM_ENUM(name, text) name,
    ZHAL_SIM_WRITES(ZHAL_SIM_ENUM) ZHAL_SIM_READS(ZHAL_SIM_ENUM)
#undef ZHAL_SIM_ENUM
};

const char *callName(Call call);
// The call of a name as callName gives it; false for no such name.
bool callByName(const std::string &name, Call *call);
bool isWrite(Call call);

// One write, decoded. `target` is the first argument (window, mode, item or effect id), `flags`
// the second; `value` the register value, duty or demo mode (-1 when the call has none).
struct Write {
    Call call;
    uint32_t ms;  // since the last reset
    uint32_t target;
    uint32_t flags;
    int value;
    std::array<uint8_t, 5> points;
    uint8_t kind;  // byte 6 of a duty record
    std::vector<uint8_t> bytes;  // the record or payload as passed
    // "duty mode=0 val=187 pts=10,64,128,192,255 kind=2", "contrast win=0 val=128 pts=..."
    std::string text() const;
};

// Forgets writes, scripts, counters and callbacks; the write clock restarts at 0.
void reset();
std::vector<Write> writes();
std::vector<Write> writes(Call call);
void clearWrites();
// Writes are stored unless switched off (for benchmarks); results are scripted either way.
void setRecording(bool on);
// Keeps at least the newest `writes` writes and at most twice as many (0: all of them). A process
// that serves the control socket keeps kServedRecordLimit.
void limitRecord(size_t writes);
constexpr size_t kServedRecordLimit = 20000;
// Called for every write as it happens (on the writer's thread); an empty function removes it.
void setWriteListener(std::function<void(const Write &)> listener);

// The next calls of a read (or registration) answer these, one entry per call; after the
// script runs out, the default answer applies (0 and zeroed data unless set).
void script(Call call, int32_t result, std::vector<uint8_t> data = {});
void setDefault(Call call, int32_t result, std::vector<uint8_t> data = {});
// The next writes of a kind answer these results, one per call; afterwards 0.
void scriptWriteResult(Call call, int32_t result);
// How many times a read or registration was called since the reset.
int calls(Call call);

template <typename T>
std::vector<uint8_t> bytesOf(const T &value) {
    const auto *raw = reinterpret_cast<const uint8_t *>(&value);
    return std::vector<uint8_t>(raw, raw + sizeof(T));
}

// Events go to the registered callbacks, in order, on the HAL's event thread.
void injectTvinput(uint32_t device, uint32_t event, std::vector<uint8_t> payload = {});
void injectDisplay(uint32_t window, uint32_t event, std::vector<uint8_t> payload = {});
bool waitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The frame the statistics reads answer from now on: the average luma and a 32-bin histogram of
// 60000 pixels spread by percent over bin ranges (percentages up to 100 in all). False, and
// nothing changed, for a bad range or APL.
struct SceneRange {
    uint32_t first, last, percent;
};
bool setScene(uint32_t apl, const std::vector<SceneRange> &spread);
// A named scene: normal (APL 110), bright (200), dark (30), black (1) or logo (12); its APL in
// `apl`.
bool setScene(const std::string &name, uint32_t *apl = nullptr);
std::vector<std::string> sceneNames();

// Serves <runtime>/zhal/<pid>.sock for pqalg_inject; the first callback registration starts it.
void startControlSocket();

}  // namespace zhal_sim
