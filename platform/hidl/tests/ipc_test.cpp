// The runtime between real processes: hwservicemanager, a test service process and this one.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <android/hidl/base/1.0/BpHwBase.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/HidlTransportSupport.h>
#include <hwbinder/ProcessState.h>
#include <tvhost/ipc/process.h>
#include <tvhost/testing.h>

#include "test_service.h"

using namespace android;
using namespace android::hardware;
using android::hidl::base::V1_0::BpHwBase;
using android::hidl::base::V1_0::DebugInfo;
using android::hidl::base::V1_0::IBase;
using hidltest::ITest;
using tvhost::testing::binDir;
using tvhost::testing::killAndWait;
using tvhost::testing::spawn;
using tvhost::testing::waitFor;

namespace {

// Runs tests against real processes: the fixture starts a new hwservicemanager for each test, and
// the tests start servers as they need them. A test looks a service up through the manager, then
// either calls its base interface or takes its binder and marshals a request by hand.
// Registrations, deaths and notices arrive at their own pace, so the tests wait for a condition
// before they check it. Servers still listed in mServers are killed at the end, which is why a
// test that kills one itself has to call forgetServer.
class HidlIpc : public ::testing::Test {
protected:
    void SetUp() override {
        hidltest::registerTestStubs();
        mManager = spawn(binDir() + "/hwservicemanager");
        // The manager needs a moment before it serves, and until then the lookup gives null. If it
        // never comes up, the failed assertion keeps the test body from running.
        ASSERT_TRUE(waitFor([] { return defaultServiceManager() != nullptr; }));
    }

    void TearDown() override {
        // Servers do not exit by themselves, so they are killed first, while their manager is
        // still there.
        for (pid_t pid : mServers) killAndWait(pid, SIGKILL);
        killAndWait(mManager, SIGKILL);
    }

    pid_t startServer(const std::string& instance = "default") {
        // Returns as soon as the process is spawned, which is before its service is registered.
        // Callers wait through getService or a watcher.
        pid_t pid = spawn(binDir() + "/hidl_test_server", {instance});
        mServers.push_back(pid);
        return pid;
    }

    // The pid must be in the list, because erasing the end iterator is undefined. Without this
    // call TearDown would signal a pid that has already been waited for and may by then belong to
    // another process.
    void forgetServer(pid_t pid) { mServers.erase(std::find(mServers.begin(), mServers.end(), pid)); }

    // The service's binder, waiting for its registration.
    sp<IBase> getService(const std::string& instance = "default") {
        // The first flag makes the lookup wait; tests that want an immediate answer pass false
        // there.
        return details::getRawServiceInternal(ITest::descriptor, instance, true, false);
    }

    // For a proxy this gives the remote binder itself. A null service gives a null binder, so
    // checking the binder also covers a failed lookup.
    static sp<IBinder> binderOf(const sp<IBase>& service) { return getOrCreateCachedBinder(service.get()); }

    pid_t mManager = -1;
    std::vector<pid_t> mServers;
};

// Remembers every notice it gets, by cookie.
struct Recipient : public hidl_death_recipient {
    // Notices come in on a thread of the runtime while the test thread polls the counts, so both
    // sides take this lock.
    std::mutex mutex;
    std::map<uint64_t, int> notices;
    void serviceDied(uint64_t cookie, const wp<IBase>&) override {
        std::lock_guard<std::mutex> lock(mutex);
        // A cookie seen for the first time starts at zero and becomes 1.
        ++notices[cookie];
    }
    int count(uint64_t cookie) {
        std::lock_guard<std::mutex> lock(mutex);
        // Looks before indexing, since indexing alone would add an entry for a cookie that was
        // never reported.
        return notices.count(cookie) ? notices[cookie] : 0;
    }
    size_t total() {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (auto& [cookie, count] : notices) n += count;
        return n;
    }
};

// Records the registrations it is told of.
struct Watcher : public android::hidl::manager::V1_0::IServiceNotification {
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> seen;  // instance, preexisting
    Return<void> onRegistration(const hidl_string&, const hidl_string& name,
                                bool preexisting) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Copies the name, because the string passed in belongs to the incoming call.
        seen.emplace_back(name, preexisting);
        return Void();
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }
};

