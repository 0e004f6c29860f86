// Scenario driver of the DBC engine and the HDR manager: runs the real light-sensor, DBC,
// OSD-contrast and HDR threads against the TV HAL and PQ-service stand-ins and the stand-in mapping
// libraries, on a small panel ini chain of its own under a temporary path root; feeds them the
// frames of a scene script and prints every HAL write and PQ property set as it happens, so one
// can watch the backlight trade against the contrast, follow the light sensor, see suspend and
// resume, and see which brightness LUT each signal gets.
//
//   pqalg_sim              the default scenario (a few seconds)
//   pqalg_sim SCRIPT       a scene script: one "<scene> <milliseconds>" per line, '#' comments;
//                          scenes: normal, bright, dark, black (pure black), logo;
//                          "backlight <ui>" and "contrast <ui>" set the UI values;
//                          "str 0|1" is the TV HAL's suspend-to-RAM flag (0 suspends, 1 resumes);
//                          "lightsensor 0|1" makes the light sensor present and on (or not);
//                          "adc <value>" is the light-sensor reading the PQ service answers;
//                          "lut 0|1" is the brightness-LUT switch (PQ event 19);
//                          "sdr_enhance 0|1" is the SDR enhance switch (PQ event 17);
//                          "range <n>" is the dynamic range the TV HAL reports from now on
//                          (0 SDR, 1 HDR10, 3 HLG, ...), applied as on an HDR-change event.
#include <zhal/zhal_pq.h>
#include <zhal/zhal_sim.h>
#include <zutils/zos_os.h>
#include <zutils/zutils_sim.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alg_config.h"
#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_dbc_video.h"
#include "alg_dimming.h"
#include "alg_hdr.h"
#include "alg_hdr_mgr.h"
#include "alg_light_sensor.h"
#include "alg_pq_callback.h"
#include "sim_root.h"

