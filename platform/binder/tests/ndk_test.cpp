// The NDK front end against services in other processes, and its parcels and statuses.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <android/binder_auto_utils.h>
#include <android/binder_ibinder.h>
#include <android/binder_interface_utils.h>
#include <android/binder_manager.h>
#include <android/binder_parcel_utils.h>
#include <android/binder_process.h>
#include <tvhost/binder/service_manager.h>
#include <tvhost/testing.h>

#include "ndk_test_interface.h"
#include "service_fixture.h"

using tvhost::testing::waitFor;

namespace {

// Exercises the NDK binder API from the client side. The NdkService tests start a server process,
// associate its binder with the echo class and send hand-written parcels through call(), which
// unwraps the status header of the reply; callbacks and death notices travel the other way into
// this process. Other tests check parcels, statuses and a local interface without a server, and
// the last one runs a service and a manager in a runtime directory of their own. The function here
// stands in where a class needs a transaction handler but is not meant to serve calls.
binder_status_t noTransactions(AIBinder*, transaction_code_t, const AParcel*, AParcel*) {
    return STATUS_UNKNOWN_TRANSACTION;
}

// A remote binder needs a class before transactions can be prepared on it, and the class supplies
// the descriptor to check and to send. The static defines it once, so all binders of these tests
// share one class pointer.
AIBinder_Class* echoClass() {
    static AIBinder_Class* clazz = AIBinder_Class_define(ndktest::kDescriptor, nullptr, nullptr,
                                                         noTransactions);
    return clazz;
}

// The pid separates test processes running at the same time, the sequence number the names within
// this one.
std::string uniqueName(const char* what) {
    static int sequence = 0;
    return std::string("ndk.") + what + "." + std::to_string(getpid()) + "." + std::to_string(++sequence);
}

// Whether the runtime directory `dir` holds a socket named after `pid`, as a process's own is.
bool hasSocketOf(const std::string& dir, pid_t pid) {
    // The dash ends the number, so pid 12 does not match a socket of pid 123.
    const std::string prefix = "p" + std::to_string(pid) + "-";
    DIR* sockets = opendir((dir + "/binder").c_str());
    bool found = false;
    // A directory that cannot be opened gives a null handle, skips the loop and counts as holding
    // no socket.
    for (dirent* e = sockets != nullptr ? readdir(sockets) : nullptr; e != nullptr && !found;
         e = readdir(sockets)) {
        // rfind with position 0 looks at the start of the name and nowhere else, which makes it a
        // prefix test.
        found = std::string(e->d_name).rfind(prefix, 0) == 0;
    }
    if (sockets != nullptr) closedir(sockets);
    return found;
}

// The kernel's thread id. For the main thread of a process it equals the pid, which lets a test
// recognise a server's main thread.
pid_t threadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// Calls on the echo service: request written by `write`, reply (after an OK status) read by `read`.
binder_status_t call(const ndk::SpAIBinder& binder, transaction_code_t code,
                     const std::function<void(AParcel*)>& write,
                     const std::function<void(const AParcel*)>& read = nullptr,
                     binder_flags_t flags = 0) {
    AParcel* in = nullptr;
    // Creates the request parcel with the interface token already in it, so write adds just the
    // arguments.
    binder_status_t status = AIBinder_prepareTransaction(binder.get(), &in);
    if (status != STATUS_OK) return status;
    write(in);
    AParcel* out = nullptr;
    // Takes over the request parcel whether or not the call succeeds. That leaves the reply as the
    // one parcel to release here, and the scoped owner below does so on each path out.
    status = AIBinder_transact(binder.get(), code, &in, &out, flags);
    ndk::ScopedAParcel reply(out);
    // A oneway call has no reply, so there is no header to read.
    if (status != STATUS_OK || (flags & FLAG_ONEWAY)) return status;
    AStatus* header = nullptr;
    status = AParcel_readStatusHeader(reply.get(), &header);
    ndk::ScopedAStatus result(header);
    if (status != STATUS_OK) return status;
    // An error raised by the service is folded into one transport code, so a test calling this
    // helper cannot tell which exception it was.
    if (!result.isOk()) return STATUS_FAILED_TRANSACTION;
    if (read) read(reply.get());
    return STATUS_OK;
}

class NdkService : public ::testing::Test {
  protected:
    // Called by the tests rather than from SetUp, because some need another mode or have to start
    // the thread pool first. ASSERT inside a helper returns from the helper alone, so the test
    // body goes on after a failure here.
    void startService(const std::string& mode = "pool") {
        mName = uniqueName("echo");
        mServer.start("ndk_test_server", mName, mode);
        mBinder = ndk::SpAIBinder(AServiceManager_getService(mName.c_str()));
        ASSERT_NE(nullptr, mBinder.get());
        // Also compares descriptors with the remote object, so success shows that the name leads
        // to an echo service.
        ASSERT_TRUE(AIBinder_associateClass(mBinder.get(), echoClass()));
    }