std::string runTool(const std::string& program) {
    std::string output;
    FILE* pipe = popen(program.c_str(), "r");
    // An empty result makes the searches of the caller fail, so a tool that could not be started
    // does not go unnoticed.
    if (pipe == nullptr) return output;
    // A line of more than 255 characters arrives in several pieces, which the append below joins
    // again.
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

}  // namespace

TEST_F(HidlIpc, TryGetServiceAsksOnceAndGetServiceWaitsForALateRegistration) {
    // No server runs yet, so a lookup that does not wait must come back with null.
    EXPECT_EQ(nullptr, details::getRawServiceInternal(ITest::descriptor, "default", false, false));
    sp<IBase> found;
    // Begins before the server is spawned, so the lookup has to outlast the time without a
    // registration. The thread writes `found`, and the join below makes it visible here.
    std::thread waiting([&] { found = getService(); });
    startServer();
    waiting.join();
    ASSERT_NE(nullptr, found);
    EXPECT_TRUE(found->isRemote());
    // Another instance name is another service.
    EXPECT_EQ(nullptr, details::getRawServiceInternal(ITest::descriptor, "other", false, false));
}

TEST_F(HidlIpc, WatchersAreToldOfRegistrationsBeforeAndAfterTheirWatchBegan) {
    startServer("first");
    // Makes sure the first service is registered before the watch on it begins, which is what
    // turns its notice into a preexisting one.
    ASSERT_NE(nullptr, getService("first"));
    sp<Watcher> early = new Watcher();
    sp<Watcher> late = new Watcher();
    sp<android::hidl::manager::V1_0::IServiceManager> manager = defaultServiceManager();
    ASSERT_TRUE(manager->registerForNotifications(ITest::descriptor, "first", early));
    ASSERT_TRUE(manager->registerForNotifications(ITest::descriptor, "second", late));
    // The early watcher is told without any new registration taking place.
    ASSERT_TRUE(waitFor([&] { return early->count() == 1; }));
    // Spawned after the watch began, so this registration must be reported with preexisting set to
    // false.
    startServer("second");
    ASSERT_TRUE(waitFor([&] { return late->count() == 1; }));
    EXPECT_EQ((std::pair<std::string, bool>("first", true)), early->seen[0]);
    EXPECT_EQ((std::pair<std::string, bool>("second", false)), late->seen[0]);
    // The second registration belongs to another instance name and must not reach the first
    // watcher.
    EXPECT_EQ(1u, early->count());
}

TEST_F(HidlIpc, ScalarsAndStringVectorsRoundTrip) {
    startServer();
    sp<IBinder> binder = binderOf(getService());
    ASSERT_NE(nullptr, binder);

    int32_t answer = 0;
    // The service answers with the number plus one, so 41 has to come back as 42. A request that
    // was merely echoed would not pass.
    ASSERT_EQ(OK, hidltest::call(binder, hidltest::ECHO_INT,
                                 [](Parcel& p) { return p.writeInt32(41); },
                                 [&](const Parcel& r) {
                                     Status status;
                                     // The status stands in front of the value and has to be read
                                     // first. On a failure `answer` keeps its 0 and the check
                                     // below fails.
                                     if (readFromParcel(status, r) == OK && status.isOk()) {
                                         answer = r.readInt32();
                                     }
                                 }));
    EXPECT_EQ(42, answer);

    // Covers no strings at all, a single one, a mix that contains an empty string and a space, and
    // one of 500 characters.
    for (const std::vector<std::string>& strings :
         std::vector<std::vector<std::string>>{{}, {"one"}, {"a", "", "picture mode", std::string(500, 'z')}}) {
        std::vector<hidl_string> elements(strings.begin(), strings.end());
        hidl_vec<hidl_string> sent(elements);
        // A marker that the reply must replace. Without it the case of the empty list would pass
        // even if the reply were never read.
        std::vector<std::string> received{"untouched"};
        ASSERT_EQ(OK, hidltest::call(binder, hidltest::ECHO_STRINGS,
                                     [&](Parcel& p) { return writeToParcel(sent, &p); },
                                     [&](const Parcel& r) {
                                         Status status;
                                         const hidl_vec<hidl_string>* back = nullptr;
                                         if (readFromParcel(status, r) != OK ||
                                             readFromParcel(&back, r) != OK) {
                                             return;
                                         }
                                         // Copied inside the callback, as `back` points into the
                                         // reply.
                                         received.assign(back->begin(), back->end());
                                     }));
        EXPECT_EQ(strings, received);
    }
}

