// The libbinder front end: two services in one process, callbacks, deaths, shell commands, dump,
// and its parcels.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <binder/BpBinder.h>
#include <binder/IPCThreadState.h>
#include <binder/IResultReceiver.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <binder/Stability.h>
#include <tvhost/testing.h>

#include "libbinder_test_interface.h"
#include "service_fixture.h"

using namespace android;
using bindertest::IEcho;
using bindertest::IEchoCallback;
using bindertest::Status;
using tvhost::testing::waitFor;

namespace {

// Exercises libbinder from the client side, with tests of three kinds. The LibbinderService
// fixture starts a server process under a fresh name, fetches its binder from the service manager
// and calls it through the IEcho proxy, while the local Callback, Receiver and Recipient objects
// record what comes back on other paths. The identity test calls a local BBinder directly and
// varies the calling identity kept per thread. The parcel tests need no server: they write, rewind
// and read a single Parcel. Tests that expect calls or death notices while their own thread is not
// inside a transaction start the process's thread pool first.
pid_t threadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

class Callback : public bindertest::BnEchoCallback {
  public:
    // Records the serving thread so that a test can tell a nested call, served by the thread
    // waiting in its own transaction, from one taken by a pool thread.
    int32_t timesTen(int32_t value) override {
        servedOn = threadId();
        return value * 10;
    }
    // Can run on a pool thread while the test thread polls notes, so both sides take the mutex.
    void notify(const std::string& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        notes.push_back(text);
    }
    std::atomic<pid_t> servedOn{0};
    std::mutex mutex;
    std::vector<std::string> notes;
};

class Receiver : public BnResultReceiver {
  public:
    void send(int32_t resultCode) override { result = resultCode; }
    // Starts at a value no test waits for, so a result that was never sent cannot pass for the
    // expected 2.
    std::atomic<int32_t> result{-1000};
};

class Recipient : public IBinder::DeathRecipient {
  public:
    void binderDied(const wp<IBinder>& who) override {
        ++deaths;
        last = who.unsafe_get();
    }
    std::atomic<int> deaths{0};
    // Holds no reference: unsafe_get() yields the bare pointer without promoting the weak one,
    // which is enough because the test compares the address and does not dereference it.
    std::atomic<IBinder*> last{nullptr};
};

class LibbinderService : public ::testing::Test {
  protected:
    // Runs before each test of the fixture, so each has a server process of its own. The pid keeps
    // names of parallel test processes apart and the sequence number those within this one, for
    // example libbinder.echo.1234.1 and then libbinder.echo.1234.2. ASSERT ends only SetUp itself,
    // but gtest then skips the test body, so the tests can use mBinder without checking it again.
    void SetUp() override {
        static int sequence = 0;
        mName = "libbinder.echo." + std::to_string(getpid()) + "." + std::to_string(++sequence);
        mServer.start("libbinder_test_server", mName);
        mBinder = defaultServiceManager()->getService(String16(mName.c_str()));
        ASSERT_NE(nullptr, mBinder);
        mEcho = interface_cast<IEcho>(mBinder);
    }

