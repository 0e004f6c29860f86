// The built plug-in as GStreamer's own tools load it: gst-inspect-1.0 shows the element, and
// gst-launch-1.0 converts a file to the same bytes whatever block size the source reads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glib.h>
#include <tvhost/testing.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "vyottml_harness.h"

extern char** environ;

namespace vyottml_test {
namespace {

using ::testing::HasSubstr;

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

// The tools are not built with our sanitizers; the plug-in is, so they get the runtimes first.
std::vector<std::string> toolEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "LD_PRELOAD" || name == "ASAN_OPTIONS" || name.rfind("GST_", 0) == 0) continue;
        env.push_back(entry);
    }
    if (std::string(VYOTTML_SANITIZER_PRELOAD).size() != 0) {
        env.push_back(std::string("LD_PRELOAD=") + VYOTTML_SANITIZER_PRELOAD);
    }
    // Leaks of the tools themselves are not ours to report.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.push_back("GST_REGISTRY=" + tvhost::testing::runtimeDir() + "/tools-registry.bin");
    env.push_back(std::string("GST_PLUGIN_PATH=") + VYOTTML_PLUGIN_DIR);
    return env;
}

ToolRun runTool(const std::vector<std::string>& args) {
    std::vector<std::string> env = toolEnvironment();
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = -1;
    GError* error = nullptr;
    ToolRun run{-1, "", ""};
    if (!g_spawn_sync(nullptr, argv.data(), envp.data(), G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                      &out, &err, &status, &error)) {
        run.err = error->message;
        g_error_free(error);
        return run;
    }
    run.status = status;
    run.out = out;
    run.err = err;
    g_free(out);
    g_free(err);
    return run;
}

TEST(VyottmlPlugin, InspectShowsThePrimaryElementAndItsPads) {
    const ToolRun run = runTool({"gst-inspect-1.0", std::string("--gst-plugin-path=") +
                                                    VYOTTML_PLUGIN_DIR, "vyottml"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* line : {"Rank                     primary (256)",
                             "Long-name                Vantorix TTML converter",
                             "Klass                    Codec/Parser/Subtitle",
                             "Version                  0.1", "License                  Proprietary",
                             "Source release date      2024-07-29",
                             "SINK template: 'sink'", "application/ttml+xml",
                             "SRC template: 'src'", "application/x-subtitle-vtt"}) {
        EXPECT_THAT(run.out, HasSubstr(line));
    }
}

std::string dumpOf(const std::string& file, const char* blocksize) {
    const ToolRun run = runTool({"gst-launch-1.0", "-q", "filesrc", "location=" + file,
                             std::string("blocksize=") + blocksize, "!", "vyottml", "!",
                             "fakesink", "dump=true"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Each dump line names the address of the mapped data, which differs from run to run.
    return std::regex_replace(run.out, std::regex(R"( \(0x[0-9a-f]+\))"), "");
}

TEST(VyottmlPlugin, LaunchGivesTheSameBytesForAnyBlockSize) {
    const std::string file = tvhost::testing::runtimeDir() + "/cues.ttml";
    {
        std::ofstream out(file);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << ttmlDocument(paragraph("00:00:01.5", "00:00:03.25", "Hello<br/>World") +
                            "<div>" + paragraph("00:00:04.000", "00:00:05.000", "Two") + "</div>")
            << "\n"
            << ttmlDocument(paragraph("00:00:06.000", "00:00:07.000", "Three")) << "\n";
    }
    const std::string small = dumpOf(file, "7");
    const std::string large = dumpOf(file, "65536");
    EXPECT_THAT(large, HasSubstr("57 45 42 56 54 54 0a 0a"));  // "WEBVTT\n\n"
    // One dump per cue buffer, each starting again at offset 0.
    const std::regex bufferStart("(^|\n)00000000:");
    EXPECT_EQ(std::distance(std::sregex_iterator(large.begin(), large.end(), bufferStart),
                            std::sregex_iterator()),
              3);
    EXPECT_EQ(small, large);
}

}  // namespace
}  // namespace vyottml_test