    std::string mName;
    bindertest::ServiceProcess mServer;
    ndk::SpAIBinder mBinder;
};

TEST_F(NdkService, IsRegisteredAndFoundByName) {
    startService();
    EXPECT_TRUE(AIBinder_isRemote(mBinder.get()));
    EXPECT_TRUE(AIBinder_isAlive(mBinder.get()));
    EXPECT_EQ(STATUS_OK, AIBinder_ping(mBinder.get()));
    // The same remote object gives the same binder.
    ndk::SpAIBinder again(AServiceManager_checkService(mName.c_str()));
    // Compares the underlying AIBinder pointers: a second lookup must find the existing proxy and
    // not make another.
    EXPECT_EQ(mBinder, again);
    EXPECT_EQ(nullptr, AServiceManager_checkService("ndk.absent"));
    std::vector<std::string> names;
    ASSERT_EQ(0, tvhost::binder::sm::listServices(tvhost::binder::sm::kDumpPriorityAll, &names));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), mName));
    // A class of another descriptor does not fit the remote object.
    AIBinder_Class* other = AIBinder_Class_define("tvhost.test.IOther", nullptr, nullptr, noTransactions);
    ndk::SpAIBinder fresh(AServiceManager_checkService(mName.c_str()));
    // The binder already has this class from startService, being the same object, and associating
    // it again is accepted. A class with another descriptor is refused.
    EXPECT_TRUE(AIBinder_associateClass(fresh.get(), echoClass()));
    EXPECT_FALSE(AIBinder_associateClass(fresh.get(), other));
}

TEST_F(NdkService, TwoWayCallsCarryArgumentsAndCallerIdentity) {
    startService();
    int32_t number = 0;
    std::string text;
    ASSERT_EQ(STATUS_OK, call(
            mBinder, ndktest::kEcho,
            [](AParcel* in) {
                AParcel_writeInt32(in, 41);
                // Holds a two-byte and a four-byte UTF-8 sequence. The second lies beyond the
                // 16-bit range and needs a surrogate pair in UTF-16, the form strings take in a
                // parcel.
                ndk::AParcel_writeString(in, std::string("h\xc3\xa9llo \xf0\x9f\x93\xba"));
            },
            [&](const AParcel* out) {
                AParcel_readInt32(out, &number);
                ndk::AParcel_readString(out, &text);
            }));
    // The service returns its argument plus one, 41 to 42, so the value cannot simply be the
    // request read back.
    EXPECT_EQ(42, number);
    EXPECT_EQ("h\xc3\xa9llo \xf0\x9f\x93\xba", text);
    int32_t pid = 0;
    int32_t uid = 0;
    // The request is empty: the pid and uid in the reply can come only from the identity that
    // binder attaches to the call.
    ASSERT_EQ(STATUS_OK, call(mBinder, ndktest::kCaller, [](AParcel*) {}, [&](const AParcel* out) {
        AParcel_readInt32(out, &pid);
        AParcel_readInt32(out, &uid);
    }));
    EXPECT_EQ(getpid(), pid);
    EXPECT_EQ(static_cast<int32_t>(getuid()), uid);
}

// Sends 0 to 199 without waiting for any of them, then reads back what the server recorded. The
// value at index i must be i, which rules out loss, duplicates and reordering alike.
TEST_F(NdkService, OnewayCallsKeepTheirOrder) {
    startService();
    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(STATUS_OK, call(mBinder, ndktest::kRecord, [i](AParcel* in) { AParcel_writeInt32(in, i); },
                                  nullptr, FLAG_ONEWAY));
    }
    std::vector<int32_t> records;
    // Sending does not wait for processing, and a two-way call may be served before earlier oneway
    // ones have finished, so the list is fetched until it is complete.
    ASSERT_TRUE(waitFor([&] {
        call(mBinder, ndktest::kRecords, [](AParcel*) {},
             [&](const AParcel* out) { ndk::AParcel_readVector(out, &records); });
        return records.size() == kCount;
    }));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(i, records[i]);
}

