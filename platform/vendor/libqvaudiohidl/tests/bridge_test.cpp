// The vendor audio bridge across processes: the library finds the bridge only once it is
// registered, a sender without a handler gets a clear error, messages reach the handler on a
// library thread and its answer goes back whole, and two senders reach the handler at once.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <DroidVndAudioServerHidl.h>
#include <tvhost/testing.h>
#include <vendor/quorvel/hardware/droidvndaudio/1.0/IDroidVndAudio.h>

#include "audio_test_env.h"

namespace {

using namespace vendor::quorvel::hardware::droidvndaudio::V1_0;
using tvhost::testing::waitFor;

// The handler of this test process and what it saw.
struct Handler {
    // Guards all the fields below: calls come in on library threads while the test thread resets
    // and reads them.
    std::mutex mutex;
    std::condition_variable changed;
    // ins, inStrs and threads grow together, so one index describes one call in all three.
    std::vector<std::vector<uint32_t>> ins;
    std::vector<std::vector<std::string>> inStrs;
    std::vector<std::thread::id> threads;
    int inside = 0;
    int mostInside = 0;
    // While set, calls wait until this many were inside at once (or a bound passes).
    int holdUntil = 0;
    // Once open it stays open until the next SetUp, so calls that come later do not wait.
    bool gateOpen = false;
};
Handler gHandler;

int32_t handle(std::vector<uint32_t>& in, std::vector<std::string>& inStr, std::vector<uint32_t>& out,
               std::vector<std::string>& outStr) {
    std::unique_lock<std::mutex> lock(gHandler.mutex);
    gHandler.ins.push_back(in);
    gHandler.inStrs.push_back(inStr);
    gHandler.threads.push_back(std::this_thread::get_id());
    ++gHandler.inside;
    gHandler.mostInside = std::max(gHandler.mostInside, gHandler.inside);
    // With holdUntil 0 the first call opens the gate itself (1 >= 0) and goes straight through.
    // With 2 the first call waits and the second opens the gate for both.
    if (gHandler.inside >= gHandler.holdUntil) gHandler.gateOpen = true;
    gHandler.changed.notify_all();
    // Waiting releases the mutex, and that is what lets a second call get in. The ten-second bound
    // turns a missing second call into a failed check on mostInside instead of a hang.
    gHandler.changed.wait_for(lock, std::chrono::seconds(10), [] { return gHandler.gateOpen; });
    --gHandler.inside;
    // 0xfffffffe shows that a word with its top bit set survives the trip (audioctl prints it as
    // -2), and the empty text shows that empty strings are not dropped.
    out = {1, 0xfffffffe};
    outStr = {"answer", ""};
    // The negated word count ties an answer to its message: four words give -4.
    return in.empty() ? 0 : -static_cast<int32_t>(in.size());
}

class Bridge : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // One child object serves all the tests of the suite; each test starts or stops the
        // process behind it as it needs.
        if (sBridge == nullptr) sBridge = new audio_test::Child();
    }
    void SetUp() override {
        std::lock_guard<std::mutex> lock(gHandler.mutex);
        gHandler.ins.clear();
        gHandler.inStrs.clear();
        gHandler.threads.clear();
        // inside is not reset, because each call takes itself off the count when it leaves.
        gHandler.mostInside = 0;
        gHandler.holdUntil = 0;
        gHandler.gateOpen = false;
    }
    // A bridge of this test alone, without a handler yet.
    void startBridge() { audio_test::startBridge(sBridge); }
    static audio_test::Child* sBridge;
};
audio_test::Child* Bridge::sBridge = nullptr;

TEST_F(Bridge, IsFoundOnlyOnceRegisteredAndTheLookupNeverWaits) {
    audio_test::startServiceManagers();
    sBridge->stop();
    // The registration may outlive the stopped process for a moment, so the lookup is repeated
    // until it gives null.
    ASSERT_TRUE(waitFor([] { return DroidVndAudioServerHidl::get_droid_audio_service() == nullptr; }));
    // The 300 ms delay leaves a span in which the process runs but is not registered, and the next
    // lookup falls into it.
    audio_test::startBridge(sBridge, {"--delay-ms", "300"}, false);
    // Null while the bridge waits to register: the lookup did not wait for it.
    EXPECT_EQ(DroidVndAudioServerHidl::get_droid_audio_service(), nullptr);
    EXPECT_TRUE(waitFor([] { return DroidVndAudioServerHidl::get_droid_audio_service() != nullptr; }));
    audio_test::ToolRun run = audio_test::runTool("lshal", {});
    EXPECT_NE(run.out.find("vendor.quorvel.hardware.droidvndaudio@1.0::IDroidVndAudioServer default"),
              std::string::npos)
            << run.out;
}