    std::string mName;
    bindertest::ServiceProcess mServer;
    sp<IBinder> mBinder;
    sp<IEcho> mEcho;
};

// The server registers its second service under the first name plus ".second". Both live in one
// process, so a right answer from each shows that a call is routed to the object addressed and not
// merely to the process.
TEST_F(LibbinderService, TwoServicesOfOneProcessAnswerEachForItself) {
    sp<IEcho> second = interface_cast<IEcho>(
            defaultServiceManager()->getService(String16((mName + ".second").c_str())));
    ASSERT_NE(nullptr, second);
    std::string first;
    std::string other;
    ASSERT_TRUE(mEcho->who(&first).isOk());
    ASSERT_TRUE(second->who(&other).isOk());
    EXPECT_EQ(mName, first);
    EXPECT_EQ(mName + ".second", other);
    EXPECT_EQ(String16("tvhost.test.IEcho"), mBinder->getInterfaceDescriptor());
    // A binder of another process is a proxy: it has no localBinder(), but it does have a
    // remoteBinder(), whose debug pid must be that of the started server.
    EXPECT_EQ(nullptr, mBinder->localBinder());
    ASSERT_NE(nullptr, mBinder->remoteBinder());
    EXPECT_EQ(mServer.pid(), mBinder->remoteBinder()->getDebugPid());
    EXPECT_EQ(NO_ERROR, mBinder->pingBinder());
    Vector<String16> names = defaultServiceManager()->listServices();
    bool listed = false;
    // The |= keeps an earlier match when later names differ.
    for (size_t i = 0; i < names.size(); ++i) listed |= names[i] == String16(mName.c_str());
    EXPECT_TRUE(listed);
}

// Covers three outcomes of a call: results with an OK status, an error code chosen by the service,
// and a refusal by the stub.
TEST_F(LibbinderService, CallsCarryValuesAndStatuses) {
    std::string text;
    std::vector<int32_t> values;
    // The accented letter takes two bytes in UTF-8 but one unit in UTF-16, the form in which the
    // proxy sends text, so equality also proves the conversion both ways.
    ASSERT_TRUE(mEcho->echo("caf\xc3\xa9", {1, -2, 3}, &text, &values).isOk());
    EXPECT_EQ("caf\xc3\xa9", text);
    EXPECT_EQ((std::vector<int32_t>{1, -2, 3}), values);
    // The service's own code travels inside the Status, apart from the exception code: 42 comes
    // back as the service-specific error, and toString8() joins it to the message as "42: asked to
    // fail".
    Status failed = mEcho->fail(42);
    EXPECT_EQ(Status::EX_SERVICE_SPECIFIC, failed.exceptionCode());
    EXPECT_EQ(42, failed.serviceSpecificErrorCode());
    EXPECT_EQ("Status(-8, EX_SERVICE_SPECIFIC): '42: asked to fail'", std::string(failed.toString8().c_str()));
    // A call with the wrong interface token is refused before it reaches the service.
    Parcel data;
    Parcel reply;
    data.writeInterfaceToken(String16("tvhost.test.INotEcho"));
    // WHO is a code the stub knows, so it is the token check in BnEcho::onTransact that gives
    // BAD_TYPE here, and not an unknown code.
    EXPECT_EQ(BAD_TYPE, mBinder->transact(IEcho::WHO, data, &reply));
}

TEST_F(LibbinderService, CallbackIsCalledNestedAndLaterOnAPoolThread) {
    // Needed for notifyLater: its call arrives from a server thread after this thread has left its
    // transaction, so a pool thread has to take it.
    ProcessState::self()->startThreadPool();
    sp<Callback> callback = sp<Callback>::make();
    int32_t result = 0;
    ASSERT_TRUE(mEcho->callBack(callback, 7, &result).isOk());
    EXPECT_EQ(70, result);
    // While this thread waits for the reply to callBack, the server's timesTen call is handed to
    // this same thread. A caller that holds a non-recursive lock across such a call would
    // therefore deadlock if the callback took the same lock.
    EXPECT_EQ(threadId(), callback->servedOn.load());
    ASSERT_TRUE(mEcho->notifyLater(callback, "later").isOk());
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(callback->mutex);
        return callback->notes.size() == 1;
    }));
    // Read without the lock: the one note asked for has been seen under the mutex, and nothing
    // else appends to the vector.
    EXPECT_EQ("later", callback->notes[0]);
}

TEST_F(LibbinderService, LocalBinderComesBackAsItself) {
    sp<Callback> callback = sp<Callback>::make();
    sp<IBinder> binder = IInterface::asBinder(callback);
    // interface_cast asks the binder for a local implementation first and wraps it in a proxy only
    // when there is none. Here it yields the Callback itself, so going back to a binder gives the
    // same pointer.
    EXPECT_EQ(binder.get(), IInterface::asBinder(interface_cast<IEchoCallback>(binder)).get());
    EXPECT_EQ(callback.get(), interface_cast<IEchoCallback>(binder).get());  // no proxy locally
    // Through a parcel to this process's own service manager entry and back.
    ASSERT_EQ(NO_ERROR, defaultServiceManager()->addService(String16((mName + ".local").c_str()), binder));
    // The service manager holds just a reference to the object. When that reference returns to the
    // owning process it is turned back into the original local binder, not into a proxy to it.
    sp<IBinder> back = defaultServiceManager()->checkService(String16((mName + ".local").c_str()));
    EXPECT_EQ(binder.get(), back.get());
    internal::Stability::markCompilationUnit(binder.get());
}

