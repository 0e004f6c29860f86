// Cost of one DBC step (alg_dbc_main_process) per frame and of one HDR thread pass
// (alg_hdr_mgr_pass) on the daemon's own modules, against a baseline of one bare stand-in HAL
// write measured in the same run. The stand-in HAL and mapping libraries return at once and
// record nothing; the log is replaced by a sink that formats each line and drops it, so what is
// measured is the daemon's own work. Each case also counts the heap allocations per step or
// pass, and the run ends with each case's time as a multiple of the baseline.
#include <benchmark/benchmark.h>
#include <metamap/record.h>
#include <tvhost/bench_baseline.h>
#include <zhal/zhal_pq.h>
#include <zhal/zhal_sim.h>
#include <zutils/zutils_sim.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "alg_config.h"
#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_runtime.h"
#include "alg_dbc_step.h"
#include "alg_dbc_video.h"
#include "alg_dimming.h"
#include "alg_hdr.h"
#include "alg_hdr_mgr.h"
#include "alg_hdr_state.h"
#include "alg_overdrive.h"
#include "alg_state.h"
#include "sim_root.h"

namespace {

std::atomic<uint64_t> gAllocations{0};

}  // namespace

// Counting replacements of the global allocation functions; GCC cannot see that the pairs match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
#pragma GCC diagnostic pop

// The log sink: the line is formatted as the platform log would, then dropped.
extern "C" int __android_log_print(int prio, const char *tag, const char *fmt, ...) {
    char line[1024];
    va_list args;
    va_start(args, fmt);
    int n = vsnprintf(line, sizeof(line), fmt, args);
    va_end(args);
    benchmark::DoNotOptimize(line);
    return n;
}