TEST_F(HidlIpc, BlocksAndVectorsCrossWithTheirNullAndEmptyForms) {
    startServer();
    sp<IBinder> binder = binderOf(getService());
    ASSERT_NE(nullptr, binder);
    uint8_t block[2048];
    // A pattern that repeats after 256 bytes, so shifted or missing data shows. For example, index
    // 37 gives 259, which is stored as 3.
    for (size_t i = 0; i < sizeof(block); ++i) block[i] = uint8_t(i * 7);

    struct Case {
        const char* what;
        hidl_vec<uint8_t> vec;
    };
    std::vector<Case> cases;
    cases.push_back({"bytes", hidl_vec<uint8_t>{1, 2, 3, 4, 5}});
    // A default vector has no storage, so it sends a null pointer with size 0.
    cases.push_back({"empty (null storage)", hidl_vec<uint8_t>()});
    for (const Case& c : cases) {
        bool read = false;
        ASSERT_EQ(OK, hidltest::call(
                              binder, hidltest::ECHO_BLOCK,
                              [&](Parcel& p) {
                                  size_t h, vh, child;
                                  status_t err = p.writeBuffer(block, sizeof(block), &h);
                                  // The vector is marshalled by hand: its 16-byte header as a
                                  // buffer, then its bytes as a child of that header at offset 0.
                                  // The child is written for the empty vector as well, so the
                                  // receiver finds the same sequence in both cases.
                                  if (err == OK) err = p.writeBuffer(&c.vec, 16, &vh);
                                  if (err == OK) err = p.writeEmbeddedBuffer(c.vec.data(), c.vec.size(), &child, vh, 0);
                                  return err;
                              },
                              [&](const Parcel& r) {
                                  Status status;
                                  size_t h, vh, child;
                                  const void* b = nullptr;
                                  const void* v = nullptr;
                                  const void* e = nullptr;
                                  // A failed assertion leaves this lambda but not the test, so the
                                  // flag set at the end tells whether the whole reply was read.
                                  ASSERT_EQ(OK, readFromParcel(status, r));
                                  ASSERT_EQ(OK, r.readBuffer(sizeof(block), &h, &b));
                                  EXPECT_EQ(0, memcmp(block, b, sizeof(block)));
                                  ASSERT_EQ(OK, r.readBuffer(16, &vh, &v));
                                  const auto* vec = static_cast<const hidl_vec<uint8_t>*>(v);
                                  // The expected size comes from the header just received. The
                                  // nullable form is needed for the empty vector, whose child is
                                  // null.
                                  ASSERT_EQ(OK, r.readNullableEmbeddedBuffer(vec->size(), &child, vh, 0, &e));
                                  // Compares through the header inside the reply, whose data may
                                  // be used now that the child has been read.
                                  EXPECT_EQ(c.vec, *vec) << c.what;
                                  read = true;
                              }))
                << c.what;
        EXPECT_TRUE(read) << c.what;
    }
}

