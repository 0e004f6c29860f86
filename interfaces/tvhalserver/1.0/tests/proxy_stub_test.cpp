// The proxy, the stub and the passthrough wrapper of the package within one process: the proxy
// transacts with a local binder, which runs the stub's or a fake's onTransact on the calling
// thread, so the requests and replies are real parcels without a transport in between.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cutils/trace.h>
#include <cutils/trace_capture.h>
#include <hidl/HidlBinderSupport.h>
#include <hidl_package/test_helpers.h>
#include <tvhost/testing.h>
#include <hidl/Static.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BnHwTvhalServer.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BpHwTvhalServer.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BnHwTvhalAudioCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BnHwTvhalCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BpHwTvhalAudioCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BpHwTvhalCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BsTvhalAudioCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BsTvhalCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/BsTvhalServer.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/hash_chain.h>

#include "TvhalServerSim.h"
#include "tests/roundtrip.h"

namespace {

using namespace tvhal_sim;
using ::android::OK;
using ::android::status_t;
using ::android::hardware::BHwBinder;
using ::android::hardware::IBinder;
using ::android::hardware::Status;
using ::testing::HasSubstr;

// Gives the client's view of a binder. With a stub underneath, a call passes through request,
// dispatch, implementation and reply. With a fake underneath, the test scripts the reply and can
// look at the raw request.
sp<ITvhalServer> proxyOver(const sp<IBinder>& binder) {
    return new BpHwTvhalServer(binder);
}

// ---- Proxy -> stub -> simulated server, every operation ----

TEST(ProxyAndStub, EveryOperationCarriesItsArgumentsAndResults) {
    // The simulation is both the implementation behind the stub and the witness. It journals what
    // reached it, and that journal is then compared with what the caller sent and got back. A
    // value lost or altered in either direction shows up as a difference between the two records.
    sp<TvhalServerSim> sim = new TvhalServerSim();
    sp<ITvhalServer> server = proxyOver(new BnHwTvhalServer(sim));
    const std::vector<Exchange> exchanges = callEveryOperation(server);
    const std::vector<JournalEntry> journal = sim->journal();
    expectEveryExchangeJournaled(exchanges, journal);
}

// Sections are checked in the order they begin. The proxy opens its client section before it
// transacts, and the stub runs within that transaction, so client comes before server for each
// operation.
TEST(ProxyAndStub, CallsRunInHalTraceSections) {
    sp<TvhalServerSim> sim = new TvhalServerSim();
    sp<ITvhalServer> server = proxyOver(new BnHwTvhalServer(sim));
    // The wrapper shares the simulation with the stub but calls it directly. No parcel is
    // involved, so its call shows a single passthrough section instead of a client and server
    // pair.
    sp<ITvhalServer> wrapper = new BsTvhalServer(sim);
    {
        // A capture with no tag enabled must stay empty, which shows that the sections depend on
        // the HAL tag. The block ends this capture before the next one starts.
        tvhost::trace::Capture off(0);
        server->openTv();
        EXPECT_TRUE(off.begun().empty());
    }
    tvhost::trace::Capture capture(ATRACE_TAG_HAL);
    server->openTv();
    server->getPanelResolution([](Result_hidl, int32_t, int32_t) {});
    wrapper->readEnv("k", [](int32_t, const hidl_string&) {});
    EXPECT_THAT(capture.begun(),
                ::testing::ElementsAre("HIDL::ITvhalServer::openTv::client",
                                       "HIDL::ITvhalServer::openTv::server",
                                       "HIDL::ITvhalServer::getPanelResolution::client",
                                       "HIDL::ITvhalServer::getPanelResolution::server",
                                       "HIDL::ITvhalServer::readEnv::passthrough"));
    // Every section is ended.
    size_t ends = 0;
    // Each end event adds 1, because the negated flag converts to a number. Two calls through the
    // proxy give two sections each and the wrapper call gives one, so 2 + 2 + 1 = 5 ends are
    // expected.
    for (const auto& event : capture.events()) ends += !event.begin;
    EXPECT_EQ(ends, 5u);
}

// ---- Replies a server can give, from a fake binder ----

// Answers every transaction with what `reply` writes.
struct FakeServer : public BHwBinder {
    // Inside the initializer's parentheses the name means the parameter, so the parameter is moved
    // into the member of the same name.
    explicit FakeServer(std::function<void(const Parcel&, Parcel*)> reply) : reply(std::move(reply)) {}
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* out, uint32_t,
                        TransactCallback callback) override {
        // The code is noted before the reply is written, so a test can check afterwards which
        // operations the proxy asked for, and in which order. The reply has to be complete before
        // the callback receives it. The request's interface token is not checked here; a test that
        // cares does so in its own lambda.
        codes.push_back(code);
        reply(data, out);
        callback(*out);
        return OK;
    }
    std::function<void(const Parcel&, Parcel*)> reply;
    std::vector<uint32_t> codes;
};

