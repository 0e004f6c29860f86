// The transport across real processes: a test server child per test, reached by its endpoint.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <android/log.h>
#include <log/log_capture.h>
#include <tvhost/ipc/process.h>
#include <tvhost/ipc/status.h>
#include <tvhost/testing.h>

#include "ipc_test_process.h"
#include "ipc_test_protocol.h"
#include "process_impl.h"
#include "wire.h"

using namespace tvhost::ipc;
using ipctest::getInt;
using ipctest::ints;
using ipctest::putInt;
using ipctest::ServerProcess;
using tvhost::testing::waitFor;

namespace {


// Takes the message by value so that tests can pass temporaries, which transact's reference
// parameter would not accept. Flags of 0 make it a two-way call.
int32_t call(const std::shared_ptr<Remote>& remote, uint32_t code, Message data, Message* reply) {
    return remote->transact(code, data, reply, 0);
}

// Counts death notices. The count is atomic because the tests poll it while notices may come in on
// another thread.
class CountingRecipient : public DeathRecipient {
  public:
    void onRemoteDied(const std::shared_ptr<Remote>&) override { ++notices; }
    std::atomic<int> notices{0};
};

// The kernel's thread id, which for a process's main thread equals its pid.
pid_t threadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

TEST(IpcCore, TwoWayCallsCarryArgumentsAndResults) {
    ServerProcess server;
    Message reply;
    ASSERT_EQ(kOk, call(server.remote(), ipctest::kAdd, ints({40, 2}), &reply));
    EXPECT_EQ(42, getInt(reply, 0));
    ASSERT_EQ(kOk, call(server.remote(), ipctest::kPid, {}, &reply));
    EXPECT_EQ(server.pid(), getInt(reply, 0));
    EXPECT_EQ(server.pid(), server.remote()->pid());
    // A code the server does not know comes back as the status of the call itself.
    EXPECT_EQ(kUnknownTransaction, call(server.remote(), 999, {}, &reply));
}

TEST(IpcCore, CallerIdentityComesFromTheSocket) {
    ServerProcess server;
    Message reply;
    // The request is empty, so the pid and uid in the answer cannot have come from anything the
    // caller wrote into it.
    ASSERT_EQ(kOk, call(server.remote(), ipctest::kCaller, {}, &reply));
    EXPECT_EQ(getpid(), getInt(reply, 0));
    EXPECT_EQ(static_cast<int32_t>(getuid()), getInt(reply, 1));
}

TEST(IpcCore, OnewayCallsArriveInOrder) {
    ServerProcess server;
    constexpr int kCount = 300;
    for (int i = 0; i < kCount; ++i) {
        Message m = ints({i});
        ASSERT_EQ(kOk, server.remote()->transact(ipctest::kRecord, m, nullptr, kFlagOneway));
    }
    Message reply;
    // Oneway calls return before the server has run them, so the record is polled until it is
    // complete: 300 values of 4 bytes, 1200 bytes in all.
    ASSERT_TRUE(waitFor([&] {
        return call(server.remote(), ipctest::kRecords, {}, &reply) == kOk &&
               reply.data.size() == kCount * sizeof(int32_t);
    }));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(i, getInt(reply, i)) << "at " << i;
}

// Oneway calls made one after another from different threads of this process: the server runs
// them in the order they were made, one at a time, though each thread has its own connection.
TEST(IpcCore, OnewayCallsFromSeveralThreadsKeepTheOrderTheyWereMadeIn) {
    ServerProcess server;
    constexpr int kThreads = 6;
    constexpr int kCount = 600;
    std::mutex mutex;
    std::condition_variable turn;
    int next = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (;;) {
                std::unique_lock<std::mutex> lock(mutex);
                // The threads take turns by number: call 8 belongs to thread 2, since 8 % 6 is 2.
                // The first half of the condition lets every thread wake and leave once all calls
                // are made.
                turn.wait(lock, [&] { return next >= kCount || next % kThreads == t; });
                if (next >= kCount) return;
                Message m = ints({next});
                // Called with the lock held, so the next call cannot begin before this one has
                // returned. EXPECT is needed here: a failing ASSERT would leave the lambda without
                // advancing `next`, and the other threads would wait forever.
                EXPECT_EQ(kOk, server.remote()->transact(ipctest::kRecord, m, nullptr, kFlagOneway));
                ++next;
                turn.notify_all();
            }
        });
    }
    for (auto& t : threads) t.join();
    Message reply;
    ASSERT_TRUE(waitFor([&] {
        return call(server.remote(), ipctest::kRecords, {}, &reply) == kOk &&
               reply.data.size() == kCount * sizeof(int32_t);
    }));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(i, getInt(reply, i)) << "at " << i;
}