// A link is identified by recipient and cookie together. The second recipient is linked with
// cookies 1 and 2 and unlinked for 2, so one link remains and it must be told exactly once. The
// first uses the default cookie.
TEST_F(LibbinderService, DeathIsToldOnceToEachLinkAndTheServiceIsDropped) {
    ProcessState::self()->startThreadPool();
    sp<Recipient> first = sp<Recipient>::make();
    sp<Recipient> second = sp<Recipient>::make();
    ASSERT_EQ(NO_ERROR, mBinder->linkToDeath(first));
    ASSERT_EQ(NO_ERROR, mBinder->linkToDeath(second, reinterpret_cast<void*>(1)));
    ASSERT_EQ(NO_ERROR, mBinder->linkToDeath(second, reinterpret_cast<void*>(2)));
    ASSERT_EQ(NO_ERROR, mBinder->unlinkToDeath(second, reinterpret_cast<void*>(2)));
    // The link went with the unlink above, so a repeated one finds nothing and says so instead of
    // succeeding quietly.
    EXPECT_EQ(NAME_NOT_FOUND, mBinder->unlinkToDeath(second, reinterpret_cast<void*>(2)));
    mServer.kill();
    ASSERT_TRUE(waitFor([&] { return first->deaths == 1 && second->deaths == 1; }));
    EXPECT_EQ(mBinder.get(), first->last.load());
    EXPECT_FALSE(mBinder->isBinderAlive());
    std::string name;
    // After the death the proxy object stays usable as a C++ object, but calls on it fail. The
    // transport error shows up through transactionError(), not as a service-specific code.
    EXPECT_EQ(DEAD_OBJECT, mEcho->who(&name).transactionError());
    EXPECT_EQ(DEAD_OBJECT, mBinder->linkToDeath(first));
    // The service manager learns of the death independently of this process, so its entry may
    // outlive the notices received here for a moment. Hence the wait.
    EXPECT_TRUE(waitFor([&] {
        return defaultServiceManager()->checkService(String16(mName.c_str())) == nullptr;
    }));
    // Checked again after the wait above, which gives a duplicate notice time to show up.
    EXPECT_EQ(1, first->deaths);
}

TEST_F(LibbinderService, ShellCommandAndDumpReachTheService) {
    // Lets the receiver's result be served by a pool thread, whether or not this thread is still
    // inside the transaction.
    ProcessState::self()->startThreadPool();
    int out[2];
    ASSERT_EQ(0, pipe2(out, O_CLOEXEC));
    sp<Receiver> receiver = sp<Receiver>::make();
    Parcel data;
    Parcel reply;
    // The order is fixed by the reading side: input, output and error descriptors, arguments,
    // shell callback, result receiver. The callback is null, which the server accepts because it
    // reads that binder as nullable.
    data.writeFileDescriptor(STDIN_FILENO);
    data.writeFileDescriptor(out[1]);
    data.writeFileDescriptor(STDERR_FILENO);
    data.writeString16Vector({String16("list"), String16("4")});
    data.writeStrongBinder(nullptr);
    data.writeStrongBinder(IInterface::asBinder(receiver));
    ASSERT_EQ(NO_ERROR, mBinder->transact(IBinder::SHELL_COMMAND_TRANSACTION, data, &reply));
    // The server has its own duplicate of the write end. Closing this one before reading means
    // that a server which wrote nothing leads to end of file and a failed ASSERT_GT rather than to
    // a read that blocks on our own open end.
    close(out[1]);
    char buffer[64] = {};
    // One byte less than the buffer, so the zero initialisation leaves a terminator for
    // EXPECT_STREQ.
    ASSERT_GT(read(out[0], buffer, sizeof buffer - 1), 0);
    close(out[0]);
    EXPECT_STREQ("cmd list 4\n", buffer);
    // The server sends the number of arguments as the result: "list" and "4" make 2.
    EXPECT_TRUE(waitFor([&] { return receiver->result == 2; }));
    EXPECT_EQ("echo " + mName + " args=2\n", bindertest::runTool("dumpsys", {mName, "-a", "b"}));
}

