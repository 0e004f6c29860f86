// Test support for the DSP stand-ins and the DSP test tool: run a program with its standard input,
// output and error in files, and read or write whole files.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace dsptest {

struct Run {
    bool exited = false;  // false: killed by a signal, or stopped at the timeout
    int status = -1;      // exit status when exited, else the signal
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs `program` (a build-tree program by name, an absolute path, or with `searchPath` a name
// looked up in PATH) with `args`, feeding it `input`. Stops it with SIGKILL after `timeout`.
Run runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& input = "", std::chrono::seconds timeout = std::chrono::seconds(60),
               bool searchPath = false);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// A fresh empty directory below the test's runtime directory.
std::string scratchDir(const std::string& name);

// Encodes 16000 frames of a test tone with lamemp3enc (an ID3v2 tag in front with `withId3`) into
// a file in `dir`; its path, or "" when gst-launch-1.0 failed.
std::string encodeToneMp3(const std::string& dir, int rate, int channels, bool withId3 = false);

}  // namespace dsptest
