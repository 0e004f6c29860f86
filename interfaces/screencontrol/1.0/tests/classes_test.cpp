// The package's classes in one process: identity through proxy, stub and wrapper, casting,
// registration of the factories, trace sections, the stub's once-only result callback and the
// wrapper's oneway queue.
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <android/hidl/base/1.0/BnHwBase.h>
#include <android/hidl/base/1.0/BpHwBase.h>
#include <cutils/trace.h>
#include <cutils/trace_capture.h>
#include <hidl/HidlBinderSupport.h>
#include <hidl/HidlTransportSupport.h>
#include <hidl/Static.h>
#include <hidl_package/test_helpers.h>
#include <tvhost/testing.h>
#include <vendor/zep/display/screencontrol/1.0/BnHwZepScreenControl.h>
#include <vendor/zep/display/screencontrol/1.0/BpHwZepScreenControl.h>
#include <vendor/zep/display/screencontrol/1.0/BsZepScreenControl.h>

#include "fake_control.h"

namespace {

using namespace screencontrol_test;
using ::android::hardware::IBinder;
using ::android::hidl::base::V1_0::DebugInfo;
using ::android::hidl::base::V1_0::IBase;
using ::testing::ElementsAre;

// Sets up the same fake implementation bare, behind a proxy over a stub, and inside a wrapper,
// then compares what a caller sees through each. Tests steer the fake through its screen and samba
// handlers. identityOf gathers an object's self-description, sendThroughStub feeds the stub a
// request written by hand, and InstrumentedControl adds a gate that can hold the wrapper's queued
// tasks. Because everything shares one process, object addresses can be compared directly.
constexpr Rect kWhole = {-1, -1, -1, -1};
constexpr BufferPixel kPixel = {4, 2};

// Hashes the definition file byte for byte, opened in binary mode so that no newline is
// translated. Any edit to that file, even to a comment, changes the digest and makes the built-in
// one differ.
IBase::Digest definitionDigest() {
    std::ifstream in(std::string(SCREENCONTROL_HAL_DIR) + "/IZepScreenControl.hal", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    // A missing file would read as empty text, which still has a valid SHA-256, so this check
    // reports the real cause before the hashes are compared.
    EXPECT_FALSE(bytes.empty());
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), digest);
    return IBase::Digest(digest);
}

// Holds copies in standard types, since arguments given to a HIDL callback are only good while the
// callback runs.
struct Identity {
    std::vector<std::string> chain;
    std::string descriptor;
    std::vector<IBase::Digest> hashes;
};

// The callbacks run before each query returns, so the fields are filled by the end. A failed query
// is recorded as a test failure and leaves its field empty.
Identity identityOf(const sp<IBase>& object) {
    Identity id;
    EXPECT_TRUE(object->interfaceChain([&](const hidl_vec<hidl_string>& chain) {
        for (const auto& d : chain) id.chain.push_back(d);
    }).isOk());
    EXPECT_TRUE(object->interfaceDescriptor([&](const hidl_string& d) { id.descriptor = d; }).isOk());
    EXPECT_TRUE(object->getHashChain([&](const hidl_vec<IBase::Digest>& h) {
        id.hashes.assign(h.begin(), h.end());
    }).isOk());
    return id;
}

TEST(Identity, ProxyStubAndWrapperAgreeAndTheFirstHashIsTheDefinitionDigest) {
    sp<FakeControl> impl = new FakeControl();
    const struct {
        const char* what;
        sp<IBase> object;
        // The value isRemote must give. The proxy counts as remote even though its stub lives in
        // this process; the wrapper does not.
        bool remote;
    } cases[] = {
        {"local object", impl, false},
        {"proxy over the stub", new BpHwZepScreenControl(new BnHwZepScreenControl(impl)), true},
        {"wrapper", new BsZepScreenControl(impl), false},
    };
    const IBase::Digest digest = definitionDigest();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Identity id = identityOf(c.object);
        // The chain runs from the most derived interface to the base, and the hashes below follow
        // the same order.
        EXPECT_THAT(id.chain, ElementsAre("vendor.zep.display.screencontrol@1.0::IZepScreenControl",
                                          IBase::descriptor));
        EXPECT_EQ(id.descriptor, IZepScreenControl::descriptor);
        // Stops here on a wrong size, because the next two checks index entries 0 and 1.
        ASSERT_EQ(id.hashes.size(), 2u);
        EXPECT_EQ(id.hashes[0], digest);
        EXPECT_EQ(id.hashes[1], IBase::publishedHash());
        EXPECT_EQ(c.object->isRemote(), c.remote);
    }
}