// The proxy reads the status ahead of any result. When it is not OK, the status goes to the caller
// as it came, a result callback is not run, and a plain value falls back to 0 or false. The value
// alone therefore can't tell a failure from a real 0; the caller has to look at the status.
TEST(Proxy, AReplyStatusThatIsNotOkComesBackWithoutResults) {
    sp<FakeServer> fake = new FakeServer([](const Parcel&, Parcel* reply) {
        ::android::hardware::writeToParcel(Status::fromExceptionCode(Status::EX_ILLEGAL_STATE, "scripted"), reply);
    });
    sp<ITvhalServer> server = proxyOver(fake);
    bool called = false;
    // The status object outlives the call, so the exception code can be compared after the lambda
    // has had its chance to run.
    auto info = server->getCurrentSignalInfo([&](Result_hidl, const tvin_info_t_hidl&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(info.getStatus().exceptionCode(), Status::EX_ILLEGAL_STATE);
    auto value = server->openTv();
    EXPECT_EQ(value.getStatus().exceptionCode(), Status::EX_ILLEGAL_STATE);
    EXPECT_EQ(static_cast<int32_t>(value), 0);
    auto flag = server->getAllmMode();
    EXPECT_FALSE(flag.isOk());
    EXPECT_FALSE(static_cast<bool>(flag));
}

// The reply holds an OK status and nothing behind it. The three kinds of operation treat the
// missing results differently, and the test pins down each of them, because callers can come to
// depend on the difference.
TEST(Proxy, AReplyCutShortAfterAnOkStatus) {
    sp<FakeServer> fake = new FakeServer([](const Parcel&, Parcel* reply) {
        ::android::hardware::writeToParcel(Status::ok(), reply);
    });
    sp<ITvhalServer> server = proxyOver(fake);
    // Callback-style: OK, and the result callback never runs.
    bool called = false;
    // For a callback-style operation isOk() doesn't prove that results arrived. A caller that
    // needs them must notice for itself whether its callback ran, as the flag does here.
    auto info = server->getGrayLevel(1, 2, [&](Result_hidl, const hidl_array<uint8_t, 2048>&) { called = true; });
    EXPECT_TRUE(info.isOk());
    EXPECT_FALSE(called);
    // Value: transaction failed, value 0.
    auto value = server->openTv();
    EXPECT_EQ(value.getStatus().exceptionCode(), Status::EX_TRANSACTION_FAILED);
    EXPECT_EQ(static_cast<int32_t>(value), 0);
    // Void: nothing more to read, OK.
    EXPECT_TRUE(server->setHdmiStableStatus(true).isOk());
}

// Registering null is a legal request that must reach the server, so the proxy may neither refuse
// it nor leave the argument out. The fake reads the request by hand to see what was really
// written.
TEST(Proxy, ANullCallbackTravelsAsANullBinder) {
    std::vector<bool> nullBinders;
    sp<FakeServer> fake = new FakeServer([&](const Parcel& data, Parcel* reply) {
        // The token is the first item in the request, so it has to be consumed before the binder
        // can be read.
        EXPECT_TRUE(data.enforceInterface(ITvhalServer::descriptor));
        // Starts as a real binder, so finding null afterwards proves that the read stored a null
        // and didn't just leave the variable alone.
        sp<IBinder> binder = new BHwBinder();
        EXPECT_EQ(data.readNullableStrongBinder(&binder), OK);
        nullBinders.push_back(binder == nullptr);
        ::android::hardware::writeToParcel(Status::ok(), reply);
    });
    sp<ITvhalServer> server = proxyOver(fake);
    EXPECT_TRUE(server->registerCallback(nullptr).isOk());
    EXPECT_TRUE(server->setCallback(nullptr).isOk());
    // 1 is registerCallback and 282 is setCallback. Both take a callback as their first argument,
    // which lets one fake serve both calls.
    EXPECT_THAT(fake->codes, ::testing::ElementsAre(1u, 282u));
    EXPECT_THAT(nullBinders, ::testing::ElementsAre(true, true));
}

// ---- The stub's dispatch ----

struct StubFixture : public ::testing::Test {
    // Members are initialized in declaration order, and the stub is built from the simulation, so
    // this line has to stay above the next one.
    sp<TvhalServerSim> sim = new TvhalServerSim();
    sp<BnHwTvhalServer> stub = new BnHwTvhalServer(sim);
    int replies = 0;
    // Counts how often the stub hands over a reply through the transact callback. This is separate
    // from whether anything was written to the reply parcel: a stub can write a status and still
    // not run the callback.
    IBinder::TransactCallback countReplies = [this](Parcel&) { ++replies; };

    status_t send(uint32_t code, const Parcel& request, Parcel* reply, uint32_t flags = 0) {
        // Writing leaves the position at the end of the parcel, and the stub reads from wherever
        // the position is. The tests call onTransact directly, so the rewind has to happen here.
        request.setDataPosition(0);
        return stub->onTransact(code, request, reply, flags, countReplies);
    }
};

TEST_F(StubFixture, CodesOutsideTheInterfaceGoToTheBaseStub) {
    // The values lie just outside the valid range on either side, 0 below the first code and 322
    // above the last one, 321, with the largest 32-bit value added.
    for (uint32_t code : {0u, 322u, 0xffffffffu}) {
        Parcel request;
        request.writeInterfaceToken(ITvhalServer::descriptor);
        Parcel reply;
        EXPECT_EQ(send(code, request, &reply), ::android::UNKNOWN_TRANSACTION) << code;
    }
    EXPECT_TRUE(sim->journal().empty());
}

TEST_F(StubFixture, CodesReachTheirOperations) {
    // Takes a code near the start, one in the middle and the last one, so a table shifted by a row
    // would run an operation with another name.
    for (uint32_t code : {4u, 176u, 321u}) {
        Parcel request;
        request.writeInterfaceToken(ITvhalServer::descriptor);
        // Four words are enough for FactorySetSsc, which takes them all as 0, 1, 2, 3. openTv
        // takes no arguments and still succeeds, so surplus data in a request is not an error.
        for (int i = 0; i < 4; ++i) request.writeInt32(i);
        Parcel reply;
        // Marked oneway, 176 still runs the whole stub: the flags are not looked at.
        EXPECT_EQ(send(code, request, &reply, code == 176 ? IBinder::FLAG_ONEWAY : 0), OK);
    }
    const auto journal = sim->journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].name, "openTv");
    EXPECT_EQ(journal[1].name, "startAtvScan");
    EXPECT_EQ(journal[2].name, "FactorySetSsc");
    EXPECT_EQ(journal[2].arguments, "0, 1, 2, 3");
    // The transaction marked oneway is counted too, so the stub handed over a reply for it just as
    // for the others.
    EXPECT_EQ(replies, 3);
}

