// The streaming interfaces on the wire: a wrong interface token and a null listener are refused
// before the implementation, every call's arguments and result survive the round trip through
// proxy and stub, and a listener call the far side does not know goes to the default
// implementation.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <zep/zstreaming/IZStreaming.h>

#include "simulated_camera.h"
#include "streaming_fixture.h"

namespace android::zstreaming::testing {
namespace {

using ::android::binder::Status;
using ::zep::zstreaming::BnZStreaming;
using ::zep::zstreaming::BpZStreaming;
using ::zep::zstreaming::BpZStreamingCallback;
using ::zep::zstreaming::IZStreaming;
using ::zep::zstreaming::IZStreamingCallback;

// Puts the streaming calls through their stubs and proxies inside one process and compares what
// arrives as lines of text. RecordingStreaming turns each call it receives into such a line, using
// the shown overloads for the arguments, and fills the out parameters with fixed values that the
// tests look for on the caller's side. The first test writes its parcels by hand, the second goes
// through the service's proxy, and the last does so for the listener, with the default
// implementation tried in a child process.
std::string shown(bool value) { return value ? "true" : "false"; }
std::string shown(int32_t value) { return std::to_string(value); }
std::string shown(const std::string& value) { return "'" + value + "'"; }
std::string shown(const sp<IZStreamingCallback>& value) { return value != nullptr ? "listener" : "null"; }

// Writes down each call with its arguments and answers with fixed results.
class RecordingStreaming : public BnZStreaming {
public:
// #name turns the method's name into the first word of its line, so an override for setZoomSwitch
// passes "setZoomSwitch" and its arguments to record. The macro is expanded once for each entry of
// the call list, so a call added there is recorded without a change here.
#define ZSTREAMING_RECORD(code, name, params, args) \
    Status name params override { return record(#name, ZSTREAMING_LIST(args)); }
    ZEP_ZSTREAMING_STREAMING_CALLS(ZSTREAMING_RECORD)
#undef ZSTREAMING_RECORD

    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }

private:
    // Splits the arguments by type: a pointer is an out parameter and gets its fixed answer,
    // anything else is an input and is added to the line. They are taken from left to right, so
    // setZoomMode(3, 1, &on) gives "setZoomMode 3 1" and sets on to true.
    template <typename... A>
    Status record(const char* name, A... args) {
        std::string call = name;
        auto note = [&](auto arg) {
            // The choice has to be made at compile time, because no answer overload accepts a
            // plain value.
            if constexpr (std::is_pointer_v<decltype(arg)>) {
                answer(arg);
            } else {
                call += " " + shown(arg);
            }
        };
        (note(args), ...);
        // The line is built in a local first, so the lock covers only the shared list, which
        // calls() copies under the same mutex.
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(call);
        return Status::ok();
    }
    static void answer(bool* out) { *out = true; }
    // A negative number and, below, a letter outside ASCII show a lost sign or a broken encoding
    // on the way back.
    static void answer(int32_t* out) { *out = -42; }
    static void answer(std::string* out) { *out = "text é"; }

    std::mutex mMutex;
    std::vector<std::string> mCalls;
};

TEST(StreamingInterface, WrongTokensAndNullListenersAreRefusedBeforeTheService) {
    auto service = sp<RecordingStreaming>::make();
    Parcel wrongToken, reply;
    // The rest of the request is well formed, so only the foreign token can be the reason for
    // BAD_TYPE.
    wrongToken.writeInterfaceToken(String16("zep.zstreaming.IOther"));
    wrongToken.writeInt32(1);
    EXPECT_EQ(service->transact(IZStreaming::TRANSACTION_setZoomSwitch, wrongToken, &reply), BAD_TYPE);
    // The token is right here; the null binder alone makes the stub give up. A direct call on the
    // object would skip this check, since only transact goes through the stub.
    for (uint32_t code : {IZStreaming::TRANSACTION_setCallback, IZStreaming::TRANSACTION_removeCallback}) {
        Parcel nullListener;
        nullListener.writeInterfaceToken(IZStreaming::descriptor);
        nullListener.writeStrongBinder(nullptr);
        EXPECT_EQ(service->transact(code, nullListener, &reply), UNKNOWN_ERROR) << code;
    }
    Parcel unknown;
    unknown.writeInterfaceToken(IZStreaming::descriptor);
    EXPECT_EQ(service->transact(99, unknown, &reply), UNKNOWN_TRANSACTION);
    // None of the four requests above, one wrong token, two null listeners and one unknown code,
    // may have reached record.
    EXPECT_TRUE(service->calls().empty());

    // A good request: the status (exception code 0), then the result.
    Parcel good, answer;
    good.writeInterfaceToken(IZStreaming::descriptor);
    good.writeInt32(1);
    ASSERT_EQ(service->transact(IZStreaming::TRANSACTION_setZoomSwitch, good, &answer), OK);
    answer.setDataPosition(0);
    EXPECT_EQ(answer.readInt32(), 0);
    // The bool travels as an int32, so the true from answer(bool*) reads as 1.
    EXPECT_EQ(answer.readInt32(), 1);
    EXPECT_EQ(service->calls(), std::vector<std::string>{"setZoomSwitch true"});
}

TEST(StreamingInterface, EveryCallCarriesItsArgumentsAndResult) {
    auto service = sp<RecordingStreaming>::make();
    auto proxy = sp<BpZStreaming>::make(service);  // marshals as across processes
    sp<IZStreamingCallback> listener = sp<RecordingListener>::make();
    bool on = false;
    int32_t number = 0;
    std::string text;
    // on starts as false, so it can be true here only if the stub's result came back through the
    // reply.
    EXPECT_TRUE(proxy->setCallback(listener, &on).isOk() && on);
    EXPECT_TRUE(proxy->removeCallback(listener, &on).isOk() && on);
    proxy->setZoomSwitch(false, &on);
    proxy->getZoomSwitch(&on);
    ASSERT_TRUE(proxy->getAiAlgoList(&number).isOk());
    EXPECT_EQ(number, -42);
    proxy->setAiSubscribeType(-7, &on);
    proxy->getAiSubscribeStatus(&number);
    proxy->setAiProperty("ü \"q\"", &on);
    ASSERT_TRUE(proxy->getAiProperty("face", &text).isOk());
    EXPECT_EQ(text, "text é");
    proxy->setAiSubscribe(3, "{\"a\":1}", &on);
    proxy->getAiSubscribe(&text);
    proxy->grabFrame(2, "1920x1080", &on);
    proxy->sendDoa("[1,2]", &on);
    proxy->setAutoFraming(0, &on);
    proxy->getAutoFraming(&on);
    // The two ends of the int32 range. The lowest is written as a subtraction because 2147483648
    // does not fit an int literal.
    proxy->setZoomMode(2147483647, -2147483647 - 1, &on);
    proxy->getZoomMode(&text);
    EXPECT_EQ(service->calls(),
              (std::vector<std::string>{"setCallback listener", "removeCallback listener", "setZoomSwitch false",
                                        "getZoomSwitch", "getAiAlgoList", "setAiSubscribeType -7",
                                        "getAiSubscribeStatus", "setAiProperty 'ü \"q\"'", "getAiProperty 'face'",
                                        "setAiSubscribe 3 '{\"a\":1}'", "getAiSubscribe",
                                        "grabFrame 2 '1920x1080'", "sendDoa '[1,2]'", "setAutoFraming 0",
                                        "getAutoFraming", "setZoomMode 2147483647 -2147483648", "getZoomMode"}));
}

// A binder that knows none of the listener's calls.
class Unknowing : public BBinder {};

// Exits with the number of checks that failed.
int unknownCallsGoToTheDefaultImplementation() {
    // Each check adds 1 when it fails. The sum becomes the child's exit status, so 0 means that
    // all six held.
    int failed = 0;
    auto unknowing = sp<BpZStreamingCallback>::make(sp<Unknowing>::make());
    // This has to run before setDefaultImpl: with a default in place the proxy would no longer
    // report the unknown transaction.
    Status status = unknowing->onFrame(1, 2, {3});
    failed += status.exceptionCode() == Status::EX_TRANSACTION_FAILED ? 0 : 1;
    failed += status.transactionError() == UNKNOWN_TRANSACTION ? 0 : 1;
    auto fallback = sp<RecordingListener>::make();
    failed += IZStreamingCallback::setDefaultImpl(fallback) ? 0 : 1;
    failed += unknowing->onFrame(1, 2, {3}).isOk() ? 0 : 1;
    failed += unknowing->onAiData("x").isOk() ? 0 : 1;
    // Exactly two lines: the first onFrame, made before the default was set, is not handed over
    // later.
    failed += fallback->calls() == std::vector<std::string>{"onFrame 1 2 03", "onAiData x"} ? 0 : 1;
    return failed;
}

TEST(StreamingInterface, ListenerCallsReachTheListenerOrTheDefaultImplementation) {
    // In this style the child starts the test binary anew and runs this test from its top, instead
    // of going on from a fork of a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto listener = sp<RecordingListener>::make();
    auto proxy = sp<BpZStreamingCallback>::make(listener);
    ASSERT_TRUE(proxy->onAiData("héllo {\"a\":1}").isOk());
    // The leading zero byte checks that the data is carried by length and not cut like a C string.
    ASSERT_TRUE(proxy->onProtoBuf({0x00, 0x08, 0xFF}).isOk());
    ASSERT_TRUE(proxy->onFrame(2, -1, {0x01}).isOk());
    EXPECT_EQ(listener->calls(),
              (std::vector<std::string>{"onAiData héllo {\"a\":1}", "onProtoBuf 0008FF", "onFrame 2 -1 01"}));

    // The default implementation is the process's for good: in a process of its own.
    EXPECT_EXIT(exit(unknownCallsGoToTheDefaultImplementation()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace android::zstreaming::testing
