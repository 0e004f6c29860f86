// zep_tv_display as a process of its own, reached through the service manager: the wire rules at
// the process boundary, the listener of the command-line client, and client deaths.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <string>

#include <tvhost/runtime.h>
#include <tvhost/testing.h>
#include <ztv/describe.h>

#include "service_process.h"

namespace {

using namespace ::aidl::com::zep::tv::display;
using namespace ::ztv::testing;
using ::tvhost::testing::waitFor;

// Its one use is to supply a binder with the descriptor of the wrong interface; its events are not
// looked at.
class Probe : public ::aidl::com::zep::tv::pq::BnTvPqCallback {
    ::ndk::ScopedAStatus onEvent(int32_t, int32_t, const ::aidl::com::zep::tv::pq::TvPqCallbackParameter&,
                                 bool*) override {
        return ::ndk::ScopedAStatus::ok();
    }
};

// Joins the log lines of one process into a single text, so that tests can compare positions and
// count matches across lines.
std::string logText(pid_t pid) {
    std::string text;
    for (const LogLine& line : logOf(pid)) text += line.text + "\n";
    return text;
}

// Adds text views of the service's library record and log to the base fixture. Both are read anew
// on each call, so a test must fetch them again after a further operation.
class DisplayProcess : public ServiceProcess {
protected:
    std::string inject() { return "zpq_inject -p " + std::to_string(service_) + " "; }
    // Puts one call on each line, in the order they were recorded, so an expected sequence can be
    // compared as one text.
    std::string record() {
        std::string text;
        for (const std::string& call : calls()) text += call + "\n";
        return text;
    }
    std::string log() { return logText(service_); }
};

TEST_F(DisplayProcess, StartsTheLibraryInOrderBeforeServing) {
    // The display side is initialised and given its callback before the picture-quality side is
    // started. Only the beginning of the record is compared, so later calls don't disturb the
    // check.
    const std::string startUp =
        "TvDisplayManager::init()\nTvDisplayManager::addCallback(3)\nzos_pq_init()\n"
        "TvPqManager::addCallBack(0)\nTvPqManager::addCallBack(2)\n";
    EXPECT_EQ(record().substr(0, startUp.size()), startUp);
    std::string text = log();
    // Compares positions, so the success line has to come first. If it is missing, find() gives
    // the largest value and the comparison fails.
    EXPECT_LT(text.find("display_init success"), text.find("enter initDisplayCallback"));
    EXPECT_NE(text.find("exit initDisplayCallback"), std::string::npos);
}

TEST_F(DisplayProcess, UnknownCodesAnswerUnknownTransactionWithAnEmptyReply) {
    // 0, one past the table, and the interface-hash and interface-version codes.
    for (transaction_code_t code : {0u, 194u, 0x00fffffeu, 0x00ffffffu}) {
        // Starts at -1 so that the 0 expected below must come from the transaction itself.
        int32_t replySize = -1;
        EXPECT_EQ(transact(code, nullptr, &replySize), STATUS_UNKNOWN_TRANSACTION) << code;
        EXPECT_EQ(replySize, 0) << code;
    }
}

TEST_F(DisplayProcess, RefusedArgumentsFailTheTransactionAndTheMethodIsNotCalled) {
    struct Case {
        const char* what;
        transaction_code_t code;
        std::vector<int32_t> words;
        binder_status_t status;
        const char* libraryCall;
    };
    // The words are the raw arguments. In the first case 1 is the leading int, 0 the marker and 20
    // the size; in the second the marker is 1 and the size -1. For the lists, the count follows
    // one int in setGammaData and three ints in set3DlutRGB.
    const Case cases[] = {
        {"rect marker 0", ITvDisplayManagerService::TRANSACTION_setDisplayWindow, {1, 0, 20, 1, 2, 3, 4},
         STATUS_UNEXPECTED_NULL, "TvDisplayManager::setOutputRegion"},
        {"rect size -1", ITvDisplayManagerService::TRANSACTION_setDisplayWindow, {1, 1, -1, 1, 2, 3, 4},
         STATUS_BAD_VALUE, "TvDisplayManager::setOutputRegion"},
        {"list count -1", ITvDisplayManagerService::TRANSACTION_setGammaData, {0, -1, 3},
         STATUS_UNEXPECTED_NULL, "TvPqManager::setGammaDirectly"},
        {"list count -9", ITvDisplayManagerService::TRANSACTION_setGammaData, {0, -9, 3},
         STATUS_BAD_VALUE, "TvPqManager::setGammaDirectly"},
        {"list count 2^31-1", ITvDisplayManagerService::TRANSACTION_setGammaData, {0, INT32_MAX, 3},
         STATUS_BAD_VALUE, "TvPqManager::setGammaDirectly"},
        {"list count 2^28", ITvDisplayManagerService::TRANSACTION_set3DlutRGB, {0, 0, 24, 1 << 28},
         STATUS_BAD_VALUE, "TvPqManager::set3DlutRGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t replySize = -1;
        // The parcel is filled by hand because the typed proxy would never write these malformed
        // values.
        EXPECT_EQ(transact(c.code, [&](AParcel* p) {
                      for (int32_t w : c.words) AParcel_writeInt32(p, w);
                  }, &replySize),
                  c.status);
        EXPECT_EQ(replySize, 0);
    }
    // A required string sent as null.
    EXPECT_EQ(transact(ITvDisplayManagerService::TRANSACTION_setCountry,
                       [](AParcel* p) { AParcel_writeString(p, nullptr, -1); }),
              STATUS_UNEXPECTED_NULL);
    // Read once after all the refused transactions, so one look proves that none of them got as
    // far as its library function.
    std::string record = this->record();
    for (const Case& c : cases) EXPECT_EQ(record.find(c.libraryCall), std::string::npos) << c.libraryCall;
    EXPECT_EQ(record.find("TvPqManager::setCountry"), std::string::npos);
    // An ordinary call at the end shows that refusing arguments has not brought the process down.
    bool ok = false;
    EXPECT_TRUE(proxy_->reinitGamma(&ok).isOk()) << "the service still serves";
}

TEST_F(DisplayProcess, ShorterAndLongerBodiesFromOtherWriters) {
    using T = ITvDisplayManagerService;
    // A rectangle of an older writer: two values; then a colour with a size of 8 followed by the
    // act argument, which must be read from start + 8; then a five-point curve of a newer writer.
    EXPECT_EQ(transact(T::TRANSACTION_setDisplayWindow,
                       [](AParcel* p) { for (int32_t w : {1, 1, 12, 3, 4}) AParcel_writeInt32(p, w); }),
              STATUS_OK);
    // 0 and 1 are the leading ints, the next 1 is the marker, and the size of 8 covers itself and
    // the red value 5. If reading ran on to the full three components, the 9 would be taken for
    // green.
    EXPECT_EQ(transact(T::TRANSACTION_setWhiteBalanceGain,
                       [](AParcel* p) { for (int32_t w : {0, 1, 1, 8, 5, 9}) AParcel_writeInt32(p, w); }),
              STATUS_OK);
    // The size of 40 covers itself and nine values. Five are stored and the other four must be
    // skipped without an error.
    EXPECT_EQ(transact(T::TRANSACTION_setPQ5PointCurve, [](AParcel* p) {
                  for (int32_t w : {2, 1, 40, 1, 2, 3, 4, 5, 6, 7, 8, 9}) AParcel_writeInt32(p, w);
              }),
              STATUS_OK);
    // Fields that the shorter bodies leave out arrive as zero: {3,4,0,0} and {5,0,0}. The 9 stands
    // outside the colour, as the last argument.
    std::string record = this->record();
    EXPECT_NE(record.find("TvDisplayManager::setOutputRegion(1,{3,4,0,0})"), std::string::npos) << record;
    EXPECT_NE(record.find("TvPqManager::setWhiteBalanceGain(0,1,{5,0,0},9)"), std::string::npos) << record;
    EXPECT_NE(record.find("TvPqManager::setPqFivePointCurve(2,{1,2,3,4,5})"), std::string::npos) << record;
}

TEST_F(DisplayProcess, EveryDecodingOfARemoteBinderMakesANewProxyOnTheSameBinder) {
    auto first = ITvDisplayManagerService::fromBinder(binder_);
    auto second = ITvDisplayManagerService::fromBinder(binder_);
    ASSERT_NE(first, nullptr);
    // Two proxies for one remote object differ as pointers, so clients must be compared by their
    // binder, as done next, and never by the interface pointer.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->asBinder().get(), second->asBinder().get());
    // fromBinder compares the interface descriptor and answers null for a binder of another kind
    // instead of a proxy that would misread it.
    EXPECT_EQ(ITvDisplayCB::fromBinder(binder_), nullptr) << "not a display callback";
}

TEST_F(DisplayProcess, OperationsThroughTheProxyReachTheLibrary) {
    bool ok = false;
    // Each setter here is followed by a getter for the same window or key, so the value crosses
    // the process boundary twice.
    ASSERT_TRUE(proxy_->setBrightness(0, 1, 55, 1, &ok).isOk());
    EXPECT_TRUE(ok);
    int32_t brightness = 0;
    ASSERT_TRUE(proxy_->getBrightness(0, &brightness).isOk());
    EXPECT_EQ(brightness, 55);
    WindowRect rect;
    rect.value1 = 10;
    rect.value4 = 1080;
    ASSERT_TRUE(proxy_->setDisplayWindow(2, rect, &ok).isOk());
    WindowRect read;
    // getOutputRect reads the region that setDisplayWindow stored under the same number, 2. The
    // two fields left unset travel as zeros.
    ASSERT_TRUE(proxy_->getOutputRect(2, &read).isOk());
    EXPECT_EQ(read, rect);
    std::string option;
    ASSERT_TRUE(proxy_->setOption(5, 6, "on", &ok).isOk());
    ASSERT_TRUE(proxy_->getOption(5, 6, "", &option).isOk());
    EXPECT_EQ(option, "on");
    float rate = 0;
    ASSERT_TRUE(proxy_->getVrrRefreshRate(&rate).isOk());
    EXPECT_FLOAT_EQ(rate, 60.0f);
    std::vector<int32_t> zones;
    ASSERT_TRUE(proxy_->getLocalDimmingData(&zones).isOk());
    EXPECT_EQ(zones.size(), 96u);
    // A null callback is allowed on the wire: the transaction succeeds and the refusal is told
    // through the false result.
    ASSERT_TRUE(proxy_->setCallback(nullptr, &ok).isOk());
    EXPECT_FALSE(ok);
}

// The descriptor is looked at after the transaction has been accepted, so the caller gets
// STATUS_OK and the mismatch shows only in the log.
TEST_F(DisplayProcess, ACallbackOfAnotherInterfaceIsTreatedAsNull) {
    auto other = ::ndk::SharedRefBase::make<Probe>();
    ::ndk::SpAIBinder otherBinder = other->asBinder();
    // Uses a raw transaction because the proxy's setCallback accepts only the display callback
    // type.
    EXPECT_EQ(transact(ITvDisplayManagerService::TRANSACTION_setCallback,
                       [&](AParcel* p) { AParcel_writeStrongBinder(p, otherBinder.get()); }),
              STATUS_OK);
    EXPECT_TRUE(logged("setDisplayCallback") && logged("remoteCallback is null"))
        << "the reply comes after the line";
}

TEST_F(DisplayProcess, DumpReachesTheLibrarysDumpManagerOnlyWithArguments) {
    // Empties the record of start-up calls, so that exactly one entry can be expected after the
    // dump.
    clearLibrary();
    EXPECT_EQ(run("dumpsys zep_tv_display pq all"), "libzpq dump: pq all\n");
    std::vector<std::string> record = calls();
    ASSERT_EQ(record.size(), 1u) << this->record();
    // The descriptor is the service's own number for the one dumpsys passed.
    EXPECT_EQ(record[0].rfind("TvDumpManager::onDump(", 0), 0u) << record[0];
    // Compares from the first comma on, because the descriptor number before it can vary. The
    // closing 2 is the number of arguments.
    EXPECT_EQ(record[0].substr(record[0].find(',')), ",[\"pq\",\"all\"],2)");
    clearLibrary();
    EXPECT_EQ(run("dumpsys zep_tv_display"), "");
    EXPECT_TRUE(calls().empty()) << "no arguments, no dump manager";
    // The line is logged for both dumps, including the one without arguments that never reaches
    // the library.
    EXPECT_EQ(count(log(), "pq service ondump"), 2u);
}

TEST_F(DisplayProcess, TheClientCallsOperationsByNameWithTypedArguments) {
    struct Case {
        const char* command;
        const char* output;
    };
    // The order matters: each getter relies on the value stored by the setter before it, in the
    // same service. A rectangle is written as comma-separated values and a list puts ';' between
    // its elements, which is quoted so that it stays inside one argument. The last two commands
    // are refused by the client with its own message.
    const Case cases[] = {
        {"setBrightness 0 0 60 1", "true\n"},
        {"getBrightness 0", "60\n"},
        {"setColorTemperature 0 0 3 1", "true\n"},
        {"getColorTemperature 0", "3\n"},
        {"setDisplayWindow 1 5,6,1280,720", "true\n"},
        {"getOutputRect 1", "{5,6,1280,720}\n"},
        {"setOption 3 4 warm", "true\n"},
        {"getOption 3 4 x", "\"warm\"\n"},
        {"setGammaData 0 '1,2,3;4,5,6' 2", "true\n"},
        {"getVrrRefreshRate", "60\n"},
        {"getBrightness", "tvdisplay_client: 1 argument(s) expected\n"},
        {"getBrightness zero", "tvdisplay_client: bad argument\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(std::string("tvdisplay_client ") + c.command), c.output) << c.command;
    }
    // Two colours given one after the other reach the library as channel tables: 1 and 4 are the
    // reds.
    EXPECT_NE(record().find("TvPqManager::setGammaDirectly({r=[1,4],g=[2,5],b=[3,6]})"), std::string::npos);
    // The listing shows the signature with the result first, just as the operation table has it.
    EXPECT_NE(run("tvdisplay_client list").find("setDisplayWindow Bool, Int, WindowRect\n"), std::string::npos);
}

// Counts just the events whose first parameter is 321, the value that the test injects, so other
// events can't change the number. The counter is atomic because events arrive on a binder thread
// while the test reads it.
class CountingCallback : public ::aidl::com::zep::tv::pq::BnTvPqCallback {
public:
    ::ndk::ScopedAStatus onEvent(int32_t, int32_t eventType,
                                 const ::aidl::com::zep::tv::pq::TvPqCallbackParameter& param,
                                 bool* handled) override {
        if (param.param1 == 321) ++events;
        *handled = true;
        return ::ndk::ScopedAStatus::ok();
    }
    std::atomic<int> events{0};
};

// Two adds make two entries and one removal takes away one, so a single event must arrive once.
TEST_F(DisplayProcess, ARemoteClientRemovesItsNewestEntry) {
    auto client = ::ndk::SharedRefBase::make<CountingCallback>();
    auto stranger = ::ndk::SharedRefBase::make<CountingCallback>();
    bool ok = false;
    ASSERT_TRUE(proxy_->addCallback(client, &ok).isOk());
    ASSERT_TRUE(proxy_->addCallback(client, &ok).isOk());
    // The stranger lives in the same process as the client, so its refusal shows that entries are
    // matched by binder and not by process.
    ASSERT_TRUE(proxy_->removeCallback(stranger, &ok).isOk());
    EXPECT_FALSE(ok) << "never added";
    ASSERT_TRUE(proxy_->removeCallback(client, &ok).isOk());
    EXPECT_TRUE(ok);
    EXPECT_EQ(run("zpq_inject -p " + std::to_string(service_) + " event pq 0 0 321"), "ok\n");
    // Read without waiting, so the event must have been delivered by the time zpq_inject has
    // printed its ok.
    EXPECT_EQ(client->events.load(), 1) << "one entry is left";
}

TEST_F(DisplayProcess, TheListenerPrintsInjectedEventsAndItsDeathIsLogged) {
    // The listener keeps running while the test goes on, so its output goes to a file that can be
    // read in between.
    std::string output = tvhost::runtimePath("listener.out");
    pid_t listener = spawnTo("tvdisplay_client listen 2", output);
    // Events injected before the listener has registered would reach nobody, so the test waits for
    // its ready line first.
    ASSERT_TRUE(waitFor([&] { return readFile(output).find("listening") != std::string::npos; }))
        << readFile(output);
    // In these commands the second number is not always the event type that arrives: `pq 1 2` is
    // delivered as eventType=1 and `display 0 3` as eventType=0, while `ddc 1 7` keeps its 7.
    std::string inject = "zpq_inject -p " + std::to_string(service_) + " event ";
    EXPECT_EQ(run(inject + "display 0 3 0 0 42"), "ok\n");
    EXPECT_EQ(run(inject + "pq 1 2 4660"), "ok\n");
    EXPECT_EQ(run(inject + "ddc 1 7 5"), "ok\n");
    std::string text = readFile(output);
    // Registered twice: every event arrives twice.
    EXPECT_EQ(count(text, "notify windowID=0 eventType=0 param1=42 param2=0"), 2u) << text;
    EXPECT_EQ(count(text, "onEvent windowID=1 eventType=1 param1=4660 param2=0 param3=0"), 2u) << text;
    EXPECT_EQ(count(text, "onEvent windowID=1 eventType=7 param1=5"), 2u) << text;

    // SIGKILL leaves the listener no chance to deregister, so its entries can disappear only
    // through the death notifications of the binder.
    tvhost::testing::killAndWait(listener, SIGKILL);
    // Death notifications arrive at their own pace, so the log is polled. Each list must report
    // two deaths, one for each of the two registrations. The searched text has to keep the
    // service's spelling.
    ASSERT_TRUE(waitFor([this] {
        std::string text = log();
        return count(text, "display_callback_list client diead") == 2 &&
               count(text, "pq_callback_list client diead") == 2 &&
               count(text, "ddc_callback_list client diead") == 2;
    })) << log();
    // Both entries of each list are gone: the next events reach nobody.
    EXPECT_EQ(run(inject + "pq 1 0 1"), "ok\n");
    // With its last entry gone, the list counts as null, and the event is dropped with this line
    // instead of being sent to a dead client.
    EXPECT_NE(log().find("mCallbackList is null!!! return"), std::string::npos);
}

// Stands outside the fixture because it starts the service by itself, with no service manager.
TEST(DisplayProcessAlone, ARefusedRegistrationStillServes) {
    // No service manager: the registration fails, start-up completes and the library's events are
    // still served.
    pid_t service = tvhost::testing::spawn("zep_tv_display");
    // Waiting for the last start-up line shows that the failed registration did not end the
    // process early, and makes sure the service is ready for the injected event.
    ASSERT_TRUE(waitFor([service] { return logText(service).find("exit initDisplayCallback") != std::string::npos; }))
        << logText(service);
    EXPECT_EQ(run("zpq_inject -p " + std::to_string(service) + " event display 0 3 0"), "ok\n");
    // No client has registered, so this line is the proof that the event got as far as the
    // service's own callback.
    EXPECT_NE(logText(service).find("mCallbackList is NULL!!! return"), std::string::npos);
    // Signal 0 delivers nothing; kill just reports whether the process exists.
    EXPECT_EQ(kill(service, 0), 0) << "the main thread serves the pool";
    // No fixture cleans up here, so the test has to end the service it spawned.
    tvhost::testing::killAndWait(service, SIGKILL);
}

}  // namespace
