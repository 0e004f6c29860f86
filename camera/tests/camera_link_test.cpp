// The camera link on loopback: the camera's fixed endpoint mapped to a simulated camera process,
// whose tool sends the bytes each case needs. What the frames hold, what the reader delivers,
// lengths that would allocate gigabytes, the camera going away, and the end of the link.
#include "link/SocketClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <log/log_capture.h>
#include <tvhost/fuzz.h>
#include <tvhost/testing.h>

#include "link/command_frame.h"
#include "link_events.h"
#include "service/command_json.h"
#include "simulated_camera.h"

namespace android::zstreaming::testing {
namespace {

using namespace std::chrono_literals;
using tvhost::testing::waitFor;

// Runs the link against a camera process on loopback and compares both directions as text. Bytes
// go out through the camera's tool, the link's reader turns them into messages, and sink keeps
// these as strings; the other way, send builds a frame, the link writes it and the camera's
// journal shows it in hex. The endpoint must be mapped before init, and a test must connect before
// it asks the camera to send. Since delivery is asynchronous, tests wait on conditions, and
// deliveredBy closes each batch with a numbered marker.
class CameraLink : public ::testing::Test {
protected:
    void SetUp() override {
        camera = std::make_unique<SimulatedCamera>();
        ASSERT_TRUE(camera->listening());
        camera->mapCameraEndpoint();
        link = std::make_unique<SocketClient>(&sink);
        link->setCameraPresent(true);
    }

    void TearDown() override {
        // The link goes first, while its peer still runs and while sink, whose address it was
        // given, still exists.
        link.reset();
        camera.reset();
        unsetenv("TVHOST_NET_MAP");
    }

    // Connects and waits until the camera has taken connection number `count`.
    void connect(int count = 1) {
        // A failed ASSERT returns from this helper only; the calling test runs on.
        ASSERT_TRUE(link->init());
        ASSERT_TRUE(waitFor([&] { return camera->connections() >= count; }));
    }

    // Sends the writes, then a reply the reader must deliver after whatever they make; what came
    // before that reply.
    std::vector<std::string> deliveredBy(std::vector<std::string> writes) {
        // The number makes each marker unique, so a late one from an earlier call cannot end this
        // wait. The first is {"marker":1}, 12 characters, and comes back as the event: result 12
        // {"marker":1}.
        const std::string marker = "{\"marker\":" + std::to_string(++mMarkers) + "}";
        // The tool's command word comes first, then one argument per write. With no writes given
        // only the marker is sent, which makes deliveredBy({}) a probe that the link still
        // delivers.
        writes.insert(writes.begin(), "raw");
        writes.push_back(messageHex(0, {}, &marker));
        camera->request(writes);
        const std::string markerEvent = "result " + std::to_string(marker.size()) + " " + marker;
        std::vector<std::string> events;
        EXPECT_TRUE(waitFor([&] {
            // Looking at the last event is enough because the marker is the last message sent;
            // what stands before it came from the writes.
            events = sink.events();
            return !events.empty() && events.back() == markerEvent;
        })) << "the marker did not come";
        // Clearing sink lets the next call start from nothing; the events were copied out above.
        sink.clear();
        if (!events.empty()) events.pop_back();
        return events;
    }

    void send(const std::string& text) {
        uint8_t frame[200];
        int length = buildCommandFrame(text.data(), text.size(), frame, sizeof frame);
        ASSERT_GT(length, 0);
        link->process(1, frame, length);
    }