TEST(Identity, LocalAndStubDebugInfo) {
    sp<FakeControl> impl = new FakeControl();
    std::vector<DebugInfo> infos;
    impl->getDebugInfo([&](const DebugInfo& info) { infos.push_back(info); });
    sp<BnHwZepScreenControl> stub = new BnHwZepScreenControl(impl);
    stub->getDebugInfo([&](const DebugInfo& info) { infos.push_back(info); });
    // The two calls above do not check their own status, so a callback that never ran shows up
    // here, before the entries are indexed.
    ASSERT_EQ(infos.size(), 2u);
    // A local object without a stub has no serving process to report, hence pid -1 and a zero
    // pointer; the stub reports its own process and address.
    EXPECT_EQ(infos[0].pid, -1);
    EXPECT_EQ(infos[0].ptr, 0u);
    EXPECT_EQ(infos[1].pid, getpid());
    EXPECT_EQ(infos[1].ptr, reinterpret_cast<uint64_t>(stub.get())) << "a debuggable build";
    for (const auto& info : infos) EXPECT_EQ(info.arch, DebugInfo::Architecture::IS_32BIT);
    EXPECT_TRUE(impl->linkToDeath(nullptr, 0).isOk());
    // isOk tells whether the call worked, while the bool is its answer. A local object accepts the
    // call but cannot be watched for death, so the answer is false.
    EXPECT_FALSE(static_cast<bool>(impl->linkToDeath(nullptr, 0)));
}

TEST(Casting, OnlyObjectsOfTheInterfaceCast) {
    sp<FakeControl> impl = new FakeControl();
    // A local object that already has the interface is returned itself, with no proxy put in
    // between.
    EXPECT_EQ((sp<IZepScreenControl>(IZepScreenControl::castFrom(sp<IBase>(impl)))).get(), impl.get());
    // An object of another interface, local or behind a proxy.
    sp<IBase> plain = new IBase();
    EXPECT_EQ(sp<IZepScreenControl>(IZepScreenControl::castFrom(plain)), nullptr);
    // The base proxy itself says nothing about the remote type, so the cast must depend on what
    // the object behind it reports.
    sp<IBase> remotePlain = new ::android::hidl::base::V1_0::BpHwBase(
            new ::android::hidl::base::V1_0::BnHwBase(plain));
    EXPECT_EQ(sp<IZepScreenControl>(IZepScreenControl::castFrom(remotePlain)), nullptr);
    // Ours behind a base proxy becomes a proxy of the interface.
    sp<IBase> remoteOurs = new ::android::hidl::base::V1_0::BpHwBase(new BnHwZepScreenControl(impl));
    sp<IZepScreenControl> cast = IZepScreenControl::castFrom(remoteOurs);
    ASSERT_NE(cast, nullptr);
    EXPECT_NE(dynamic_cast<BpHwZepScreenControl*>(cast.get()), nullptr);
    // A null input gives a null result, the same outcome as a failed cast.
    EXPECT_EQ(sp<IZepScreenControl>(IZepScreenControl::castFrom(sp<IBase>())), nullptr);
}

