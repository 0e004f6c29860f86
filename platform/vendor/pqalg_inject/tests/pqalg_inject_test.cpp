// The PQ-service and TV HAL stand-ins inside this process, driven from outside by pqalg_inject
// through their control sockets.
#include <metamap/record.h>
#include <zhal/zhal_display.h>
#include <zhal/zhal_pq.h>
#include <zhal/zhal_sim.h>
#include <zhal/zhal_tvinput.h>
#include <zutils/zos_pq.h>
#include <zutils/zutils_sim.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "inject_tool.h"

namespace {

using pqalg_inject_test::inject;
using pqalg_inject_test::ToolRun;
using zhal_sim::Call;
namespace pq = zutils_sim::pq;

// One delivered event. The null flag keeps a NULL payload apart from an empty one, which the bytes
// alone could not show.
struct Seen {
    int32_t type;
    bool null;
    std::vector<uint8_t> payload;
};
// Events arrive on another thread: the test's own thread is waiting for the tool to exit while
// they are delivered.
std::mutex gLock;
std::vector<Seen> gSeen;

// Returns a copy, so a test can inspect it while further events come in.
std::vector<Seen> seen() {
    std::lock_guard<std::mutex> guard(gLock);
    return gSeen;
}

// Copies the bytes, so a recorded event does not depend on the payload staying valid after the
// callback returns. A NULL payload is never read, whatever its size.
void remember(int32_t type, void *payload, uint32_t size) {
    const auto *bytes = static_cast<const uint8_t *>(payload);
    std::lock_guard<std::mutex> guard(gLock);
    gSeen.push_back({type, payload == nullptr, bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + size)
                                                                : std::vector<uint8_t>()});
}

// Event 32 writes "reply to <line>" to the descriptor of its payload.
void onPq(int32_t type, void *payload, uint32_t size, void *) {
    remember(type, payload, size);
    // More than four bytes are required: four for the descriptor and at least one for the line.
    if (type == 32 && payload != nullptr && size > 4) {
        const auto *bytes = static_cast<const uint8_t *>(payload);
        int fd = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
        // The line is read as a C string from byte 4, so it relies on the NUL that the zcli test
        // checks for.
        std::string reply = std::string("reply to ") + reinterpret_cast<const char *>(bytes + 4) + "\n";
        EXPECT_EQ(write(fd, reply.data(), reply.size()), ssize_t(reply.size()));
    }
}

// Folds device and event into one number above the PQ types, so that a single list serves the
// three sources. Device 2 with event 8 becomes 1028.
void onTvinput(uint32_t device, uint32_t event, void *payload, uint32_t size, void *) {
    remember(int32_t(1000 + device * 10 + event), payload, size);
}

// Same folding from 2000 on: window 1 with event 7 becomes 2017.
void onDisplay(uint32_t window, uint32_t event, void *payload, uint32_t size, void *) {
    remember(int32_t(2000 + window * 10 + event), payload, size);
}

// Callbacks as the daemon hands them to a mapping library: with a value, an address or nothing.
int32_t twice(int32_t value) { return 2 * value; }
// Answers 7 only for a null address, which proves that the "null" form really passes one.
int32_t sevenForNull(void *address) { return address == nullptr ? 7 : 0; }
int32_t nine() { return 9; }

class PqalgInject : public ::testing::Test {
protected:
    void SetUp() override {
        zutils_sim::reset();
        zhal_sim::reset();
        {
            std::lock_guard<std::mutex> guard(gLock);
            gSeen.clear();
        }
        ASSERT_EQ(zos_pq_add_callback(onPq, nullptr), 0);
        ASSERT_EQ(zhal_tvinput_add_callback(onTvinput, nullptr, 0), 0);
        ASSERT_EQ(zhal_display_add_callback(onDisplay, nullptr), 0);
        metamap_sim::reset();
        // The ids are registered out of numeric order, so the listing can show that it keeps
        // registration order. This first registration also brings up the mapping control socket.
        metamap_sim::registerCallback("libmetamap.so", 5, reinterpret_cast<void *>(&twice));
        metamap_sim::registerCallback("libmetamap.so", 2, reinterpret_cast<void *>(&sevenForNull));
        metamap_sim::registerCallback("libmetamap.so", 3, reinterpret_cast<void *>(&nine));
        // Names this process explicitly; without a pid the tool would pick the newest live one,
        // which might be a different process.
        pid = "-p " + std::to_string(getpid()) + " ";
    }
    void TearDown() override {
        zutils_sim::reset();
        zhal_sim::reset();
        metamap_sim::reset();
    }
    ToolRun run(const std::string &args) { return inject(pid + args); }
    std::string pid;
};