// The code is valid and only the token belongs to another interface, so the token alone causes the
// refusal. The error is the return value of the transaction itself: no status is written, no reply
// is handed over and the implementation isn't reached.
TEST_F(StubFixture, AWrongInterfaceTokenIsBadType) {
    Parcel request;
    request.writeInterfaceToken(ITvhalCallback::descriptor);
    Parcel reply;
    EXPECT_EQ(send(4, request, &reply), ::android::BAD_TYPE);
    EXPECT_EQ(reply.dataSize(), 0u);
    EXPECT_EQ(replies, 0);
    EXPECT_TRUE(sim->journal().empty());
}

TEST_F(StubFixture, ANullWhereAValueBelongsBecomesTheNullPointerException) {
    // cPQControlInit(string) whose five characters are a null buffer.
    Parcel request;
    request.writeInterfaceToken(ITvhalServer::descriptor);
    const hidl_string header("hello");
    size_t handle;
    size_t child;
    // The header goes out as a plain buffer that still claims five characters. The next write
    // attaches the character buffer as its child at offset 0 of the header, but with a null
    // address and length 0.
    ASSERT_EQ(request.writeBuffer(&header, sizeof(hidl_string), &handle), OK);
    ASSERT_EQ(request.writeEmbeddedBuffer(nullptr, 0, &child, handle, 0), OK);
    Parcel reply;
    // The transaction as such succeeds; the failure travels inside the reply as a status. This
    // differs from the wrong token above, where the return value carries the error and the reply
    // stays empty.
    EXPECT_EQ(send(77, request, &reply), OK);
    // The stub has just written here, so the position must go back to the start before the status
    // can be read.
    reply.setDataPosition(0);
    Status status;
    ASSERT_EQ(::android::hardware::readFromParcel(status, reply), OK);
    EXPECT_EQ(status.exceptionCode(), Status::EX_NULL_POINTER);
    // On this path the status is written but the transact callback isn't run, so the reply has
    // content while the count remains 0.
    EXPECT_EQ(replies, 0);
    EXPECT_TRUE(sim->journal().empty());
}