// A callback object of this process, called back by the server while this thread waits.
struct TimesTen {
    // Static, as the NDK takes a plain function, and it finds its object through the binder's user
    // data. It replies with a bare integer and no status header.
    static binder_status_t onTransact(AIBinder* binder, transaction_code_t code, const AParcel* in,
                                      AParcel* out) {
        auto* self = static_cast<TimesTen*>(AIBinder_getUserData(binder));
        self->servedOn = threadId();
        int32_t value = 0;
        AParcel_readInt32(in, &value);
        return AParcel_writeInt32(out, value * 10);
    }
    // With no onCreate in the class, the pointer given to AIBinder_new becomes the user data as it
    // is. The binder does not own it: there is no onDestroy to free it, so the object must outlive
    // its use.
    static AIBinder_Class* clazz() {
        static AIBinder_Class* c = AIBinder_Class_define(ndktest::kCallbackDescriptor, nullptr,
                                                         nullptr, onTransact);
        return c;
    }
    // Needs no atomic, because the test expects the call on the very thread that reads the field
    // afterwards.
    pid_t servedOn = 0;
};

// The server calls back before it replies, while this thread is blocked in its transaction. Binder
// hands the nested call to that waiting thread, so the recorded id must be our own.
TEST_F(NdkService, NestedCallbackRunsOnTheWaitingThread) {
    startService();
    // Declared before its binder, so it is destroyed after the reference held here.
    TimesTen callback;
    ndk::SpAIBinder binder(AIBinder_new(TimesTen::clazz(), &callback));
    int32_t answer = 0;
    ASSERT_EQ(STATUS_OK, call(
            mBinder, ndktest::kCallBack,
            [&](AParcel* in) {
                AParcel_writeStrongBinder(in, binder.get());
                AParcel_writeInt32(in, 4);
            },
            [&](const AParcel* out) { AParcel_readInt32(out, &answer); }));
    EXPECT_EQ(40, answer);
    EXPECT_EQ(threadId(), callback.servedOn);
}

TEST_F(NdkService, BinderSentBackToItsOwnerIsTheSameObject) {
    startService();
    TimesTen callback;
    ndk::SpAIBinder mine(AIBinder_new(TimesTen::clazz(), &callback));
    ndk::SpAIBinder back;
    ASSERT_EQ(STATUS_OK, call(
            mBinder, ndktest::kEchoBinder, [&](AParcel* in) { AParcel_writeStrongBinder(in, mine.get()); },
            [&](const AParcel* out) { ndk::AParcel_readNullableStrongBinder(out, &back); }));
    EXPECT_EQ(mine, back);
    // The reference came home to its owner, so it is the local object again with its user data
    // intact, not a proxy that would send calls through the transport.
    EXPECT_FALSE(AIBinder_isRemote(back.get()));
    EXPECT_EQ(&callback, AIBinder_getUserData(back.get()));
    // back still holds the binder from the first round, so this also shows that reading a null
    // replaces an old value.
    ASSERT_EQ(STATUS_OK, call(
            mBinder, ndktest::kEchoBinder, [&](AParcel* in) { AParcel_writeStrongBinder(in, nullptr); },
            [&](const AParcel* out) { ndk::AParcel_readNullableStrongBinder(out, &back); }));
    EXPECT_EQ(nullptr, back.get());
}

// The parcel carries nothing but the descriptor. The server can know the text only by reading the
// file behind it, so a matching answer shows that it received a working descriptor for the same
// memory.
TEST_F(NdkService, DescriptorIsPassedAndReadable) {
    startService();
    ndk::ScopedFileDescriptor fd(memfd_create("ndk-test", MFD_CLOEXEC));
    ASSERT_EQ(6, write(fd.get(), "screen", 6));
    std::string text;
    ASSERT_EQ(STATUS_OK, call(
            mBinder, ndktest::kReadFd,
            [&](AParcel* in) { ndk::AParcel_writeRequiredParcelFileDescriptor(in, fd); },
            [&](const AParcel* out) { ndk::AParcel_readString(out, &text); }));
    EXPECT_EQ("screen", text);
}

// One counter per link, indexed by the cookie. They are globals because the callback gets nothing
// but the cookie.
std::atomic<int> gDeaths[3];
void countDeath(void* cookie) {
    ++gDeaths[reinterpret_cast<uintptr_t>(cookie)];
}

