// Shared fixture of the daemon's module tests: fresh stand-ins and module state, and a prepared ini chain.
#pragma once

#include <log/log_capture.h>
#include <metamap/record.h>
#include <tvhost/testing.h>
#include <zhal/zhal_sim.h>
#include <zutils/zutils_sim.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "alg_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_hdr_panel.h"
#include "alg_hdr_state.h"
#include "alg_state.h"

namespace pqalg_test {

// The ini chain of project 65543 (hid 7). Each file's text can be replaced before install().
struct IniChain {
    std::map<std::string, std::string> files = {
        {"/zepconfig/json_sys.ini", "[HID]\nHID_7 = /zepconfig/hw/hid7.ini\nHID_8 = /zepconfig/hw/none.ini\n"},
        {"/zepconfig/hw/hid7.ini",
         "PANEL = /zepconfig/hw/panel.ini\n"
         "[Tvos]\n"
         "SMALL_PQ_CONFIG_PATH = /zepconfig/hw/small_pq.ini\n"
         "PICTURE_CURVE = /zepconfig/hw/pic.ini\n"
         "BACKLIGHT_PARA = /zepconfig/hw/bl.ini\n"
         "[Apps]\n"
         "HARDWARE_SUPPORT = HDR\n"
         "[Drives]\n"
         "EXPATH = /zepconfig/hw/ex.ini\n"},
        {"/zepconfig/hw/small_pq.ini", "[DynamicBacklight]\nSTART_D = -1\n"},
        {"/zepconfig/hw/pic.ini", "[ALL_SOURCE]\nbacklight.MIX_ON = 1,2,3,4,5\nbacklight.MIX_OFF = 6,7,8,9,10\n"},
        {"/zepconfig/hw/bl.ini", "[DynamicBacklight]\nSTART_D = 120\n"},
        {"/zepconfig/hw/panel.ini", "OSD_BL_CORRECT = 30\nPANEL_EXTEND = /zepconfig/hw/panel_ext.ini\n"},
        {"/zepconfig/hw/panel_ext.ini", "[panel]\nluma_max = 500\n"},
        {"/zepconfig/hw/ex.ini", "[KESTRIN_IIC]\nTYPE = QX5B\n"},
    };

    void install() const {
        for (const auto &file : files) tvhost::testing::writeRootFile(file.first, file.second);
    }
};

// Removes what earlier cases left in the test process's path root.
inline void cleanRoot() {
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(tvhost::testing::rootDir(), ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

// Takes "dbc_mgr_semaphore" within a bound (a helper thread waits for it), so a case whose code
// never gave it back fails instead of hanging. The caller posts it when done. On failure the
// semaphore is left free, so the rest of the case runs on.
inline bool takeTheSemaphore() {
    std::atomic<bool> got{false};
    std::thread taker([&] {
        alg_dbc_semaphore_wait();
        got = true;
    });
    bool taken = tvhost::testing::waitFor([&] { return got.load(); }, std::chrono::seconds(5));
    if (!taken) alg_dbc_semaphore_post();  // for the taker
    taker.join();
    if (!taken) alg_dbc_semaphore_post();  // for what the code under test kept
    return taken;
}

// Whether the semaphore is free now: taken within the bound and given back at once.
inline bool semaphoreIsFree() {
    if (!takeTheSemaphore()) return false;
    alg_dbc_semaphore_post();
    return true;
}

// A DBC thread that a failed case left blocked on the semaphore gets the posts it needs to see
// its stop request, so the case fails instead of hanging in its teardown.
inline void stopTheDbcThread() {
    if (g_dbc_run_state == DBC_STATE_EXITED) return;
    g_dbc_run_state = DBC_STATE_STOP;
    tvhost::testing::waitFor([] {
        if (zutils_sim::semaphoreWaiters("dbc_mgr_semaphore") > 0) alg_dbc_semaphore_post();
        return g_dbc_run_state == DBC_STATE_EXITED;
    });
}

// The smart-Q mapping's conditions met without the libraries: every piece of the chain marked
// usable, Full_white_screen read, SDR enhance on, an SDR signal with video.
inline void enableSmartQ() {
    hdr_feature_flags.panel_data_en = 0;
    hdr_feature_flags.fpp_support_en = 0;
    hdr_feature_flags.mapping_sdr_en = 0;
    hdr_feature_flags.panel_data_info_en = 0;
    hdr_feature_flags.panel_osd_en = 0;
    g_hdr_full_white_read = true;
    g_hdr_input_param.sdr_enhance = true;
    g_dynamic_range = 0;
    g_signal_connect = true;
    g_dbc_input_param.video_status = 1;
}

// Each case starts as a fresh daemon on fresh stand-ins: an empty root, every module at its load
// values, no manager thread running.
class PqalgTest : public ::testing::Test {
protected:
    void SetUp() override {
        cleanRoot();
        alg_state_reset_all();
        zhal_sim::reset();
        zutils_sim::reset();
        metamap_sim::reset();
        zutils_sim::setWaitLimit(std::chrono::seconds(20));
        zutils_sim::setProjectId(65543);
    }
    void TearDown() override {
        stopTheDbcThread();
        alg_state_reset_all();
        zhal_sim::reset();
        zutils_sim::reset();
        metamap_sim::reset();
    }

    // Installs the chain and reads it.
    void loadChain(const IniChain &chain) {
        chain.install();
        ASSERT_EQ(alg_config_init(), 1);
    }
};

}  // namespace pqalg_test