// A local service that only answers callers of some uids.
class Guarded : public BBinder {
  protected:
    // Puts the uid it saw into the reply for the callers it accepts and leaves the reply untouched
    // for the others. It looks at neither the code nor the data.
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        uid_t uid = IPCThreadState::self()->getCallingUid();
        if (uid != 0 && uid != 1000 && uid != 2000) return PERMISSION_DENIED;
        return reply->writeInt32(static_cast<int32_t>(uid));
    }
};

// Calling identity is state of the thread. A transact on a local binder runs onTransact directly
// on the calling thread, so whatever identity was set here is what Guarded sees.
TEST(LibbinderIdentity, CallingUidCanBeSetForALocalCall) {
    sp<Guarded> guarded = sp<Guarded>::make();
    IPCThreadState* thread = IPCThreadState::self();
    // The returned token holds the thread's identity from before the test and has to be put back
    // at the end, or later tests on this thread would run under the last uid tried.
    int64_t mine = thread->clearCallingIdentity();
    struct Case {
        uid_t uid;
        status_t expected;
    };
    for (const Case& c : {Case{10000, PERMISSION_DENIED}, Case{1000, NO_ERROR}, Case{2000, NO_ERROR}}) {
        // Builds an identity token by hand: uid in the upper 32 bits, pid in the lower. The cast
        // must come before the shift, because uid_t has just 32 bits; uid 10000 becomes
        // 42949672960000 plus the pid.
        thread->restoreCallingIdentity((static_cast<int64_t>(c.uid) << 32) | getpid());
        EXPECT_EQ(c.uid, thread->getCallingUid());
        EXPECT_EQ(getpid(), thread->getCallingPid());
        Parcel data;
        Parcel reply;
        EXPECT_EQ(c.expected, guarded->transact(IBinder::FIRST_CALL_TRANSACTION, data, &reply));
    }
    thread->restoreCallingIdentity(mine);
    EXPECT_EQ(getuid(), thread->getCallingUid());
}

struct Entry : public Parcelable {
    std::string name;
    bool value = false;
    // Name first, then value, and readFromParcel keeps the same order. Both stop at the first
    // failure, so the status returned is that of the field that failed.
    status_t writeToParcel(Parcel* parcel) const override {
        status_t status = parcel->writeUtf8AsUtf16(name);
        return status == OK ? parcel->writeBool(value) : status;
    }
    status_t readFromParcel(const Parcel* parcel) override {
        status_t status = parcel->readUtf8FromUtf16(&name);
        return status == OK ? parcel->readBool(&value) : status;
    }
};

// Fields carry no names or types in a parcel, so the reads below must repeat the order of the
// writes exactly.
TEST(LibbinderParcel, ValuesStringsAndParcelablesRoundTrip) {
    Parcel parcel;
    parcel.writeInterfaceToken(String16("tvhost.test.IToken"));
    parcel.writeString8(String8("eight"));
    parcel.writeString16(std::optional<String16>());
    parcel.writeString16(String16("sixteen"));
    parcel.writeInt64(-5);
    parcel.writeByteVector(std::vector<uint8_t>{1, 2, 3});
    parcel.writeBoolVector({true, false});
    parcel.writeParcelableVector(std::vector<Entry>{Entry{}, Entry{}});
    parcel.writeNullableParcelable(std::optional<Entry>());
    parcel.setDataPosition(0);

    EXPECT_TRUE(parcel.enforceInterface(String16("tvhost.test.IToken")));
    EXPECT_EQ(String8("eight"), parcel.readString8());
    // Preset to a value, as is the optional Entry below, so the test fails if reading a null
    // leaves the old content in place.
    std::optional<String16> nullString = String16("x");
    ASSERT_EQ(OK, parcel.readString16(&nullString));
    EXPECT_FALSE(nullString.has_value());
    EXPECT_EQ(String16("sixteen"), parcel.readString16());
    EXPECT_EQ(-5, parcel.readInt64());
    std::vector<uint8_t> bytes;
    std::vector<bool> bools;
    std::vector<Entry> entries;
    std::optional<Entry> none = Entry{};
    ASSERT_EQ(OK, parcel.readByteVector(&bytes));
    ASSERT_EQ(OK, parcel.readBoolVector(&bools));
    ASSERT_EQ(OK, parcel.readParcelableVector(&entries));
    ASSERT_EQ(OK, parcel.readNullableParcelable(&none));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), bytes);
    EXPECT_EQ((std::vector<bool>{true, false}), bools);
    EXPECT_EQ(2u, entries.size());
    EXPECT_FALSE(none.has_value());
    // Everything written has been consumed. One more read must report the end of the data instead
    // of inventing a value.
    EXPECT_EQ(0u, parcel.dataAvail());
    int32_t past = 0;
    EXPECT_EQ(NOT_ENOUGH_DATA, parcel.readInt32(&past));

    // Reading the same token again with another expected descriptor shows that enforceInterface
    // compares it and does not merely skip it.
    parcel.setDataPosition(0);
    EXPECT_FALSE(parcel.enforceInterface(String16("tvhost.test.IOther")));
}