TEST(Registration, TheFactoriesAreEnteredAndAStubLeavesTheMapWithItsLife) {
    EXPECT_THAT(hidl_package::testing::loadedFileNames(), ::testing::Contains("vendor.zep.display.screencontrol@1.0.so"));
    // Nothing in this test registers the factories; finding them under the descriptor shows that
    // loading the library did.
    auto bnFactory = ::android::hardware::details::getBnConstructorMap().get(IZepScreenControl::descriptor);
    auto bsFactory = ::android::hardware::details::getBsConstructorMap().get(IZepScreenControl::descriptor);
    ASSERT_TRUE(static_cast<bool>(bnFactory));
    ASSERT_TRUE(static_cast<bool>(bsFactory));

    sp<FakeControl> impl = new FakeControl();
    // wrapPassthroughInternal builds the wrapper through the registered factory, so the type
    // checked next shows which factory was entered.
    sp<IBase> wrapper = ::android::hardware::details::wrapPassthroughInternal(impl);
    EXPECT_NE(dynamic_cast<BsZepScreenControl*>(wrapper.get()), nullptr);

    // Looks up the implementation's address under the map's lock, without taking a reference that
    // would keep the stub alive.
    auto cached = [&] {
        return ::android::hardware::details::getBnMap().withLock(
                [&](auto& map) { return map.count(impl.get()) != 0; });
    };
    {
        // Within this block, binder is what keeps the stub alive. Leaving the block releases it,
        // which the last check depends on.
        sp<IBinder> binder = ::android::hardware::getOrCreateCachedBinder(impl.get());
        auto* stub = dynamic_cast<BnHwZepScreenControl*>(binder.get());
        ASSERT_NE(stub, nullptr);
        EXPECT_EQ(stub->getImpl().get(), impl.get());
        // Compared with the settings looked up for this implementation, not with fixed values, so
        // the test holds whatever the defaults are.
        EXPECT_EQ(stub->getMinSchedulingPolicy(), ::android::hardware::details::getMinSchedulerPolicy(impl));
        EXPECT_EQ(stub->isRequestingSid(), ::android::hardware::details::getRequestingSid(impl));
        EXPECT_EQ(binder, ::android::hardware::getOrCreateCachedBinder(impl.get()));
        EXPECT_TRUE(cached());
    }
    EXPECT_FALSE(cached()) << "the stub's destructor erased its entry";
}

// ---- The stub's result callback ----

void sendThroughStub(const sp<FakeControl>& impl, uint32_t code) {
    // Writes the request by hand in the proxy's order. The trailing int32 is the source for code
    // 1; code 2 does not read it, so one request serves both operations.
    sp<BnHwZepScreenControl> stub = new BnHwZepScreenControl(impl);
    Parcel request;
    request.writeInterfaceToken(IZepScreenControl::descriptor);
    size_t handle;
    request.writeBuffer(&kWhole, sizeof(kWhole), &handle);
    request.writeBuffer(&kPixel, sizeof(kPixel), &handle);
    request.writeInt32(0);
    // Writing leaves the position at the end, so it is rewound for the stub to start reading at
    // the token.
    request.setDataPosition(0);
    Parcel reply;
    stub->onTransact(code, request, &reply, 0, [](Parcel&) {});
}

TEST(StubDeathTest, AResultCallbackMustRunExactlyOnce) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const struct {
        uint32_t code;
        // How often the fake runs its callback: 0 or 2, the values on either side of the single
        // permitted run.
        int calls;
        const char* message;
    } cases[] = {
        {2, 0, "getSambaTvCapData: _hidl_cb not called, but must be called once\\."},
        {1, 2, "getScreenCapData: _hidl_cb called a second time, but must be called once\\."},
        {1, 0, "getScreenCapData: _hidl_cb not called, but must be called once\\."},
        {2, 2, "getSambaTvCapData: _hidl_cb called a second time, but must be called once\\."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        sp<FakeControl> impl = new FakeControl();
        const int calls = c.calls;
        // The count is captured by value, so the handler keeps its own copy. Both handlers are
        // set, although each case's code reaches just one.
        impl->screen = [calls](const Rect&, const BufferPixel&, SourceType,
                               IZepScreenControl::getScreenCapData_cb cb) {
            for (int i = 0; i < calls; ++i) cb(Result::OK, hidl_memory());
        };
        impl->samba = [calls](const Rect&, const BufferPixel&, IZepScreenControl::getSambaTvCapData_cb cb) {
            for (int i = 0; i < calls; ++i) cb(0, {}, hidl_handle(), {});
        };
        // The statement runs in a child process, so the fatal check ends only that child and the
        // loop goes on. The message is matched as a regular expression, hence the escaped full
        // stops.
        EXPECT_DEATH(sendThroughStub(impl, c.code), c.message);
    }
}