TEST_F(NdkService, KilledServerNotifiesEachLinkOnceAndIsDropped) {
    // The notice is not the answer to a call of this thread, so a pool thread is needed to deliver
    // it.
    ABinderProcess_startThreadPool();
    startService();
    ndk::ScopedAIBinder_DeathRecipient recipient(AIBinder_DeathRecipient_new(countDeath));
    ndk::ScopedAIBinder_DeathRecipient other(AIBinder_DeathRecipient_new(countDeath));
    // Cleared before the first link is made, as the counters outlive a run of the test.
    for (auto& count : gDeaths) count = 0;
    ASSERT_EQ(STATUS_OK, AIBinder_linkToDeath(mBinder.get(), recipient.get(), reinterpret_cast<void*>(0)));
    // Same recipient with another cookie: that makes a second, separate link, and each of the two
    // must count one death.
    ASSERT_EQ(STATUS_OK, AIBinder_linkToDeath(mBinder.get(), recipient.get(), reinterpret_cast<void*>(1)));
    ASSERT_EQ(STATUS_OK, AIBinder_linkToDeath(mBinder.get(), other.get(), reinterpret_cast<void*>(2)));
    ASSERT_EQ(STATUS_OK, AIBinder_unlinkToDeath(mBinder.get(), other.get(), reinterpret_cast<void*>(2)));
    // The pair of recipient and cookie was removed by the call before, so there is nothing left to
    // unlink.
    EXPECT_EQ(STATUS_NAME_NOT_FOUND,
              AIBinder_unlinkToDeath(mBinder.get(), other.get(), reinterpret_cast<void*>(2)));
    mServer.kill();
    ASSERT_TRUE(waitFor([] { return gDeaths[0] == 1 && gDeaths[1] == 1; }));
    // The third link was removed before the kill, so its counter must not move.
    EXPECT_EQ(0, gDeaths[2]);
    EXPECT_FALSE(AIBinder_isAlive(mBinder.get()));
    EXPECT_EQ(STATUS_DEAD_OBJECT, AIBinder_ping(mBinder.get()));
    EXPECT_EQ(STATUS_DEAD_OBJECT, call(mBinder, ndktest::kEcho, [](AParcel*) {}));
    // The manager notices the death in its own time, so the name may still resolve for a short
    // while.
    EXPECT_TRUE(waitFor([&] {
        return ndk::SpAIBinder(AServiceManager_checkService(mName.c_str())).get() == nullptr;
    }));
    EXPECT_EQ(1, gDeaths[0]);

    // Started again, it registers again and is found.
    mServer.start("ndk_test_server", mName);
    ndk::SpAIBinder restarted(AServiceManager_getService(mName.c_str()));
    ASSERT_NE(nullptr, restarted.get());
    // The name is the same but the object is new. The proxy of the dead server stays dead and is
    // not revived, so clients have to look the service up again.
    EXPECT_NE(mBinder, restarted);
    EXPECT_EQ(STATUS_OK, AIBinder_ping(restarted.get()));
}

// A killed process cannot remove its socket; the next process to start does, and leaves those of
// processes still running alone.
TEST_F(NdkService, KilledServersSocketIsRemovedByTheNextProcessToStart) {
    const std::string dir = tvhost::testing::runtimeDir();
    // This server keeps running throughout and shows at the end that live processes keep their
    // sockets.
    startService();
    bindertest::ServiceProcess killed;
    killed.start("ndk_test_server", uniqueName("killed"));
    const pid_t gone = killed.pid();
    ASSERT_TRUE(hasSocketOf(dir, gone));
    killed.kill();
    // The leftover must still be there after the kill; otherwise its absence later would not prove
    // that the next process removed it.
    ASSERT_TRUE(hasSocketOf(dir, gone));

    // Registered, so it listens, and it cleans up before it listens.
    bindertest::ServiceProcess next;
    next.start("ndk_test_server", uniqueName("next"));
    EXPECT_FALSE(hasSocketOf(dir, gone));
    EXPECT_TRUE(hasSocketOf(dir, next.pid()));
    EXPECT_TRUE(hasSocketOf(dir, mServer.pid()));
    EXPECT_TRUE(hasSocketOf(dir, getpid()));
}