// A peer chooses the count in front of a vector, so readers must hold it against the bytes that
// follow before they allocate. Here 1 << 29 elements are announced with four bytes behind them; as
// int32 values that would be 2 GiB.
TEST(LibbinderParcel, VectorReadersRefuseCountsBeyondTheData) {
    Parcel parcel;
    parcel.writeInt32(1 << 29);
    parcel.writeInt32(1);
    std::vector<int32_t> ints;
    std::vector<String16> strings;
    std::vector<uint8_t> bytes;
    std::vector<Entry> entries;
    struct Case {
        const char* what;
        std::function<status_t()> read;
    };
    const Case cases[] = {
        {"int32", [&] { return parcel.readInt32Vector(&ints); }},
        {"string16", [&] { return parcel.readString16Vector(&strings); }},
        {"bytes", [&] { return parcel.readByteVector(&bytes); }},
        {"parcelables", [&] { return parcel.readParcelableVector(&entries); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parcel.setDataPosition(0);
        EXPECT_EQ(BAD_VALUE, c.read());
        // A refused read leaves the position where it began, so the count has not been consumed.
        EXPECT_EQ(0u, parcel.dataPosition());
    }
    parcel.setDataPosition(0);
    // Overwrites the count in place. A count of -1 marks a null vector, which the overload for a
    // plain vector refuses with an error different from that for a bad count.
    parcel.writeInt32(-1);
    parcel.setDataPosition(0);
    EXPECT_EQ(UNEXPECTED_NULL, parcel.readInt32Vector(&ints));
}

// A peer's string cut short at the end of the parcel: its characters are there, their terminator
// (or its padding) is not.
TEST(LibbinderParcel, StringsCutShortAtTheEndAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool wide;
    };
    // Each case starts with the length 2 as a little-endian int32. A complete "hi" would take 8
    // bytes as string8 (4 + 3, padded to a multiple of four) and 12 as string16 (4 + 6, padded).
    // The cases stop at 6 and 7, and at 8 and 10.
    const Case cases[] = {
        {"string8 without its terminator", {2, 0, 0, 0, 'h', 'i'}, false},
        {"string8 without the padding after its terminator", {2, 0, 0, 0, 'h', 'i', 0}, false},
        {"string16 without its terminator", {2, 0, 0, 0, 'h', 0, 'i', 0}, true},
        {"string16 without the padding after its terminator", {2, 0, 0, 0, 'h', 0, 'i', 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parcel parcel;
        parcel.write(c.bytes.data(), c.bytes.size());
        // write() pads what it stores to a multiple of four, which would supply the very bytes
        // that should be absent. Setting the size cuts them off again, for example from 8 back to
        // 6.
        parcel.setDataSize(c.bytes.size());
        parcel.setDataPosition(0);
        String8 eight;
        String16 sixteen;
        EXPECT_EQ(BAD_VALUE, c.wide ? parcel.readString16(&sixteen) : parcel.readString8(&eight));
        EXPECT_EQ(0u, parcel.dataPosition());
    }
}

}  // namespace