// The server calls back into this process while this thread waits for its reply. The thread ids
// show that the waiting thread itself runs the callback, so no thread pool is needed for it.
TEST(IpcCore, NestedCallbackIsServedOnTheWaitingThread) {
    ServerProcess server;
    pid_t servedOn = 0;
    ipctest::FunctionNode callback([&](uint32_t code, Message& data, Message* reply) {
        servedOn = threadId();
        putInt(*reply, getInt(data, 0) * 10);
        return kOk;
    });
    Message request = ints({7});
    // Position 4 is just behind the one integer, which fills bytes 0 to 3.
    request.objects.push_back(Object::ofLocal(4, &callback));
    Message reply;
    ASSERT_EQ(kOk, server.remote()->transact(ipctest::kCallBack, request, &reply, 0));
    EXPECT_EQ(70, getInt(reply, 0));
    EXPECT_EQ(threadId(), servedOn);
    // The server let go of the callback: the transport no longer pins it.
    request.clear();
    // Polled, because the server's release arrives on its own time after the reply.
    EXPECT_TRUE(waitFor([&] { return callback.pins == 0; }));
}

// Sends a null and a local node through the server and back. The null must keep its place, and the
// node must come back as the original object, not as a remote to this same process.
TEST(IpcCore, BinderSentBackToItsOwnerIsTheLocalNode) {
    ServerProcess server;
    ipctest::FunctionNode mine([](uint32_t, Message&, Message*) { return kOk; });
    Message request;
    request.objects.push_back(Object::null(0));
    request.objects.push_back(Object::ofLocal(0, &mine));
    Message reply;
    ASSERT_EQ(kOk, server.remote()->transact(ipctest::kEcho, request, &reply, 0));
    ASSERT_EQ(2u, reply.objects.size());
    EXPECT_EQ(Object::Kind::Null, reply.objects[0].kind);
    ASSERT_EQ(Object::Kind::Local, reply.objects[1].kind);
    EXPECT_EQ(&mine, reply.objects[1].local.get());
    // Both messages hold references to the node, so both must be emptied before its pins can drop
    // to 0.
    reply.clear();
    request.clear();
    EXPECT_TRUE(waitFor([&] { return mine.pins == 0; }));

    // And a remote node sent back by its holder is the same reference as before.
    Message again;
    again.objects.push_back(Object::ofRemote(0, server.remote()));
    ASSERT_EQ(kOk, server.remote()->transact(ipctest::kEcho, again, &reply, 0));
    ASSERT_EQ(Object::Kind::Remote, reply.objects.at(0).kind);
    // Compares pointers, not just targets: one node has one Remote in this process. The service
    // manager counts on this when it looks for a callback to unsubscribe.
    EXPECT_EQ(server.remote(), reply.objects[0].remote);
}

