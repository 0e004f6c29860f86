// Test commands: registered before main, run from event 32 with their reply written to the
// descriptor that came with the line.
#include <log/log_capture.h>
#include <metamap/record.h>
#include <zhal/zhal_sim.h>
#include <zutils/zos_zcli.h>
#include <zutils/zutils_sim.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "alg_dbc_mgr.h"
#include "alg_hdr_so.h"
#include "alg_osd_contrast.h"
#include "alg_pq_callback.h"
#include "alg_test_cmd.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using zhal_sim::Call;

// Everything written to the write end of a pipe until it is closed.
class Pipe {
public:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    Pipe() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
    ~Pipe() {
        closeWriteEnd();
        close(fds_[0]);
    }
    int writeEnd() const { return fds_[1]; }
    void closeWriteEnd() {
        if (fds_[1] >= 0) close(fds_[1]);
        // The -1 makes a second call harmless: drain() and the destructor both close this end, and
        // by then the number could belong to another descriptor.
        fds_[1] = -1;
    }
    std::string drain() {
        // read() reports the end only once no write end is open, so without this the loop below
        // would block forever.
        closeWriteEnd();
        std::string text;
        char chunk[512];
        ssize_t n;
        while ((n = read(fds_[0], chunk, sizeof(chunk))) > 0) text.append(chunk, static_cast<size_t>(n));
        return text;
    }

private:
    int fds_[2] = {-1, -1};
};

// Runs one line and returns its reply. The command must return 0 even when it is unknown or lacks
// arguments, so such errors show only in the text. Nothing reads the pipe until the command is
// done, so a reply has to fit into the pipe's buffer.
std::string run(const char *line) {
    Pipe pipe;
    EXPECT_EQ(alg_zcli_command(pipe.writeEnd(), line), 0);
    // F_GETFD fails on a closed descriptor, so this checks that the command only borrows it.
    EXPECT_NE(fcntl(pipe.writeEnd(), F_GETFD), -1) << "the descriptor is left open";
    return pipe.drain();
}

// An event-32 payload: the descriptor and `line` (with its NUL unless `terminated` is false).
std::vector<uint8_t> commandPayload(int fd, const std::string &line, bool terminated = true) {
    std::string raw(4, '\0');
    // The descriptor goes in low byte first: 259 becomes 3, 1, 0, 0.
    for (int k = 0; k < 4; ++k) raw[k] = static_cast<char>(fd >> (8 * k));
    raw += line;
    if (terminated) raw.push_back('\0');
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

// Handler of the "test.lines" command. Each line starts with its own letter, a, b, c and so on, so
// a case can tell which lines got through. The newline seen in the reply is added by the print
// call, so a line takes length + 1 characters.
int printLines(int count, int length) {
    std::string text(static_cast<size_t>(length), 'x');
    for (int k = 0; k < count; ++k) {
        // An empty string has no first character that may be overwritten.
        if (length > 0) text[0] = static_cast<char>('a' + k);
        zos_zcli_print("%s", text.c_str());
    }
    return 0;
}

class TestCommands : public EngineTest {};

TEST_F(TestCommands, TheSevenAreRegisteredBeforeMainInOrder) {
    std::vector<std::string> ours;
    for (const std::string &name : zutils_sim::zcli::commands()) {
        // Keeps the daemon's own commands only, since other code can register names in the same
        // table.
        if (name.rfind("pqalg.", 0) == 0) ours.push_back(name);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"pqalg.dbc_debug", "pqalg.hdr_debug", "pqalg.yq5730_debug",
                                              "pqalg.yq5730_switch", "pqalg.demura", "pqalg.osd_contrast_realtime",
                                              "pqalg.osd_contrast_set"}));
}

TEST_F(TestCommands, EachCommandReachesItsHandler) {
    tvhost::log::Capture log;
    EXPECT_EQ(run("pqalg.dbc_debug 1"), "") << "a silent command writes nothing";
    EXPECT_TRUE(g_dbc_print_flag);
    EXPECT_TRUE(log.contains("test_alg_dbc_print_enable value=1"));
    metamap_sim::reset();
    alg_hdr_map_so();
    // Clears the calls recorded while the libraries were loaded, so the exact list below holds
    // only what the commands cause.
    metamap_sim::reset();
    metamap_sim::setResult("demura_process", 7);
    // A value other than 1 switches the printing on as well.
    run("pqalg.hdr_debug 2");
    EXPECT_TRUE(g_hdr_print_flag);
    run("pqalg.yq5730_debug 1");
    EXPECT_TRUE(g_yq5730_print_flag);
    run("pqalg.yq5730_switch 0");
    run("pqalg.demura a.bin b.bin c.bin 4");
    EXPECT_EQ(metamap_sim::calls(), (std::vector<std::string>{"fpi_mataData_mapping_set_hardward_info(3,1)",
                                                               "demura_process(a.bin,b.bin,c.bin,4)"}));
    auto effects = zhal_sim::writes(zhal_sim::Call::SetEffect);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].target, 8u);
    EXPECT_EQ(effects[0].bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(log.contains("test_demura_function value:a.bin,b.bin,c.bin,4"));
    // The 7 reaches the log only; run() still expects 0 from the command itself.
    EXPECT_TRUE(log.contains("test_demura_function ret = 7"));
    // Three different values, so swapped arguments would be noticed.
    run("pqalg.osd_contrast_realtime 1 8 3");
    EXPECT_EQ(g_osd_contrast_mode, 1);
    EXPECT_EQ(g_osd_contrast_step, 8);
    EXPECT_EQ(g_osd_contrast_period, 3);
    run("pqalg.osd_contrast_set 300");
    auto osd = zhal_sim::writes(Call::SetOsdInfo);
    ASSERT_FALSE(osd.empty());
    // 300 - 256 = 44. Only the latest write is compared, as earlier ones may be in the list.
    EXPECT_EQ(osd.back().value, 44) << "the low byte of 300";
}

