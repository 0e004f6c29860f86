// Shared fixture of the daemon's module tests: fresh stand-ins and fakes, and a prepared ini chain.
#pragma once

#include <log/log_capture.h>
#include <tvhost/testing.h>
#include <zhal/zhal_sim.h>
#include <zutils/zutils_sim.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "alg_config.h"
#include "fakes/fake_neighbours.h"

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

class PqalgTest : public ::testing::Test {
protected:
    void SetUp() override {
        zhal_sim::reset();
        zutils_sim::pq::reset();
        fake::resetNeighbours();
        zutils_sim::setProjectId(65543);
    }
    void TearDown() override {
        zhal_sim::reset();
        zutils_sim::pq::reset();
    }

    // Installs the chain and reads it.
    void loadChain(const IniChain &chain) {
        chain.install();
        ASSERT_EQ(alg_config_init(), 1);
    }
};

}  // namespace pqalg_test
