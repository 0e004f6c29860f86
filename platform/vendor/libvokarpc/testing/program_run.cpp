// Runs programs for tests, with bounded waiting.
#include "program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <tvhost/runtime.h>
#include <tvhost/testing.h>

// Runs a child program with its standard streams redirected to files in a fresh directory, polls
// until it ends or its time is up, then gathers its output into a Run. Because the streams are
// files and not pipes, a child that writes a lot cannot block on a full pipe while the parent is
// still waiting. The tone encoder is built on the same runner and launches GStreamer's
// command-line tool as the child.
extern char** environ;

namespace dsptest {

std::string readFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The path must contain a slash: for /a/b/c.txt the directory /a/b is made first, since
    // opening a stream does not create directories.
    tvhost::makeDirs(path.substr(0, path.rfind('/')));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

std::string scratchDir(const std::string& name) {
    static std::atomic<int> counter{0};
    // The pid separates test processes running at once and the counter separates calls within one,
    // as in run-4321-0 and run-4321-1.
    const std::string dir = tvhost::testing::runtimeDir() + "/scratch/" + name + "-" +
                            std::to_string(getpid()) + "-" + std::to_string(counter++);
    tvhost::makeDirs(dir);
    return dir;
}

Run runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
               std::chrono::seconds timeout, bool searchPath) {
    Run run;
    const std::string dir = scratchDir("run");
    const std::string inPath = dir + "/stdin";
    const std::string outPath = dir + "/stdout";
    const std::string errPath = dir + "/stderr";
    writeFile(inPath, input);
    std::string path = program;
    if (!searchPath && program.find('/') == std::string::npos) path = tvhost::testing::binDir() + "/" + program;

    std::vector<char*> argv;
    // argv only borrows the strings' storage, so path and args must stay unchanged until the spawn
    // call has returned.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = searchPath ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                              : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The spawn functions return the error number instead of setting errno. The Run then keeps
    // exited false and status -1.
    if (rc != 0) {
        run.err = "cannot start " + path;
        return run;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // WNOHANG returns 0 while the child runs. Polling before the deadline test means a child
        // that has already ended is not reported as timed out.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            // This blocking wait reaps the killed child, so no zombie stays behind, and fills in
            // the status decoded below.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.exited = WIFEXITED(status);
    // Exit code 3 gives exited true and status 3; a SIGKILL gives exited false and status 9.
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

std::string encodeToneMp3(const std::string& dir, int rate, int channels, bool withId3) {
    // GStreamer keeps its plug-in registry with the test, not in the home directory.
    setenv("GST_REGISTRY", (tvhost::testing::runtimeDir() + "/gst-registry.bin").c_str(), 1);
    const std::string path = dir + "/tone-" + std::to_string(rate) + "-" + std::to_string(channels) +
                             (withId3 ? "-id3" : "") + ".mp3";
    // No shell parses these, so each "!" is an argument of its own. 10 buffers of 1600 samples
    // make the 16000 frames.
    std::vector<std::string> args = {"-q", "audiotestsrc", "num-buffers=10", "samplesperbuffer=1600", "!",
                                     "audio/x-raw,rate=" + std::to_string(rate) + ",channels=" + std::to_string(channels),
                                     "!", "lamemp3enc", "!"};
    if (withId3) args.insert(args.end(), {"taginject", "tags=title=dsp", "!", "id3v2mux", "!"});
    args.insert(args.end(), {"filesink", "location=" + path});
    Run run = runProgram("gst-launch-1.0", args, "", std::chrono::seconds(60), true);
    return run.exited && run.status == 0 ? path : "";
}

}  // namespace dsptest