TEST_F(HidlIpc, MalformedRepliesGiveReadErrorsNotCrashes) {
    startServer();
    sp<IBinder> binder = binderOf(getService());
    ASSERT_NE(nullptr, binder);
    struct Case {
        uint32_t code;
        // Called with the status already consumed, so the first read meets the malformed part.
        std::function<void(const Parcel&)> check;
    } cases[] = {
            {hidltest::SHORT_REPLY,
             [](const Parcel& r) {
                 int32_t value = 5;
                 size_t h;
                 const void* b = nullptr;
                 // Nothing follows the status in this reply. The form with a pointer reports the
                 // missing data, while the forms that return a value fall back to 0 and false.
                 EXPECT_EQ(NOT_ENOUGH_DATA, r.readInt32(&value));
                 EXPECT_EQ(0, r.readInt32());
                 EXPECT_FALSE(r.readBool());
                 EXPECT_EQ(BAD_VALUE, r.readBuffer(16, &h, &b));
             }},
            {hidltest::WRONG_SIZE_REPLY,
             [](const Parcel& r) {
                 size_t h;
                 const void* b = nullptr;
                 // A request for the wrong size fails without consuming the buffer, so the next
                 // line can still read it with its true size of 16.
                 EXPECT_EQ(BAD_VALUE, r.readBuffer(32, &h, &b));
                 EXPECT_EQ(OK, r.readBuffer(16, &h, &b));
             }},
            {hidltest::NULL_CHILD_REPLY,
             [](const Parcel& r) {
                 size_t h, child;
                 const void* v = nullptr;
                 // Starts out non-null, so finding null afterwards proves that the read has set
                 // it.
                 const void* e = &h;
                 ASSERT_EQ(OK, r.readBuffer(16, &h, &v));
                 // A null child of size 0 is a valid reply and not an error.
                 EXPECT_EQ(OK, r.readNullableEmbeddedBuffer(0, &child, h, 0, &e));
                 EXPECT_EQ(nullptr, e);
             }},
    };
    for (const Case& c : cases) {
        int calls = 0;
        ASSERT_EQ(OK, hidltest::call(binder, c.code, nullptr, [&](const Parcel& r) {
            Status status;
            ASSERT_EQ(OK, readFromParcel(status, r));
            EXPECT_TRUE(status.isOk());
            c.check(r);
            // Skipped when the assertion on the status leaves the lambda, so a count of 1 shows
            // that the reply came once and its checks were run.
            ++calls;
        }));
        EXPECT_EQ(1, calls) << c.code;
    }
    // A request with another interface's token is refused before anything is read.
    Parcel data;
    data.writeInterfaceToken("tvhost.test@1.0::INotThis");
    Parcel reply;
    // The stub in the server returns this error, and it comes back as the result of transact.
    EXPECT_EQ(BAD_TYPE, binder->transact(hidltest::ECHO_INT, data, &reply, 0, nullptr));
}

TEST_F(HidlIpc, InterfaceArgumentArrivesAsAProxyAndReturnsAsTheLocalObject) {
    startServer();
    sp<IBinder> binder = binderOf(getService());
    ASSERT_NE(nullptr, binder);
    sp<IBase> callback = new hidltest::ITestCallback();
    // Kept for the whole test. The cache holds the stub weakly, so without this reference a later
    // lookup could build a different one.
    sp<IBinder> callbackBinder = getOrCreateCachedBinder(callback.get());
    ASSERT_NE(nullptr, callbackBinder);
    EXPECT_EQ(callbackBinder, getOrCreateCachedBinder(callback.get()));  // one stub per object
    // The server may call the callback before it replies, and this thread is then blocked waiting,
    // so another has to take the call.
    ProcessState::self()->startThreadPool();

    bool arrivedRemote = false;
    std::string descriptor;
    sp<IBase> returned;
    ASSERT_EQ(OK, hidltest::call(binder, hidltest::CHECK_CALLBACK,
                                 [&](Parcel& p) { return p.writeStrongBinder(callbackBinder); },
                                 [&](const Parcel& r) {
                                     Status status;
                                     const hidl_string* d = nullptr;
                                     sp<IBinder> back;
                                     ASSERT_EQ(OK, readFromParcel(status, r));
                                     // The reply holds the flag, the descriptor and the binder, in
                                     // this order behind the status.
                                     arrivedRemote = r.readBool();
                                     ASSERT_EQ(OK, readFromParcel(&d, r));
                                     // Copied, because the string ends with the reply.
                                     descriptor = d->c_str();
                                     ASSERT_EQ(OK, r.readNullableStrongBinder(&back));
                                     // A binder that comes home must be recognised as this
                                     // process's own stub, not wrapped as something remote.
                                     ASSERT_NE(nullptr, back->localBinder());
                                     returned = fromBinder<IBase, BpHwBase,
                                                           android::hidl::base::V1_0::BnHwBase>(back);
                                 }));
    EXPECT_TRUE(arrivedRemote);
    EXPECT_EQ(hidltest::ITestCallback::descriptor, descriptor);
    // Unwrapping that stub yields the very object that was sent.
    EXPECT_EQ(callback, returned);
}