// Implementations that break the result-callback contract.
struct TwiceServer : public TvhalServerSim {
    // The first call is the legal one and completes the reply. The second must end the process, so
    // the return below it is not expected to be reached.
    Return<void> getCurrentSignalInfo(getCurrentSignalInfo_cb cb) override {
        cb(Result_hidl::SUCCESS, tvin_info_t_hidl{});
        cb(Result_hidl::SUCCESS, tvin_info_t_hidl{});
        return Void();
    }
};
struct NeverServer : public TvhalServerSim {
    // Returns an OK status without delivering results. The stub can detect this only once the
    // implementation has returned.
    Return<void> getCurrentSignalInfo(getCurrentSignalInfo_cb) override { return Void(); }
};

// Builds the stub and the request by itself, without the fixture, so that the whole scenario runs
// inside the death test's child process. Code 7 is getCurrentSignalInfo. The transact callback
// does nothing, which leaves the stub's contract check as the expected cause of death.
void sendGetCurrentSignalInfo(const sp<TvhalServerSim>& impl) {
    sp<BnHwTvhalServer> stub = new BnHwTvhalServer(impl);
    Parcel request;
    request.writeInterfaceToken(ITvhalServer::descriptor);
    request.setDataPosition(0);
    Parcel reply;
    stub->onTransact(7, request, &reply, 0, [](Parcel&) {});
}

TEST(StubDeathTest, AResultCallbackCalledTwiceEndsTheProcess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // EXPECT_DEATH runs the statement in a child process and matches the pattern against its error
    // output. The server is created within the statement, so it exists only in that child. The
    // backslashes make the final dot literal.
    EXPECT_DEATH(sendGetCurrentSignalInfo(new TwiceServer()),
                 "getCurrentSignalInfo: _hidl_cb called a second time, but must be called once\\.");
}