// Six callers at once would spread over several threads if the server had a pool. In this mode all
// of them have to queue for one.
TEST_F(NdkService, ServerWithoutPoolServesOnlyOnItsMainThread) {
    startService("single");
    std::vector<int32_t> threads(6, 0);
    std::vector<std::thread> callers;
    for (size_t i = 0; i < threads.size(); ++i) {
        // The index is captured by value, since the loop changes it while the threads run. Each
        // thread writes an element of its own, so the vector needs no lock.
        callers.emplace_back([&, i] {
            call(mBinder, ndktest::kThread, [](AParcel*) {},
                 [&](const AParcel* out) { AParcel_readInt32(out, &threads[i]); });
        });
    }
    // All writers must have finished before the results are read.
    for (auto& t : callers) t.join();
    // The main thread's id equals the pid, so comparing with the pid is enough. A call that failed
    // would leave 0 and be caught as well.
    for (int32_t tid : threads) EXPECT_EQ(mServer.pid(), tid);
}

TEST_F(NdkService, OversizedCallAndLyingArrayCountAreRefused) {
    startService();
    // One byte more than 1 MiB of payload, before the rest of the parcel is counted. The call must
    // fail as a whole and not arrive shortened.
    std::vector<int8_t> huge(1024 * 1024 + 1);
    EXPECT_EQ(STATUS_FAILED_TRANSACTION,
              call(mBinder, ndktest::kSumArray, [&](AParcel* in) { ndk::AParcel_writeVector(in, huge); }));
    // A count far beyond the data sent: the server refuses it instead of allocating.
    AParcel* in = nullptr;
    ASSERT_EQ(STATUS_OK, AIBinder_prepareTransaction(mBinder.get(), &in));
    // Announces 1073741823 elements but sends a single one after it.
    AParcel_writeInt32(in, 0x3fffffff);
    AParcel_writeInt32(in, 1);
    AParcel* out = nullptr;
    EXPECT_EQ(STATUS_BAD_VALUE, AIBinder_transact(mBinder.get(), ndktest::kSumArray, &in, &out, 0));
    AParcel_delete(out);
    int32_t sum = 0;
    // A normal call after the two refusals shows that the server is still serving: 1 + 2 + 3 gives
    // 6.
    ASSERT_EQ(STATUS_OK, call(
            mBinder, ndktest::kSumArray,
            [](AParcel* in) { ndk::AParcel_writeVector(in, std::vector<int32_t>{1, 2, 3}); },
            [&](const AParcel* out) { AParcel_readInt32(out, &sum); }));
    EXPECT_EQ(6, sum);
}

// The tools run as processes of their own, so this checks the service as an unrelated client sees
// it. The manager must list itself too, and the arguments after the service name must reach its
// dump unchanged.
TEST_F(NdkService, ToolsListCheckAndDumpTheService) {
    startService();
    std::string list = bindertest::runTool("service", {"list"});
    EXPECT_NE(std::string::npos, list.find(mName + ": [" + ndktest::kDescriptor + "]")) << list;
    EXPECT_NE(std::string::npos, list.find("manager: [android.os.IServiceManager]")) << list;
    EXPECT_EQ("Service " + mName + ": found\n", bindertest::runTool("service", {"check", mName}));
    EXPECT_EQ("Service nothing: not found\n", bindertest::runTool("service", {"check", "nothing"}));
    EXPECT_EQ("dump: -a x\n", bindertest::runTool("dumpsys", {mName, "-a", "x"}));
}

// Parcels and statuses, in this process.