    tvhost::log::Capture log;
    LinkEvents sink;
    std::unique_ptr<SimulatedCamera> camera;
    std::unique_ptr<SocketClient> link;
    int mMarkers = 0;
};

// Compares whole lines, because a text ending in reconnectCount:1 is also the beginning of the one
// ending in reconnectCount:10.
size_t linesEqualTo(const tvhost::log::Capture& log, const std::string& text) {
    size_t count = 0;
    for (const tvhost::log::Line& line : log.lines()) count += line.text == text ? 1 : 0;
    return count;
}

TEST_F(CameraLink, FramesCarryTheirTextBehindMagicAndBigEndianLength) {
    connect();
    char keepAlive[50];
    // {"cmd_id":254,"param":1} has 24 characters, the 0x18 in the first expected frame.
    ASSERT_EQ(formatPlainCommand(254, 1, keepAlive, sizeof keepAlive), 24);
    send(keepAlive);
    std::string zoomMode, refusal;
    ASSERT_TRUE(commandText(kRequests[kRequest_setZoomMode], 200, &zoomMode, &refusal, 3, 1)) << refusal;
    send(zoomMode);
    // Both frames must have arrived before uninit adds its own, so the journal has a fixed order
    // to compare.
    ASSERT_TRUE(waitFor([&] { return camera->journal().size() == 2; }));
    link->uninit();  // sends the break command
    // The length counts the text alone, without the 8 bytes of magic and length: 24, 32 and 22
    // characters give 0x18, 0x20 and 0x16.
    EXPECT_EQ(camera->journal(true),
              (std::vector<std::string>{"FF00ABBC00000018" + hexOf("{\"cmd_id\":254,\"param\":1}"),
                                        "FF00ABBC00000020" + hexOf("{\"cmd_id\":14,\"param\":3,\"mode\":1}"),
                                        "FF00ABBC00000016" + hexOf("{\"cmd_id\":1,\"param\":0}")}));
    EXPECT_TRUE(log.contains("uninit finish"));
    EXPECT_FALSE(log.contains("read loop still running"));
}

struct ReaderCase {
    const char* name;
    std::vector<std::string> writes;  // each one write of the camera
    // What must come before the marker; an empty list means the message is swallowed and the
    // stream goes on.
    std::vector<std::string> delivered;
};

std::vector<std::string> oneByteWrites(const std::string& hex) {
    std::vector<std::string> writes;
    // Two hex digits make one byte, so A1B2 becomes the writes A1 and B2.
    for (size_t i = 0; i < hex.size(); i += 2) writes.push_back(hex.substr(i, 2));
    return writes;
}

TEST_F(CameraLink, TheReaderDeliversEachKindOfMessage) {
    connect();
    const std::string reply30 = R"({"cmd_id":16,"param":7,"rv":0})";
    ASSERT_EQ(reply30.size(), 30u);
    const std::string split = messageHex(1, {{0, "{\"face\":2}"}});
    // Offsets count hex digits: 20 digits are the first 10 bytes, the next 28 are 14 more, and
    // from digit 48 on the body follows. The reader has to collect each part over several short
    // reads.
    std::vector<std::string> splitWrites = {split.substr(0, 20), split.substr(20, 28)};
    for (const std::string& byte : oneByteWrites(split.substr(48))) splitWrites.push_back(byte);
    const std::vector<ReaderCase> cases = {
            {"A1 with block count 0", {messageHex(1, {})}, {}},
            {"A2 with block count 0 and result length 30", {messageHex(0, {}, &reply30)}, {"result 30 " + reply30}},
            {"kind 3 with block count 2",
             {messageHex(3, {{5, "ab"}, {6, "cde"}})},
             {"frame 2 5 2 " + hexOf("ab"), "frame 2 6 3 " + hexOf("cde")}},
            {"kind 2", {messageHex(2, {{0, std::string("\x08\x00\x01", 3)}})}, {"protobuf 3 080001"}},
            {"body length 0 is skipped", {messageHex(1, {{0, ""}, {0, "{}"}})}, {"ai 2 {}"}},
            {"bad magic is dropped", {"FF0001A3" + std::string(40, '0')}, {}},
            {"a 10 + 14 header and a body in 1-byte writes", splitWrites, {"ai 10 {\"face\":2}"}},
    };
    // The cases share one connection, so a byte too many or too few consumed by one would spoil
    // the next. The count below shows that none of them, bad magic included, made the link
    // reconnect.
    for (const ReaderCase& c : cases) EXPECT_EQ(deliveredBy(c.writes), c.delivered) << c.name;
    EXPECT_EQ(camera->connections(), 1);
}

TEST_F(CameraLink, LengthsOfGigabytesAllocateNothingAndTheLinkReconnects) {
    connect();
    int connections = 1;
    for (const char* hex : {kHugeBodyHex, kHugeReplyHex}) {
        {
            // No single allocation of more than a few hundred KiB while the message is read.
            tvhost::fuzz::AllocationLimit limit(64 * 1024);
            camera->request({"raw", hex});
            // Waiting inside the limit's scope keeps it in force until the reader has refused the
            // length and connected again.
            ASSERT_TRUE(waitFor([&] { return camera->connections() == connections + 1; })) << hex;
        }
        ++connections;
        // The marker arrives over the new connection, and nothing of the refused message was
        // delivered before it.
        EXPECT_TRUE(deliveredBy({}).empty()) << hex;
    }
    // The length sent is 0xFFFFFFFF. Taken as a signed 32-bit number it would be -1 and pass an
    // upper bound, so the logged value also shows that it is handled as unsigned.
    EXPECT_TRUE(log.contains("SocketClient::socketRead block length:4294967295 above 8388608, connection ended"));
    EXPECT_TRUE(log.contains("SocketClient::socketRead result length:4294967295 above 65536, connection ended"));
}

TEST_F(CameraLink, WhenTheCameraGoesTheLoopRetriesElevenTimesThenTheNextInitStartsIt) {
    connect();
    const int port = camera->port();
    // Taken before the stop, so the measured time covers the whole series of retries.
    auto closed = std::chrono::steady_clock::now();
    camera->stop();
    ASSERT_TRUE(waitFor([&] { return !link->isReadLoopRunning(); }, 30s));
    // Ten pauses of 100 ms between eleven failed reconnects.
    EXPECT_GE(std::chrono::steady_clock::now() - closed, 1000ms);
    // Counts 0 to 10 are the eleven attempts. Each must be logged exactly once, so a second series
    // would fail here too.
    for (int count = 0; count <= 10; ++count) {
        EXPECT_EQ(linesEqualTo(log, "SocketClient::socketRead reconnectSts:0 reconnectCount:" + std::to_string(count)), 1u)
                << count;
    }
    EXPECT_FALSE(log.contains("reconnectCount:11"));
    EXPECT_EQ(link->connectState(), SocketClient::kDisconnected);

    // The new camera takes the old port because the mapping made in SetUp still names it. It is
    // constructed before the old object is destroyed, so the port has to be free already, through
    // stop().
    camera = std::make_unique<SimulatedCamera>(port);
    ASSERT_TRUE(camera->listening());
    connect();
    EXPECT_TRUE(link->isReadLoopRunning());
    EXPECT_TRUE(deliveredBy({}).empty());
}

TEST_F(CameraLink, UninitWaitsForTheReadLoopAtMostFiveSeconds) {
    connect();
    camera->request({"silent", "1"});  // the break command goes unanswered
    auto start = std::chrono::steady_clock::now();
    link->uninit();
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound shows that uninit gave the loop its full time; the upper one leaves 5
    // seconds of slack for a slow machine.
    EXPECT_GE(took, 5000ms);
    EXPECT_LT(took, 10000ms);
    EXPECT_TRUE(log.contains("SocketClient::uninit read loop still running after 5000 ms, connection shut down"));
    // The read the loop was blocked in ended with the connection.
    EXPECT_TRUE(waitFor([&] { return !link->isReadLoopRunning(); }));
    EXPECT_EQ(link->connectState(), SocketClient::kDisconnected);
}

TEST_F(CameraLink, ConcurrentInitsMakeOneConnection) {
    std::vector<std::thread> callers;
    std::atomic<int> connected{0};
    for (int i = 0; i < 8; ++i) {
        // init is called directly, without connect(), so that the eight calls can overlap; each
        // must return true even when another caller made the connection.
        callers.emplace_back([&] { connected += link->init() ? 1 : 0; });
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(connected.load(), 8);
    EXPECT_TRUE(deliveredBy({}).empty());
    EXPECT_EQ(camera->connections(), 1);
}

TEST_F(CameraLink, AParkedLoopResumesWhenTheCameraComesAndEndsWithUninit) {
    connect();
    link->setCameraPresent(false);
    // The loop notices at its next message, parks and lets go of the connection.
    camera->request({"raw", messageHex(1, {})});
    ASSERT_TRUE(waitFor([&] { return log.contains("SocketClient camera do not exit, wait"); }));
    EXPECT_EQ(link->connectState(), SocketClient::kDisconnected);
    // Parked differs from ended: the connection is gone, but the loop still runs and can be woken.
    EXPECT_TRUE(link->isReadLoopRunning());
    link->setCameraPresent(true);
    // Presence is set before the signal, so the woken loop finds the camera there.
    link->signalAddCamera()->signal();
    ASSERT_TRUE(waitFor([&] { return camera->connections() == 2; }));
    EXPECT_TRUE(deliveredBy({}).empty());

    link->setCameraPresent(false);
    camera->request({"raw", messageHex(1, {})});
    // The line from the first parking is still in the capture, so only a count of two proves the
    // second one.
    ASSERT_TRUE(waitFor([&] { return log.find("SocketClient camera do not exit, wait").size() == 2; }));
    // Parked and Disconnected: uninit still ends the loop, so the link can be destroyed.
    link->uninit();
    EXPECT_FALSE(link->isReadLoopRunning());
    EXPECT_FALSE(log.contains("read loop still running"));
}

// The thread of this process with the kernel name `name`, or -1.
pid_t threadNamed(const std::string& name) {
    DIR* tasks = opendir("/proc/self/task");
    pid_t found = -1;
    while (dirent* task = tasks != nullptr ? readdir(tasks) : nullptr) {
        // A thread that ends between the listing and this open yields no line and is passed over.
        // The kernel keeps at most 15 characters of a name, so a longer one would never match.
        std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
        std::string text;
        if (std::getline(comm, text) && text == name) found = pid_t(atoi(task->d_name));
    }
    if (tasks != nullptr) closedir(tasks);
    return found;
}

// The thread waits in the system call `number`.
bool waitsIn(pid_t thread, long number) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long current = -1;
    // The file begins with the system call's number, or with a word when the thread is running;
    // then the extraction fails. That check must come first, since a failed extraction sets
    // current to 0, itself a valid number.
    return bool(syscall >> current) && current == number;
}

TEST_F(CameraLink, AFrameIsWrittenWholeWhenASignalCutsAWriteShort) {
    // A camera that takes the connection and reads only when told.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is still 0 here, so the kernel picks a free one, which getsockname reads back for
    // the mapping.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    // Replaces the mapping from SetUp, so it has to happen before init.
    setenv("TVHOST_NET_MAP", ("192.168.111.10:10001=127.0.0.1:" + std::to_string(ntohs(address.sin_port))).c_str(), 1);
    // init can succeed before accept4 is called, because the kernel completes the handshake for a
    // listening socket.
    ASSERT_TRUE(link->init());
    int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer, 0);