TEST_F(HidlIpc, SharedMemoryWrittenByOneProcessIsReadByTheOther) {
    startServer();
    sp<IBinder> binder = binderOf(getService());
    ASSERT_NE(nullptr, binder);
    hidl_memory memory = allocateSharedMemory(4096, "capture");
    // Mapped before the call and kept, so the same mapping is used to write the request and to see
    // the answer.
    MappedMemory mine(memory);
    ASSERT_NE(nullptr, mine.data());
    // Takes 12 bytes with the terminating zero, far below the 4096 allocated.
    strcpy(static_cast<char*>(mine.data()), "from client");
    std::string seenByServer;
    ASSERT_EQ(OK, hidltest::call(binder, hidltest::FILL_MEMORY,
                                 [&](Parcel& p) {
                                     size_t h;
                                     status_t err = p.writeBuffer(&memory, sizeof(memory), &h);
                                     // The structure goes first as a plain buffer; what it refers
                                     // to is then attached to it through the handle `h`.
                                     return err == OK ? writeEmbeddedToParcel(memory, &p, h, 0) : err;
                                 },
                                 [&](const Parcel& r) {
                                     Status status;
                                     const hidl_string* text = nullptr;
                                     if (readFromParcel(status, r) == OK && readFromParcel(&text, r) == OK) {
                                         // This text is what the server found in the memory, so
                                         // the first direction is checked through the reply.
                                         seenByServer = text->c_str();
                                     }
                                 }));
    EXPECT_EQ("from client", seenByServer);
    // The second direction is checked in place: the server's text shows up in the existing
    // mapping, without any copy in the reply.
    EXPECT_STREQ("from server", static_cast<const char*>(mine.data()));
}

TEST_F(HidlIpc, BaseOperationsAnswerAcrossProcesses) {
    pid_t server = startServer();
    sp<IBase> service = getService();
    ASSERT_NE(nullptr, service);
    std::vector<std::string> chain;
    EXPECT_TRUE(service->interfaceChain([&](const hidl_vec<hidl_string>& c) {
                           chain.assign(c.begin(), c.end());
                       }).isOk());
    // The answer comes from the server, so the order from derived to base has survived the
    // transfer.
    EXPECT_EQ((std::vector<std::string>{ITest::descriptor, IBase::descriptor}), chain);
    std::string descriptor;
    EXPECT_TRUE(service->interfaceDescriptor([&](const hidl_string& d) { descriptor = d; }).isOk());
    EXPECT_EQ(ITest::descriptor, descriptor);
    size_t hashes = 0;
    bool lastIsPublished = false;
    service->getHashChain([&](const hidl_vec<IBase::Digest>& h) {
        hashes = h.size();
        // The size is tested first because an empty chain would make the index wrap around.
        lastIsPublished = h.size() > 0 && h[h.size() - 1] == IBase::publishedHash();
    });
    EXPECT_EQ(1u, hashes);  // the test service keeps the base's own chain
    EXPECT_TRUE(lastIsPublished);
    DebugInfo info;
    EXPECT_TRUE(service->getDebugInfo([&](const DebugInfo& i) { info = i; }).isOk());
    // Comparing with the pid that spawn gave shows that the answer comes from the other process.
    EXPECT_EQ(server, info.pid);
    // An address in the server's memory, with no meaning here, so it is just checked for being
    // set.
    EXPECT_NE(0u, info.ptr);
    EXPECT_EQ(DebugInfo::Architecture::IS_32BIT, info.arch);
    EXPECT_TRUE(service->ping().isOk());
    EXPECT_TRUE(details::canCastInterface(service.get(), ITest::descriptor));
    EXPECT_FALSE(details::canCastInterface(service.get(), "tvhost.test@1.0::INotThis"));

    // The tool runs as a process of its own, so it has to learn the interface and the server's pid
    // from outside this test.
    std::string listing = runTool(binDir() + "/lshal");
    EXPECT_NE(std::string::npos, listing.find(ITest::descriptor)) << listing;
    EXPECT_NE(std::string::npos, listing.find(std::to_string(server))) << listing;
}

