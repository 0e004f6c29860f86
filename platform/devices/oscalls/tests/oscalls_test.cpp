// The device seam: the C library's calls on mapped paths by default, and simulated nodes plugged
// in at a mapped path, with real descriptors, the record, the script, chosen failures, queued
// input and the record of sleeps; the control requests and devicectl.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <tvhost/oscalls.h>
#include <tvhost/oscalls/sim/simulated_os.h>
#include <tvhost/runtime.h>
#include <tvhost/testing.h>

namespace {

using namespace std::chrono_literals;
using tvhost::os::sim::Answer;
using tvhost::os::sim::Call;
using tvhost::os::sim::SimulatedNode;
using tvhost::os::sim::SimulatedOs;

// Drives the seam as ordinary code would, through the tvhost::os functions, then checks results,
// errno and what the node recorded. One test runs with nothing installed and one builds its own
// SimulatedOs in a block; the others share a fixture that installs a fresh SimulatedOs and plugs a
// fresh node at this path. The last test steers the node by text requests, first by direct calls
// and then from a separate process, which needs serveControl() to have run.
constexpr const char* kNode = "/dev/simnode";
// A write request by value (type 0x43, number 13, 4 bytes) and a read request by pointer.
constexpr unsigned long kWriteRequest = 0x4004430D;
// The top half 0x8004 holds the read direction and a size of 4 bytes; the low half holds type 0x43
// and number 10.
constexpr unsigned long kReadRequest = 0x8004430A;
// The same type with number 0 and a size of only 2 bytes, to test how much is copied back.
constexpr unsigned long kShortRead = 0x80024300;

TEST(DeviceSeam, WithNothingInstalledTheCLibraryOpensTheMappedPath) {
    errno = 0;
    // Nothing has been written at the mapped path yet, so the open must fail.
    EXPECT_EQ(tvhost::os::open(kNode, O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);

    tvhost::testing::writeRootFile(kNode, "abc");
    const int fd = tvhost::os::open(kNode, O_RDONLY);
    ASSERT_GE(fd, 0);
    // Zeroed so that the three bytes read end in a terminator for the string comparison.
    char text[8] = {};
    EXPECT_EQ(tvhost::os::read(fd, text, sizeof text), 3);
    EXPECT_STREQ(text, "abc");
    // The open above passed only O_RDONLY, so the close-on-exec flag is added by the seam.
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    // A regular file answers no device request.
    EXPECT_EQ(tvhost::os::ioctl(fd, kWriteRequest, 1ul), -1);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(tvhost::os::close(fd), 0);
    // Tests below expect ENOENT at this path when no node is plugged, so the file must not stay
    // behind.
    unlink(tvhost::mapPath(kNode).c_str());
}

// The member os installs itself when the fixture is built and is taken out when it is destroyed,
// so each test body runs wholly on the simulation. The node is shared with os, which lets a test
// read its record directly, even after unplugging it.
class SimulatedNodeTest : public ::testing::Test {
protected:
    void SetUp() override { os.plug(kNode, node); }

    int openNode(int flags = O_RDWR) {
        const int fd = tvhost::os::open(kNode, flags);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. A failed open therefore still returns -1 to the test.
        EXPECT_GE(fd, 0) << strerror(errno);
        return fd;
    }

    SimulatedOs os;
    std::shared_ptr<SimulatedNode> node = std::make_shared<SimulatedNode>();
};

TEST_F(SimulatedNodeTest, OpenRecordsTheFlagsAndGivesARealDescriptor) {
    const int fd = openNode(O_RDWR | O_NONBLOCK);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    // The descriptor is a socket the kernel knows, which is why fcntl, fstat and a real poll work
    // on it.
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    const auto opens = node->calls(Call::Open);
    ASSERT_EQ(opens.size(), 1u);
    // The record keeps the flags as the caller gave them.
    EXPECT_EQ(opens[0].flags, O_RDWR | O_NONBLOCK);
    EXPECT_EQ(opens[0].result, fd);
    EXPECT_EQ(node->openDescriptors(), 1);

    EXPECT_EQ(tvhost::os::close(fd), 0);
    EXPECT_EQ(node->openDescriptors(), 0);
    // Without a kind, calls() gives the whole record in order, so back() is the latest call.
    EXPECT_EQ(node->calls().back().kind, Call::Close);
    // Closed, the descriptor is no longer the node's: the C library says so.
    EXPECT_EQ(tvhost::os::close(fd), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(SimulatedNodeTest, IoctlsAreRecordedByValueOrByTheBytesTheyPointTo) {
    const int fd = openNode();
    EXPECT_EQ(tvhost::os::ioctl(fd, kWriteRequest, 7ul), 0);
    int port = 2;
    EXPECT_EQ(tvhost::os::ioctl(fd, kReadRequest, &port), 0);
    EXPECT_EQ(port, 2) << "an unscripted read request leaves the data as it came";

    node->answer(kReadRequest, Answer::of<int32_t>(1));
    node->answer(kShortRead, Answer::of<uint16_t>(0x1000));
    port = 3;
    EXPECT_EQ(tvhost::os::ioctl(fd, kReadRequest, &port), 0);
    EXPECT_EQ(port, 1);
    // The fill pattern shows which bytes were touched: on a little-endian machine 0x1000 replaces
    // the two low bytes and leaves the upper aaaa.
    uint32_t wide = 0xaaaaaaaa;
    EXPECT_EQ(tvhost::os::ioctl(fd, kShortRead, &wide), 0);
    EXPECT_EQ(wide, 0xaaaa1000u) << "no more than the request's size is written back";

    const auto ioctls = node->calls(Call::Ioctl);
    ASSERT_EQ(ioctls.size(), 4u);
    EXPECT_FALSE(ioctls[0].byPointer);
    EXPECT_EQ(ioctls[0].request, kWriteRequest);
    EXPECT_EQ(ioctls[0].value, 7u);
    EXPECT_TRUE(ioctls[1].byPointer);
    EXPECT_EQ(ioctls[1].bytes, (std::vector<uint8_t>{2, 0, 0, 0}));
    // The input bytes are taken before the answer is copied over them: 3 went in, 1 came out.
    EXPECT_EQ(ioctls[2].bytes, (std::vector<uint8_t>{3, 0, 0, 0}));
    EXPECT_EQ(ioctls[2].out, (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(describe(ioctls[2]), "ioctl 0x8004430a in=03000000 out=01000000 -> 0");
    // Bytes are printed in memory order, so 0x1000 reads 0010, and only the request's two bytes of
    // the four-byte variable appear.
    EXPECT_EQ(describe(ioctls[3]), "ioctl 0x80024300 in=aaaa out=0010 -> 0");
    EXPECT_EQ(describe(ioctls[0]), "ioctl 0x4004430d value=7 -> 0");
}

TEST_F(SimulatedNodeTest, ChosenCallsFailWithTheirErrno) {
    const int fd = openNode();
    node->answer(kReadRequest, Answer::failure(EIO));
    int value = 5;
    errno = 0;
    EXPECT_EQ(tvhost::os::ioctl(fd, kReadRequest, &value), -1);
    EXPECT_EQ(errno, EIO);
    // A scripted failure leaves the caller's data alone.
    EXPECT_EQ(value, 5);

    // Fails this one request, whereas fail() below covers every call of a kind.
    node->failRequest(kWriteRequest, EBUSY);
    EXPECT_EQ(tvhost::os::ioctl(fd, kWriteRequest, 0ul), -1);
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(describe(node->calls().back()), "ioctl 0x4004430d value=0 -> -1 errno=16");

    // Pairs a kind with a call that exercises it, so one loop can check them all. Failures pile up
    // over the rounds, which does no harm because each round makes only its own kind of call.
    struct Case {
        Call::Kind kind;
        std::function<long()> call;
    };
    uint8_t byte = 0x36;
    // The lambdas capture this and the byte by reference, so both must outlive the loop.
    struct pollfd pfd = {fd, POLLIN, 0};
    const std::vector<Case> cases = {
            {Call::Write, [&] { return tvhost::os::write(fd, &byte, 1); }},
            {Call::Read, [&] { return tvhost::os::read(fd, &byte, 1); }},
            {Call::Poll, [&] { return tvhost::os::poll(&pfd, 1, 0); }},
            {Call::Ioctl, [&] { return tvhost::os::ioctl(fd, 0x40044306ul, 1ul); }},
            {Call::Open, [&] { return tvhost::os::open(kNode, O_RDWR); }},
    };
    for (const Case& c : cases) {
        node->fail(c.kind, ENXIO);
        // Reset so that the errno of the round before cannot pass for this one's.
        errno = 0;
        EXPECT_EQ(c.call(), -1) << kindName(c.kind);
        EXPECT_EQ(errno, ENXIO) << kindName(c.kind);
        // Failed calls are recorded too, together with their errno.
        EXPECT_EQ(node->calls().back().kind, c.kind);
        EXPECT_EQ(node->calls().back().error, ENXIO);
    }
    // Lifts the failures by kind and the one set for kWriteRequest, as the two calls after it
    // show.
    node->clearFailures();
    EXPECT_EQ(tvhost::os::write(fd, &byte, 1), 1);
    EXPECT_EQ(tvhost::os::ioctl(fd, kWriteRequest, 0ul), 0);
    // The open that was made to fail left no descriptor counted, so only the first remains.
    EXPECT_EQ(node->openDescriptors(), 1);
}

TEST_F(SimulatedNodeTest, WritesAreRecordedAndTheAccessModeHolds) {
    const int fd = openNode(O_WRONLY);
    const uint8_t message[] = {0x0f, 0x36};
    EXPECT_EQ(tvhost::os::write(fd, message, sizeof message), 2);
    uint8_t byte;
    // The node itself must refuse this, since a socket can be read whatever flags the open was
    // given.
    EXPECT_EQ(tvhost::os::read(fd, &byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
    const int reader = openNode(O_RDONLY);
    EXPECT_EQ(tvhost::os::write(reader, message, 1), -1);
    EXPECT_EQ(errno, EBADF);

    const auto writes = node->calls(Call::Write);
    // Both descriptors belong to one node and share its record, so the refused write counts as the
    // second entry.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(describe(writes[0]), "write 0f36 -> 2");
    EXPECT_EQ(writes[1].result, -1);
}

TEST_F(SimulatedNodeTest, QueuedInputWakesAPollAndIsReadOneMessageAtATime) {
    const int fd = openNode();
    // On Linux these are 0x1 and 0x40, which gives the events=0x41 in the recorded line.
    struct pollfd pfd = {fd, POLLIN | POLLRDNORM, 0};
    EXPECT_EQ(tvhost::os::poll(&pfd, 1, 20), 0);
    EXPECT_EQ(describe(node->calls().back()), "poll events=0x41 timeout=20 revents=0x0 -> 0");

    // pollsInProgress() rises just before the kernel wait, so the input is queued during the poll,
    // not ahead of it.
    std::thread sender([this] {
        // Queued once the poll below has begun, from this other thread.
        ASSERT_TRUE(tvhost::testing::waitFor([this] { return node->pollsInProgress() == 1; }));
        EXPECT_TRUE(node->queueInput({0x04, 0x8f}));
        EXPECT_TRUE(node->queueInput({0x40}));
    });
    pfd.revents = 0;
    // The ten seconds are only an upper limit; the queued input ends the wait early.
    EXPECT_EQ(tvhost::os::poll(&pfd, 1, 10000), 1);
    // The first message alone can wake the poll. Joining here makes sure the second is queued
    // before the reads.
    sender.join();
    EXPECT_EQ(pfd.revents & (POLLIN | POLLRDNORM), POLLIN | POLLRDNORM);
    uint8_t buffer[16] = {};
    // Three bytes are waiting and the buffer holds sixteen, yet only the first message's two
    // arrive: message borders are kept.
    EXPECT_EQ(tvhost::os::read(fd, buffer, sizeof buffer), 2);
    EXPECT_EQ(buffer[0], 0x04);
    EXPECT_EQ(buffer[1], 0x8f);
    EXPECT_EQ(tvhost::os::read(fd, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 0x40);
    EXPECT_EQ(describe(node->calls().back()), "read 40 -> 1");
}

TEST_F(SimulatedNodeTest, ANonBlockingReadWithNothingQueuedSaysSo) {
    // Without O_NONBLOCK the read would wait for input that never comes.
    const int fd = openNode(O_RDWR | O_NONBLOCK);
    uint8_t byte;
    EXPECT_EQ(tvhost::os::read(fd, &byte, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    tvhost::os::close(fd);
    EXPECT_FALSE(node->queueInput({1})) << "no descriptor is open";
}

TEST_F(SimulatedNodeTest, OtherPathsAndDescriptorsGoToTheCLibrary) {
    // These descriptors were not opened through the seam, so os has no node for them.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_EQ(tvhost::os::write(ends[1], "x", 1), 1);
    char c = 0;
    EXPECT_EQ(tvhost::os::read(ends[0], &c, 1), 1);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(tvhost::os::close(ends[0]), 0);
    EXPECT_EQ(tvhost::os::close(ends[1]), 0);
    EXPECT_EQ(tvhost::os::open("/dev/other", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(node->calls().empty());

    // With the node gone, the open reaches the C library, which finds no file at the mapped path.
    os.unplug(kNode);
    EXPECT_EQ(tvhost::os::open(kNode, O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(SimulatedOsLifetime, DestroyedItPutsTheCallsBeforeItBack) {
    {
        SimulatedOs os;
        os.plug(kNode, std::make_shared<SimulatedNode>());
        const int fd = tvhost::os::open(kNode, O_RDWR);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(&tvhost::os::calls(), &os);
    }
    EXPECT_EQ(tvhost::os::open(kNode, O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
    // install() returns what was installed before, so null proves that the destructor left nothing
    // in place.
    EXPECT_EQ(tvhost::os::install(nullptr), nullptr);
}

TEST_F(SimulatedNodeTest, SleepsAreRecordedAndCanBeSkippedOrHeld) {
    // Skipped sleeps are still recorded; otherwise the two calls would take 5.3 seconds.
    os.skipSleeps(true);
    tvhost::os::usleep(300000);
    tvhost::os::sleep(5);
    EXPECT_EQ(os.sleeps(), (std::vector<std::chrono::microseconds>{300ms, 5s}));
    EXPECT_EQ(os.sleepsOf(5s), 1u);
    // Emptied so that waitForSleeps(1) below can be met only by the sleeper thread.
    os.clearSleeps();

    // A hook holds the sleeper until the test lets it go.
    std::promise<void> letGo;
    // Shared because std::function needs a hook that can be copied, and a plain future can only be
    // moved.
    std::shared_future<void> released = letGo.get_future().share();
    std::atomic<bool> back{false};
    os.setSleepHook([released](std::chrono::microseconds) { released.wait(); });
    std::thread sleeper([&] {
        tvhost::os::usleep(50000);
        back = true;
    });
    // Returns once the sleep is recorded. The hook still blocks the thread then, so back cannot
    // have been set.
    ASSERT_TRUE(os.waitForSleeps(1));
    EXPECT_FALSE(back);
    letGo.set_value();
    sleeper.join();
    EXPECT_TRUE(back);
    EXPECT_EQ(os.sleepsOf(50ms), 1u);
}

// Runs the tool as a separate process and waits for it; gives its exit status, or -1 when it did
// not exit normally.
int devicectl(const std::vector<std::string>& args) {
    const pid_t pid = tvhost::testing::spawn("devicectl", args);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SimulatedNodeTest, ControlRequestsDriveTheNodes) {
    const int fd = openNode(O_RDWR | O_NONBLOCK);
    EXPECT_EQ(os.control("nodes"), std::string(kNode) + " 1\n");
    // Data is given as hex in memory order, so 01000000 is the integer 1 on a little-endian
    // machine.
    EXPECT_EQ(os.control("answer /dev/simnode 0x8004430a 01000000"), "ok\n");
    int value = 0;
    EXPECT_EQ(tvhost::os::ioctl(fd, kReadRequest, &value), 0);
    EXPECT_EQ(value, 1);
    // A new answer for the same request takes the place of the one before.
    EXPECT_EQ(os.control("answer /dev/simnode 0x8004430a errno 5"), "ok\n");
    EXPECT_EQ(tvhost::os::ioctl(fd, kReadRequest, &value), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(os.control("fail /dev/simnode write 28"), "ok\n");
    EXPECT_EQ(tvhost::os::write(fd, "a", 1), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(os.control("fail /dev/simnode ioctl 0x4004430d 16"), "ok\n");
    EXPECT_EQ(tvhost::os::ioctl(fd, kWriteRequest, 0ul), -1);
    // One request lifts both the write failure and the ioctl failure.
    EXPECT_EQ(os.control("fail /dev/simnode none"), "ok\n");
    EXPECT_EQ(tvhost::os::write(fd, "a", 1), 1);
    // Bytes may be separated by spaces and still form one message, which the read below gets
    // whole.
    EXPECT_EQ(os.control("input /dev/simnode 04 8f"), "ok\n");
    uint8_t buffer[4];
    EXPECT_EQ(tvhost::os::read(fd, buffer, sizeof buffer), 2);
    const std::string calls = os.control("calls /dev/simnode");
    // 0x802 is O_RDWR (2) with O_NONBLOCK (0x800).
    EXPECT_EQ(calls.substr(0, calls.find('\n')), "open flags=0x802 -> " + std::to_string(fd));
    EXPECT_NE(calls.find("write 61 -> 1\nread 048f -> 2\n"), std::string::npos) << calls;
    EXPECT_EQ(os.control("clear /dev/simnode"), "ok\n");
    EXPECT_EQ(os.control("calls /dev/simnode"), "");
    os.skipSleeps(true);
    tvhost::os::usleep(20);
    EXPECT_EQ(os.control("sleeps"), "20\n");
    EXPECT_EQ(os.control("skip-sleeps off"), "ok\n");

    // A well-formed request for an unknown path gets an error reply; the malformed ones below get
    // the usage text instead.
    EXPECT_EQ(os.control("calls /dev/none"), "error: no simulated node at /dev/none\n");
    for (const char* bad : {"", "bogus", "calls", "input /dev/simnode 0g", "fail /dev/simnode seek 5",
                            "answer /dev/simnode x 00", "skip-sleeps maybe", "fail /dev/simnode write 0"}) {
        // rfind from position 0 matches only at the start, so this checks the prefix.
        EXPECT_EQ(os.control(bad).rfind("usage:", 0), 0u) << bad;
    }

    // The tool: 0 with a reply, 1 for an error reply or no process, 2 for a bad request.
    EXPECT_FALSE(devicectl({"nodes"}) == 0) << "nothing serves before serveControl";
    ASSERT_TRUE(os.serveControl());
    const std::string me = std::to_string(getpid());
    // The tool runs in another process, yet its message must arrive at this process's node, as the
    // next read shows.
    EXPECT_EQ(devicectl({"-p", me, "input", kNode, "40"}), 0);
    EXPECT_EQ(tvhost::os::read(fd, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 0x40);
    EXPECT_EQ(devicectl({"-p", me, "calls", "/dev/none"}), 1);
    EXPECT_EQ(devicectl({"-p", me, "bogus"}), 2);
    EXPECT_EQ(devicectl({}), 2);
    EXPECT_EQ(devicectl({"-p", "999999999", "nodes"}), 1);
}

}  // namespace
