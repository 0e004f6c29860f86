// Binder objects within one process: local transactions, the base stub and proxy over the
// transport's loopback, the stub cache, casting and conversion of received binders.
#include <gtest/gtest.h>

#include <android/hidl/base/1.0/BnHwBase.h>
#include <android/hidl/base/1.0/BpHwBase.h>
#include <hidl/HidlBinderSupport.h>
#include <hidl/HidlTransportSupport.h>
#include <hidl/Static.h>

#include "Transport.h"
#include "test_service.h"

using namespace android;
using namespace android::hardware;
using android::hidl::base::V1_0::BnHwBase;
using android::hidl::base::V1_0::BpHwBase;
using android::hidl::base::V1_0::DebugInfo;
using android::hidl::base::V1_0::IBase;
using hidltest::ITest;
using hidltest::ITestCallback;

namespace {

// Counts how often the transport hands over the reply of a local transaction.
class Handler : public BHwBinder {
public:
    // Chooses who hands the reply over: the handler itself, or transact after onTransact has
    // returned.
    bool replyItself = false;
    status_t onTransact(uint32_t, const Parcel&, Parcel* reply, uint32_t,
                        TransactCallback callback) override {
        reply->writeInt32(7);
        if (replyItself && callback) callback(*reply);
        return OK;
    }
};

// An object whose interface chain cannot be asked.
struct Broken : public IBase {
    Return<void> interfaceChain(interfaceChain_cb) override {
        // Fails without running the callback, as a call to a dead process would.
        return Status::fromStatusT(DEAD_OBJECT);
    }
};

// The smallest proxy of the callback interface.
struct BpHwTestCallback : public BpInterface<ITestCallback> {
    using BpInterface<ITestCallback>::BpInterface;
    // The default of IBase is false, so a proxy has to state this itself.
    bool isRemote() const override { return true; }
};

}  // namespace

TEST(LocalBinder, HandsTheReplyOverOnceForTwoWayCallsOnly) {
    sp<Handler> handler = new Handler();
    // In both modes the caller must see exactly one handover, which rules out a second one by
    // transact after the handler's own.
    for (bool replyItself : {false, true}) {
        handler->replyItself = replyItself;
        Parcel data;
        Parcel reply;
        int calls = 0;
        int32_t value = 0;
        EXPECT_EQ(OK, handler->transact(1, data, &reply, 0, [&](Parcel& r) {
            ++calls;
            value = r.readInt32();
        }));
        EXPECT_EQ(1, calls) << replyItself;
        EXPECT_EQ(7, value);
        // The one-way call is given a callback too, and it must not run. With replyItself set, the
        // handler calls whatever callback it receives, so this holds only if transact withholds
        // it.
        calls = 0;
        EXPECT_EQ(OK, handler->transact(1, data, &reply, IBinder::FLAG_ONEWAY,
                                        [&](Parcel&) { ++calls; }));
        EXPECT_EQ(0, calls);
    }
    Parcel data;
    // Death links are meant for objects in other processes, so a local binder refuses them.
    EXPECT_EQ(INVALID_OPERATION, handler->linkToDeath(nullptr));
}