TEST_F(HidlIpc, KilledServerTellsEachRecipientOnceAndLaterCallsFail) {
    pid_t server = startServer();
    sp<IBase> service = getService();
    ASSERT_NE(nullptr, service);
    sp<Recipient> first = new Recipient();
    sp<Recipient> second = new Recipient();
    // Different cookies make a notice that went to the wrong recipient visible.
    ASSERT_TRUE(service->linkToDeath(first, 11));
    ASSERT_TRUE(service->linkToDeath(second, 22));

    killAndWait(server, SIGKILL);
    forgetServer(server);
    // Death is noticed asynchronously, so the test waits until both have been told.
    ASSERT_TRUE(waitFor([&] { return first->total() == 1 && second->total() == 1; }));
    EXPECT_EQ(1, first->count(11));
    EXPECT_EQ(1, second->count(22));

    Return<void> ping = service->ping();
    // The proxy outlives the process behind it, and its calls fail with a status while the object
    // itself stays usable.
    EXPECT_FALSE(ping.isOk());
    EXPECT_EQ(Status::EX_TRANSACTION_FAILED, ping.getStatus().exceptionCode());
    EXPECT_TRUE(ping.isDeadObject());
    // The manager drops the dead service.
    EXPECT_TRUE(waitFor([] {
        // Asks without waiting for a registration, and repeats until the manager has heard of the
        // death.
        return details::getRawServiceInternal(ITest::descriptor, "default", false, false) == nullptr;
    }));
    // Counted again after the wait above, which gave a duplicate notice time to arrive.
    EXPECT_EQ(1u, first->total());
}

// True once the thread blocks reading from a socket: its request is out, its reply not in.
bool waitingForReply(pid_t thread) {
    // The first field is the number of the system call the thread is blocked in. For a running
    // thread the kernel gives a word instead, the extraction fails, and the answer is false.
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    return static_cast<bool>(in >> number) && number == SYS_recvmsg;
}