namespace {

void noSleep(uint32_t) {}

zhal_distribution frameOf(int first, int last, uint32_t count) {
    zhal_distribution frame{};
    for (int k = first; k <= last; ++k) frame.entries[k].count = count;
    frame.bin_number = 32;
    return frame;
}

struct Variant {
    uint16_t version;
    int32_t work_mode;
    bool mix;
};

void setUp(const Variant &v) {
    zhal_sim::reset();
    zhal_sim::setRecording(false);
    alg_state_reset_all();
    alg_dbc_input_param_init();
    alg_dbc_init();
    alg_dbc_set_sleep_hook(noSleep);
    alg_dbc_print_enable(0);
    const uint8_t linear[5] = {0, 64, 128, 192, 255};
    for (int p = 0; p < 5; ++p) pic_curve[PIC_CURVE_ATV][PIC_ITEM_CONTRAST][p] = linear[p];
    dbc_constant.u16_start_d = 0;
    dbc_constant.u16_config_version = v.version;
    e_dbc_work_mode = v.work_mode;
    mab_mix_adjust_en = v.mix ? 1 : 0;
    dbc_ui_value.b_mix_dimming = v.mix;
    alg_set_dbc_video_status(1);
    alg_set_dbc_level(2);
    dbc_ui_value.ui_backlight = 80;
    dbc_ui_value.ui_contrast = 50;
    zhal_distribution normal = frameOf(4, 27, 2500);
    zhal_sim::setDefault(zhal_sim::Call::GetDistribution, 0, zhal_sim::bytesOf(normal));
    zhal_sim::setDefault(zhal_sim::Call::GetAverageLuma, 0, zhal_sim::bytesOf(uint32_t{110}));
    // Past the start, with the contrast pair seeded and every stand-in call made once (work mode 0
    // computes on every third frame), so the stand-ins' first-use allocations are not counted.
    for (int frame = 0; frame < 3; ++frame) alg_dbc_main_process();
}

void reportAllocations(benchmark::State &state, uint64_t before) {
    state.counters["allocs_per_step"] = benchmark::Counter(
            static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_baseline_hal_duty_write(benchmark::State &state) {
    zhal_sim::reset();
    zhal_sim::setRecording(false);
    zhal_dimming_duty duty{};
    for (auto _ : state) {
        duty.duty = static_cast<uint8_t>(duty.duty + 1);
        benchmark::DoNotOptimize(zhal_backlight_set_dimming_duty(0, 0, duty));
    }
}
BENCHMARK(BM_baseline_hal_duty_write);

void stepCase(benchmark::State &state, Variant v) {
    setUp(v);
    uint64_t before = gAllocations.load();
    for (auto _ : state) alg_dbc_main_process();
    reportAllocations(state, before);
}

// The heaviest frame: a scene change every frame (pure black and back), an overdrive period end
// (the walk over the 180-period ring and the flag rules), and the first mixed step after a Dolby
// period, which rewrites both the PWM and the analog value before it steps.
void worstCase(benchmark::State &state, Variant v) {
    setUp(v);
    dbc_constant.u16_config_version = 6;
    const std::vector<uint8_t> frames[2] = {zhal_sim::bytesOf(frameOf(0, 0, 60000)),
                                           zhal_sim::bytesOf(frameOf(20, 31, 5000))};
    const std::vector<uint8_t> lumas[2] = {zhal_sim::bytesOf(uint32_t{1}), zhal_sim::bytesOf(uint32_t{220})};
    uint64_t inStep = 0;
    int scene = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene = 1 - scene;
        zhal_sim::setDefault(zhal_sim::Call::GetDistribution, 0, frames[scene]);
        zhal_sim::setDefault(zhal_sim::Call::GetAverageLuma, 0, lumas[scene]);
        gt_mix_dimming.ui1_pdim_pre = scene == 0 ? 255 : 10;
        gt_mix_dimming.ui1_adim_pre = scene == 0 ? 255 : 10;
        b_pdim_turn = true;
        b_adim_turn = true;
        g_dolby_exit_pending = 1;
        g_od_stats.od_period_end = g_od_stats.od_sample_cnt + 1;
        uint64_t before = gAllocations.load();
        state.ResumeTiming();
        alg_dbc_main_process();
        inStep += gAllocations.load() - before;
    }
    state.counters["allocs_per_step"] =
            benchmark::Counter(static_cast<double>(inStep) / static_cast<double>(state.iterations()));
}

// LUT writes the HAL stand-in saw while the counting listener was set (the stand-in makes a copy
// of each write for a listener, so it is set only outside the timed passes).
std::atomic<uint64_t> gLutWrites{0};

void countLutWrites(bool on) {
    if (!on) {
        zhal_sim::setWriteListener(nullptr);
        return;
    }
    zhal_sim::setWriteListener([](const zhal_sim::Write &w) {
        if (w.call == zhal_sim::Call::SetBrightnessLut) gLutWrites.fetch_add(1, std::memory_order_relaxed);
    });
}

// The HDR side as start-up leaves it, on the panel chain of the path root: the stand-in
// libraries loaded, an HDR10 signal with the LUT switch on in a picture mode of the static
// mapping, the first LUT sent. Passes neither sleep nor log verbosely.
bool setUpHdr() {
    zhal_sim::reset();
    zhal_sim::setRecording(false);
    metamap_sim::reset();
    metamap_sim::setRecording(false);
    alg_state_reset_all();
    zutils_sim::setProjectId(65543);
    if (alg_config_init() != 1) return false;
    alg_dbc_input_param_init();
    alg_hdr_init();
    alg_dbc_init();
    alg_dbc_mgr_create_locks();
    zutils_sim::setSleepHook(noSleep);
    alg_set_dbc_video_status(1);
    g_dbc_input_param.picmode = 3;
    g_dynamic_range = 1;
    alg_hdr_set_brightness_lut_onoff(1);
    gLutWrites = 0;
    countLutWrites(true);
    for (int pass = 0; pass < 3; ++pass) alg_hdr_mgr_pass();
    countLutWrites(false);
    return gLutWrites.load() == 1;
}

// One pass with nothing changed (the static mapping compares its inputs and sends nothing), or
// with a changed EOTF peak before it, so that the HDR10 LUT is computed and sent each pass. The
// LUTs per pass are counted over ten more passes after the timed ones.
void hdrPassCase(benchmark::State &state, bool send) {
    if (!setUpHdr()) {
        state.SkipWithError("the HDR side did not send exactly one first LUT");
        return;
    }
    uint64_t before = gAllocations.load();
    for (auto _ : state) {
        if (send) g_hdr_eotf_peak_changed = true;
        alg_hdr_mgr_pass();
    }
    reportAllocations(state, before);
    constexpr int kCounted = 10;
    gLutWrites = 0;
    countLutWrites(true);
    for (int pass = 0; pass < kCounted; ++pass) {
        if (send) g_hdr_eotf_peak_changed = true;
        alg_hdr_mgr_pass();
    }
    countLutWrites(false);
    state.counters["luts_per_pass"] = static_cast<double>(gLutWrites.load()) / kCounted;
    zutils_sim::setSleepHook(nullptr);
}

}  // namespace

BENCHMARK_CAPTURE(hdrPassCase, unchanged, false)->Name("BM_hdr_pass/unchanged");
BENCHMARK_CAPTURE(hdrPassCase, lut_sent, true)->Name("BM_hdr_pass/lut_sent");
BENCHMARK_CAPTURE(stepCase, v0_work_mode_1_pwm, Variant{0, 1, false})->Name("BM_alg_dbc_main_process/v0_wm1_pwm");
BENCHMARK_CAPTURE(stepCase, v1_work_mode_1_pwm, Variant{1, 1, false})->Name("BM_alg_dbc_main_process/v1_wm1_pwm");
BENCHMARK_CAPTURE(stepCase, v2_work_mode_1_pwm, Variant{2, 1, false})->Name("BM_alg_dbc_main_process/v2_wm1_pwm");
BENCHMARK_CAPTURE(stepCase, v0_work_mode_0_pwm, Variant{0, 0, false})->Name("BM_alg_dbc_main_process/v0_wm0_pwm");
BENCHMARK_CAPTURE(stepCase, v1_work_mode_0_pwm, Variant{1, 0, false})->Name("BM_alg_dbc_main_process/v1_wm0_pwm");
BENCHMARK_CAPTURE(stepCase, v0_work_mode_1_mix, Variant{0, 1, true})->Name("BM_alg_dbc_main_process/v0_wm1_mix");
BENCHMARK_CAPTURE(stepCase, v2_work_mode_1_mix, Variant{2, 1, true})->Name("BM_alg_dbc_main_process/v2_wm1_mix");
BENCHMARK_CAPTURE(worstCase, worst_frame_mix, Variant{6, 1, true})
        ->Name("BM_alg_dbc_main_process/worst_period_end_scene_change_both_duties");

int main(int argc, char **argv) {
    pqalg_sim::TemporaryRoot root;
    if (!root.install()) {
        fprintf(stderr, "pqalg_bench: cannot write the ini chain under %s\n", root.dir.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tvhost::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *name : {"v0_wm1_pwm", "v1_wm1_pwm", "v2_wm1_pwm", "v0_wm0_pwm", "v1_wm0_pwm", "v0_wm1_mix",
                             "v2_wm1_mix", "worst_period_end_scene_change_both_duties"}) {
        std::string call = std::string("BM_alg_dbc_main_process/") + name;
        reporter.printRatio(call, "BM_baseline_hal_duty_write", call.c_str());
    }
    for (const char *name : {"BM_hdr_pass/unchanged", "BM_hdr_pass/lut_sent"}) {
        reporter.printRatio(name, "BM_baseline_hal_duty_write", name);
    }
    benchmark::Shutdown();
    return 0;
}