TEST(BaseStub, AnswersTheBaseOperationsThroughTheWholeMarshallingPath) {
    // Puts the stub factories of the test interfaces in place. Without one for ITest the next
    // lookup would find no way to build a stub.
    hidltest::registerTestStubs();
    sp<ITest> impl = new ITest();
    sp<IBinder> stub = getOrCreateCachedBinder(impl.get());
    ASSERT_NE(nullptr, stub);
    // Wrapping the stub in the loopback makes each call go through parcels and messages, although
    // both ends are in this process.
    sp<BpHwBase> proxy = new BpHwBase(transport::loopback(stub->localBinder()));
    EXPECT_TRUE(proxy->isRemote());

    std::vector<std::string> chain;
    EXPECT_TRUE(proxy->interfaceChain([&](const hidl_vec<hidl_string>& c) {
                         // The vector is valid during the callback alone, so its strings are
                         // copied out for the comparison.
                         chain.assign(c.begin(), c.end());
                     }).isOk());
    EXPECT_EQ((std::vector<std::string>{ITest::descriptor, IBase::descriptor}), chain);
    std::string descriptor;
    proxy->interfaceDescriptor([&](const hidl_string& d) { descriptor = d; });
    EXPECT_EQ(ITest::descriptor, descriptor);
    DebugInfo info;
    EXPECT_TRUE(proxy->getDebugInfo([&](const DebugInfo& i) { info = i; }).isOk());
    // Stub and test share a process, so the reported pid is this one.
    EXPECT_EQ(getpid(), info.pid);
    // The pointer identifies the stub, not the implementation behind it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stub->localBinder()), info.ptr);
    EXPECT_TRUE(proxy->ping().isOk());
    EXPECT_TRUE(proxy->setHALInstrumentation().isOk());
    EXPECT_TRUE(proxy->notifySyspropsChanged().isOk());
    EXPECT_TRUE(proxy->debug(hidl_handle(), {"--all"}).isOk());

    // The base stub's own checks: the token, and codes it does not know.
    Parcel data;
    // Ping belongs to the base interface and expects the token of IBase, so the token of ITest is
    // refused even though the object is an ITest.
    data.writeInterfaceToken(ITest::descriptor);
    Parcel reply;
    EXPECT_EQ(BAD_TYPE, proxy->remote()->transact(android::hidl::base::V1_0::TRANSACTION_ping,
                                                  data, &reply, 0, nullptr));
    Parcel unknown;
    // The right token this time, so that the unknown code is what makes the call fail.
    unknown.writeInterfaceToken(IBase::descriptor);
    EXPECT_EQ(UNKNOWN_TRANSACTION, proxy->remote()->transact(0x0f48ffff, unknown, &reply, 0, nullptr));
}

TEST(StubCache, OneStubPerObjectWhileItLives) {
    hidltest::registerTestStubs();
    sp<ITest> impl = new ITest();
    sp<IBinder> first = getOrCreateCachedBinder(impl.get());
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, getOrCreateCachedBinder(impl.get()));
    EXPECT_EQ(impl, static_cast<BnHwBase*>(first->localBinder())->getImpl());
    first.clear();
    // The cache holds weak references. Once the last strong one is gone the entry no longer
    // promotes, although the implementation is still alive.
    EXPECT_EQ(nullptr, details::getBnMap().get(impl.get()).promote());
    sp<IBinder> second = getOrCreateCachedBinder(impl.get());
    ASSERT_NE(nullptr, second);

    // A stub leaves the cache only while the entry still names it.
    sp<BHwBinder> replacement = new BnHwBase(impl);
    // Puts a different stub of the same object into the entry while `second` still exists, as
    // happens when a new stub is made before an old one has gone.
    details::getBnMap().set(impl.get(), wp<BHwBinder>(replacement));
    // On its way out the old stub must notice that the entry names another stub and leave it
    // alone.
    second.clear();
    EXPECT_EQ(replacement, details::getBnMap().get(impl.get()).promote());
    replacement.clear();
    // The predicate accepts anything, so a count of 0 means the entry was gone already: the
    // replacement removed it itself.
    EXPECT_EQ(0u, details::getBnMap().eraseIf(impl.get(), [](const wp<BHwBinder>&) { return true; }));
}

TEST(StubCache, ObjectWithoutAStubFactoryHasNoBinder) {
    struct Unknown : public IBase {
        Return<void> interfaceDescriptor(interfaceDescriptor_cb cb) override {
            // No factory is registered under this descriptor.
            cb("tvhost.test@1.0::IUnknown");
            return Void();
        }
    };
    sp<IBase> unknown = new Unknown();
    EXPECT_EQ(nullptr, getOrCreateCachedBinder(unknown.get()));
    EXPECT_EQ(nullptr, getOrCreateCachedBinder(nullptr));
    // A plain IBase object gets the base stub.
    sp<IBase> base = new IBase();
    EXPECT_NE(nullptr, getOrCreateCachedBinder(base.get()));
}