TEST(StubDeathTest, AResultCallbackNeverCalledEndsTheProcess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(sendGetCurrentSignalInfo(new NeverServer()),
                 "getCurrentSignalInfo: _hidl_cb not called, but must be called once\\.");
}

// ---- Base operations of local objects, registration ----

struct LocalCallback : public ITvhalCallback {
    Return<void> onHandleCallback() override { return Void(); }
    Return<void> notifyCallback(int32_t type, const hidl_vec<int32_t>&, const hidl_vec<hidl_string>&) override {
        std::unique_lock<std::mutex> lock(mutex);
        // Counted before the wait, so a test can tell that a task has entered the handler even
        // while the gate holds it there.
        ++entered;
        // Waiting releases the mutex, so a test can take it to inspect the counters or open the
        // gate. The condition is checked again after each wakeup, and with the gate already open
        // the call passes straight through.
        opened.wait(lock, [&] { return open; });
        types.push_back(type);
        return Void();
    }
    // Guards the flag, the counter and the list below, which the queue's thread and the test's
    // thread both use.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    int entered = 0;
    std::vector<int32_t> types;
};

struct LocalAudioCallback : public ITvhalAudioCallback {
    Return<void> DispatchCmdToSystem(const hidl_vec<uint32_t>&, const hidl_vec<hidl_string>&,
                                     DispatchCmdToSystem_cb cb) override {
        // Results are delivered exactly once, even though they are empty, as the result-callback
        // contract demands.
        cb(0, {}, {});
        return Void();
    }
};

TEST(LocalObjects, ListTheirInterfaceAndHashChains) {
    const struct {
        sp<IBase> object;
        const char* descriptor;
        const uint8_t* digest;
    } cases[] = {
        {new TvhalServerSim(), ITvhalServer::descriptor, kITvhalServerDefinitionDigest},
        {new LocalCallback(), ITvhalCallback::descriptor, kITvhalCallbackDefinitionDigest},
        {new LocalAudioCallback(), ITvhalAudioCallback::descriptor, kITvhalAudioCallbackDefinitionDigest},
    };
    // The two lists run in parallel, the object's own interface first and the base interface
    // second, so hashes[0] belongs to chain[0]. An object that listed them in another order would
    // pair a hash with the wrong interface.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        std::vector<std::string> chain;
        EXPECT_TRUE(c.object->interfaceChain([&](const hidl_vec<hidl_string>& d) {
            for (const auto& s : d) chain.push_back(s);
        }).isOk());
        EXPECT_THAT(chain, ::testing::ElementsAre(c.descriptor, IBase::descriptor));
        std::vector<IBase::Digest> hashes;
        EXPECT_TRUE(c.object->getHashChain([&](const hidl_vec<IBase::Digest>& h) {
            hashes.assign(h.begin(), h.end());
        }).isOk());
        ASSERT_EQ(hashes.size(), 2u);
        EXPECT_EQ(hashes[0], IBase::Digest(c.digest));
        EXPECT_EQ(hashes[1], IBase::publishedHash());
        EXPECT_FALSE(c.object->isRemote());
    }
}

TEST(Registration, LoadingTheLibraryEntersEveryFactory) {
    for (const char* descriptor :
         {ITvhalCallback::descriptor, ITvhalAudioCallback::descriptor, ITvhalServer::descriptor}) {
        SCOPED_TRACE(descriptor);
        // A std::function converts to true when it holds something to call, so this checks that a
        // factory is stored without running it. The registrations run when the library is loaded,
        // so no setup is needed here.
        EXPECT_TRUE(static_cast<bool>(::android::hardware::details::getBnConstructorMap().get(descriptor)));
        EXPECT_TRUE(static_cast<bool>(::android::hardware::details::getBsConstructorMap().get(descriptor)));
    }
    // A local object sent across binder gets its stub from the factory, the same one each time.
    sp<TvhalServerSim> sim = new TvhalServerSim();
    sp<IBinder> binder = ::android::hardware::details::getOrCreateCachedBinder(sim.get());
    EXPECT_NE(dynamic_cast<BnHwTvhalServer*>(binder.get()), nullptr);
    EXPECT_EQ(binder, ::android::hardware::details::getOrCreateCachedBinder(sim.get()));
}

