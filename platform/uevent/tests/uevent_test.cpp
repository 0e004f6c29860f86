// The event channel: injected events in order, stop ending a wait, the inject tool through the
// control socket, and the kernel group taking events from the kernel only.
#include <tvhost/uevent.h>

#include <gtest/gtest.h>

#include <linux/netlink.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include <tvhost/testing.h>

namespace {

using namespace std::chrono_literals;
using tvhost::uevent::Channel;

// Turns the -1 of next() into the text "<stopped>", so a test compares one string for both
// outcomes. The length must not exceed the 256 bytes of the buffer, since next() trusts it as the
// copy limit.
std::string nextEvent(Channel& channel, int length = 255) {
    char buffer[256] = {};
    int n = channel.next(buffer, length);
    return n < 0 ? "<stopped>" : std::string(buffer, size_t(n));
}

// Runs uevent_inject with `args`; its exit status, and what it wrote to stderr in `errors`.
int runInject(const std::vector<std::string>& args, std::string* errors = nullptr) {
    // Each argument is wrapped in single quotes so that the shell keeps blanks inside it together;
    // an argument that itself holds a single quote would end the quoting early.
    std::string command = tvhost::testing::binDir() + "/uevent_inject";
    for (const std::string& arg : args) command += " '" + arg + "'";
    // popen() reads standard output only, so stderr is folded into it; the text handed back
    // therefore holds both streams.
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    int status = pipe != nullptr ? pclose(pipe) : -1;
    if (errors != nullptr) *errors = output;
    // A pipe that could not be opened leaves status at -1, which WIFEXITED does not accept as a
    // normal exit, so the caller sees -1 just as for a tool killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(UeventChannel, InjectedEventsComeInOrderAndAreCutToTheLength) {
    // With no sources open() has nothing to open and succeeds, which keeps the machine's own
    // events out of the test.
    Channel channel(0);
    ASSERT_TRUE(channel.open());
    channel.inject("add@/devices/a/video4linux/video1");
    channel.inject("remove@/devices/b");
    EXPECT_EQ(nextEvent(channel), "add@/devices/a/video4linux/video1");
    // The 17 bytes of "remove@/devices/b" are cut to 6. The remainder is dropped with the queue
    // entry, and the cut event still counts as one delivery.
    EXPECT_EQ(nextEvent(channel, 6), "remove");
    EXPECT_EQ(channel.delivered(), 2u);
}

TEST(UeventChannel, StopEndsAPendingWaitAndEveryLaterOne) {
    Channel channel(0);
    ASSERT_TRUE(channel.open());
    auto reader = std::async(std::launch::async, [&] { return nextEvent(channel); });
    // Makes sure the reader has found the queue empty and gone to wait, so that stop() has a
    // pending wait to end.
    ASSERT_TRUE(channel.waitDrained(10s));
    channel.stop();
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(reader.get(), "<stopped>");
    // An event queued after the stop is not handed out, because next() looks at the stop flag
    // before the queue.
    channel.inject("add@/late");
    EXPECT_EQ(nextEvent(channel), "<stopped>");
}

TEST(UeventChannel, WaitDrainedHoldsUntilTheReaderHasTakenEveryEvent) {
    Channel channel(0);
    ASSERT_TRUE(channel.open());
    channel.inject("change@/x");
    // A zero timeout tests the condition just once; here the event is still queued and no reader
    // waits.
    EXPECT_FALSE(channel.waitDrained(0ms));
    std::string seen;
    std::thread reader([&] {
        seen = nextEvent(channel);
        // Without this second call the reader would never be waiting again, and waitDrained()
        // would run into its timeout.
        nextEvent(channel);  // waits again, until stopped
    });
    // Also makes reading seen from this thread sound: the reader wrote it before taking the
    // channel's mutex in its second next(), and waitDrained() sees the waiting flag under that
    // same mutex.
    ASSERT_TRUE(channel.waitDrained(10s));
    EXPECT_EQ(seen, "change@/x");
    channel.stop();
    reader.join();
}

TEST(UeventInjectTool, SendsItsWordsAsOneEventToTheReadingProcess) {
    Channel channel(Channel::kControlSocket);
    ASSERT_TRUE(channel.open());
    ASSERT_TRUE(channel.listening());
    EXPECT_EQ(runInject({"-p", std::to_string(getpid()), "add@/devices/x/video4linux/video2", "ACTION=add"}), 0);
    // The two words after the PID arrive joined by one blank. The event stays queued until this
    // call, so no reader has to be waiting when the tool runs.
    EXPECT_EQ(nextEvent(channel), "add@/devices/x/video4linux/video2 ACTION=add");
    // The newest reading process is found without -p.
    EXPECT_EQ(runInject({"remove@/devices/x"}), 0);
    EXPECT_EQ(nextEvent(channel), "remove@/devices/x");
}

TEST(UeventInjectTool, SaysSoWhenNoProcessReadsAndShowsItsUsage) {
    std::string errors;
    EXPECT_EQ(runInject({"add@/devices/nobody"}, &errors), 1);
    EXPECT_NE(errors.find("no process reads device events"), std::string::npos) << errors;
    // Exit status 2 stands for wrong usage, here no text at all and below a PID that is not a
    // number; status 1 above means that no reader was found.
    EXPECT_EQ(runInject({}, &errors), 2);
    EXPECT_NE(errors.find("usage: uevent_inject"), std::string::npos) << errors;
    EXPECT_EQ(runInject({"-p", "x", "add@/y"}, &errors), 2);
}

TEST(UeventKernelSource, TakesEventsFromTheKernelOnly) {
    Channel channel(Channel::kKernel);
    if (!channel.open()) GTEST_SKIP() << "no kernel uevent socket here: " << strerror(errno);
    ASSERT_GE(channel.kernelFd(), 0);
    std::vector<std::string> events;
    std::thread reader([&] {
        for (;;) {
            std::string event = nextEvent(channel);
            if (event == "<stopped>") return;
            events.push_back(event);
            // The injected event serves as the end mark, so the thread finishes without a stop().
            if (event == "add@/injected") return;
        }
    });
    ASSERT_TRUE(channel.waitDrained(10s));
    // A process may send to the group as well (root may); such a datagram is no device event.
    int sender = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    ASSERT_GE(sender, 0);
    sockaddr_nl group{};
    group.nl_family = AF_NETLINK;
    group.nl_groups = 1;
    const char fake[] = "add@/forged";
    // The size includes the terminating zero, so 12 bytes are sent for the 11 characters.
    bool sent = sendto(sender, fake, sizeof fake, 0, reinterpret_cast<sockaddr*>(&group), sizeof group) > 0;
    close(sender);
    channel.inject("add@/injected");
    // The vector has no lock of its own, so it is read only after the join. The join also has to
    // come before the skip below, because destroying a joinable thread ends the process.
    reader.join();
    if (!sent) GTEST_SKIP() << "cannot send to the uevent group here";
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "add@/injected");
    // Kernel events of the machine may come in between; the forged one never does.
    for (const std::string& event : events) EXPECT_NE(event.find("add@/forged"), 0u) << event;
}

}  // namespace
