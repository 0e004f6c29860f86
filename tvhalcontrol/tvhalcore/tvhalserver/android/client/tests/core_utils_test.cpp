// tvCoreUtils: local nodes and files under the test's private root, sysfs through the shipped
// agent over the simulated server, the time, the system-control hooks and the constants.
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <systemcontrol/systemcontrol_control.h>
#include <tvhost/runtime.h>
#include <tvhost/testing.h>

#include "agent_fixture.h"
#include "tvCoreUtils.h"

namespace tvhal_agent_test {
namespace {

// Checks the static helpers of tvCoreUtils by their return values, their log lines and the bytes
// they leave behind. Local file tests first place a file under the test root, call the helper with
// its fixed path, and read the mapped file back. Sysfs calls instead travel through the agent to
// the simulated server, so that test uses the AgentTest fixture and looks at the server's journal.
// The system-control test switches a process-wide fake client on and off and resets it at the end.
constexpr const char* kTag = "zhalserver_tvCoreUtils";
// Prefills the char buffers, so that a stray terminator or an overrun shows as a changed byte.
constexpr char kGuard = 0x5a;

// Reads the file behind a fixed path byte for byte, newlines and zero bytes included. A file that
// cannot be opened gives an empty string just as an empty file does, so absence has to be checked
// with exists.
std::string fileText(const std::string& fixedPath) {
    std::ifstream in(tvhost::mapPath(fixedPath), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// F_OK asks only whether the path is there, not whether it can be read or written.
bool exists(const std::string& fixedPath) {
    return access(tvhost::mapPath(fixedPath).c_str(), F_OK) == 0;
}

// The result can be larger than the text's length: it counts the bytes read, including a final
// newline or zero byte that the text no longer shows.
struct ReadSysCase {
    std::string content;
    int count;
    std::string text;  // what the buffer holds up to its terminator
    int result;
};

TEST(CoreUtils, ReadSysMakesOneLineOfTheNodeAndNeverWritesPastTheCount) {
    // In the first row the inner zero byte becomes a space and the final newline goes, so four
    // bytes read leave "a b". With a count of 4, "abcdef" gives 3 because one place is kept for
    // the terminator; with a count of 1 only the terminator fits and the result is 0.
    const std::vector<ReadSysCase> cases = {
            {std::string("a\0b\n", 4), 16, "a b", 4},
            {"1\n", 16, "1", 2},
            {"", 16, "", 0},
            {std::string("x y\0", 4), 16, "x y", 4},  // a zero byte last is the terminator
            {"abcdef", 4, "abc", 3},                   // full: count - 1 bytes and the terminator
            {"abcdef", 1, "", 0},
    };
    for (const ReadSysCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " content of " << c.content.size());
        tvhost::testing::writeRootFile("/sys/class/test/node", c.content);
        // Eight extra bytes follow the count that readSys is told about; they must still hold the
        // guard value afterwards.
        std::vector<char> buffer(static_cast<size_t>(c.count) + 8, kGuard);
        EXPECT_EQ(tvCoreUtils::readSys("/sys/class/test/node", buffer.data(), c.count), c.result);
        EXPECT_EQ(std::string(buffer.data()), c.text);
        for (size_t i = static_cast<size_t>(c.count); i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], kGuard) << "written past the count at " << i;
        }
    }
    // No room at all: nothing written.
    char untouched = kGuard;
    // The node still holds "abcdef" from the last row, so it is the count of 0 that keeps the byte
    // unchanged, not a lack of data. Not even a terminator may be written.
    EXPECT_EQ(tvCoreUtils::readSys("/sys/class/test/node", &untouched, 0), 0);
    EXPECT_EQ(untouched, kGuard);
}

TEST(CoreUtils, LocalFilesAreReadAndWrittenInOneCallWithoutTerminatorOrCreation) {
    tvhost::testing::writeRootFile("/userdata/test/file", "abcdef");
    EXPECT_EQ(tvCoreUtils::isSysfsExist("/userdata/test/file"), 0);
    EXPECT_EQ(tvCoreUtils::isSysfsExist("/userdata/test/none"), -1);
    EXPECT_EQ(tvCoreUtils::tvGetFile_Size("/userdata/test/file"), 6);

    char buffer[8];
    memset(buffer, kGuard, sizeof buffer);
    EXPECT_EQ(tvCoreUtils::tvReadFile("/userdata/test/file", buffer, 4), 4);
    // Comparing five characters includes the first byte after the four that were read, which
    // proves that no terminator was added.
    EXPECT_EQ(std::string(buffer, 5), std::string("abcd") + kGuard);
    // The second read gives all 6 bytes and not the 2 left over by the first: each call opens the
    // file anew and starts at its beginning.
    EXPECT_EQ(tvCoreUtils::tvReadFile("/userdata/test/file", buffer, 8), 6);

    char data[] = "XY";
    // The length of 2 leaves out the array's terminator, so just "XY" replaces "ab" and "cdef"
    // remains.
    EXPECT_EQ(tvCoreUtils::tvWriteFile("/userdata/test/file", data, 2), 2);
    EXPECT_EQ(fileText("/userdata/test/file"), "XYcdef");  // written over, not truncated
    // writeSys takes its length from the string and keeps the old tail as well: "123" over
    // "XYcdef" gives "123def". A shorter value therefore does not clear a longer one in a regular
    // file.
    EXPECT_EQ(tvCoreUtils::writeSys("/userdata/test/file", "123"), 3);
    EXPECT_EQ(fileText("/userdata/test/file"), "123def");
}

TEST(CoreUtils, FileErrorsGiveMinusOneTheirLineAndTouchNothing) {
    tvhost::testing::writeRootFile("/userdata/test/kept", "kept");
    // Shared by the read cases and checked once after the loop, so a write by any of them would
    // show there.
    char buffer[4] = {kGuard, kGuard, kGuard, kGuard};
    char data[] = "new";
    struct Case {
        const char* what;
        std::function<int()> call;
        std::string line;
    };
    // The lambdas that capture by reference use buffer and data above, which outlive the table.
    // The negative sizes are tried on a file that exists, so that the argument check fails and not
    // the lookup.
    const std::vector<Case> cases = {
            {"readSys without a buffer", [] { return tvCoreUtils::readSys("/userdata/test/kept", nullptr, 4); },
             "buf is NULL"},
            {"readSys of a missing node", [&] { return tvCoreUtils::readSys("/sys/none", buffer, 4); },
             "readSys, open /sys/none error(No such file or directory)"},
            {"writeSys of a missing node", [] { return tvCoreUtils::writeSys("/sys/none", "1"); },
             "writeSys, open /sys/none error(No such file or directory)"},
            {"size of no path", [] { return tvCoreUtils::tvGetFile_Size(nullptr); },
             "tvGetFile_Size, file_path is NULL"},
            {"size of a missing file", [] { return tvCoreUtils::tvGetFile_Size("/userdata/none"); },
             "tvGetFile_Size, can't open /userdata/none"},
            {"read of a missing file", [&] { return tvCoreUtils::tvReadFile("/userdata/none", buffer, 4); },
             "tvReadFile, file (/userdata/none) does not exist.\n"},
            {"write to a missing file", [&] { return tvCoreUtils::tvWriteFile("/userdata/none", data, 3); },
             "tvWriteFile, file (/userdata/none) does not exist.\n"},
            {"read of a negative size", [&] { return tvCoreUtils::tvReadFile("/userdata/test/kept", buffer, -1); },
             "tvReadFile, bad argument"},
            {"write of a negative size", [&] { return tvCoreUtils::tvWriteFile("/userdata/test/kept", data, -3); },
             "tvWriteFile, bad argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps earlier lines out, so the count of one really belongs
        // to this call.
        tvhost::log::Capture capture;
        EXPECT_EQ(c.call(), -1);
        const auto lines = capture.find(c.line, kTag);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].priority, ANDROID_LOG_ERROR);
    }
    // The return value alone would not show a partial effect: the buffer must still be all guard
    // bytes, the existing file must keep its text, and the failed write must not have created its
    // target.
    EXPECT_EQ(std::string(buffer, 4), std::string(4, kGuard));
    EXPECT_EQ(fileText("/userdata/test/kept"), "kept");
    EXPECT_FALSE(exists("/userdata/none"));
}