TEST(IpcCore, DescriptorIsPassedAndReadable) {
    ServerProcess server;
    int fd = memfd_create("ipc-test", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Writing leaves the file offset at 5, and a passed descriptor shares that offset. The
    // expected answer is nevertheless the whole text from the beginning.
    ASSERT_EQ(5, write(fd, "hello", 5));
    Message request;
    // The descriptor now belongs to the message's object, so the test does not close it.
    request.objects.push_back(Object::ofFd(0, UniqueFd(fd)));
    Message reply;
    ASSERT_EQ(kOk, server.remote()->transact(ipctest::kReadFd, request, &reply, 0));
    EXPECT_EQ("hello", std::string(reply.data.begin(), reply.data.end()));
}

// Two recipients stay linked and one is unlinked before the kill, so the counts at the end show
// both that each notice comes once and that unlinking works.
TEST(IpcCore, KilledServerNotifiesEachRecipientOnceThenCallsFail) {
    ServerProcess server;
    auto first = std::make_shared<CountingRecipient>();
    auto second = std::make_shared<CountingRecipient>();
    auto unlinked = std::make_shared<CountingRecipient>();
    ASSERT_EQ(kOk, server.remote()->linkToDeath(first));
    ASSERT_EQ(kOk, server.remote()->linkToDeath(second));
    ASSERT_EQ(kOk, server.remote()->linkToDeath(unlinked));
    ASSERT_EQ(kOk, server.remote()->unlinkToDeath(unlinked));
    // Kept separately, so that the dead reference can still be examined after the kill.
    std::shared_ptr<Remote> remote = server.remote();
    server.kill();
    ASSERT_TRUE(waitFor([&] { return first->notices == 1 && second->notices == 1; }));
    EXPECT_FALSE(remote->isAlive());
    Message reply;
    EXPECT_EQ(kDeadObject, call(remote, ipctest::kAdd, ints({1, 2}), &reply));
    // Linking to a remote that is already dead fails and brings no late notice, as the unchanged
    // count below confirms.
    EXPECT_EQ(kDeadObject, remote->linkToDeath(first));
    EXPECT_EQ(1, first->notices);
    EXPECT_EQ(0, unlinked->notices);
    EXPECT_EQ(nullptr, Process::self().wellKnown(server.name()));
}

TEST(IpcCore, SingleThreadedServerServesOnlyOnItsJoiningThread) {
    ServerProcess server("single");
    // Each caller writes only its own slot, so no lock is needed. A slot left at 0 by a failed
    // call does not match the server's pid and fails the check.
    std::vector<int32_t> threads(8, 0);
    std::vector<std::thread> callers;
    for (size_t i = 0; i < threads.size(); ++i) {
        callers.emplace_back([&, i] {
            Message reply;
            if (call(server.remote(), ipctest::kThread, {}, &reply) == kOk) {
                threads[i] = getInt(reply, 0);
            }
        });
    }
    for (auto& t : callers) t.join();
    for (int32_t tid : threads) EXPECT_EQ(server.pid(), tid);  // the main thread's id is the pid
}

// Three processes take part: this one passes the owner's node to the holder, and the holder then
// calls the owner with it. The 5 coming back shows that the reference works outside the process
// that passed it on.
TEST(IpcCore, ThirdProcessReferenceReachesItsOwner) {
    ServerProcess owner;
    ServerProcess holder;
    // The holder gets the owner's node from this process and calls it itself.
    Message request;
    request.objects.push_back(Object::ofRemote(0, owner.remote()));
    Message reply;
    ASSERT_EQ(kOk, holder.remote()->transact(ipctest::kHold, request, &reply, 0));
    ASSERT_EQ(kOk, call(holder.remote(), ipctest::kCallHeld, ints({5}), &reply));
    EXPECT_EQ(5, getInt(reply, 0));
}

TEST(IpcCore, OversizedTransactionIsRefusedAndServingGoesOn) {
    ServerProcess server;
    Message big;
    // One byte above the limit, the smallest size that must be refused.
    big.data.resize(kMaxTransactionSize + 1);
    Message reply;
    EXPECT_EQ(kFailedTransaction, server.remote()->transact(ipctest::kEcho, big, &reply, 0));
    Message fits;
    // Close to the limit but within it. The filled bytes are compared after the echo, so a
    // shortened or damaged payload would show.
    fits.data.resize(kMaxTransactionSize - 16, 0x5a);
    ASSERT_EQ(kOk, server.remote()->transact(ipctest::kEcho, fits, &reply, 0));
    EXPECT_EQ(fits.data, reply.data);
}

// Frames no well-behaved peer sends: each costs the sender its connection, nothing more.
TEST(IpcCore, MalformedFramesAreRefusedAndServingGoesOn) {
    ServerProcess server;
    // Opens a new connection and introduces itself properly, so that the frame which follows is
    // the first thing wrong. Each case needs its own, as a refused frame may cost the connection.
    auto raw = [&] {
        int fd = wire::connectEndpoint(server.name());
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(wire::sendHello(fd, wire::ConnectionKind::Call, "rawpeer"));
        return fd;
    };
    // Only fills in the header. The size is what the frame claims, which lets a case announce more
    // than it sends.
    auto transaction = [](uint32_t dataSize) {
        wire::Header header;
        header.type = static_cast<uint8_t>(wire::FrameType::Transaction);
        header.code = ipctest::kEcho;
        header.dataSize = dataSize;
        return header;
    };
    struct Case {
        const char* what;
        std::function<void(int)> send;
        bool answered;  // the frame is whole but its content is refused
    };
    const std::vector<Case> cases = {
        {"truncated header", [](int fd) { EXPECT_EQ(7, write(fd, "TVB1abc", 7)); }, false},
        {"truncated payload",
         [&](int fd) {
             // Announces 100 bytes and sends 10, so the reader is left in the middle of a payload.
             wire::Header h = transaction(100);
             EXPECT_EQ(ssize_t(sizeof h), write(fd, &h, sizeof h));
             EXPECT_EQ(10, write(fd, "0123456789", 10));
         },
         false},
        {"bad magic",
         [&](int fd) {
             wire::Header h = transaction(0);
             // Everything else in the header stays as in a good frame, so only the magic can be
             // the reason for refusal.
             h.magic = 0x12345678;
             EXPECT_EQ(ssize_t(sizeof h), write(fd, &h, sizeof h));
         },
         false},
        {"over-large header",
         [&](int fd) {
             // Claims 64 MiB without sending any of it: the size in the header alone must be
             // enough to refuse the frame.
             wire::Header h = transaction(64 * 1024 * 1024);
             EXPECT_EQ(ssize_t(sizeof h), write(fd, &h, sizeof h));
         },
         false},
        {"object beyond payload",
         [&](int fd) {
             // Header and table agree on one object, so the frame reads as whole. The fault is in
             // the entry, which points to position 100 of an empty payload.
             wire::Frame frame;
             frame.header = transaction(0);
             frame.header.objectCount = 1;
             wire::TableEntry entry{100, static_cast<uint8_t>(wire::WireKind::Null), 0, 0, 0, 0};
             auto* bytes = reinterpret_cast<uint8_t*>(&entry);
             frame.table.assign(bytes, bytes + sizeof entry);
             EXPECT_TRUE(wire::writeFrame(fd, frame));
         },
         true},
        {"unknown node of the receiver",
         [&](int fd) {
             wire::Frame frame;
             frame.header = transaction(0);
             frame.header.objectCount = 1;
             wire::TableEntry entry{0, static_cast<uint8_t>(wire::WireKind::ReceiverNode), 0, 0,
                                    12345, 0};
             auto* bytes = reinterpret_cast<uint8_t*>(&entry);
             frame.table.assign(bytes, bytes + sizeof entry);
             EXPECT_TRUE(wire::writeFrame(fd, frame));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = raw();
        c.send(fd);
        if (c.answered) {
            wire::Frame reply;
            // These frames were read to their end, so the stream is still in step and the refusal
            // can be sent as an ordinary reply.
            ASSERT_EQ(wire::ReadResult::Ok, wire::readFrame(fd, &reply));
            EXPECT_EQ(kBadValue, reply.header.status);
        } else {
            // Ends the sending side, so that a server still waiting for the rest of a frame sees
            // the end of the stream.
            shutdown(fd, SHUT_WR);
        }
        ::close(fd);
        // After each bad frame an ordinary call on the test's regular connection must still work.
        Message answer;
        ASSERT_EQ(kOk, call(server.remote(), ipctest::kAdd, ints({2, 3}), &answer));
        EXPECT_EQ(5, getInt(answer, 0));
    }
}

// A call for a node this process does not have: a two-way caller is told, a oneway one cannot
// be, so the drop is logged.
TEST(IpcCore, CallToAnUnknownNodeIsAnsweredOrLoggedNeverSilent) {
    tvhost::log::Capture capture;
    // Here this process is the server, so it needs threads of its own to answer the raw
    // connection.
    Process::self().startThreadPool();
    int fd = wire::connectEndpoint(Process::self().endpoint());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(wire::sendHello(fd, wire::ConnectionKind::Call, "rawpeer"));
    wire::Frame call;
    call.header.type = static_cast<uint8_t>(wire::FrameType::Transaction);
    call.header.node = 9999;
    // The two calls use different codes, 41 and 42, so that the log lines can be told apart.
    call.header.code = 41;
    ASSERT_TRUE(wire::writeFrame(fd, call));
    wire::Frame reply;
    ASSERT_EQ(wire::ReadResult::Ok, wire::readFrame(fd, &reply));
    EXPECT_EQ(kDeadObject, reply.header.status);

    // Reuses the frame and the connection, so this also shows that the refused two-way call did
    // not end the stream.
    call.header.code = 42;
    call.header.flags = kFlagOneway;
    ASSERT_TRUE(wire::writeFrame(fd, call));
    // With no reply to wait for, the log line is the only sign that the call was handled.
    EXPECT_TRUE(waitFor([&] { return capture.contains("oneway call 42 to node 9999 from rawpeer"); }));
    auto lines = capture.find("oneway call 42");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(ANDROID_LOG_ERROR, lines[0].priority);
    EXPECT_FALSE(capture.contains("oneway call 41"));
    ::close(fd);
}

// The descriptor this process listens on for its endpoint, or -1.
int listeningDescriptor() {
    // Tries descriptor numbers 0 to 1023. Numbers that are closed or are not sockets fail
    // getsockname and are passed over.
    const std::string path = endpointPath(Process::self().endpoint());
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_un address{};
        socklen_t length = sizeof address;
        int accepting = 0;
        socklen_t size = sizeof accepting;
        // Accepted connections carry the same local path as the listening socket, so the path
        // alone does not decide. SO_ACCEPTCONN is set only for the one that listens.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            address.sun_family == AF_UNIX && path == address.sun_path &&
            getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) == 0 && accepting != 0) {
            return fd;
        }
    }
    return -1;
}