TEST(FromBinder, ConvertsNullLocalAndRemoteBinders) {
    hidltest::registerTestStubs();
    using ToCallback = sp<ITestCallback> (*)(const sp<IBinder>&);
    // Names the three types once: the interface wanted, the proxy for remote binders and the stub
    // class expected of local ones.
    ToCallback toCallback = [](const sp<IBinder>& b) {
        return fromBinder<ITestCallback, BpHwTestCallback, BnHwBase>(b);
    };
    EXPECT_EQ(nullptr, toCallback(nullptr));

    sp<ITestCallback> callback = new ITestCallback();
    sp<IBinder> stub = getOrCreateCachedBinder(callback.get());
    EXPECT_EQ(callback, toCallback(stub));  // the local stub gives its object

    sp<ITest> other = new ITest();
    EXPECT_EQ(nullptr, toCallback(getOrCreateCachedBinder(other.get())));  // not of the interface

    // Built from the same stub, but it counts as remote, so the conversion has to make a proxy and
    // not unwrap the object.
    sp<IBinder> remote = transport::loopback(stub->localBinder());
    sp<ITestCallback> proxy = toCallback(remote);
    ASSERT_NE(nullptr, proxy);
    EXPECT_TRUE(proxy->isRemote());
    EXPECT_EQ(remote, getOrCreateCachedBinder(proxy.get()));  // a proxy gives its remote binder
}

TEST(CanCast, AsksTheInterfaceChain) {
    sp<ITest> impl = new ITest();
    EXPECT_TRUE(details::canCastInterface(impl.get(), ITest::descriptor));
    EXPECT_TRUE(details::canCastInterface(impl.get(), IBase::descriptor));
    // Both are test interfaces, yet the chain of ITest does not contain ITestCallback.
    EXPECT_FALSE(details::canCastInterface(impl.get(), ITestCallback::descriptor));
    EXPECT_FALSE(details::canCastInterface(nullptr, ITest::descriptor));

    sp<IBase> broken = new Broken();
    // With true as the last argument, the failed interfaceChain call shows up in the returned
    // status.
    Return<bool> asked = details::canCastInterface(broken.get(), ITest::descriptor, true);
    EXPECT_FALSE(asked.isOk());
    EXPECT_TRUE(asked.isDeadObject());
    // Read as a plain bool, the failure means the cast is not possible.
    EXPECT_FALSE(static_cast<bool>(asked));
}

TEST(LocalBase, DefaultAnswersOfALocalObject) {
    sp<IBase> object = new IBase();
    DebugInfo info;
    object->getDebugInfo([&](const DebugInfo& i) { info = i; });
    // Asked directly, without a stub in between, the object reports neither a process nor an
    // address. The stub test above gets real values for both.
    EXPECT_EQ(-1, info.pid);
    EXPECT_EQ(0u, info.ptr);
    EXPECT_EQ(DebugInfo::Architecture::IS_32BIT, info.arch);
    EXPECT_FALSE(object->isRemote());
    // A null recipient is refused, while a real one below is accepted even though the object is
    // local.
    EXPECT_FALSE(object->linkToDeath(nullptr, 0));
    EXPECT_FALSE(object->unlinkToDeath(nullptr));
    sp<hidl_death_recipient> recipient;
    struct Recipient : hidl_death_recipient {
        void serviceDied(uint64_t, const wp<IBase>&) override {}
    };
    recipient = new Recipient();
    EXPECT_TRUE(object->linkToDeath(recipient, 1));
    EXPECT_TRUE(object->unlinkToDeath(recipient));
    size_t hashes = 0;
    object->getHashChain([&](const hidl_vec<IBase::Digest>& h) { hashes = h.size(); });
    // The base interface has no parent, so its chain is a single hash.
    EXPECT_EQ(1u, hashes);
}
