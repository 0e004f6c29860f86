// The scenario driver: a bright scene walks the duty up one unit per cycle, a dark scene walks it
// down while the contrast rises; a suspend stops the backlight and a resume restarts it at 77; the
// light sensor reports the UI backlight it applies after each reading; with the LUT switch on each
// HDR signal gets one LUT of its type and SDR one straight line.
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of the driver's output: a marker ("scene", "str", "adc", ...) or a write.
struct Entry {
    std::string kind;  // the marker's word, or "duty", "contrast", "pq_set", "lut"
    int value = -1;    // the marker's value or the written value (a LUT's signal type)
    int mode = -1;     // duty mode, or the PQ property id
    std::string scene;
    std::string text;  // the line as printed
    bool marker = false;
};

int number(const std::string &text, const char *key) {
    size_t at = text.find(key);
    return at == std::string::npos ? -1 : atoi(text.c_str() + at + strlen(key));
}

std::vector<Entry> runSim(const std::string &script) {
    std::string path = tvhost::testing::runtimeDir() + "/scenes.txt";
    std::ofstream(path) << script;
    std::string command = tvhost::testing::binDir() + "/pqalg_sim " + path + " 2>/dev/null";
    FILE *out = popen(command.c_str(), "r");
    std::vector<Entry> entries;
    if (out == nullptr) return entries;
    char line[256];
    while (fgets(line, sizeof(line), out) != nullptr) {
        std::string text(line);
        Entry e;
        e.text = text;
        if (text[0] == '#') {
            e.marker = true;
            std::istringstream in(text.substr(text.find("ms ") + 3));
            in >> e.kind;
            if (e.kind == "scene") {
                in >> e.scene;
            } else {
                in >> e.value;
            }
        } else if (text.find(" duty mode=") != std::string::npos) {
            e.kind = "duty";
            e.mode = number(text, "mode=");
            e.value = number(text, "val=");
        } else if (text.find(" contrast ") != std::string::npos) {
            e.kind = "contrast";
            e.value = number(text, "val=");
        } else if (text.find(" brightness_lut ") != std::string::npos) {
            e.kind = "lut";
            e.value = number(text, "type=");
        } else if (text.find(" pq_set ") != std::string::npos) {
            e.kind = "pq_set";
            e.mode = number(text, "id=");
            e.value = number(text, "val=");
        } else {
            continue;
        }
        entries.push_back(e);
    }
    EXPECT_EQ(pclose(out), 0);
    return entries;
}

// The writes after the n-th marker of `kind`, up to the next marker of that kind.
std::vector<Entry> after(const std::vector<Entry> &entries, const std::string &kind, int nth = 0) {
    std::vector<Entry> section;
    bool in = false;
    for (const Entry &e : entries) {
        if (e.marker) {
            if (e.kind != kind) continue;
            if (in) break;
            if (nth-- == 0) in = true;
            continue;
        }
        if (in) section.push_back(e);
    }
    return section;
}

std::vector<int> values(const std::vector<Entry> &entries, const std::string &kind, int mode = -1) {
    std::vector<int> v;
    for (const Entry &e : entries) {
        if (e.kind == kind && (mode < 0 || e.mode == mode)) v.push_back(e.value);
    }
    return v;
}

TEST(PqalgSim, BacklightTradesAgainstContrast) {
    auto entries = runSim("normal 600\nbright 600\ndark 600\n");
    std::vector<int> bright = values(after(entries, "scene", 1), "duty", 0);
    std::vector<int> dark = values(after(entries, "scene", 2), "duty", 0);
    std::vector<int> darkContrast = values(after(entries, "scene", 2), "contrast");
    ASSERT_GE(bright.size(), 10u);
    for (size_t k = 1; k < 10; ++k) EXPECT_EQ(bright[k], bright[k - 1] + 1) << "one unit per cycle";
    ASSERT_GE(dark.size(), 10u);
    for (size_t k = 1; k < 10; ++k) EXPECT_EQ(dark[k], dark[k - 1] - 1);
    ASSERT_GE(darkContrast.size(), 2u);
    EXPECT_GT(darkContrast.back(), darkContrast.front()) << "a dark picture gets more contrast";
}

