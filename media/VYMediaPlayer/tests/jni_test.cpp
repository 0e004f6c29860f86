// Runs each JVM case of the player library in a real JVM under -Xcheck:jni. The library is built
// with the sanitizers, so the JVM gets their runtimes preloaded and sanitizer options that leave
// the JVM's own signal handling alone.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <tvhost/testing.h>

#include "media_fixture.h"

namespace vytest {
namespace {

struct JvmCase {
    const char* name;
    const char* mustLog;  // a line the run must print, or null
};

const JvmCase kJvmCases[] = {
    {"null_url_and_first_ids", "URL is null!"},
    {"unknown_id", "Trying to fetch a player that not exists (id = 77)!"},
    {"time_seek_and_event_argument", nullptr},
    {"surface_tracks_and_keys", "Surface assigned is NULL!"},
    {"callback_exception", "Java callback left an exception pending"},
    {"destroy_discards", nullptr},
    {"unload_ends_thread", nullptr},
    {"subtitle_from_ttml", nullptr},
};

void PrintTo(const JvmCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs java with the case; returns its exit status and leaves its output in `output`.
int runJava(const std::vector<std::string>& args, std::string& output) {
    const std::string logPath = tvhost::testing::runtimeDir() + "/jvm.log";
    std::vector<std::string> argv = {VYTEST_JAVA, "-Xcheck:jni",
                                     "-Djava.library.path=" VYTEST_LIBRARY_DIR, "-cp", VYTEST_JAR,
                                     "com.vantorix.test.PlayerJniCases"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        if (VYTEST_PRELOAD[0] != '\0') {
            setenv("LD_PRELOAD", VYTEST_PRELOAD, 1);
            // The JVM takes SIGSEGV for its own checks and keeps memory the leak check
            // cannot see through.
            setenv("ASAN_OPTIONS",
                   "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:use_sigaltstack=0", 1);
        }
        std::vector<char*> raw;
        for (std::string& arg : argv) raw.push_back(arg.data());
        raw.push_back(nullptr);
        execv(raw[0], raw.data());
        _exit(127);
    }
    int status = 0;
    const bool ended = tvhost::testing::waitFor(
        [&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(150));
    if (!ended) status = tvhost::testing::killAndWait(pid, SIGKILL);
    std::ifstream log(logPath);
    std::stringstream text;
    text << log.rdbuf();
    output = text.str();
    return status;
}

std::vector<std::string> caseArguments(const std::string& name) {
    return {name,
            mediaUri(Media::Audio),
            mediaUri(Media::AudioVideo),
            mediaUri(Media::LongAudio),
            mediaUri(Media::Subtitles),
            VYTEST_PLUGIN_FILE};
}

void expectCleanRun(int status, const std::string& output, const char* mustLog) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("case passed"), std::string::npos) << output;
    // -Xcheck:jni reports misuse as warnings and goes on; any is a failure here.
    EXPECT_EQ(output.find("WARNING in native method"), std::string::npos) << output;
    EXPECT_EQ(output.find("FATAL ERROR in native method"), std::string::npos) << output;
    if (mustLog != nullptr) {
        EXPECT_NE(output.find(mustLog), std::string::npos) << output;
    }
}

class PlayerJvm : public ::testing::TestWithParam<JvmCase> {};

TEST_P(PlayerJvm, CaseHolds) {
    std::string output;
    const int status = runJava(caseArguments(GetParam().name), output);
    expectCleanRun(status, output, GetParam().mustLog);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerJvm, ::testing::ValuesIn(kJvmCases),
                         [](const ::testing::TestParamInfo<JvmCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vytest