TEST_F(AgentTest, SysfsGoesThroughTheServerAndAWriteAlwaysGivesZero) {
    // The value is put into the simulated server, not under the test root, because these helpers
    // ask the agent rather than open a local file.
    server->setSysfs("/sys/class/test/mode", "abc");
    char buffer[8];
    memset(buffer, kGuard, sizeof buffer);
    EXPECT_EQ(tvCoreUtils::tvReadSysfs("/sys/class/test/mode", buffer), 0);
    EXPECT_EQ(std::string(buffer, 4), std::string("abc") + kGuard);  // no terminator
    // The bounded form: at most size - 1 bytes and a terminator.
    memset(buffer, kGuard, sizeof buffer);
    EXPECT_EQ(tvCoreUtils::tvReadSysfs("/sys/class/test/mode", buffer, 3), 0);
    EXPECT_EQ(std::string(buffer, 4), std::string("ab\0", 3) + kGuard);
    // An empty text is a failed read; the buffer stays as it was.
    server->setSysfs("/sys/class/test/mode", "");
    memset(buffer, kGuard, sizeof buffer);
    EXPECT_EQ(tvCoreUtils::tvReadSysfs("/sys/class/test/mode", buffer), -1);
    EXPECT_EQ(std::string(buffer, 8), std::string(8, kGuard));

    // The return value says nothing about delivery, so the stored text is read back from the
    // server.
    EXPECT_EQ(tvCoreUtils::tvWriteSysfs("/sys/class/test/mode", "1080p50hz"), 0);
    std::string value;
    ASSERT_TRUE(server->sysfs("/sys/class/test/mode", &value));
    EXPECT_EQ(value, "1080p50hz");
    // Gives 0 like the text form, but the journal below shows that no call went out, so the node
    // keeps "1080p50hz".
    EXPECT_EQ(tvCoreUtils::tvWriteSysfsInt("/sys/class/test/mode", 7), 0);
    const auto entries = journal();
    ASSERT_EQ(entries.size(), 4u);  // three reads, one write; the int form sends nothing
    EXPECT_EQ(entries[3].name, "tvWriteSysfs");

    disconnect();
    // Without a server the write still gives 0, whereas the read gives -1. Only the read lets a
    // caller notice the lost connection.
    EXPECT_EQ(tvCoreUtils::tvWriteSysfs("/sys/class/test/mode", "x"), 0);
    EXPECT_EQ(tvCoreUtils::tvReadSysfs("/sys/class/test/mode", buffer), -1);
}

