// The panel ini chain the scenario driver and the benchmark run the HDR side on (project 65543:
// panel data, Full_white_screen and HDR_EOTF values), written under a path root of their own.
#pragma once

#include <stdlib.h>
#include <tvhost/runtime.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace pqalg_sim {

struct IniFile {
    const char *path;
    const char *text;
};

inline const IniFile kIniChain[] = {
    {"/zepconfig/json_sys.ini", "[HID]\nHID_7 = /zepconfig/hw/hid7.ini\n"},
    {"/zepconfig/hw/hid7.ini", "PANEL = /zepconfig/hw/panel.ini\n"},
    {"/zepconfig/hw/panel.ini", "PANEL_EXTEND = /zepconfig/hw/panel_ext.ini\n"},
    {"/zepconfig/hw/panel_ext.ini",
     "[panel]\n"
     "dp_red_x = 640\ndp_red_y = 330\ndp_green_x = 300\ndp_green_y = 600\ndp_blue_x = 150\ndp_blue_y = 60\n"
     "wp_x = 313\nwp_y = 329\nluma_max = 500\nluma_min = 5\n"
     "Full_white_screen = 10,20,40,80,120,160,200,250,300,400,500\n"
     "[HDR_EOTF]\n"
     "window_ratio = 30\nwindow_ratio_h = 40\nwindow_ratio_l = 20\nwindow_ratio_o = 10\n"
     "peak1 = 900\npeak2 = 600\ntolerance_d = 5\ntolerance_u = 5\n"},
};

// A path root of its own under the runtime directory, removed at the end. It is set before the
// first path is mapped.
struct TemporaryRoot {
    std::string dir;
    TemporaryRoot() {
        std::string pattern = tvhost::runtimePath("pqalg_sim.XXXXXX");
        if (mkdtemp(&pattern[0]) != nullptr) dir = pattern;
    }
    ~TemporaryRoot() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
    bool install() const {
        if (dir.empty() || setenv("TVHOST_ROOT", dir.c_str(), 1) != 0) return false;
        for (const auto &file : kIniChain) {
            std::filesystem::path path = dir + file.path;
            std::error_code error;
            std::filesystem::create_directories(path.parent_path(), error);
            std::ofstream out(path);
            out << file.text;
            if (!out) return false;
        }
        return true;
    }
};

}  // namespace pqalg_sim