TEST_F(HidlIpc, LookupNeverHandsOutTheRegistrationOfADeadProcess) {
    pid_t server = startServer();
    ASSERT_NE(nullptr, getService());
    // Lookups and the server's death all wait for the stopped manager; once it resumes, the
    // lookups are served at once, while the death takes its monitor and a death notice first.
    constexpr int kLookups = 4;
    // Guards `threads`, `connected` and `go`. The condition variable serves both directions:
    // lookups report that they are ready, and the test releases them.
    std::mutex mutex;
    std::condition_variable wake;
    int connected = 0;
    bool go = false;
    std::vector<pid_t> threads;
    // Has its full size from the start, so each thread can write its own slot without the lock.
    std::vector<sp<IBase>> found(kLookups);
    std::vector<std::thread> lookups;
    for (int i = 0; i < kLookups; ++i) {
        // The index is captured by value, since the loop goes on changing it while the threads
        // run.
        lookups.emplace_back([&, i] {
            // Its connection to the manager is set up before the manager stops.
            bool pinged = defaultServiceManager()->ping().isOk();
            std::unique_lock<std::mutex> lock(mutex);
            // The kernel's thread id, which is the name of the thread's directory under
            // /proc/self/task.
            threads.push_back(static_cast<pid_t>(syscall(SYS_gettid)));
            // A failed ping is counted and not asserted here. The thread still reports itself, so
            // the wait below ends and the check on `connected` shows the failure.
            connected += pinged ? 1 : 0;
            wake.notify_all();
            wake.wait(lock, [&] { return go; });
            // Released before the lookup, so that the lookups can all be under way at the same
            // time.
            lock.unlock();
            if (pinged) found[i] = details::getRawServiceInternal(ITest::descriptor, "default", false, false);
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return threads.size() == kLookups; });
    }
    ASSERT_EQ(kLookups, connected);
    // A stopped manager keeps its sockets open, so requests to it queue up and go unanswered.
    ASSERT_EQ(0, kill(mManager, SIGSTOP));
    // The server dies while the manager cannot notice, which leaves its registration in place.
    killAndWait(server, SIGKILL);
    forgetServer(server);
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    wake.notify_all();
    // The manager may not resume until all four requests are out. A lookup sent later could meet a
    // manager that has already dealt with the death, and the test would prove nothing.
    for (pid_t thread : threads) ASSERT_TRUE(waitFor([&] { return waitingForReply(thread); }));
    ASSERT_EQ(0, kill(mManager, SIGCONT));
    for (auto& t : lookups) t.join();
    // Null is required although the manager may reach the lookup before it has handled the death.
    for (int i = 0; i < kLookups; ++i) EXPECT_EQ(nullptr, found[i]) << "lookup " << i;

    // The dead registration must not block the name either: a new server can take it, and it
    // answers.
    startServer();
    sp<IBase> replacement = getService();
    ASSERT_NE(nullptr, replacement);
    EXPECT_TRUE(replacement->ping().isOk());
}

// Each waiting lookup watches for its registration; the watch ends with the lookup, so the
// manager keeps nothing of lookups that are over (it would hold this process's watcher nodes).
TEST_F(HidlIpc, ManyLookupsLeaveNoWatchesBehind) {
    // A baseline is taken because this process may already have nodes exported from earlier work.
    const size_t before = tvhost::ipc::Process::self().exportedNodes();
    startServer();
    // These lookups may wait for a registration, so they can begin watches; a watch left behind by
    // each would add up to about a thousand nodes.
    for (int i = 0; i < 1000; ++i) ASSERT_NE(nullptr, getService()) << "lookup " << i;
    size_t after = 0;
    // The manager lets go of watchers asynchronously, so the count is polled. Fewer nodes than
    // before is fine, since older ones may go meanwhile. The difference in the message is formed
    // on failure, when `after` is the larger number and the subtraction cannot wrap.
    EXPECT_TRUE(waitFor([&] { return (after = tvhost::ipc::Process::self().exportedNodes()) <= before; }))
            << after - before << " watches of lookups that are over are kept";
}

TEST_F(HidlIpc, UnlinkingRemovesTheNewestLinkOfARecipientFirst) {
    pid_t server = startServer();
    sp<IBase> service = getService();
    ASSERT_NE(nullptr, service);
    sp<Recipient> recipient = new Recipient();
    sp<Recipient> other = new Recipient();
    ASSERT_TRUE(service->linkToDeath(recipient, 1));
    // The same recipient again with another cookie makes a second link and does not replace the
    // first.
    ASSERT_TRUE(service->linkToDeath(recipient, 2));
    ASSERT_TRUE(service->linkToDeath(other, 3));
    EXPECT_TRUE(service->unlinkToDeath(recipient));  // the link with cookie 2
    EXPECT_TRUE(service->unlinkToDeath(other));
    // Its one link has been removed already, so there is nothing left to unlink.
    EXPECT_FALSE(service->unlinkToDeath(other));

    killAndWait(server, SIGKILL);
    forgetServer(server);
    // Of the two links one is left, so a single notice is due.
    ASSERT_TRUE(waitFor([&] { return recipient->total() == 1; }));
    // Cookie 1 belongs to the older link, which shows that the newer one was removed.
    EXPECT_EQ(1, recipient->count(1));
    EXPECT_EQ(0, recipient->count(2));
    EXPECT_EQ(0u, other->total());
}