TEST_F(PqalgInject, PqEventsCarryWordsRawBytesOrNoPayload) {
    EXPECT_EQ(run("pq event 1 60").output, "ok\n");
    EXPECT_EQ(run("pq event 29").output, "ok\n");
    // Words travel as little-endian 32-bit values: 0x100 becomes 0, 1, 0, 0 and -1 becomes four
    // 0xff bytes.
    EXPECT_EQ(run("pq event 13 0x100 -1").output, "ok\n");
    // Raw hex keeps its byte order and any length, here the two bytes 0 and 1.
    EXPECT_EQ(run("pq raw 23 0001").output, "ok\n");
    auto events = seen();
    ASSERT_EQ(events.size(), 4u) << "each reply comes after its delivery";
    EXPECT_EQ(events[0].payload, (std::vector<uint8_t>{60, 0, 0, 0}));
    EXPECT_TRUE(events[1].null) << "no words, a NULL payload";
    EXPECT_EQ(events[2].payload, (std::vector<uint8_t>{0, 1, 0, 0, 0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(events[3].type, 23);
    EXPECT_EQ(events[3].payload, (std::vector<uint8_t>{0, 1}));
}

TEST_F(PqalgInject, ZcliPassesADescriptorAndPrintsWhatCameBack) {
    ToolRun zcli = run("pq zcli pqalg.dbc_debug 1");
    EXPECT_EQ(zcli.status, 0);
    // The text comes from onPq() through the pipe, so this also shows that the passed descriptor
    // was usable on the receiving side.
    EXPECT_EQ(zcli.output, "reply to pqalg.dbc_debug 1\n");
    auto events = seen();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 32);
    EXPECT_EQ(events[0].payload.back(), 0) << "the line ends with its NUL";
}

TEST_F(PqalgInject, SetsGetsDeafAndRestart) {
    uint32_t backlight = 60;
    zos_pq_set_property(0, &backlight, 4);
    // Property 4 without data acts as the ping that the service answers with an event; the
    // backlight set before it causes none.
    zos_pq_set_property(4, nullptr, 0);
    // Waits for the service to finish its work, since otherwise the list of sets or the ping's
    // answer could still be incomplete.
    ASSERT_TRUE(pq::waitIdle());
    EXPECT_EQ(run("pq sets").output, "pq_set id=0 size=4 val=60\npq_set id=4 size=0 val=0\n");

    // Scripts property 2 to return 0 with the bytes 8, 2, 0, 0. Read as little-endian that is 8 +
    // 2 * 256 = 520.
    EXPECT_EQ(run("pq get 2 0 8 2 0 0").output, "ok\n");
    uint8_t adc[4] = {};
    EXPECT_EQ(zos_pq_get_property(2, adc, 4), 0);
    EXPECT_EQ(adc[0] | adc[1] << 8, 520);

    EXPECT_EQ(run("pq deaf on").output, "ok\n");
    // The second ping goes to a deaf service, so the number of seen events has to stay at one.
    zos_pq_set_property(4, nullptr, 0);
    ASSERT_TRUE(pq::waitIdle());
    EXPECT_EQ(seen().size(), 1u) << "only the first ping was answered";
    EXPECT_EQ(seen()[0].payload.size(), 4u);
    EXPECT_EQ(run("pq deaf off").output, "ok\n");

    EXPECT_EQ(run("pq restart").output, "ok\n");
    // The request itself still answers "ok" although nobody is registered any more, so only the
    // unchanged count shows the effect of the restart.
    EXPECT_EQ(run("pq event 1 60").output, "ok\n");
    EXPECT_EQ(seen().size(), 1u) << "the restarted service forgot the callback";
}

TEST_F(PqalgInject, HalEventsScenesScriptsAndWrites) {
    EXPECT_EQ(run("hal tvinput 2 8 5").output, "ok\n");
    EXPECT_EQ(run("hal display 1 7").output, "ok\n");
    auto events = seen();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 1028);
    EXPECT_EQ(events[0].payload, (std::vector<uint8_t>{5, 0, 0, 0}));
    EXPECT_EQ(events[1].type, 2017);
    EXPECT_TRUE(events[1].null);

    EXPECT_EQ(run("hal scene bright").output, "ok\n");
    uint32_t apl = 0;
    EXPECT_EQ(zhal_video_get_average_luma(&apl), 0);
    EXPECT_EQ(apl, 200u);
    // Each range shares its percentage among its entries: 50 percent over entries 0 and 1 gives 25
    // percent each, which is 15000 of 60000. Entry 2 lies outside both ranges and stays 0.
    EXPECT_EQ(run("hal scene 40 0-1:50 30-31:50").output, "ok\n");
    zhal_distribution frame{};
    EXPECT_EQ(zhal_video_get_distribution(0, 0, 0, &frame), 0);
    EXPECT_EQ(frame.entries[0].count, 15000u);
    EXPECT_EQ(frame.entries[2].count, 0u);
    EXPECT_EQ(frame.entries[31].count, 15000u);

    EXPECT_EQ(run("hal script window_id 0 9").output, "ok\n");
    uint32_t window = 0;
    EXPECT_EQ(zhal_display_get_window_id(0, &window), 0);
    EXPECT_EQ(window, 9u);
    // A scripted result changes only the answer. The write is still logged, as the search for
    // val=187 below confirms.
    EXPECT_EQ(run("hal script duty -5").output, "ok\n");
    zhal_dimming_duty duty{};
    duty.duty = 187;
    EXPECT_EQ(zhal_backlight_set_dimming_duty(0, 0, duty), -5);
    zhal_picture_value contrast{};
    contrast.value = 128;
    // A second kind of write, there so that the "duty" filter has something to leave out.
    zhal_video_set_contrast(0, 0, contrast);

    ToolRun duties = run("hal writes duty");
    // rfind() with position 0 matches at the start only, so this means "begins with t=". The time
    // itself varies and is not compared.
    EXPECT_EQ(duties.output.rfind("t=", 0), 0u) << duties.output;
    EXPECT_NE(duties.output.find("ms duty mode=0 val=187 "), std::string::npos) << duties.output;
    EXPECT_EQ(duties.output.find("contrast"), std::string::npos);
    EXPECT_NE(run("hal writes").output.find("ms contrast win=0 val=128"), std::string::npos);
    EXPECT_EQ(run("hal clear").output, "ok\n");
    EXPECT_EQ(run("hal writes").output, "");
}

TEST_F(PqalgInject, MapRequestsReachTheRecordAndTheRegisteredCallbacks) {
    EXPECT_EQ(run("map callbacks libmetamap.so").output, "5 2 3\n");
    EXPECT_EQ(run("map callbacks metamap_hdr_plus.so").output, "\n");
    // The value passes through twice(), so 21 comes back as 42.
    EXPECT_EQ(run("map call libmetamap.so 5 value 21").output, "42\n");
    EXPECT_EQ(run("map call libmetamap.so 2 null").output, "7\n");
    EXPECT_EQ(run("map call libmetamap.so 3 none").output, "9\n");
    ToolRun missing = run("map call libmetamap.so 4 none");
    EXPECT_EQ(missing.status, 1);
    // Compared in full, to show that a missing callback is reported without the usage text.
    EXPECT_EQ(missing.output, "error: no callback 4 registered by libmetamap.so\n");

    // Records directly instead of calling a library, so the expected text is known exactly.
    metamap_sim::record("fpi_a(1)");
    metamap_sim::record("fpi_b(2,ptr)");
    EXPECT_EQ(run("map calls fpi_b").output, "fpi_b(2,ptr)\n");
    EXPECT_EQ(run("map calls").output, "fpi_a(1)\nfpi_b(2,ptr)\n");
    EXPECT_EQ(run("map clear").output, "ok\n");
    EXPECT_TRUE(metamap_sim::calls().empty());
    EXPECT_EQ(metamap_sim::registeredIds("libmetamap.so").size(), 3u) << "a clear keeps the callbacks";

    // Covers a negative result, the highest control index and the highest byte value, the edges of
    // what the parser accepts.
    for (const char *request : {"map result fpi_engine_gamma_offset -3", "map support 1", "map control 8 4000",
                                "map demo 9 8 255"}) {
        EXPECT_EQ(run(request).output, "ok\n") << request;
    }
    EXPECT_EQ(metamap_sim::result("fpi_engine_gamma_offset", 0), -3);
    EXPECT_EQ(metamap_sim::staticSupport(), 1);
    EXPECT_EQ(metamap_sim::controlInfo(8), 4000u);
    EXPECT_EQ(metamap_sim::demoData(), (std::vector<uint8_t>{9, 8, 255}));

    // A long-running daemon's record keeps the newest 20000 calls.
    metamap_sim::clearCalls();
    // The loop runs to 20000 inclusive and so makes 20001 calls, one over the limit. That is why
    // c(0) is gone and c(1) comes first.
    for (int i = 0; i <= 20000; ++i) metamap_sim::record("c(" + std::to_string(i) + ")");
    const std::vector<std::string> kept = metamap_sim::calls();
    ASSERT_EQ(kept.size(), 20000u);
    EXPECT_EQ(kept.front(), "c(1)");
    EXPECT_EQ(kept.back(), "c(20000)");
}

TEST_F(PqalgInject, BadRequestsAnswerErrorWithTheUsage) {
    // Mostly near misses: 4294967296 is one more than 32 bits hold, "abc" has an odd number of hex
    // digits, two ranges of 60 percent exceed 100, and control index 9 and byte 256 are one past
    // their limits.
    const char *requests[] = {"pq launch",        "pq event x",       "pq event 1 4294967296", "pq raw 1 abc",
                              "pq get 2",         "pq deaf maybe",    "hal tvinput 1",         "hal scene sunset",
                              "hal scene 40 0-40:10", "hal scene 40 0-1:60 2-3:60", "hal script nothing 0",
                              "hal writes nothing", "hal dance", "map call libmetamap.so 5 value",
                              "map call libmetamap.so 5 twice 1", "map control 9 1", "map demo 256",
                              "map result fpi_x", "map calls a b", "map jump"};
    for (const char *request : requests) {
        ToolRun bad = run(request);
        EXPECT_EQ(bad.status, 1) << request;
        EXPECT_EQ(bad.output.rfind("error: ", 0), 0u) << request << ": " << bad.output;
        EXPECT_NE(bad.output.find("usage: pqalg_inject"), std::string::npos) << request;
    }
    // None of the refused events reached a callback.
    EXPECT_TRUE(seen().empty());
    // Slot 0 still has the default 1 that reset() gave it.
    EXPECT_EQ(metamap_sim::controlInfo(0), 1u) << "a refused request changes nothing";
    // These fail in the tool's own argument check before a request is sent, hence status 2 instead
    // of 1.
    for (const char *request : {"", "pq", "map", "sideways event 1", "-p x pq sets"}) {
        EXPECT_EQ(inject(request).status, 2) << request;
    }
}

TEST_F(PqalgInject, NoLiveProcessIsAClearFailure) {
    // A pid that serves nothing: a child that has exited.
    pid_t child = fork();
    // _exit() leaves at once, without running the exit handlers or flushing the output buffers
    // that the child inherited from the test.
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // Reaping matters: until then the child is a zombie, and kill() with signal 0 would still find
    // its pid.
    waitpid(child, nullptr, 0);
    // The leading spaces separate the request from the pid. The zcli case goes through runZcli()
    // and the others through runTool(), so both failure paths are covered.
    for (const char *request : {" pq sets", " hal writes", " map calls", " pq zcli pqalg.dbc_debug 1"}) {
        ToolRun none = inject("-p " + std::to_string(child) + request);
        EXPECT_EQ(none.status, 1) << request;
        EXPECT_NE(none.output.find("no zeppqalg"), std::string::npos) << none.output;
    }
}

}  // namespace
