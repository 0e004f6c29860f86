// Fixture of the DBC engine tests: defaults loaded, the stand-ins fresh, no real sleeps, and
// helpers to feed frames and read the HAL trace.
#pragma once

#include <zhal/zhal_pq.h>

#include <vector>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_runtime.h"
#include "alg_dbc_step.h"
#include "alg_dbc_video.h"
#include "pqalg_fixture.h"

namespace pqalg_test {

inline void noSleep(uint32_t) {}

inline void setPdimCurve(std::initializer_list<uint8_t> points) {
    int i = 0;
    for (uint8_t p : points) ui1_pdim_curve[i++] = p;
}

class EngineTest : public PqalgTest {
protected:
    void SetUp() override {
        PqalgTest::SetUp();
        startEngine();
    }

    // The engine at its defaults, as after start-up, with video and no real sleeps.
    static void startEngine() {
        alg_state_reset_all();
        alg_dbc_input_param_init();
        alg_dbc_init();
        alg_dbc_set_sleep_hook(noSleep);
        alg_set_dbc_video_status(1);
    }

    // Every later distribution read answers this histogram; every luma read this APL.
    static void feedFrame(const std::vector<uint32_t> &bins, uint32_t apl) {
        zhal_distribution frame{};
        for (size_t k = 0; k < bins.size() && k < 256; ++k) frame.entries[k].count = bins[k];
        frame.bin_number = 32;
        zhal_sim::setDefault(zhal_sim::Call::GetDistribution, 0, zhal_sim::bytesOf(frame));
        zhal_sim::setDefault(zhal_sim::Call::GetAverageLuma, 0, zhal_sim::bytesOf(apl));
    }

    // All pixels in one bin.
    static std::vector<uint32_t> oneBin(int bin, uint32_t count = 1000) {
        std::vector<uint32_t> bins(32, 0);
        bins[bin] = count;
        return bins;
    }

    static std::vector<int> values(zhal_sim::Call call) {
        std::vector<int> out;
        for (const auto &w : zhal_sim::writes(call)) out.push_back(w.value);
        return out;
    }
};

}  // namespace pqalg_test