// The seconds are widened before the multiplication, since present-day times in milliseconds do
// not fit in 32 bits. The division drops the rest of the microseconds: 1999 become 1 ms.
int64_t nowMilliseconds() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

TEST(CoreUtils, TheTickCountIsTheWallClockInWholeMilliseconds) {
    // Both bounds are cut to whole milliseconds the same way as the value under test, so all three
    // may be equal; a value rounded up could exceed the later bound.
    const int64_t before = nowMilliseconds();
    const int64_t ticks = tvCoreUtils::getMillsTickCount();
    const int64_t after = nowMilliseconds();
    EXPECT_GE(ticks, before);
    EXPECT_LE(ticks, after);
}

TEST(CoreUtils, TheSystemControlHooksLogOnlyWhenTheClientIsThere) {
    namespace control = systemcontrol::control;
    struct Hook {
        std::function<void()> call;
        std::string line;
    };
    // The arguments differ from hook to hook, so a swapped or fixed value would show in the line.
    // setCrop logs its stream id but not the four crop values.
    const std::vector<Hook> hooks = {
            {[] { tvCoreUtils::createSurface(3, 5); }, "createSurface, stream_id = 3 source_input = 5"},
            {[] { tvCoreUtils::destroySurface(4, 6); }, "destroySurface, stream_id = 4 source_input = 6"},
            {[] { tvCoreUtils::addStream(7); }, "addStream, stream_id = 7"},
            {[] { tvCoreUtils::removeStream(8); }, "removeStream, stream_id = 8"},
            {[] { tvCoreUtils::setCrop(9, 1, 2, 3, 4); }, "setCrop, stream_id = 9"},
    };
    for (bool reachable : {true, false}) {
        // The reset comes first in each round because the call counter is checked against 5 both
        // times, and because the setting of the round before must not carry over.
        control::reset();
        control::setNoInstance(!reachable);
        for (const Hook& hook : hooks) {
            SCOPED_TRACE(hook.line);
            tvhost::log::Capture capture;
            hook.call();
            const auto lines = capture.find(hook.line, kTag);
            EXPECT_EQ(lines.size(), reachable ? 1u : 0u);
            if (!lines.empty()) {
                // The find above picks the line; this comparison then makes sure that nothing
                // stands before or after the expected text.
                EXPECT_EQ(lines[0].text, hook.line);
            }
        }
        // Counts the five hooks in both rounds: each asks for the client once, even when there is
        // none, and then stays silent.
        EXPECT_EQ(control::instanceCalls(), 5);
    }
    // The fake's state outlives this test, and the last round left it without an instance.
    control::reset();
}