TEST_F(TestCommands, EachLineGetsAReplyOfItsOwn) {
    EXPECT_EQ(run("pqalg.nothing 1"), "unknown command: pqalg.nothing\n");
    EXPECT_EQ(run("pqalg.dbc_debug"), "usage: pqalg.dbc_debug <i> enable dbc debug \n");
    EXPECT_EQ(run("pqalg.dbc_debug 0"), "");
    // A null line is turned down with 3, unlike the unknown command above, which returns 0.
    EXPECT_EQ(alg_zcli_command(-1, nullptr), 3);
}

TEST_F(TestCommands, AReplyIsCutAt2047Characters) {
    // "ii" announces two integer arguments, which must match the parameters of printLines because
    // the cast hides its real type.
    ASSERT_EQ(zos_zcli_addCommand("test.lines", "", "", "ii", reinterpret_cast<zos_zcli_handler>(printLines)), 0);
    std::string three(3 * 600, 'x');
    for (int k = 0; k < 3; ++k) three[k * 600] = static_cast<char>('a' + k);
    std::string expected;
    // Each line is 599 characters and a newline, so three make 1800.
    for (int k = 0; k < 3; ++k) expected += three.substr(k * 600, 599) + "\n";
    EXPECT_EQ(run("test.lines 3 599"), expected) << "1800 characters fit";

    // Five lines would be 3000 characters. Three whole ones take 1800, the fourth gets the
    // remaining 247 and the fifth none.
    std::string reply = run("test.lines 5 599");
    ASSERT_EQ(reply.size(), 2047u);
    EXPECT_EQ(reply.substr(0, 1800), expected);
    EXPECT_EQ(reply[1800], 'd');
    EXPECT_EQ(reply.find('e'), std::string::npos) << "the fifth line is dropped";
    EXPECT_EQ(run("test.lines 1 0"), "\n") << "the next line starts empty again";
}

TEST_F(TestCommands, Event32RunsTheLineOfItsPayload) {
    Pipe pipe;
    auto payload = commandPayload(pipe.writeEnd(), "pqalg.nothing");
    // The size counts the descriptor, the 13 characters and the NUL: 18 bytes.
    alg_pq_callback_process(32, payload.data(), static_cast<uint32_t>(payload.size()), nullptr);
    EXPECT_EQ(pipe.drain(), "unknown command: pqalg.nothing\n");

    Pipe empty;
    payload = commandPayload(empty.writeEnd(), "", false);
    // The 4 bytes of the descriptor are the whole payload here, with not even a NUL behind them.
    alg_pq_callback_process(32, payload.data(), 4, nullptr);
    EXPECT_EQ(empty.drain(), "");
    ASSERT_EQ(zutils_sim::zcli::lines().size(), 2u);
    EXPECT_EQ(zutils_sim::zcli::lines()[1], "") << "only the descriptor: an empty line, passed on";
}

TEST_F(TestCommands, AnOversizedEvent32PayloadIsCutToA2047CharacterLine) {
    Pipe pipe;
    std::string line = "pqalg.dbc_debug " + std::string(3000, '1');
    // 4 bytes of descriptor, 16 of command name and space, and 3000 digits make 3020, with no NUL
    // at the end.
    auto payload = commandPayload(pipe.writeEnd(), line, false);
    tvhost::log::Capture log;
    alg_pq_callback_process(32, payload.data(), static_cast<uint32_t>(payload.size()), nullptr);
    EXPECT_TRUE(log.contains("event_type 32: payload of 3020 bytes cut to 2052"));
    ASSERT_EQ(zutils_sim::zcli::lines().size(), 1u);
    // Of the 2052 bytes kept, 4 are the descriptor and one is left for the NUL, which leaves 2047
    // for the line.
    EXPECT_EQ(zutils_sim::zcli::lines()[0], line.substr(0, 2047));
    // Empties the pipe without checking the text, as this case is about the line and not its
    // reply.
    pipe.drain();
}

}  // namespace
