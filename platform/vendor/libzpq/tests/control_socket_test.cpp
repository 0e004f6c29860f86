// The control tool reaches the library inside a running process through its control socket.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <tvhost/testing.h>

#include "TvDisplayManager.h"
#include "TvPqManager.h"
#include "zpq/control.h"

namespace {

// Runs the control tool as a child process aimed at this process's own pid, then checks the effect
// both in the tool's output and by calling the library directly. `init` has to come before the
// first tool run, because it starts the control socket. Delivered events are collected in a list
// guarded by the mutex, and since the library's state is shared by the whole process, the tests
// that change it reset it at both ends.
std::mutex gMutex;
std::vector<std::vector<uint8_t>> gEvents;

void onDisplay(int, int, void* data, int length) {
    std::lock_guard<std::mutex> lock(gMutex);
    auto* bytes = static_cast<uint8_t*>(data);
    gEvents.emplace_back(bytes, bytes + length);
}

// A status of -1 means the tool could not be started or did not exit normally.
struct ToolRun {
    int status;
    std::string output;
};

ToolRun tool(const std::string& args) {
    // The shell parses the line, so arguments with brackets need quotes of their own. Error output
    // is merged in, which lets a failed check show it.
    std::string command = tvhost::testing::binDir() + "/zpq_inject -p " + std::to_string(getpid()) +
                          " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (pipe == nullptr) return run;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    // Closed only after reading to the end, so the tool can't stall on a full pipe. The exit code
    // is meaningful only when the process exited by itself.
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ZpqControlSocket, TheToolInjectsScriptsAndReadsTheCallRecord) {
    zpq::control::reset();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gEvents.clear();
    }
    TvDisplayManager::getInstance()->init();
    TvDisplayManager::getInstance()->addCallback(ZPQSDK_CALLBACK_EVENT_DISPLAY, onDisplay);

    ToolRun event = tool("event display 0 3 13 0 -2");
    EXPECT_EQ(event.status, 0) << event.output;
    EXPECT_EQ(event.output, "ok\n");
    {
        std::lock_guard<std::mutex> lock(gMutex);
        ASSERT_EQ(gEvents.size(), 1u) << "the reply comes after delivery";
        // Each word becomes four bytes, lowest first: 13 is 0D 00 00 00 and -2 is FE FF FF FF.
        EXPECT_EQ(gEvents[0], (std::vector<uint8_t>{13, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    }

    // Scripted by method name alone, so it answers for window 0 without naming it.
    EXPECT_EQ(tool("script TvPqManager::getHue 12").status, 0);
    EXPECT_EQ(TvPqManager::GetInstance()->getHue(0), 12);
    EXPECT_EQ(tool("fail TvPqManager::reinitGamma").status, 0);
    EXPECT_FALSE(TvPqManager::GetInstance()->reinitGamma());

    ToolRun calls = tool("calls");
    EXPECT_EQ(calls.status, 0);
    // Searched for rather than compared whole, because the later library calls are in the record
    // too.
    EXPECT_NE(calls.output.find("TvDisplayManager::init()\nTvDisplayManager::addCallback(3)\n"),
              std::string::npos) << calls.output;

    // A request the library does not understand is a usage error of the tool.
    EXPECT_EQ(tool("event sideways 0 3").status, 2);
    EXPECT_EQ(tool("event pq 0 0 12 twelve").status, 2);
    EXPECT_EQ(tool("launch").status, 2);
    zpq::control::reset();
}

TEST(ZpqControlSocket, ClearForgetsTheRecordAndTheScriptsButNotWhatTheLibraryKeeps) {
    zpq::control::reset();
    TvDisplayManager::getInstance()->init();
    auto* pq = TvPqManager::GetInstance();
    pq->setHue(0, ZPQSDK_VIDEO_APPLY_CURRENT, 5, ZPQSDK_ACT_APPLY);
    EXPECT_EQ(tool("script 'TvPqManager::getContrast(0)' 12").output, "ok\n");
    EXPECT_EQ(tool("script TvDisplayManager::getWindowRect 1,2,3,4").output, "ok\n");
    EXPECT_EQ(pq->getContrast(0), 12);
    // The fields fill x, y, width and height in order, so the third one is the width.
    EXPECT_EQ(TvDisplayManager::getInstance()->getWindowRect(0).width, 3);

    ToolRun cleared = tool("clear");
    EXPECT_EQ(cleared.status, 0);
    EXPECT_EQ(cleared.output, "ok\n");
    EXPECT_TRUE(zpq::control::calls().empty());
    EXPECT_EQ(tool("calls").output, "");
    EXPECT_EQ(pq->getContrast(0), 0) << "the script is gone";
    EXPECT_EQ(pq->getHue(0), 5) << "the kept value stays";
    // Just the two calls made since the clear: the tool's own requests leave no trace in the
    // record.
    EXPECT_EQ(tool("calls").output, "TvPqManager::getContrast(0)\nTvPqManager::getHue(0)\n");
    zpq::control::reset();
}

// Needs no `init`, as the pid given is not this process.
TEST(ZpqControlSocket, TheToolFailsForAProcessWithoutASocket) {
    std::string command = tvhost::testing::binDir() + "/zpq_inject -p 999999 calls 2>/dev/null";
    EXPECT_NE(system(command.c_str()), 0);
}

}  // namespace