TEST(NdkParcel, ValuesRoundTripAndNullsStayNull) {
    ndk::ScopedAParcel parcel(AParcel_create());
    AParcel* p = parcel.get();
    // Null and empty are different values on the wire, so a reader can tell this string from the
    // empty one written next.
    ndk::AParcel_writeString(p, std::optional<std::string>());
    ndk::AParcel_writeString(p, std::string());
    ndk::AParcel_writeVector(p, std::vector<std::string>{"a", "", "\xe2\x82\xac"});
    ndk::AParcel_writeVector(p, std::vector<bool>{true, false, true});
    ndk::AParcel_writeVector(p, std::vector<char16_t>{u'x', u'\x20ac'});
    ndk::AParcel_writeVector(p, std::vector<int64_t>{-1, INT64_MAX});
    ndk::AParcel_writeVector(p, std::optional<std::vector<int32_t>>());
    AParcel_writeDouble(p, 2.5);
    AParcel_writeByte(p, -3);
    AParcel_setDataPosition(p, 0);

    // The targets start with content that the expected values lack, so a read that succeeds
    // without storing anything would be noticed.
    std::optional<std::string> nullString = "x";
    std::string emptyString = "x";
    std::vector<std::string> strings;
    std::vector<bool> bools;
    std::vector<char16_t> chars;
    std::vector<int64_t> longs;
    std::optional<std::vector<int32_t>> nullInts = std::vector<int32_t>{1};
    double d = 0;
    int8_t b = 0;
    ASSERT_EQ(STATUS_OK, ndk::AParcel_readString(p, &nullString));
    ASSERT_EQ(STATUS_OK, ndk::AParcel_readString(p, &emptyString));
    ASSERT_EQ(STATUS_OK, ndk::AParcel_readVector(p, &strings));
    ASSERT_EQ(STATUS_OK, ndk::AParcel_readVector(p, &bools));
    ASSERT_EQ(STATUS_OK, ndk::AParcel_readVector(p, &chars));
    ASSERT_EQ(STATUS_OK, ndk::AParcel_readVector(p, &longs));
    ASSERT_EQ(STATUS_OK, ndk::AParcel_readVector(p, &nullInts));
    ASSERT_EQ(STATUS_OK, AParcel_readDouble(p, &d));
    ASSERT_EQ(STATUS_OK, AParcel_readByte(p, &b));
    EXPECT_FALSE(nullString.has_value());
    EXPECT_EQ("", emptyString);
    EXPECT_EQ((std::vector<std::string>{"a", "", "\xe2\x82\xac"}), strings);
    EXPECT_EQ((std::vector<bool>{true, false, true}), bools);
    EXPECT_EQ((std::vector<char16_t>{u'x', u'\x20ac'}), chars);
    EXPECT_EQ((std::vector<int64_t>{-1, INT64_MAX}), longs);
    EXPECT_FALSE(nullInts.has_value());
    EXPECT_EQ(2.5, d);
    EXPECT_EQ(-3, b);
    // By now each value has been read, so one more read has to report the end of the data.
    int32_t past = 0;
    EXPECT_EQ(STATUS_NOT_ENOUGH_DATA, AParcel_readInt32(p, &past));
    // A required string that is null is refused.
    AParcel_setDataPosition(p, 0);
    // The first string written was the null one. Read into an optional it was fine, but a plain
    // string has no way to express it.
    EXPECT_EQ(STATUS_UNEXPECTED_NULL, ndk::AParcel_readString(p, &emptyString));
}

struct Entry {
    std::string name;
    int32_t value = 0;
    // Name before value, the order in which readFromParcel takes them back. Both return the first
    // error and leave out the second field after it.
    binder_status_t writeToParcel(AParcel* parcel) const {
        binder_status_t status = ndk::AParcel_writeString(parcel, name);
        return status == STATUS_OK ? AParcel_writeInt32(parcel, value) : status;
    }
    binder_status_t readFromParcel(const AParcel* parcel) {
        binder_status_t status = ndk::AParcel_readString(parcel, &name);
        return status == STATUS_OK ? AParcel_readInt32(parcel, &value) : status;
    }
};

// Each parcelable is preceded by an int32 that says whether it is present. The vector of two
// therefore starts with the count 2 and the marker 1, which the test reads as raw integers before
// it decodes the same bytes as entries.
TEST(NdkParcel, ParcelablesCarryPresenceMarkers) {
    ndk::ScopedAParcel parcel(AParcel_create());
    std::vector<Entry> entries{{"a", 1}, {"b", 2}};
    ASSERT_EQ(STATUS_OK, ndk::AParcel_writeVector(parcel.get(), entries));
    ASSERT_EQ(STATUS_OK, ndk::AParcel_writeNullableParcelable(parcel.get(), std::optional<Entry>()));
    AParcel_setDataPosition(parcel.get(), 0);
    int32_t count = 0;
    int32_t marker = 0;
    AParcel_readInt32(parcel.get(), &count);
    AParcel_readInt32(parcel.get(), &marker);
    EXPECT_EQ(2, count);
    EXPECT_EQ(1, marker);
    AParcel_setDataPosition(parcel.get(), 0);
    std::vector<Entry> read;
    std::optional<Entry> none = Entry{};
    ASSERT_EQ(STATUS_OK, ndk::AParcel_readVector(parcel.get(), &read));
    ASSERT_EQ(STATUS_OK, ndk::AParcel_readNullableParcelable(parcel.get(), &none));
    ASSERT_EQ(2u, read.size());
    EXPECT_EQ("b", read[1].name);
    EXPECT_EQ(2, read[1].value);
    EXPECT_FALSE(none.has_value());
    // A null element where a parcelable is required.
    AParcel_setDataPosition(parcel.get(), 0);
    // Overwrites the start of the parcel with a count of 1 and a marker of 0, that is, a vector
    // whose single element is null.
    AParcel_writeInt32(parcel.get(), 1);
    AParcel_writeInt32(parcel.get(), 0);
    AParcel_setDataPosition(parcel.get(), 0);
    EXPECT_EQ(STATUS_UNEXPECTED_NULL, ndk::AParcel_readVector(parcel.get(), &read));
}

