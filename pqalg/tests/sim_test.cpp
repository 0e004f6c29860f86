// The scenario driver: a bright scene walks the duty up one unit per cycle, a dark scene walks it
// down while the contrast rises.
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sample {
    int duty = -1;
    int contrast = -1;
};

// First and last duty and contrast values written during each scene.
struct SceneTrace {
    std::string name;
    std::vector<int> duty;
    std::vector<int> contrast;
};

std::vector<SceneTrace> runSim(const std::string &script) {
    std::string path = tvhost::testing::runtimeDir() + "/scenes.txt";
    std::ofstream(path) << script;
    std::string command = tvhost::testing::binDir() + "/pqalg_sim " + path + " 2>/dev/null";
    FILE *out = popen(command.c_str(), "r");
    std::vector<SceneTrace> scenes;
    if (out == nullptr) return scenes;
    char line[256];
    while (fgets(line, sizeof(line), out) != nullptr) {
        std::string text(line);
        size_t at = text.find(" scene ");
        if (text[0] == '#' && at != std::string::npos) {
            std::istringstream in(text.substr(at + 7));
            SceneTrace scene;
            in >> scene.name;
            scenes.push_back(scene);
            continue;
        }
        if (scenes.empty()) continue;
        int value = 0;
        size_t val = text.find("val=");
        if (val == std::string::npos) continue;
        value = atoi(text.c_str() + val + 4);
        if (text.find(" duty mode=0 ") != std::string::npos) scenes.back().duty.push_back(value);
        if (text.find(" contrast ") != std::string::npos) scenes.back().contrast.push_back(value);
    }
    EXPECT_EQ(pclose(out), 0);
    return scenes;
}

TEST(PqalgSim, BacklightTradesAgainstContrast) {
    auto scenes = runSim("normal 600\nbright 600\ndark 600\n");
    ASSERT_EQ(scenes.size(), 3u);
    const SceneTrace &bright = scenes[1], &dark = scenes[2];
    ASSERT_GE(bright.duty.size(), 10u);
    for (size_t k = 1; k < 10; ++k) EXPECT_EQ(bright.duty[k], bright.duty[k - 1] + 1) << "one unit per cycle";
    ASSERT_GE(dark.duty.size(), 10u);
    for (size_t k = 1; k < 10; ++k) EXPECT_EQ(dark.duty[k], dark.duty[k - 1] - 1);
    ASSERT_GE(dark.contrast.size(), 2u);
    EXPECT_GT(dark.contrast.back(), dark.contrast.front()) << "a dark picture gets more contrast";
}

}  // namespace