namespace {

// Milliseconds of the tick when the HAL's write clock started.
uint32_t gStart = 0;

// Prints a write without its curve points: "t=1530ms duty mode=0 val=187".
void printWrite(const zhal_sim::Write &w) {
    std::string text = w.text();
    size_t points = text.find(" pts=");
    if (points != std::string::npos) text.resize(points);
    printf("t=%ums %s\n", w.ms, text.c_str());
    fflush(stdout);
}

// Prints a PQ property set with its first value: "t=2210ms pq_set id=0 size=4 val=60".
void printSet(const zutils_sim::pq::PropertyWrite &w) {
    int32_t value = 0;
    for (size_t k = 0; k < w.data.size() && k < 4; ++k) value |= int32_t(w.data[k]) << (8 * k);
    printf("t=%ums pq_set id=%d size=%zu val=%d\n", os_get_tickcount() - gStart, w.id, w.data.size(), value);
    fflush(stdout);
}

void scriptAdc(uint32_t adc) {
    zutils_sim::pq::scriptGet(2, 0, {static_cast<uint8_t>(adc), static_cast<uint8_t>(adc >> 8), 0, 0});
}

// A PQ-service event with a 32-bit value, through the daemon's intake.
void pqEvent(int32_t type, uint32_t value) {
    uint8_t payload[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    alg_pq_callback_process(type, payload, sizeof(payload), nullptr);
}

// The TV HAL reports this dynamic range from now on; the daemon asks for it as on an HDR change.
void setDynamicRange(uint32_t range) {
    zhal_sim::setDefault(zhal_sim::Call::GetTvinputInfo, 0, zhal_sim::bytesOf(range));
    alg_hdr_status_update(0, 0);
}

// A script line that changes a setting: its word, and what it does with the value.
struct Setting {
    const char *word;
    void (*apply)(uint32_t value);
    bool marked;  // printed as a marker line
};

const Setting kSettings[] = {
    {"backlight", [](uint32_t v) { alg_set_dbc_backlight(v); }, false},
    {"contrast", [](uint32_t v) { alg_set_dbc_contrast(v); }, false},
    {"str", [](uint32_t v) { alg_set_dbc_str_onoff(v != 0); }, true},
    {"lightsensor",
     [](uint32_t v) {
         b_light_sensor_support = v != 0;
         alg_set_dbc_lightsensor_onoff(v);
     },
     true},
    {"adc", scriptAdc, true},
    {"lut", [](uint32_t v) { pqEvent(19, v); }, true},
    {"sdr_enhance", [](uint32_t v) { pqEvent(17, v); }, true},
    {"range", setDynamicRange, true},
};

const Setting *findSetting(const std::string &word) {
    for (const Setting &s : kSettings) {
        if (word == s.word) return &s;
    }
    return nullptr;
}

const char *kDefaultScript =
    "# a normal picture, then bright, dark, pure black and a logo; a suspend and a resume\n"
    "normal 800\n"
    "bright 1200\n"
    "dark 1200\n"
    "black 600\n"
    "logo 600\n"
    "str 0\n"
    "normal 400\n"
    "str 1\n"
    "normal 800\n";

// The engine as a set with mixed dimming off would run it: work mode 1, DBC high curve; a light
// sensor of version 1 for ADC 40..1000 and UI 20..100.
// The HDR side as start-up sets it up: the panel chain read, the libraries loaded, a source
// connected.
bool setUpEngine() {
    zutils_sim::setProjectId(65543);
    if (alg_config_init() != 1) return false;
    alg_dbc_input_param_init();
    alg_hdr_init();
    alg_dbc_init();
    g_signal_connect = true;
    const uint8_t linear[5] = {0, 64, 128, 192, 255};
    for (int slot = 0; slot < PIC_CURVE_SLOTS; ++slot) {
        for (int item : {PIC_ITEM_CONTRAST, PIC_ITEM_BRIGHTNESS}) {
            for (int p = 0; p < 5; ++p) pic_curve[slot][item][p] = linear[p];
        }
    }
    dbc_constant.u16_start_d = 10;
    dbc_constant.ui1_sleep_time = 10;
    e_dbc_work_mode = 1;
    alg_set_dbc_video_status(1);
    alg_set_dbc_level(2);
    alg_set_dbc_backlight(80);
    alg_set_dbc_contrast(50);
    alg_dbc_power_up_dimming_init();
    st_ls_arg.ui1_ls_version = 1;
    st_ls_arg.adc_min = 10;
    st_ls_arg.adc_max = 250;
    st_ls_arg.light_min = 20;
    st_ls_arg.light_max = 100;
    scriptAdc(0);
    return true;
}

bool startThreads() {
    alg_dbc_mgr_create_locks();
    return alg_hdr_mgr_initialize() && alg_ls_mgr_initialize() && alg_dbc_mgr_initialize() &&
           alg_oc_mgr_initialize();
}

void stopThreads() {
    alg_hdr_mgr_destory();
    alg_ls_mgr_destory();
    alg_dbc_mgr_destory();
    alg_oc_mgr_destory();
}

int run(std::istream &script) {
    zhal_sim::reset();
    zhal_sim::setRecording(false);
    gStart = os_get_tickcount();
    zhal_sim::setScene("normal");
    if (!setUpEngine()) {
        fprintf(stderr, "pqalg_sim: the panel ini chain could not be read\n");
        return 1;
    }
    zhal_sim::setWriteListener(printWrite);
    zutils_sim::pq::setSetListener(printSet);
    if (!startThreads()) {
        fprintf(stderr, "pqalg_sim: the manager threads did not start\n");
        stopThreads();
        return 1;
    }
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        uint32_t value = 0;
        if (!(in >> value)) {
            fprintf(stderr, "pqalg_sim: bad line: %s\n", line.c_str());
            continue;
        }
        if (const Setting *setting = findSetting(word)) {
            if (setting->marked) printf("# t=%ums %s %u\n", os_get_tickcount() - gStart, setting->word, value);
            fflush(stdout);
            setting->apply(value);
            continue;
        }
        uint32_t apl = 0;
        if (!zhal_sim::setScene(word, &apl)) {
            fprintf(stderr, "pqalg_sim: unknown scene: %s\n", word.c_str());
            continue;
        }
        printf("# t=%ums scene %s for %ums (APL %u)\n", os_get_tickcount() - gStart, word.c_str(), value, apl);
        fflush(stdout);
        os_msleep(value);
    }
    stopThreads();
    zhal_sim::setWriteListener(nullptr);
    zutils_sim::pq::setSetListener(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    pqalg_sim::TemporaryRoot root;
    if (!root.install()) {
        fprintf(stderr, "pqalg_sim: cannot write the ini chain under %s\n", root.dir.c_str());
        return 1;
    }
    if (argc > 1) {
        std::ifstream file(argv[1]);
        if (!file) {
            fprintf(stderr, "pqalg_sim: cannot read %s\n", argv[1]);
            return 2;
        }
        return run(file);
    }
    std::istringstream script(kDefaultScript);
    return run(script);
}