// The endpoint socket a connected descriptor reaches, or "".
std::string peerPath(int fd) {
    // Zeroed first, so that the path reads as an empty string if the peer has no name.
    sockaddr_un address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "";
    return address.sun_path;
}

// A peer's death is handled in the monitor's turn for one event and closes that peer's other
// streams, whose events may wait later in the same turn. A socket opened meanwhile can get the
// number of one of them: the waiting event is not the new socket's, and must not make a live
// peer dead.
TEST(IpcCore, AnEventOfAStreamClosedInTheSameTurnIsNotTakenForANewSocket) {
    ServerProcess dying;
    const std::string liveName = "testserver-" + std::to_string(getpid()) + "-live";
    const pid_t livePid = tvhost::testing::spawn("ipc_test_server", {liveName, "pool"});
    // Runs on every way out, so a failing ASSERT does not leave the second server behind.
    struct Reap {
        pid_t pid;
        ~Reap() { tvhost::testing::killAndWait(pid, SIGKILL); }
    } reap{livePid};
    // Up, but not yet a peer of this process.
    ASSERT_TRUE(waitFor([&] {
        // Connects directly instead of asking for the well-known node, which would already make
        // the server a peer.
        int probe = wire::connectEndpoint(liveName);
        if (probe >= 0) ::close(probe);
        return probe >= 0;
    }));
    const int listening = listeningDescriptor();
    ASSERT_GE(listening, 0);

    // The monitor moves kHold to kHeld and the test moves on to kArmed. The monitor then sets
    // kReopened after the stale event and kPassed at the next event of the listening socket.
    enum Stage { kHold, kHeld, kArmed, kReopened, kPassed };
    // Shared by the hook and the test. The plain fields are written before `stage` is set to
    // kReopened and read after the test has seen a later stage, so the atomic orders them.
    struct Steps {
        std::atomic<int> stage{kHold};
        int staleFd = -1;
        bool reused = false;
        std::shared_ptr<Remote> live;
    };
    auto steps = std::make_shared<Steps>();
    ProcessImpl& process = processImpl();
    process.setMonitorHook([steps, listening, liveName](int fd) {
        const int stage = steps->stage.load();
        if (stage == kHold && fd == listening) {
            // Held in its turn while the streams below end, so their events come in one turn.
            steps->stage = kHeld;
            waitFor([&] { return steps->stage.load() == kArmed; });
        } else if (stage == kArmed && fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            // This event's stream was closed earlier in the turn: a new peer's socket takes its
            // number (every lower free number is taken for the moment).
            std::vector<int> fillers;
            // open returns the lowest free number, so opening /dev/null repeatedly fills the gaps
            // up to fd. With 5 and 9 free below a stale 20, it gets 5, 9 and then 20, where the
            // loop stops.
            int next;
            while ((next = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0 && next < fd) fillers.push_back(next);
            // Only an exact hit helps: closing it makes fd the lowest free number, which the next
            // socket receives. A higher number means that fd was taken in the meantime, and
            // `reused` stays false.
            if (next == fd) {
                ::close(next);
                steps->live = Process::self().wellKnown(liveName);
                // Being open is not enough, as another descriptor could have the number. The
                // peer's path shows that it is the connection to the live server.
                steps->reused = fcntl(fd, F_GETFD) >= 0 && peerPath(fd) == endpointPath(liveName);
            } else if (next >= 0) {
                ::close(next);
            }
            // Closed only now, because a lower number freed earlier would have gone to the new
            // socket.
            for (int filler : fillers) ::close(filler);
            steps->staleFd = fd;
            steps->stage = kReopened;
        } else if (stage == kReopened && fd == listening) {
            steps->stage = kPassed;  // the turn of the stale event is over
        }
    });
    // Declared after `reap`, so it is destroyed first: the hook is gone before the live server is
    // killed.
    struct Unhook {
        ProcessImpl& process;
        std::shared_ptr<Steps> steps;
        ~Unhook() {
            process.setMonitorHook(nullptr);
            steps->stage = kPassed;  // lets a held monitor go
        }
    } unhook{process, steps};

    // A control stream claiming the dying server's name: its death drains it.
    const int stream = wire::connectEndpoint(Process::self().endpoint());
    ASSERT_GE(stream, 0);
    ASSERT_TRUE(wire::sendHello(stream, wire::ConnectionKind::Control, dying.name()));
    // The streams may end only once the monitor is held. Otherwise their events could be handled
    // in separate turns and the case would not arise.
    ASSERT_TRUE(waitFor([&] { return steps->stage.load() == kHeld; }));
    dying.kill();  // reaped: its end of the control stream to it is closed
    ::close(stream);
    steps->stage = kArmed;
    ASSERT_TRUE(waitFor([&] { return steps->stage.load() == kReopened; }));
    // A connection made only to raise another event on the listening socket, by which the hook
    // knows that the stale event has been dealt with.
    const int doorbell = wire::connectEndpoint(Process::self().endpoint());
    ASSERT_GE(doorbell, 0);
    ASSERT_TRUE(waitFor([&] { return steps->stage.load() == kPassed; }));
    ::close(doorbell);

    // These check that the number really was reused. Without them the test could pass without
    // having met the case at all.
    ASSERT_GE(steps->staleFd, 0);
    ASSERT_TRUE(steps->reused) << "no new socket under the number " << steps->staleFd;
    ASSERT_NE(nullptr, steps->live);
    EXPECT_TRUE(steps->live->isAlive());
    Message reply;
    // A real call goes further than isAlive: the connection works and leads to the expected
    // process.
    ASSERT_EQ(kOk, call(steps->live, ipctest::kPid, {}, &reply));
    EXPECT_EQ(livePid, getInt(reply, 0));
}

TEST(IpcCore, RestartedServerIsReachedAgainUnderItsName) {
    ServerProcess server;
    // Holding the old reference keeps its object alive, so the new one cannot get the same address
    // and the comparison below means something.
    std::shared_ptr<Remote> before = server.remote();
    server.kill();
    // Waits until this process has noticed the death, so that the name is not still tied to the
    // old connection when the server starts again.
    ASSERT_TRUE(waitFor([&] { return !before->isAlive(); }));
    server.start("pool");
    ASSERT_NE(nullptr, server.remote());
    // A dead reference is not revived by the restart; the name leads to a new one.
    EXPECT_NE(before, server.remote());
    Message reply;
    ASSERT_EQ(kOk, call(server.remote(), ipctest::kPid, {}, &reply));
    EXPECT_EQ(server.pid(), getInt(reply, 0));
}

}  // namespace
