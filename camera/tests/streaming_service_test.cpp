// The streaming service between processes: replies decide results, requests wait alone per kind
// and together across kinds, replies are kept for their own request only, arguments cannot change
// the command, listeners, fan-out to listening processes, keep-alive, camera add and remove, and
// a restart with the camera already noted present.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <binder/IServiceManager.h>
#include <cutils/properties.h>
#include <tvhost/testing.h>

#include "streaming_fixture.h"

namespace android::zstreaming::testing {
namespace {

using namespace std::chrono_literals;
using tvhost::testing::waitFor;
using ::zep::zstreaming::IZStreamingCallback;

// Runs the service inside the test process against a simulated camera, while most requests come
// from zstreaming_client processes. A request goes from the client over binder to the service and
// on to the camera, and the reply comes back through processResult, which wakes the waiting call.
// The tests steer the camera with scripted replies or silence and check results, the camera's
// journal of received commands, and the log. The first request after the camera is added opens the
// connection and takes a journal entry, so the later journal counts include it.
std::string property(const char* name) {
    char value[PROPERTY_VALUE_MAX] = {};
    // A property without a value reads as "<unset>", which differs from the "true", "false", "0"
    // and "1" the tests compare with.
    property_get(name, value, "<unset>");
    return value;
}

// Runs one client call on its own thread, so that the test can act while the call waits. The
// arguments are copied into the task and may be temporaries. The future comes from std::async, so
// its destructor waits for the client even when an assertion leaves the test early.
std::future<std::string> callInBackground(StreamingService* test, std::vector<std::string> args) {
    return std::async(std::launch::async, [test, args] {
        ToolRun run = runProgram("zstreaming_client", args);
        // Only the final newline goes, so an empty result, printed as a bare newline, becomes "".
        if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
        // A failed run yields its status and error text, which cannot be taken for an empty
        // result.
        return run.exitStatus == 0 ? run.out : "exit " + std::to_string(run.exitStatus) + ": " + run.err;
    });
}

struct ReplyCase {
    std::vector<std::string> script;  // a zcamera_sim request made first, if any
    std::vector<std::string> call;
    std::string result;
};

TEST_F(StreamingService, TheRepliesDecideTheResults) {
    cameraAdded();
    // The rows run in order against one camera and depend on it. A scripted reply serves a single
    // request, after which the camera answers by itself again, and it remembers what was set:
    // getZoomMode gives param 3 because setZoomMode sent 3 just before. Switches and numbers come
    // from param and fall back to false or 0 when rval is not 0, while the text calls return the
    // whole reply.
    const std::vector<ReplyCase> cases = {
            {{}, {"setZoomSwitch", "true"}, "true"},
            {{}, {"setZoomSwitch", "false"}, "false"},  // param 0
            {{"reply", "15", R"({"cmd_id":15,"param":1,"rval":0})"}, {"getZoomSwitch"}, "true"},
            {{"reply", "15", R"({"cmd_id":15,"param":-1,"rval":0})"}, {"getZoomSwitch"}, "false"},
            {{}, {"getAiAlgoList"}, "7"},
            {{"reply", "16", R"({"cmd_id":16,"param":7,"rval":-1})"}, {"getAiAlgoList"}, "0"},
            {{"reply", "16", R"({"rval":0,"param":12,"cmd_id":16})"}, {"getAiAlgoList"}, "12"},
            {{"reply", "2", R"({"cmd_id":2,"param":-3,"rval":0})"}, {"getAiSubscribeStatus"}, "-3"},
            {{"reply", "6", R"({"cmd_id":6,"param":"face","rval":0})"}, {"getAiProperty", "face"},
             R"({"cmd_id":6,"param":"face","rval":0})"},
            {{"reply", "2", R"({"cmd_id":2,"param":{"face":1},"rval":0})"}, {"getAiSubscribe"},
             R"({"cmd_id":2,"param":{"face":1},"rval":0})"},
            {{}, {"setAutoFraming", "1"}, "true"},
            {{}, {"getAutoFraming"}, "true"},
            {{"reply", "13", R"({"cmd_id":13,"param":"1","rval":0})"}, {"getAutoFraming"}, "false"},
            {{"reply", "14", R"({"cmd_id":14,"param":1,"rval":1})"}, {"setZoomSwitch", "true"}, "false"},
            {{}, {"setZoomMode", "3", "1"}, "true"},
            {{}, {"getZoomMode"}, R"({"cmd_id":15,"param":3,"rval":0})"},
            {{}, {"setAiSubscribeType", "2"}, "true"},
            {{}, {"getAiSubscribeStatus"}, "2"},
            {{}, {"setAiSubscribe", "1", R"({"face":1})"}, "true"},
            {{}, {"setAiProperty", "face"}, "true"},
            {{}, {"grabFrame", "1", "1920x1080"}, "true"},
            {{}, {"sendDoa", R"({"angle":30})"}, "true"},
            // A text that is no JSON, and a reply of another command, wake nobody: the wait ends.
            {{"reply", "16", "no json"}, {"getAiAlgoList"}, "0"},
            {{"reply", "16", R"({"cmd_id":15,"param":7,"rval":0})"}, {"getAiAlgoList"}, "0"},
    };
    for (const ReplyCase& c : cases) {
        if (!c.script.empty()) camera->request(c.script);
        EXPECT_EQ(call(c.call), c.result) << c.call[0] << (c.script.empty() ? "" : " after " + c.script.back());
    }
    // The reply did arrive, with param 7, but its rval of -1 turned the result into 0.
    EXPECT_TRUE(log.contains("ZStreamingService::getAiAlgoList retWait:0, mCmd:16, mParam:7, mRetVal:-1"));
    // No reply was taken here, so the fields still hold -1. retWait is 0 in both lines and does
    // not tell the two cases apart.
    EXPECT_TRUE(log.contains("ZStreamingService::getAiAlgoList retWait:0, mCmd:-1, mParam:-1, mRetVal:-1"));
    // Failed replies and waits that ran out did not cost the link: every row used the same
    // connection.
    EXPECT_EQ(camera->connections(), 1);
}

TEST_F(StreamingService, WithTheCameraAbsentEveryRequestGivesItsDefaultAndSendsNothing) {
    // cameraAdded is not called in this test. The default follows the result's type: false, 0 or
    // an empty text.
    const std::vector<std::pair<std::vector<std::string>, std::string>> calls = {
            {{"setZoomSwitch", "true"}, "false"}, {{"getZoomSwitch"}, "false"},
            {{"getAiAlgoList"}, "0"},             {{"setAiSubscribeType", "1"}, "false"},
            {{"getAiSubscribeStatus"}, "0"},      {{"setAiProperty", "face"}, "false"},
            {{"getAiProperty", "face"}, ""},      {{"setAiSubscribe", "1", "{}"}, "false"},
            {{"getAiSubscribe"}, ""},             {{"grabFrame", "1", "720p"}, "false"},
            {{"sendDoa", "[1]"}, "false"},        {{"setAutoFraming", "1"}, "false"},
            {{"getAutoFraming"}, "false"},        {{"setZoomMode", "1", "1"}, "false"},
            {{"getZoomMode"}, ""},
    };
    for (const auto& [args, result] : calls) EXPECT_EQ(call(args), result) << args[0];
    // One line per call shows that each was stopped by the same check. The search text has to
    // match the service's own wording, "do not exit".
    EXPECT_EQ(log.find("ZStreamingService::continueProcess camera do not exit").size(), calls.size());
    EXPECT_TRUE(log.contains("ZStreamingService::setAiSubscribe failed"));
    EXPECT_TRUE(camera->journal().empty());
    EXPECT_EQ(camera->connections(), 0);
}

TEST_F(StreamingService, ASecondRequestOfAKindThatWaitsGetsItsDefaultAtOnce) {
    cameraAdded();
    // Opens the link and takes the first journal entry, so a count of 2 below means that
    // getZoomMode has been sent.
    ASSERT_EQ(call({"setZoomSwitch", "true"}), "true");
    camera->request({"silent", "15"});
    auto first = callInBackground(this, {"getZoomMode"});
    // Without this wait the second call could get in first and become the one that waits.
    ASSERT_TRUE(journalReaches(2));
    EXPECT_EQ(call({"getZoomMode"}), "");
    EXPECT_TRUE(log.contains("ZStreamingService::getZoomMode nullptr != mSignalGetZoomMode(last processing)"));
    // The first still waits for its reply.
    EXPECT_EQ(first.wait_for(0ms), std::future_status::timeout);
    // The camera stays silent, so the first call ends with its default when its time is up.
    EXPECT_EQ(first.get(), "");
    // The refused call was not sent: the entries are setZoomSwitch and the first getZoomMode.
    EXPECT_EQ(camera->journal().size(), 2u);
}

TEST_F(StreamingService, OneReplyWakesGetZoomModeAndGetZoomSwitchAndIsKeptForTheText) {
    cameraAdded();
    ASSERT_EQ(call({"setZoomSwitch", "true"}), "true");
    // Both calls send command 15 and each silence covers one request, so two are needed.
    camera->request({"silent", "15"});
    camera->request({"silent", "15"});
    auto mode = callInBackground(this, {"getZoomMode"});
    auto zoomSwitch = callInBackground(this, {"getZoomSwitch"});
    // One entry for setZoomSwitch and one for each waiting call. Replying earlier could miss the
    // second of them.
    ASSERT_TRUE(journalReaches(3));
    const std::string reply = R"({"cmd_id":15,"param":1,"rval":0})";
    cameraReplies(reply);
    // The same reply serves two readings: getZoomMode returns its text, getZoomSwitch turns param
    // 1 into true.
    EXPECT_EQ(mode.get(), reply);
    EXPECT_EQ(zoomSwitch.get(), "true");
    EXPECT_TRUE(log.contains("ZStreamingService::processResult  signal"));
}

TEST_F(StreamingService, RequestsOfDifferentKindsWaitTogether) {
    cameraAdded();
    ASSERT_EQ(call({"getAiAlgoList"}), "7");
    // Command 12 is setAutoFraming, which is left waiting while getAiAlgoList, command 16, runs to
    // its end.
    camera->request({"silent", "12"});
    auto framing = callInBackground(this, {"setAutoFraming", "1"});
    ASSERT_TRUE(journalReaches(2));
    // Meanwhile another kind comes and goes; it resets the shared reply fields.
    EXPECT_EQ(call({"getAiAlgoList"}), "7");
    cameraReplies(R"({"cmd_id":12,"param":1,"rval":0})");
    EXPECT_EQ(framing.get(), "true");

    // Many at once from this process's threads: each takes the reply of its own command.
    const std::vector<std::function<bool()>> kinds = {
            [this] { bool on = false; return service->setAutoFraming(1, &on).isOk() && on; },
            [this] { int32_t n = 0; return service->getAiAlgoList(&n).isOk() && n == 7; },
            [this] { bool on = false; return service->setZoomMode(2, 1, &on).isOk() && on; },
            [this] { bool on = false; return service->grabFrame(1, "720p", &on).isOk() && on; },
            [this] { bool on = false; return service->sendDoa("[1]", &on).isOk() && on; },
            [this] { bool on = false; return service->setAiProperty("x", &on).isOk() && on; },
    };
    // Each kind has one thread, because a second call of a waiting kind would get its default and
    // count as a failure. The tasks hold references into kinds, which outlives them since it is
    // declared first.
    std::vector<std::future<int>> callers;
    for (const auto& kind : kinds) {
        callers.push_back(std::async(std::launch::async, [&kind] {
            int failed = 0;
            // Twenty rounds of six kinds make 120 calls, and each has to see its own result.
            for (int round = 0; round < 20; ++round) failed += kind() ? 0 : 1;
            return failed;
        }));
    }
    for (auto& caller : callers) EXPECT_EQ(caller.get(), 0);
}

TEST_F(StreamingService, AReplyThatComesBeforeTheWaitEndsItAtOnce) {
    cameraAdded();
    ASSERT_EQ(call({"setZoomSwitch", "true"}), "true");
    // The request goes on to its wait only once its reply has been handled.
    // Its signal came while nobody waited, so it is kept for the wait, which then ends at once
    // (SignalUtil.ASignalGivenBeforeTheWaitIsKept).
    beforeReplyWait = [this](int cmdId) {
        // setZoomMode(3, 1) goes out as command 14 with param 3, so this line belongs to its
        // reply.
        EXPECT_TRUE(waitFor([&] { return log.contains("ZStreamingService::processResult mCmd = 14, mParam = 3"); }));
        EXPECT_TRUE(waitFor([&] { return log.contains("SignalUtil::signal mIsWaiting:0"); }));
    };
    // setZoomSwitch also used command 14 and left signal lines behind. They have to go before the
    // call, or the checks in the hook could be met by old lines.
    log.clear();
    bool on = false;
    ASSERT_TRUE(service->setZoomMode(3, 1, &on).isOk());
    EXPECT_TRUE(on);
}

TEST_F(StreamingService, LongRepliesKeepTheirFirst99Characters) {
    cameraAdded();
    // The text around the x's takes 32 characters, 21 before and 11 after, so 268 x's make exactly
    // 300.
    std::string reply = R"({"cmd_id":6,"param":")" + std::string(300 - 32, 'x') + R"(","rval":0})";
    ASSERT_EQ(reply.size(), 300u);
    camera->request({"reply", "6", reply});
    // The 99 characters are the 21 in front and 78 x's. The cut falls inside param, so what the
    // caller gets is no longer complete JSON.
    EXPECT_EQ(call({"getAiProperty", "face"}), reply.substr(0, 99));
}

TEST_F(StreamingService, AKeepAliveReplyWakesNobody) {
    cameraAdded();
    ASSERT_EQ(call({"setZoomSwitch", "true"}), "true");
    camera->request({"silent", "15"});
    // Called on the service directly, so that the test can hand it replies through processResult
    // while this thread waits.
    auto mode = std::async(std::launch::async, [this] {
        std::string text;
        service->getZoomMode(&text);
        return text;
    });
    ASSERT_TRUE(journalReaches(2));
    std::string keepAlive = R"({"cmd_id":254,"param":1,"rval":0})";
    // Handed in past the camera, which keeps the order fixed: the keep-alive reply first, the real
    // one after it.
    service->processResult(reinterpret_cast<uint8_t*>(keepAlive.data()), int(keepAlive.size()));
    std::string reply = R"({"cmd_id":15,"param":2,"rval":0})";
    service->processResult(reinterpret_cast<uint8_t*>(reply.data()), int(reply.size()));
    // Had the keep-alive ended the wait, this would be its text or the empty default.
    EXPECT_EQ(mode.get(), reply);
    // 33 is the length of the keep-alive text; a reply of that command is not even logged as
    // received.
    EXPECT_FALSE(log.contains("ZStreamingService::processResult len = 33, " + keepAlive));
}

struct ArgumentCase {
    std::vector<std::string> call;
    std::string result;
    std::string sent;  // "" when nothing may be sent
};

TEST_F(StreamingService, ArgumentsAreEscapedOrRefusedNeverChangeTheCommand) {
    cameraAdded();
    // Property texts and the frame size are escaped into a JSON string, so a","cmd_id":99 stays
    // inside param and the command remains 5. The option of setAiSubscribe and the data of sendDoa
    // go in as JSON and therefore have to be exactly one value: an empty text, an unclosed object
    // or a value followed by ,"cmd_id":99 is refused. A text that is too long is refused whole,
    // not shortened.
    const std::vector<ArgumentCase> cases = {
            {{"getAiProperty", "b\\"}, R"({"cmd_id":6,"param":"","rval":0})", R"({"cmd_id":6,"param":"b\\"})"},
            {{"setAiProperty", R"(a","cmd_id":99,"x":")"}, "true",
             R"({"cmd_id":5,"param":"a\",\"cmd_id\":99,\"x\":\""})"},
            {{"grabFrame", "1", R"(1080"})"}, "true", R"({"cmd_id":3,"param_1":1,"param_2":"1080\"}"})"},
            {{"setAiProperty", "line\nbreak"}, "true", R"({"cmd_id":5,"param":"line\nbreak"})"},
            {{"setAiSubscribe", "1", R"({"face":1})"}, "true", R"({"cmd_id":1,"param":1,"option":{"face":1}})"},
            {{"setAiSubscribe", "1", R"(1,"cmd_id":99)"}, "false", ""},
            {{"setAiSubscribe", "1", ""}, "false", ""},
            {{"sendDoa", "[30,60]"}, "true", R"({"cmd_id":4,"param":[30,60]})"},
            {{"sendDoa", R"({"a":1},"cmd_id":99)"}, "false", ""},
            {{"sendDoa", R"({"a":1)"}, "false", ""},
            // Texts that do not fit their buffers.
            {{"setAiProperty", std::string(200, 'p')}, "false", ""},
            {{"getAiProperty", std::string(180, 'p')}, "", ""},
            {{"sendDoa", "\"" + std::string(175, 'd') + "\""}, "false", ""},
            {{"grabFrame", "1", std::string(80, 'r')}, "false", ""},
    };
    // Counts the rows that may reach the camera. Comparing the journal's size with it after each
    // row shows that a refused call sent nothing and an accepted one sent a single command.
    size_t sent = 0;
    for (const ArgumentCase& c : cases) {
        EXPECT_EQ(call(c.call), c.result) << c.call[0] << " " << c.call.back();
        if (!c.sent.empty()) {
            ++sent;
            ASSERT_TRUE(journalReaches(sent));
            EXPECT_EQ(camera->journal().back(), c.sent);
        }
        EXPECT_EQ(camera->journal().size(), sent) << c.call[0] << " " << c.call.back();
    }
    EXPECT_TRUE(log.contains("ZStreamingService::setAiSubscribe refused, nothing sent: the option is not one JSON value"));
    EXPECT_TRUE(log.contains("ZStreamingService::sendDoa refused, nothing sent: the data is not one JSON value"));
    // 200 p's with 21 characters before and 2 after make 223 bytes.
    EXPECT_TRUE(log.contains("ZStreamingService::setAiProperty refused, nothing sent: the text of 223 bytes does not fit its 192-byte room"));
}

TEST_F(StreamingService, TheSameListenerTwiceEndsUpOnceAtTheEnd) {
    EXPECT_EQ(property("zep.camera.subscribe_status"), "false");
    auto first = sp<RecordingListener>::make("first");
    auto second = sp<RecordingListener>::make("second");
    bool done = false;
    ASSERT_TRUE(service->setCallback(first, &done).isOk() && done);
    EXPECT_EQ(property("zep.camera.subscribe_status"), "true");
    ASSERT_TRUE(service->setCallback(second, &done).isOk() && done);
    // Adding a listener again takes it out and puts it at the end, so the size stays 2 and the
    // order becomes second, first.
    ASSERT_TRUE(service->setCallback(first, &done).isOk() && done);
    EXPECT_EQ(service->getCallbackSize(), 2);
    EXPECT_TRUE(log.contains("ZStreamingService::insertListener already exist, remove"));
    std::string data = "{\"n\":1}";
    // Handed in directly; the listeners are called in list order, which the recorded lines show.
    service->processAiJson(reinterpret_cast<uint8_t*>(data.data()), int(data.size()));
    EXPECT_EQ(RecordingListener::allCalls(),
              (std::vector<std::string>{"second: onAiData {\"n\":1}", "first: onAiData {\"n\":1}"}));
    // The property follows whether the list is empty, so it stays "true" until the last listener
    // has gone.
    ASSERT_TRUE(service->removeCallback(second, &done).isOk() && done);
    EXPECT_EQ(property("zep.camera.subscribe_status"), "true");
    ASSERT_TRUE(service->removeCallback(first, &done).isOk() && done);
    EXPECT_EQ(property("zep.camera.subscribe_status"), "false");
    EXPECT_EQ(service->getCallbackSize(), 0);
    // This call does not pass the stub, so the service itself has to handle null: the status is ok
    // and done turns false.
    ASSERT_TRUE(service->setCallback(nullptr, &done).isOk());
    EXPECT_FALSE(done);
    EXPECT_TRUE(log.contains("ZStreamingService::setCallback nullptr == cb.get() err"));
}

// Reads in binary so that zero bytes and line ends stay as they are. A file that cannot be opened
// gives "".
std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(StreamingService, TheCamerasDataGoesToEveryListeningProcess) {
    cameraAdded();
    // Each listener numbers its files from 1.bin, so they need separate directories.
    const std::string dirs[2] = {tvhost::testing::runtimeDir() + "/listen1", tvhost::testing::runtimeDir() + "/listen2"};
    std::unique_ptr<RunningProgram> listeners[2];
    for (int i = 0; i < 2; ++i) {
        listeners[i] = std::make_unique<RunningProgram>(
                "zstreaming_client", std::vector<std::string>{"listen", "--count", "4", "--save", dirs[i]});
        std::string line;
        // The camera's data is not repeated, so both listeners have to be ready before it is sent.
        ASSERT_TRUE(listeners[i]->nextLine(&line));
        ASSERT_EQ(line, "listening");
    }
    EXPECT_EQ(service->getCallbackSize(), 2);
    ASSERT_EQ(call({"setAiSubscribeType", "1"}), "true");  // connects the link
    // The length is given because a plain literal would end at the zero byte: 10 characters of
    // JSON, the zero and "tail" make 15. Listeners get only the part before the zero.
    const std::string ai = writeTestFile("ai.json", std::string("{\"face\":3}\0tail", 15));
    const std::string protobuf = writeTestFile("ai.pb", std::string("\x08\x00\x96\x01\x00", 5));
    const std::string frame1 = writeTestFile("f1", "abc");
    const std::string frame2 = writeTestFile("f2", std::string("\x00\xFF\x00\x01", 4));
    camera->request({"ai", ai});
    camera->request({"protobuf", protobuf});
    // One request with two frames leads to two onFrame calls, so three requests make the four
    // events that --count 4 waits for.
    camera->request({"frame", "9", frame1, frame2});
    for (int i = 0; i < 2; ++i) {
        std::vector<std::string> lines(4);
        for (std::string& line : lines) ASSERT_TRUE(listeners[i]->nextLine(&line)) << i;
        // The protobuf data keeps all 5 bytes, zeros included, unlike the AI text. Only it and the
        // frames are saved, so the file numbers start at the second event.
        EXPECT_EQ(lines, (std::vector<std::string>{"onAiData {\"face\":3}", "onProtoBuf 5 " + dirs[i] + "/1.bin",
                                                   "onFrame 2 9 3 " + dirs[i] + "/2.bin",
                                                   "onFrame 2 9 4 " + dirs[i] + "/3.bin"}));
        EXPECT_EQ(fileContent(dirs[i] + "/1.bin"), fileContent(protobuf));
        EXPECT_EQ(fileContent(dirs[i] + "/2.bin"), "abc");
        EXPECT_EQ(fileContent(dirs[i] + "/3.bin"), fileContent(frame2));
        // After its count it removes itself and ends.
        EXPECT_EQ(listeners[i]->wait(), 0);
    }
    EXPECT_EQ(service->getCallbackSize(), 0);
    EXPECT_EQ(property("zep.camera.subscribe_status"), "false");
}

TEST_F(StreamingService, TheKeepAliveRunsEveryTwoSecondsOnlyWhenTheCameraWantsIt) {
    using Waits = std::vector<long long>;
    const std::string keepAliveText = R"({"cmd_id":254,"param":1})";
    const std::string request = R"({"cmd_id":16,"param":0})";
    cameraAdded();
    // Without the flag a request does not start the timer, however long it takes.
    camera->request({"silent", "16"});
    // The silent camera makes this call last its full wait and end with the default.
    EXPECT_EQ(call({"getAiAlgoList"}), "0");
    keepAlive = true;
    EXPECT_EQ(call({"getAiAlgoList"}), "7");
    // This request started it: the one before did not.
    EXPECT_FALSE(log.contains("TimerUtil::start SocketTimer mIsStarted"));
    // Two requests are in the journal already, so before keep-alive k it holds 1 + k entries and
    // after it 2 + k: 2 and 3 in the first round, 3 and 4 in the second.
    for (size_t keepAlives = 1; keepAlives <= 2; ++keepAlives) {
        SCOPED_TRACE(keepAlives);
        ASSERT_TRUE(keepAliveClock.awaitWaiters(1));
        EXPECT_EQ(keepAliveClock.waitsLeft(), Waits{2000});
        keepAliveClock.advance(1999ms);
        // The timer has to be waiting again before the journal is read, or a message sent too
        // early could be missed.
        ASSERT_TRUE(keepAliveClock.awaitWaiters(1));
        EXPECT_EQ(camera->journal().size(), 1 + keepAlives);
        // Completes the 2000 ms, and exactly one keep-alive follows.
        keepAliveClock.advance(1ms);
        ASSERT_TRUE(journalReaches(2 + keepAlives));
    }
    ASSERT_TRUE(keepAliveClock.awaitWaiters(1));
    EXPECT_EQ(camera->journal(), (std::vector<std::string>{request, request, keepAliveText, keepAliveText}));
    // The keep-alive's answer is dropped; requests go on.
    EXPECT_EQ(call({"getAiAlgoList"}), "7");
    // The last request found the timer running and did not start a second one.
    EXPECT_TRUE(log.contains("TimerUtil::start SocketTimer mIsStarted:1"));
}

TEST_F(StreamingService, AKeepAliveIsSentOnlyOnAConnectedLink) {
    // With no link there is nothing to send on, and the result is 0. Adding the camera does not
    // change that by itself; the request below connects.
    EXPECT_EQ(service->checkAlive(), 0);
    EXPECT_TRUE(log.contains("mSocketClient is null or not connect"));
    cameraAdded();
    ASSERT_EQ(call({"getAiAlgoList"}), "7");
    EXPECT_EQ(service->checkAlive(), 1);
    ASSERT_TRUE(journalReaches(2));
    EXPECT_EQ(camera->journal().back(), R"({"cmd_id":254,"param":1})");
}

TEST_F(StreamingService, TheCameraGoesAndComesBack) {
    cameraAdded();
    EXPECT_EQ(property("sys.zep.usb.status"), "1");
    ASSERT_EQ(call({"setZoomSwitch", "true"}), "true");
    service->processCameraRemove();
    EXPECT_EQ(property("sys.zep.usb.status"), "0");
    EXPECT_EQ(call({"setZoomSwitch", "true"}), "false");
    // Still only the first setZoomSwitch: the one after the removal ended before sending.
    EXPECT_EQ(camera->journal().size(), 1u);
    // The link parks at the camera's next message and lets go of the connection.
    camera->request({"raw", messageHex(1, {})});
    // The link notices the removal only when a message wakes it, so the test waits for it to park
    // before the camera returns.
    ASSERT_TRUE(waitFor([&] { return log.contains("SocketClient camera do not exit, wait"); }));
    service->processCameraRemove();
    EXPECT_TRUE(log.contains("ZStreamingService::processCameraRemove not cameraExist"));
    cameraAdded();
    EXPECT_EQ(call({"setZoomSwitch", "true"}), "true");
    // The connection from before the removal is not used again; the request after the return
    // opened the second.
    EXPECT_EQ(camera->connections(), 2);
    // Parked again: the service still ends at once.
    service->processCameraRemove();
    camera->request({"raw", messageHex(1, {})});
    // The log still holds the line from the first parking, so the second one is recognised by the
    // count.
    ASSERT_TRUE(waitFor([&] { return log.find("SocketClient camera do not exit, wait").size() == 2; }));
    // Ending runs on its own thread so that the time it takes can be limited to 10 seconds.
    auto stopped = std::async(std::launch::async, [this] { service->destroy(); });
    EXPECT_EQ(stopped.wait_for(10s), std::future_status::ready);
}

TEST_F(StreamingService, ARestartWithTheCameraAlreadyNotedPresentStillWorks) {
    cameraAdded();
    ASSERT_EQ(call({"setZoomSwitch", "true"}), "true");
    stopService();
    // Stopping the service leaves the camera's status at "1", so the next service starts with a
    // camera already noted as present.
    EXPECT_EQ(property("sys.zep.usb.status"), "1");
    EXPECT_EQ(property("zep.camera.subscribe_status"), "false");
    startService();
    // The new detector finds the camera again.
    cameraAdded();
    // The add takes the branch for a camera that already exists, and the request after it still
    // has to get through.
    EXPECT_TRUE(log.contains("ZStreamingService::processCameraAdd cameraExist"));
    EXPECT_EQ(call({"setZoomSwitch", "true"}), "true");
    // One connection for each of the two service runs.
    EXPECT_EQ(camera->connections(), 2);
}

}  // namespace
}  // namespace android::zstreaming::testing