TEST(CoreUtils, TheCompatibilityFunctionsAnswerTheirConstants) {
    char text[] = "12";
    // Starting values that differ from anything the calls might store, so that an output left
    // alone can be told from one set to 0 or to the parsed 12.
    long value = 77;
    int ints[2] = {5, 6};
    EXPECT_EQ(tvCoreUtils::tvFlashRead("/dev/x", 0, text, 2), 0);
    EXPECT_EQ(tvCoreUtils::tvFlashWrite("/dev/x", 0, text, 2), 0);
    EXPECT_EQ(tvCoreUtils::tvSSMReadNTypes(1, 2, ints, 3), 0);
    EXPECT_EQ(tvCoreUtils::tvSSMWriteNTypes(1, 2, 3, 4), 0);
    EXPECT_EQ(tvCoreUtils::get_digital_format_from_str(text), 0);
    EXPECT_EQ(tvCoreUtils::get_different_base_value_from_str(text, 10, &value), 0);
    EXPECT_EQ(tvCoreUtils::tvWriteDisplayMode("1080p60hz"), 0);
    EXPECT_EQ(tvCoreUtils::getPidByProcessName(text), 0);
    EXPECT_EQ(tvCoreUtils::getKernelReleaseVersion(), 0);
    EXPECT_EQ(tvCoreUtils::isVideoInuse(), 1);
    // An exact comparison is fine here because 1.0 has an exact float representation and nothing
    // is calculated.
    EXPECT_EQ(tvCoreUtils::getUptimeSeconds(), 1.0f);
    tvCoreUtils::setBootEnv("a", "b");
    timespec deadline{11, 22};
    // The timeout of 100 is not added to anything: the deadline must come back as 11 s and 22 ns,
    // exactly as it went in.
    tvCoreUtils::getTimeSpecTimeout(100, &deadline);
    EXPECT_EQ(deadline.tv_sec, 11);
    EXPECT_EQ(deadline.tv_nsec, 22);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(std::string(text), "12");
    EXPECT_EQ(ints[0], 5);
}

}  // namespace
}  // namespace tvhal_agent_test