    // Far more than the socket buffers hold, so the write thread blocks in the middle of it.
    const size_t textLength = 16 * 1024 * 1024;
    // The last four bytes are the length, big-endian: 16 MiB is 0x01000000.
    std::vector<uint8_t> frame = {0xFF, 0x00, 0xAB, 0xBC, 0x01, 0x00, 0x00, 0x00};
    // With the repeating alphabet a lost or repeated stretch shows as a mismatch, unless it is a
    // multiple of 26 long, and then the size differs.
    for (size_t i = 0; i < textLength; ++i) frame.push_back(uint8_t('a' + i % 26));
    link->process(7, frame.data(), int(frame.size()));
    pid_t writer = threadNamed("socketWrite");
    ASSERT_GT(writer, 0);
    // The signal has an effect only once the thread sits in the call, so its arrival there is
    // awaited first.
    ASSERT_TRUE(waitFor([&] { return waitsIn(writer, SYS_sendto); }));
    // A signal without SA_RESTART ends the blocked write early with the count written so far.
    struct sigaction quiet {}, before {};
    // Without a handler SIGUSR1 would end the process; the empty one only interrupts the call.
    quiet.sa_handler = [](int) {};
    sigaction(SIGUSR1, &quiet, &before);
    // Aimed at the writer alone; a signal sent to the process could be taken by another thread.
    syscall(SYS_tgkill, getpid(), writer, SIGUSR1);