// ---- Passthrough ----

TEST(Passthrough, TwoWayCallsRunOnTheCallersThread) {
    sp<TvhalServerSim> sim = new TvhalServerSim();
    sp<ITvhalServer> wrapper = new BsTvhalServer(sim);
    int32_t result = 0;
    // The result starts at 0, so the -1 for an unknown key must have come from the implementation.
    // It can be checked right after the call, without waiting, because the callback has already
    // run by then.
    EXPECT_TRUE(wrapper->readEnv("missing", [&](int32_t r, const hidl_string&) { result = r; }).isOk());
    EXPECT_EQ(result, -1);
    EXPECT_EQ(static_cast<int32_t>(wrapper->writeEnv("k", "v")), 0);
    hidl_string value;
    wrapper->readEnv("k", [&](int32_t, const hidl_string& v) { value = v; });
    EXPECT_EQ(std::string(value), "v");
    // Two reads and one write each went to the implementation once, which makes three entries.
    EXPECT_EQ(sim->journal().size(), 3u);
}

// The running task counts against the limit of 3000. One held in the handler plus tasks 1 to 2999
// fill it exactly, so the call numbered 3000, the 3001st, is refused.
TEST(Passthrough, TheOnewayQueueRefusesThe3001stPendingTask) {
    sp<LocalCallback> callback = new LocalCallback();
    // Set without the lock, which is fine only because no other thread knows the object yet.
    callback->open = false;
    sp<ITvhalCallback> wrapper = new BsTvhalCallback(callback);
    // The first task runs and waits (it still counts as pending); 2999 more wait in the queue.
    ASSERT_TRUE(wrapper->notifyCallback(0, {}, {}).isOk());
    // Waits until the queue's thread has really taken the first task. The condition locks the
    // mutex only briefly on each try, so the handler can get it in between.
    ASSERT_TRUE(tvhost::testing::waitFor([&] {
        std::lock_guard<std::mutex> lock(callback->mutex);
        return callback->entered == 1;
    }));
    for (int32_t i = 1; i < 3000; ++i) ASSERT_TRUE(wrapper->notifyCallback(i, {}, {}).isOk()) << i;
    auto refused = wrapper->notifyCallback(3000, {}, {});
    EXPECT_EQ(refused.getStatus().exceptionCode(), Status::EX_TRANSACTION_FAILED);
    EXPECT_STREQ(refused.getStatus().exceptionMessage(),
                 "Passthrough oneway function queue exceeds maximum size.");
    {
        // The gate is opened under the mutex so that the waiting handler can't miss the change
        // between testing the flag and going to sleep. The block must end before the wait below,
        // which locks the same mutex on this thread.
        std::lock_guard<std::mutex> lock(callback->mutex);
        callback->open = true;
    }
    callback->opened.notify_all();
    ASSERT_TRUE(tvhost::testing::waitFor([&] {
        std::lock_guard<std::mutex> lock(callback->mutex);
        return callback->types.size() == 3000;
    }));
    std::lock_guard<std::mutex> lock(callback->mutex);
    // Value i at place i shows that the tasks ran in the order they were sent. With exactly 3000
    // entries, numbered 0 to 2999, it also shows that the refused one was not run later.
    for (int32_t i = 0; i < 3000; ++i) EXPECT_EQ(callback->types[i], i);
}

// ---- Callback objects through the wrapper ----

