// The program zstreamingservice as a process: it registers "zstreamingservice" beside
// "cameramotorservice", answers without a camera with the defaults, and the client tool's usage
// and its line when the service is gone.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>

#include <binder/IServiceManager.h>
#include <tvhost/testing.h>

#include "tool_runner.h"

namespace android::zstreaming::testing {
namespace {

// Starts the real service program and runs the client tools against it as separate processes,
// judging them by exit status and output. The order matters: the answers and the usage errors are
// checked while the service is up, then it is killed and the same client has to report it as gone.
// The registration list is polled at both turns.
bool registered(const char* name) {
    Vector<String16> names = defaultServiceManager()->listServices();
    return std::find(names.begin(), names.end(), String16(name)) != names.end();
}

TEST(StreamingProgram, RegistersBothServicesAndAnswersWithoutACamera) {
    startServiceManager();
    pid_t program = tvhost::testing::spawn("zstreamingservice");
    // Both names are awaited because cameramotor_client below needs the second one.
    ASSERT_TRUE(tvhost::testing::waitFor([] { return registered("zstreamingservice") && registered("cameramotorservice"); }));
    ToolRun run = runProgram("zstreaming_client", {"getAiAlgoList"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "0\n");
    EXPECT_EQ(runProgram("zstreaming_client", {"getZoomMode"}).out, "\n");
    EXPECT_EQ(runProgram("cameramotor_client", {"is_support_motor"}).out, "false\n");

    // Unknown calls, wrong argument counts and bad values or options all end with status 2, which
    // keeps them apart from the 1 of a missing service.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {}, {"noSuchCall"}, {"setZoomSwitch", "maybe"}, {"setZoomMode", "1"}, {"getAiAlgoList", "1"},
                 {"listen", "--count", "0"}, {"listen", "--save"}, {"listen", "--other", "1"}}) {
        ToolRun bad = runProgram("zstreaming_client", args);
        EXPECT_EQ(bad.exitStatus, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(bad.err.find("usage: zstreaming_client CALL [ARG...]"), std::string::npos);
    }
    EXPECT_NE(runProgram("zstreaming_client", {}).err.find("  setAiSubscribe NUMBER TEXT"), std::string::npos);

    tvhost::testing::killAndWait(program, SIGKILL);
    // A killed process cannot take its name back itself, so the client runs only once the list has
    // dropped it.
    ASSERT_TRUE(tvhost::testing::waitFor([] { return !registered("zstreamingservice"); }));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"getAiAlgoList"}, {"listen", "--count", "1"}}) {
        ToolRun gone = runProgram("zstreaming_client", args);
        EXPECT_EQ(gone.exitStatus, 1) << args[0];
        EXPECT_EQ(gone.err, "zstreamingservice is not running\n");
    }
}

}  // namespace
}  // namespace android::zstreaming::testing