// ---- Trace sections ----

TEST(Trace, ProxyStubAndWrapperRecordTheirSectionsOnlyWhileTheHalTagIsOn) {
    sp<FakeControl> impl = new FakeControl();
    sp<IZepScreenControl> proxy = new BpHwZepScreenControl(new BnHwZepScreenControl(impl));
    sp<IZepScreenControl> wrapper = new BsZepScreenControl(impl);
    // The expected list below depends on this order: both operations through the proxy, then both
    // through the wrapper.
    auto callAll = [&] {
        proxy->getScreenCapData(kWhole, kPixel, SourceType::VIDEO, [](Result, const hidl_memory&) {});
        proxy->getSambaTvCapData(kWhole, kPixel, [](int32_t, const hidl_vec<uint32_t>&, const hidl_handle&,
                                                    const hidl_vec<uint32_t>&) {});
        wrapper->getScreenCapData(kWhole, kPixel, SourceType::VIDEO, [](Result, const hidl_memory&) {});
        wrapper->getSambaTvCapData(kWhole, kPixel, [](int32_t, const hidl_vec<uint32_t>&, const hidl_handle&,
                                                      const hidl_vec<uint32_t>&) {});
    };
    {
        // With the HAL tag off the same calls must leave no events. The block ends this capture
        // before the next one starts.
        tvhost::trace::Capture off(ATRACE_TAG_ALWAYS);
        callAll();
        EXPECT_TRUE(off.events().empty());
    }
    tvhost::trace::Capture capture(ATRACE_TAG_HAL);
    callAll();
    // Each proxy call opens a client section and, inside it, a server section; each wrapper call
    // opens one. That makes 2 * 2 + 2 = 6.
    EXPECT_THAT(capture.begun(),
                ElementsAre("HIDL::IZepScreenControl::getScreenCapData::client",
                            "HIDL::IZepScreenControl::getScreenCapData::server",
                            "HIDL::IZepScreenControl::getSambaTvCapData::client",
                            "HIDL::IZepScreenControl::getSambaTvCapData::server",
                            "HIDL::IZepScreenControl::getScreenCapData::passthrough",
                            "HIDL::IZepScreenControl::getSambaTvCapData::passthrough"));
    size_t ends = 0;
    // Adds one for each event that is not a begin, so six ends match the six begins and no section
    // stays open.
    for (const auto& event : capture.events()) ends += !event.begin;
    EXPECT_EQ(ends, 6u);
}

// ---- The wrapper ----

TEST(Wrapper, ResultsPassThroughUnchanged) {
    sp<FakeControl> impl = new FakeControl();
    hidl_memory memory = ::android::hardware::allocateSharedMemory(8, "screencap");
    const hidl_vec<uint32_t> info = {4, 2, 1};
    const hidl_vec<uint32_t> rows = {7, 9};
    const hidl_handle frame(memory.handle());
    impl->screen = [&](const Rect&, const BufferPixel&, SourceType, IZepScreenControl::getScreenCapData_cb cb) {
        // A result other than OK, like the -3 below, would expose a wrapper that answered with a
        // default value.
        cb(Result::INVALID_SOURCE, memory);
    };
    impl->samba = [&](const Rect&, const BufferPixel&, IZepScreenControl::getSambaTvCapData_cb cb) {
        cb(-3, info, frame, rows);
    };
    sp<IZepScreenControl> wrapper = new BsZepScreenControl(impl);
    int calls = 0;
    EXPECT_TRUE(wrapper->getScreenCapData(kWhole, kPixel, SourceType::OSD, [&](Result r, const hidl_memory& m) {
        ++calls;
        EXPECT_EQ(r, Result::INVALID_SOURCE);
        EXPECT_EQ(&m, &memory) << "the very object, not a copy";
    }).isOk());
    EXPECT_TRUE(wrapper->getSambaTvCapData(kWhole, kPixel,
                                           [&](int32_t s, const hidl_vec<uint32_t>& i, const hidl_handle& f,
                                               const hidl_vec<uint32_t>& r) {
                                               ++calls;
                                               EXPECT_EQ(s, -3);
                                               // Comparing addresses proves that the wrapper passed
                                               // on references to the implementation's own objects,
                                               // which equal contents would not show.
                                               EXPECT_EQ(&i, &info);
                                               EXPECT_EQ(&f, &frame);
                                               EXPECT_EQ(&r, &rows);
                                           }).isOk());
    // The local count covers callbacks received and the fake's count covers calls made, so both
    // operations were forwarded once and answered once.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(impl->calls, 2);
}

