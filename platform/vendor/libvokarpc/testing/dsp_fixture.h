// Test fixture for code that calls the simulated DSPs in the test's own process: each test starts
// with an empty journal, the script it names and no sources, as a fresh program would.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <tvhost/runtime.h>
#include <vokarpc/sim.h>

#include "program_run.h"

namespace dsptest {

// Removes the script, journal, sources and playbacks of the runtime directory.
inline void clearDspFiles() {
    const std::string dir = tvhost::runtimePath("vokarpc");
    if (DIR* folder = opendir(dir.c_str())) {
        while (dirent* entry = readdir(folder)) {
            if (entry->d_name[0] != '.') unlink((dir + "/" + entry->d_name).c_str());
        }
        closedir(folder);
    }
}

// Lines of the journal whose text contains every one of `words`. The "pid=N " each line starts
// with is not searched, so "id=48" cannot match a pid that begins with 48.
inline std::vector<std::string> journalLines(const std::vector<std::string>& words = {}) {
    std::vector<std::string> lines;
    std::istringstream in(readFile(vokarpc::sim::journalPath()));
    for (std::string line; std::getline(in, line);) {
        std::string_view text(line);
        if (text.compare(0, 4, "pid=") == 0) text.remove_prefix(std::min(text.find(' '), text.size()));
        bool all = true;
        for (const std::string& word : words) all = all && text.find(word) != std::string_view::npos;
        if (all) lines.push_back(line);
    }
    return lines;
}

// The value of "key=" in a journal line, "" when absent.
inline std::string journalValue(const std::string& line, const std::string& key) {
    const std::string marker = " " + key + "=";
    const size_t at = line.find(marker);
    if (at == std::string::npos) return "";
    const size_t start = at + marker.size();
    return line.substr(start, line.find(' ', start) - start);
}

class DspTest : public ::testing::Test {
protected:
    void SetUp() override { useScript(""); }

    // Starts over with `script` as the DSPs' script.
    void useScript(const std::string& script) {
        clearDspFiles();
        if (!script.empty()) writeFile(vokarpc::sim::scriptPath(), script);
        vokarpc::sim::reset();
    }

    void source(const std::string& name, const std::string& bytes) { writeFile(vokarpc::sim::sourcePath(name), bytes); }
};

}  // namespace dsptest