// Records the thread each event runs on.
struct ThreadRecordingCallback : public ITvhalCallback {
    Return<void> onHandleCallback() override { return Void(); }
    Return<void> notifyCallback(int32_t, const hidl_vec<int32_t>&, const hidl_vec<hidl_string>&) override {
        std::lock_guard<std::mutex> lock(mutex);
        threads.push_back(std::this_thread::get_id());
        return Void();
    }
    // Returns a copy made under the lock, so a test can poll and iterate while the queue's thread
    // is still adding entries.
    std::vector<std::thread::id> recorded() {
        std::lock_guard<std::mutex> lock(mutex);
        return threads;
    }
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};

// Copies the list under the simulation's own mutex. The strong references in the copy keep the
// registered objects alive while the test examines them.
std::vector<sp<ITvhalCallback>> registered(const sp<TvhalServerSim>& sim) {
    std::lock_guard<std::mutex> lock(sim->mMutex);
    return sim->mRegistered;
}

TEST(PassthroughCallbacks, AnInProcessCallbackReachesTheImplementationWrapped) {
    sp<TvhalServerSim> sim = new TvhalServerSim();
    sp<ITvhalServer> wrapper = new BsTvhalServer(sim);
    sp<ThreadRecordingCallback> callback = new ThreadRecordingCallback();
    ASSERT_TRUE(wrapper->registerCallback(callback).isOk());
    // The same object is registered a second time on purpose, to show whether the wrapper reuses
    // an earlier wrapping.
    ASSERT_TRUE(wrapper->registerCallback(callback).isOk());
    const auto seen = registered(sim);
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& object : seen) {
        EXPECT_NE(object.get(), callback.get());
        EXPECT_NE(dynamic_cast<BsTvhalCallback*>(object.get()), nullptr);
        EXPECT_FALSE(object->isRemote());
    }
    EXPECT_NE(seen[0].get(), seen[1].get()) << "every call wraps anew";

    // The oneway event runs on the wrapper's queue, not on the thread that sent it.
    EXPECT_EQ(sim->emitEvent(3, {1}, {"a"}), 2u);
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return callback->recorded().size() == 2; }));
    for (const auto& thread : callback->recorded()) EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(PassthroughCallbacks, NullAndRemoteCallbacksPassUnchanged) {
    sp<TvhalServerSim> sim = new TvhalServerSim();
    sp<ITvhalServer> wrapper = new BsTvhalServer(sim);
    ASSERT_TRUE(wrapper->setCallback(nullptr).isOk());
    {
        std::lock_guard<std::mutex> lock(sim->mMutex);
        EXPECT_EQ(sim->mCallback, nullptr);
    }
    // A proxy stands for an object of another process.
    sp<ITvhalCallback> proxy = new BpHwTvhalCallback(new BHwBinder());
    ASSERT_TRUE(wrapper->setCallback(proxy).isOk());
    std::lock_guard<std::mutex> lock(sim->mMutex);
    EXPECT_EQ(sim->mCallback.get(), proxy.get());
}

TEST(PassthroughCallbacks, AnAudioCallbackIsWrappedBesideItsParameter) {
    sp<TvhalServerSim> sim = new TvhalServerSim();
    sp<ITvhalServer> wrapper = new BsTvhalServer(sim);
    sp<LocalAudioCallback> callback = new LocalAudioCallback();
    // Only the callback is replaced by a wrapper; the number beside it has to arrive as given.
    ASSERT_TRUE(wrapper->setAudioApiCallback(callback, 0xfeedu).isOk());
    std::lock_guard<std::mutex> lock(sim->mMutex);
    EXPECT_NE(dynamic_cast<BsTvhalAudioCallback*>(sim->mAudioCallback.get()), nullptr);
    EXPECT_EQ(sim->mAudioCallbackParam, 0xfeedu);
}