TEST(NdkParcel, ArrayReadersRefuseCountsBeyondTheData) {
    struct Case {
        const char* what;
        std::function<binder_status_t(const AParcel*)> read;
    };
    bool allocated = false;
    // Allocator callback for the array reader. Being called at all is the failure looked for, so
    // it notes that and provides no buffer.
    auto noteInts = [](void* data, int32_t, int32_t** buffer) {
        *static_cast<bool*>(data) = true;
        *buffer = nullptr;
        return false;
    };
    const std::vector<Case> cases = {
        {"int32", [&](const AParcel* p) { return AParcel_readInt32Array(p, &allocated, noteInts); }},
        {"strings", [&](const AParcel* p) {
             std::vector<std::string> v;
             return ndk::AParcel_readVector(p, &v);
         }},
        {"bools", [&](const AParcel* p) {
             std::vector<bool> v;
             return ndk::AParcel_readVector(p, &v);
         }},
        {"parcelables", [&](const AParcel* p) {
             std::vector<Entry> v;
             return ndk::AParcel_readVector(p, &v);
         }},
        {"bytes", [&](const AParcel* p) {
             std::vector<int8_t> v;
             return ndk::AParcel_readVector(p, &v);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ndk::ScopedAParcel parcel(AParcel_create());
        // Announces 268435456 elements, with four bytes of data behind the count.
        AParcel_writeInt32(parcel.get(), 1 << 28);
        AParcel_writeInt32(parcel.get(), 7);
        AParcel_setDataPosition(parcel.get(), 0);
        // The flag is shared by the cases through the captures, so it is cleared before each one.
        allocated = false;
        EXPECT_EQ(STATUS_BAD_VALUE, c.read(parcel.get()));
        EXPECT_FALSE(allocated);
        // The refused read must put the position back in front of the count.
        EXPECT_EQ(0, AParcel_getDataPosition(parcel.get()));
    }
}

// Pins the numeric values, because they cross process boundaries and a changed constant would be
// misread by the other side.
TEST(NdkStatus, CodesAndDescriptionsAreThoseOfTheTarget) {
    EXPECT_EQ(0, STATUS_OK);
    EXPECT_EQ(-22, STATUS_BAD_VALUE);
    EXPECT_EQ(-32, STATUS_DEAD_OBJECT);
    EXPECT_EQ(-74, STATUS_UNKNOWN_TRANSACTION);
    EXPECT_EQ(INT32_MIN + 8, STATUS_UNEXPECTED_NULL);
    struct Case {
        ndk::ScopedAStatus status;
        binder_exception_t exception;
        int32_t serviceSpecific;
        binder_status_t transport;
        std::string description;
    };
    // A plain array and not a vector: ScopedAStatus can be moved but not copied, and a vector's
    // initializer list would need copies.
    Case cases[] = {
        {ndk::ScopedAStatus::ok(), EX_NONE, 0, STATUS_OK, "No error"},
        {ndk::ScopedAStatus::fromServiceSpecificErrorWithMessage(42, "busy"), EX_SERVICE_SPECIFIC,
         42, STATUS_OK, "Status(-8, EX_SERVICE_SPECIFIC): '42: busy'"},
        {ndk::ScopedAStatus::fromStatus(STATUS_DEAD_OBJECT), EX_TRANSACTION_FAILED, 0,
         STATUS_DEAD_OBJECT, "Status(-129, EX_TRANSACTION_FAILED): 'DEAD_OBJECT: '"},
        {ndk::ScopedAStatus::fromExceptionCodeWithMessage(EX_ILLEGAL_ARGUMENT, "no"),
         EX_ILLEGAL_ARGUMENT, 0, STATUS_OK, "Status(-3, EX_ILLEGAL_ARGUMENT): 'no'"},
        {ndk::ScopedAStatus::fromStatus(STATUS_OK), EX_NONE, 0, STATUS_OK, "No error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.exception, c.status.getExceptionCode());
        EXPECT_EQ(c.serviceSpecific, c.status.getServiceSpecificError());
        EXPECT_EQ(c.transport, c.status.getStatus());
        EXPECT_EQ(c.description, c.status.getDescription());
        // A status is OK exactly when its exception is EX_NONE. The last case shows that wrapping
        // STATUS_OK gives no failed transaction but plain success.
        EXPECT_EQ(c.exception == EX_NONE, c.status.isOk());
    }
    // Written and read back through a status header.
    ndk::ScopedAParcel parcel(AParcel_create());
    ASSERT_EQ(STATUS_OK, AParcel_writeStatusHeader(parcel.get(), cases[1].status.get()));
    // A transport failure has no form in a header, since the reply never arrives in that case. The
    // write returns the failure itself, for the handler to pass on as the result of the
    // transaction.
    EXPECT_EQ(STATUS_DEAD_OBJECT, AParcel_writeStatusHeader(parcel.get(), cases[2].status.get()));
    AParcel_setDataPosition(parcel.get(), 0);
    AStatus* read = nullptr;
    ASSERT_EQ(STATUS_OK, AParcel_readStatusHeader(parcel.get(), &read));
    // Owns the status that the read allocated and frees it at the end of the test.
    ndk::ScopedAStatus readBack(read);
    EXPECT_EQ(42, readBack.getServiceSpecificError());
    EXPECT_STREQ("busy", readBack.getMessage());
}

// The ndk:: interface bases: a local interface's binder comes and goes with its users.
class ILocal : public ndk::ICInterface {};
class BnLocal : public ndk::BnCInterface<ILocal> {
  protected:
    // Supplies the binder that asBinder() hands out. The object itself becomes the user data,
    // which is how a transaction would find its way back to it.
    ndk::SpAIBinder createBinder() override {
        static AIBinder_Class* clazz = ndk::ICInterface::defineClass("tvhost.test.ILocal", noTransactions);
        return ndk::SpAIBinder(AIBinder_new(clazz, static_cast<void*>(this)));
    }
};

// The interface refers to its binder weakly while the binder holds the interface strongly, so
// there is no cycle. Dropping the last outside pointer leaves the object alive as long as a binder
// reference exists, and releasing that reference destroys both.
TEST(NdkInterface, LocalBinderHoldsItsInterfaceAndIsMadeAgainWhenGone) {
    // Has to be created through make, which sets up the shared ownership that the binder later
    // takes part in.
    std::shared_ptr<BnLocal> local = ndk::SharedRefBase::make<BnLocal>();
    std::weak_ptr<BnLocal> watch = local;
    ndk::SpAIBinder first = local->asBinder();
    EXPECT_EQ(first, local->asBinder());
    EXPECT_FALSE(local->isRemote());
    local.reset();
    EXPECT_FALSE(watch.expired());  // the binder keeps its interface alive
    first.set(nullptr);
    EXPECT_TRUE(watch.expired());
}

// A service that starts before the service manager registers once the manager is up, as on the
// target. Its processes use a runtime directory of their own, where no manager runs yet.
TEST(NdkServiceManager, AServiceStartedBeforeTheManagerRegistersOnceItIsUp) {
    std::string dir = tvhost::testing::runtimeDir() + "/early-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer, and
    // the paths below must be built after it.
    ASSERT_NE(nullptr, mkdtemp(dir.data()));
    const std::string env = "TVHOST_RUNTIME_DIR=" + dir;
    const std::string bin = tvhost::testing::binDir() + "/";
    bindertest::ChildProcess service;
    // env sets the variable for the child alone, so this process and the other tests keep their
    // own runtime directory.
    service.start("/usr/bin/env", {env, bin + "ndk_test_server", "early.service", "pool"});
    // Its end of the transport is up: it is asking for the manager, which is not there.
    ASSERT_TRUE(waitFor([&] { return hasSocketOf(dir, service.pid()); }));
    bindertest::ChildProcess manager;
    manager.start("/usr/bin/env", {env, bin + "servicemanager"});
    // Declared outside the lambda so that the tool's last answer can be printed if the wait runs
    // out.
    std::string answer;
    EXPECT_TRUE(waitFor([&] {
        // A fresh process for each attempt, since this one is bound to the other runtime directory
        // and could not ask the new manager itself.
        FILE* tool = popen((env + " " + bin + "service check early.service").c_str(), "r");
        if (tool == nullptr) return false;
        char line[128] = {};
        // No output, as when the tool fails early, becomes an empty answer and leads to another
        // attempt.
        answer = fgets(line, sizeof line, tool) != nullptr ? line : "";
        pclose(tool);
        return answer == "Service early.service: found\n";
    })) << answer;
}

}  // namespace
