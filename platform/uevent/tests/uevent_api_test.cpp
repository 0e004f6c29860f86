// uevent_init / uevent_next_event: the process's channel, fed here through uevent_inject.
#include <hardware_legacy/uevent.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <tvhost/testing.h>

namespace {

TEST(UeventApi, NextEventGivesWhatUeventInjectSent) {
    ASSERT_EQ(uevent_init(), 1);
    std::string command = tvhost::testing::binDir() + "/uevent_inject -p " + std::to_string(getpid()) +
                          " change@/devices/api";
    ASSERT_EQ(system(command.c_str()), 0);
    // Kernel events of the machine may come first; the injected one follows them.
    for (int events = 0; events < 1000; ++events) {
        char buffer[256] = {};
        int n = uevent_next_event(buffer, 255);
        ASSERT_GT(n, 0);
        if (std::string(buffer, size_t(n)) == "change@/devices/api") return;
    }
    FAIL() << "the injected event did not come";
}

}  // namespace