// Takes a wrapper factory out of the runtime's map for the life of the object.
class WithoutWrapperFactory {
public:
    // The members are initialized before the body runs, so the factory is copied out before its
    // entry is erased. Erasing first would leave nothing to restore.
    explicit WithoutWrapperFactory(const char* descriptor)
        : mDescriptor(descriptor),
          mFactory(::android::hardware::details::getBsConstructorMap().get(descriptor)) {
        ::android::hardware::details::getBsConstructorMap().erase(descriptor);
    }
    // Restores the entry on every way out of the scope. The map is shared by the whole process, so
    // later tests would otherwise be unable to wrap this interface.
    ~WithoutWrapperFactory() {
        ::android::hardware::details::getBsConstructorMap().set(mDescriptor, mFactory);
    }

private:
    std::string mDescriptor;
    std::function<sp<IBase>(void*)> mFactory;
};

TEST(PassthroughCallbacks, ACallbackThatCannotBeWrappedFailsTheCallUncalled) {
    sp<TvhalServerSim> sim = new TvhalServerSim();
    sp<ITvhalServer> wrapper = new BsTvhalServer(sim);
    tvhost::trace::Capture capture(ATRACE_TAG_HAL);
    // Declared outside the block so the result can still be examined after the factory is back in
    // place.
    Return<void> refused;
    {
        WithoutWrapperFactory gone(ITvhalCallback::descriptor);
        refused = wrapper->registerCallback(new ThreadRecordingCallback());
    }
    EXPECT_EQ(refused.getStatus().exceptionCode(), Status::EX_TRANSACTION_FAILED);
    EXPECT_STREQ(refused.getStatus().exceptionMessage(), "Cannot wrap passthrough interface.");
    EXPECT_TRUE(registered(sim).empty());
    EXPECT_TRUE(sim->journal().empty()) << "the implementation is not called";
    const auto events = capture.events();
    // One begin and one end: the section is closed on the early failure path too, so a refused
    // call doesn't leave the trace nested.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "HIDL::ITvhalServer::registerCallback::passthrough");
    EXPECT_FALSE(events[1].begin);
}

TEST(PassthroughCallbacks, TheBaseOperationsRunInPassthroughSections) {
    sp<LocalCallback> callback = new LocalCallback();
    hidl_package::testing::expectBaseOperationsInPassthroughSections(new BsTvhalCallback(callback),
                                                                     "ITvhalCallback");
}

TEST(FromBinder, ALocalBinderThatIsNoHidlStubGivesANewProxy) {
    // A bare binder is local but has no implementation object to hand out, so the conversion has
    // to put a proxy over it.
    sp<IBinder> plain = new BHwBinder();
    sp<ITvhalCallback> first = ::android::hardware::fromBinder<ITvhalCallback, BpHwTvhalCallback, BnHwTvhalCallback>(plain);
    sp<ITvhalCallback> second = ::android::hardware::fromBinder<ITvhalCallback, BpHwTvhalCallback, BnHwTvhalCallback>(plain);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isRemote());
    EXPECT_NE(dynamic_cast<BpHwTvhalCallback*>(first.get()), nullptr);
    EXPECT_NE(first.get(), second.get()) << "nothing is cached";
    // A stub of this process still gives its own object, and one of another interface null.
    sp<LocalCallback> local = new LocalCallback();
    sp<IBinder> stub = ::android::hardware::details::getOrCreateCachedBinder(local.get());
    // The local stub is unwrapped to the original object, so calls in the same process need no
    // parcels. Asked for a different interface, the same stub gives null and not a proxy that
    // would fail later.
    EXPECT_EQ((::android::hardware::fromBinder<ITvhalCallback, BpHwTvhalCallback, BnHwTvhalCallback>(stub)).get(), local.get());
    EXPECT_EQ((::android::hardware::fromBinder<ITvhalAudioCallback, BpHwTvhalAudioCallback, BnHwTvhalAudioCallback>(stub)), nullptr);
}

TEST(Library, ItsFileIsThePackageNameWithoutPrefix) {
    EXPECT_THAT(hidl_package::testing::loadedFileNames(), ::testing::Contains("vendor.quorvel.hardware.tvhalserver@1.0.so"));
}

}  // namespace