struct InstrumentedControl : public FakeControl {
    Return<void> setHALInstrumentation() override {
        ++instrumented;
        return Void();
    }
    // Each notification waits until the gate opens.
    Return<void> notifySyspropsChanged() override {
        // Waiting releases the mutex, so setOpen and count can take it while a task is held at the
        // gate.
        std::unique_lock<std::mutex> lock(mutex);
        // Raised before the wait, while notified is raised after it; a test can thus tell a task
        // that has started from one that has finished.
        ++entered;
        opened.wait(lock, [&] { return open; });
        ++notified;
        return Void();
    }
    void setOpen(bool value) {
        {
            // The flag changes under the mutex so that a task between testing it and going to
            // sleep cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(mutex);
            open = value;
        }
        opened.notify_all();
    }
    // Takes a reference so that the counter is read under the lock. A parameter passed by value
    // would be read by the caller before the lock was taken.
    int count(const int& value) {
        std::lock_guard<std::mutex> lock(mutex);
        return value;
    }
    int instrumented = 0;
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    int entered = 0;
    int notified = 0;
};

TEST(Wrapper, SetHalInstrumentationStaysLocal) {
    sp<InstrumentedControl> impl = new InstrumentedControl();
    sp<IZepScreenControl> wrapper = new BsZepScreenControl(impl);
    // The HAL tag is on, so the empty event list means that this operation opens no section, not
    // that tracing was disabled.
    tvhost::trace::Capture capture(ATRACE_TAG_HAL);
    EXPECT_TRUE(wrapper->setHALInstrumentation().isOk());
    EXPECT_EQ(impl->instrumented, 0);
    EXPECT_TRUE(capture.events().empty());
}

TEST(Wrapper, TheOnewayQueueRefusesThe3001stPendingTaskAndTakesTasksAgainOnceDrained) {
    sp<InstrumentedControl> impl = new InstrumentedControl();
    // The gate closes before the first task is queued, so none can finish early and free a place.
    impl->setOpen(false);
    sp<IZepScreenControl> wrapper = new BsZepScreenControl(impl);
    // The first task runs and waits (still pending); 2999 more wait in the queue.
    ASSERT_TRUE(wrapper->notifySyspropsChanged().isOk());
    // Waits until the first task is at the gate, so the count that follows starts from a known
    // state: one running, none waiting.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return impl->count(impl->entered) == 1; }));
    // i runs from 1 to 2999, which with the running task gives 3000 pending, the most the queue
    // accepts.
    for (int i = 1; i < 3000; ++i) ASSERT_TRUE(wrapper->notifySyspropsChanged().isOk()) << i;
    Return<void> refused = wrapper->notifySyspropsChanged();
    EXPECT_EQ(refused.getStatus().exceptionCode(), Status::EX_TRANSACTION_FAILED);
    EXPECT_STREQ(refused.getStatus().exceptionMessage(),
                 "Passthrough oneway function queue exceeds maximum size.");

    impl->setOpen(true);
    // Exactly the 3000 accepted tasks finish. One more call then brings the total to 3001, so the
    // refused task was dropped and not kept for later.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return impl->count(impl->notified) == 3000; }));
    EXPECT_TRUE(wrapper->notifySyspropsChanged().isOk());
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return impl->count(impl->notified) == 3001; }));
}

TEST(Wrapper, TheBaseOperationsRunInPassthroughSections) {
    // The shared helper checks the base operations; the name passed is the one expected in the
    // section titles, where the interface's own name appears and not the wrapper's.
    hidl_package::testing::expectBaseOperationsInPassthroughSections(
            new BsZepScreenControl(new FakeControl()), "IZepScreenControl");
}

}  // namespace
