// Scenario driver of the DBC engine: runs the real DBC thread against the TV HAL stand-in,
// feeds it the frames of a scene script and prints every HAL write as it happens, so one can
// watch the backlight trade against the contrast.
//
//   pqalg_sim              the default scenario (a few seconds)
//   pqalg_sim SCRIPT       a scene script: one "<scene> <milliseconds>" per line, '#' comments;
//                          scenes: normal, bright, dark, black (pure black), logo;
//                          "backlight <ui>" and "contrast <ui>" lines set the UI values.
#include <zhal/zhal_pq.h>
#include <zhal/zhal_sim.h>
#include <zutils/zos_os.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alg_dbc_config.h"
#include "alg_dbc_input.h"
#include "alg_dbc_mgr.h"
#include "alg_dbc_video.h"
#include "alg_dimming.h"

namespace {

constexpr uint32_t kPixels = 60000;  // fits the 16 bits the statistics keep per bin

struct Scene {
    const char *name;
    uint32_t apl;
    // Share of the pixels per bin range: first bin, last bin, percent.
    std::vector<std::array<uint32_t, 3>> spread;
};

const Scene kScenes[] = {
    {"normal", 110, {{4, 27, 100}}},
    {"bright", 200, {{16, 31, 100}}},
    {"dark", 30, {{0, 8, 100}}},
    {"black", 1, {{0, 0, 100}}},
    {"logo", 12, {{0, 0, 92}, {28, 31, 8}}},
};

const Scene *findScene(const std::string &name) {
    for (const Scene &s : kScenes) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

void feed(const Scene &scene) {
    zhal_distribution frame{};
    for (const auto &range : scene.spread) {
        uint32_t bins = range[1] - range[0] + 1;
        uint32_t each = kPixels * range[2] / 100 / bins;
        for (uint32_t k = range[0]; k <= range[1]; ++k) frame.entries[k].count = each;
    }
    frame.bin_number = 32;
    zhal_sim::setDefault(zhal_sim::Call::GetDistribution, 0, zhal_sim::bytesOf(frame));
    zhal_sim::setDefault(zhal_sim::Call::GetAverageLuma, 0, zhal_sim::bytesOf(scene.apl));
}

// Prints a write without its curve points: "t=1530ms duty mode=0 val=187".
void printWrite(const zhal_sim::Write &w) {
    std::string text = w.text();
    size_t points = text.find(" pts=");
    if (points != std::string::npos) text.resize(points);
    printf("t=%ums %s\n", w.ms, text.c_str());
    fflush(stdout);
}

const char *kDefaultScript =
    "# a normal picture, then bright, dark, pure black and a logo\n"
    "normal 800\n"
    "bright 1200\n"
    "dark 1200\n"
    "black 600\n"
    "logo 600\n";

// The engine as a set with mixed dimming off would run it: work mode 1, DBC high curve.
void setUpEngine() {
    alg_dbc_input_param_init();
    alg_dbc_init();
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
}

int run(std::istream &script) {
    zhal_sim::reset();
    zhal_sim::setRecording(false);
    feed(kScenes[0]);
    setUpEngine();
    zhal_sim::setWriteListener(printWrite);
    alg_dbc_mgr_create_locks();
    if (!alg_dbc_mgr_initialize()) {
        fprintf(stderr, "pqalg_sim: the DBC thread did not start\n");
        return 1;
    }
    std::string line;
    uint32_t start = os_get_tickcount();
    while (std::getline(script, line)) {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        uint32_t value = 0;
        if (!(in >> value)) {
            fprintf(stderr, "pqalg_sim: bad line: %s\n", line.c_str());
            continue;
        }
        if (word == "backlight") {
            alg_set_dbc_backlight(value);
            continue;
        }
        if (word == "contrast") {
            alg_set_dbc_contrast(value);
            continue;
        }
        const Scene *scene = findScene(word);
        if (scene == nullptr) {
            fprintf(stderr, "pqalg_sim: unknown scene: %s\n", word.c_str());
            continue;
        }
        printf("# t=%ums scene %s for %ums (APL %u)\n", os_get_tickcount() - start, scene->name, value, scene->apl);
        fflush(stdout);
        feed(*scene);
        os_msleep(value);
    }
    alg_dbc_mgr_destory();
    zhal_sim::setWriteListener(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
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