TEST(PqalgSim, SuspendStopsTheBacklightAndResumeRestartsItAt77) {
    auto entries = runSim("normal 600\nstr 0\nnormal 500\nstr 1\nnormal 600\n");
    std::vector<int> suspended = values(after(entries, "str", 0), "duty");
    ASSERT_FALSE(suspended.empty());
    EXPECT_EQ(suspended.back(), 0) << "the duty goes to 0, and nothing is written after it";
    std::vector<int> resumed = values(after(entries, "str", 1), "duty", 0);
    ASSERT_GE(resumed.size(), 6u);
    EXPECT_EQ(resumed[0], 77) << "no step is written before the resume";
    for (size_t k = 1; k < 6; ++k) EXPECT_EQ(resumed[k], resumed[k - 1] + 1) << "then walking";
}

// ADC 520 is UI 60 on the curve, 900 is UI 91; both come back as the UI backlight reported
// (59 and 90 after the round trip through the default register curve).
TEST(PqalgSim, LightSensorReportsTheBacklightItApplies) {
    auto entries = runSim("lightsensor 1\nadc 520\nnormal 2500\nadc 900\nnormal 2500\n");
    std::vector<int> first = values(after(entries, "adc", 0), "pq_set", 0);
    std::vector<int> second = values(after(entries, "adc", 1), "pq_set", 0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), 59);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back(), 90);
}

// The writes of one kind between the n-th marker line and the next marker of any kind.
std::vector<Entry> untilNextMarker(const std::vector<Entry> &entries, int nth, const std::string &kind) {
    std::vector<Entry> section;
    int seen = -1;
    for (const Entry &e : entries) {
        if (e.marker) {
            if (++seen > nth) break;
            continue;
        }
        if (seen == nth && e.kind == kind) section.push_back(e);
    }
    return section;
}

TEST(PqalgSim, EachSignalGetsOneLutOfItsTypeWhileTheSwitchIsOn) {
    auto entries = runSim("range 1\nnormal 300\nlut 1\nnormal 400\nrange 3\nnormal 400\nrange 0\nnormal 400\n");
    // Markers: range 1, normal, lut 1, normal, range 3, normal, range 0, normal.
    std::vector<std::string> markers;
    for (const Entry &e : entries) {
        if (e.marker) markers.push_back(e.kind);
    }
    ASSERT_EQ(markers, (std::vector<std::string>{"range", "scene", "lut", "scene", "range", "scene", "range", "scene"}));
    EXPECT_TRUE(untilNextMarker(entries, 0, "lut").empty());
    EXPECT_TRUE(untilNextMarker(entries, 1, "lut").empty()) << "nothing while the switch is off";
    auto lutsOf = [&](int first) {
        std::vector<Entry> luts;
        for (int m : {first, first + 1}) {
            for (const Entry &e : untilNextMarker(entries, m, "lut")) luts.push_back(e);
        }
        return luts;
    };
    auto hdr10 = lutsOf(2);
    ASSERT_EQ(hdr10.size(), 1u) << "one HDR10 LUT, then nothing while it stays";
    EXPECT_EQ(hdr10[0].value, 1);
    auto hlg = lutsOf(4);
    ASSERT_EQ(hlg.size(), 1u);
    EXPECT_EQ(hlg[0].value, 3);
    auto sdr = lutsOf(6);
    ASSERT_EQ(sdr.size(), 1u) << "back to SDR: one straight line";
    EXPECT_EQ(sdr[0].value, 0);
    EXPECT_NE(sdr[0].text.find("first=0 last=1020"), std::string::npos) << sdr[0].text;
}

}  // namespace