    std::vector<uint8_t> received;
    uint8_t buffer[65536];
    while (received.size() < frame.size()) {
        pollfd ready{peer, POLLIN, 0};
        // Five seconds of silence or the end of the stream leaves received short, and the size
        // check then fails instead of the test hanging.
        if (poll(&ready, 1, 5000) <= 0) break;
        ssize_t n = read(peer, buffer, sizeof buffer);
        if (n <= 0) break;
        received.insert(received.end(), buffer, buffer + n);
    }
    sigaction(SIGUSR1, &before, nullptr);
    EXPECT_EQ(received.size(), frame.size());
    EXPECT_TRUE(received == frame);
    // A short count is no error: the rest has to follow without a failure being logged.
    EXPECT_FALSE(log.contains("SocketClient::socketWrite write ret"));
    close(peer);
    close(listener);
}

TEST_F(CameraLink, TheCamerasToolSaysWhatIsWrong) {
    // The number is the expected exit status: 2 for an unknown command or bad arguments, 1 for a
    // request that fails, 0 for one that is answered. The journal and the connection count need no
    // link.
    const std::vector<std::pair<std::vector<std::string>, int>> asks = {
            {{"bogus"}, 2},         {{"frame", "x", "/"}, 2},   {{"reply", "14"}, 2},
            {{"raw", "ABC"}, 1},    {{"ai", "/no/such/file"}, 1}, {{"raw", "FF00"}, 1},  // no link yet
            {{"close"}, 1},         {{"journal"}, 0},            {{"connections"}, 0},
    };
    for (const auto& [words, status] : asks) EXPECT_EQ(camera->ask(words).exitStatus, status) << words[0];
    EXPECT_NE(runProgram("zcamera_sim", {}).err.find("usage: zcamera_sim serve [--listen ADDR:PORT]"),
              std::string::npos);
    EXPECT_EQ(runProgram("zcamera_sim", {"serve", "--listen", "localhost:1"}).exitStatus, 1);
    camera->stop();
    // With the camera stopped the tool has nobody to ask, even for a command that succeeded above.
    ToolRun gone = runProgram("zcamera_sim", {"journal"});
    EXPECT_EQ(gone.exitStatus, 1);
    EXPECT_EQ(gone.err, "zcamera_sim is not running\n");
}

}  // namespace
}  // namespace android::zstreaming::testing