TEST_F(Bridge, ASenderWithoutAHandlerGetsAClearError) {
    startBridge();
    std::unique_ptr<DroidVndAudioServerClient> sender = DroidVndAudioServerClient::connect();
    ASSERT_NE(sender, nullptr);
    int32_t status = 0;
    CommandResult result;
    // The transport succeeds because the bridge did answer; that no handler is there is told only
    // by status.
    ASSERT_EQ(sender->sendCommand({0x1007, 5}, {}, &status, &result), android::OK);
    EXPECT_EQ(status, android::NO_INIT);
    // The same case through the command-line tool: the failure goes to stderr with exit code 1,
    // and stdout stays empty.
    audio_test::ToolRun run = audio_test::runTool("audioctl", {"cmd", "0x1007", "5"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no command handler is registered with the bridge"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(Bridge, MessagesReachTheHandlerOnALibraryThreadAndTheAnswerGoesBack) {
    startBridge();
    android::sp<DroidVndAudioServerHidl> bridge = DroidVndAudioServerHidl::get_droid_audio_service();
    ASSERT_NE(bridge, nullptr);
    ASSERT_EQ(bridge->setCallback(handle), 0);
    audio_test::ToolRun run = audio_test::runTool(
            "audioctl", {"cmd", "0x1234", "7", "-5", "4294967295", "-s", "a b", "-s", ""});
    EXPECT_EQ(run.status, 0) << run.err;
    // The command word and three arguments make four words, hence -4. The empty text still prints
    // its label and a space.
    EXPECT_EQ(run.out, "ret -4\nout 1 -2\noutStr answer\noutStr \n");
    std::lock_guard<std::mutex> lock(gHandler.mutex);
    ASSERT_EQ(gHandler.ins.size(), 1u);
    // Negative arguments arrive as their 32-bit pattern: -5 is 0xfffffffb, and 4294967295 is
    // 0xffffffff.
    EXPECT_EQ(gHandler.ins[0], (std::vector<uint32_t>{0x1234, 7, 0xfffffffb, 0xffffffff}));
    EXPECT_EQ(gHandler.inStrs[0], (std::vector<std::string>{"a b", ""}));
    EXPECT_NE(gHandler.threads[0], std::this_thread::get_id());
}

TEST_F(Bridge, TwoSendersReachTheHandlerAtOnce) {
    startBridge();
    android::sp<DroidVndAudioServerHidl> bridge = DroidVndAudioServerHidl::get_droid_audio_service();
    ASSERT_NE(bridge, nullptr);
    ASSERT_EQ(bridge->setCallback(handle), 0);
    {
        std::lock_guard<std::mutex> lock(gHandler.mutex);
        // Set before either sender starts, or the first call could pass the gate alone.
        gHandler.holdUntil = 2;
    }
    audio_test::ToolRun first, second;
    // Each tool run needs a thread of its own so that the two messages can overlap. They differ in
    // length, one word against two, so swapped answers would show as swapped ret values.
    std::thread one([&] { first = audio_test::runTool("audioctl", {"cmd", "1"}); });
    std::thread two([&] { second = audio_test::runTool("audioctl", {"cmd", "2", "3"}); });
    one.join();
    two.join();
    EXPECT_EQ(first.out, "ret -1\nout 1 -2\noutStr answer\noutStr \n");
    EXPECT_EQ(second.out, "ret -2\nout 1 -2\noutStr answer\noutStr \n");
    std::lock_guard<std::mutex> lock(gHandler.mutex);
    EXPECT_EQ(gHandler.mostInside, 2);
    ASSERT_EQ(gHandler.threads.size(), 2u);
    // Two distinct threads show that the second message did not have to wait for the first one's
    // thread.
    EXPECT_NE(gHandler.threads[0], gHandler.threads[1]);
}

TEST_F(Bridge, AudioctlSaysWhenTheBridgeIsNotRunning) {
    audio_test::startServiceManagers();
    sBridge->stop();
    // Waits until the old registration is gone, so that audioctl meets a missing bridge and not
    // one that is just dying.
    ASSERT_TRUE(waitFor([] { return DroidVndAudioServerHidl::get_droid_audio_service() == nullptr; }));
    audio_test::ToolRun run = audio_test::runTool("audioctl", {"cmd", "0x1007", "5"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "audioctl: audiobridge_sim is not running\n");
}

}  // namespace
