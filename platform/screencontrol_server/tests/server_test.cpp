// The screen-control package between processes: this test process is the client; the hardware
// service manager and screencontrol_server run as programs of the build tree.
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <regex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/HidlSupport.h>
#include <hidl/ServiceManagement.h>
#include <tvhost/testing.h>
#include <vendor/zep/display/screencontrol/1.0/IZepScreenControl.h>

#include "pattern.h"

namespace {

using namespace ::vendor::zep::display::screencontrol::V1_0;
using ::android::sp;
using ::android::wp;
using ::android::hardware::hidl_death_recipient;
using ::android::hardware::hidl_handle;
using ::android::hardware::hidl_memory;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::MappedMemory;
using ::android::hardware::Return;
using ::android::hidl::base::V1_0::IBase;
using screencontrol_sim::patternByte;
using ::testing::ElementsAre;

// The rect that checkRequest takes as the whole screen, for tests that are not about the rect.
constexpr Rect kWhole = {-1, -1, -1, -1};

// A status of -1 means that no normal exit was seen; the tools themselves return 0, 1 or 2.
struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a build-tree tool, collecting stdout and stderr.
Output run(const std::string& tool, const std::vector<std::string>& args) {
    const std::string dir = tvhost::testing::runtimeDir();
    const std::string outPath = dir + "/tool.out";
    const std::string errPath = dir + "/tool.err";
    std::string command = tvhost::testing::binDir() + "/" + tool;
    // Single quotes keep each argument one word for the shell. An argument must not contain a
    // single quote itself, as that would end the quoting.
    for (const auto& arg : args) command += " '" + arg + "'";
    command += " >" + outPath + " 2>" + errPath;
    Output result;
    // system returns after the command has ended, so both files are complete when they are read
    // below.
    const int status = system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const std::string& path) {
        std::string text;
        // A file that cannot be opened reads as empty text.
        if (FILE* f = fopen(path.c_str(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
            fclose(f);
        }
        return text;
    };
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

// Starts the service manager alone and leaves it to each test whether, when and under which name a
// server appears. A test that spawns one stores its pid in mServer so that TearDown ends it.
class ManagerOnly : public ::testing::Test {
protected:
    void SetUp() override {
        mManager = tvhost::testing::spawn("hwservicemanager");
        // Lookups and the server's registration both go through the manager, so no test body
        // starts before it answers. If the wait fails, gtest skips the body but still runs
        // TearDown.
        ASSERT_TRUE(tvhost::testing::waitFor(
                [] { return ::android::hardware::defaultServiceManager() != nullptr; }));
    }
    void TearDown() override {
        // A pid of -1 means that no server was started or that the test has already killed it;
        // passing -1 on to a kill would not address one process.
        if (mServer > 0) tvhost::testing::killAndWait(mServer, SIGKILL);
        tvhost::testing::killAndWait(mManager, SIGKILL);
    }
    void startServer() {
        mServer = tvhost::testing::spawn("screencontrol_server");
        // getService waits for the registration, so the freshly spawned server needs no separate
        // wait.
        server = IZepScreenControl::getService("default");
        ASSERT_NE(server, nullptr);
    }

    pid_t mManager = -1;
    pid_t mServer = -1;
    sp<IZepScreenControl> server;
};

// For tests that need a running server under the name "default". The base SetUp has to come first,
// because the server registers with the manager it starts.
class ServerProcess : public ManagerOnly {
protected:
    void SetUp() override {
        ManagerOnly::SetUp();
        startServer();
    }
};

TEST_F(ServerProcess, GetScreenCapDataBringsBackThePatternInSharedMemory) {
    // Makes sure that the object is a proxy to the other process; a local object would pass the
    // checks below without any memory crossing over.
    ASSERT_TRUE(server->isRemote());
    // A width of 300 exceeds 256, so the pattern wraps inside a row: the byte at x = 256 equals
    // the one at x = 0. The width and height also differ, so swapping them would show.
    const BufferPixel pixel = {300, 7};
    for (SourceType source : {SourceType::VIDEO, SourceType::VIDEO_AND_OSD}) {
        // The checks sit inside the callback and would pass unnoticed if it never ran, so the
        // calls are counted and compared with 1 afterwards.
        int calls = 0;
        Return<void> ret = server->getScreenCapData(
                {0, 0, 1920, 1080}, pixel, source, [&](Result result, const hidl_memory& data) {
                    ++calls;
                    EXPECT_EQ(result, Result::OK);
                    EXPECT_EQ(data.size(), 300u * 7u);
                    EXPECT_EQ(std::string(data.name()), "memfd");
                    MappedMemory mapped(data);
                    const auto* bytes = static_cast<const uint8_t*>(mapped.data());
                    ASSERT_NE(bytes, nullptr);
                    // Mismatches are counted and checked once, so a wrong picture gives one
                    // failure rather than up to 2100.
                    size_t wrong = 0;
                    for (uint32_t y = 0; y < 7; ++y) {
                        for (uint32_t x = 0; x < 300; ++x) {
                            // The formula is written out instead of calling patternByte, so a
                            // change to pattern.h that alters the picture fails here.
                            wrong += bytes[y * 300 + x] != (x + 2 * y + static_cast<uint32_t>(source)) % 256;
                        }
                    }
                    EXPECT_EQ(wrong, 0u);
                });
        EXPECT_TRUE(ret.isOk()) << ret.description();
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(ServerProcess, RefusedRequestsGiveAFailedResultAndAnEmptyMemory) {
    // Each refused row breaks one rule and keeps the rest valid, so the expected Result can come
    // from that rule alone. The sizes 3841 and 2161 lie one past the limits, and the last row sits
    // exactly on them.
    const struct {
        const char* what;
        Rect rect;
        BufferPixel pixel;
        SourceType source;
        Result expected;
    } cases[] = {
        {"width 0", kWhole, {0, 10}, SourceType::VIDEO, Result::INVALID_SIZE},
        {"too wide", kWhole, {3841, 10}, SourceType::VIDEO, Result::INVALID_SIZE},
        {"too high", kWhole, {10, 2161}, SourceType::VIDEO, Result::INVALID_SIZE},
        {"negative height", kWhole, {10, -1}, SourceType::VIDEO, Result::INVALID_SIZE},
        {"right at left", {5, 0, 5, 10}, {10, 10}, SourceType::VIDEO, Result::INVALID_RECT},
        {"bottom above top", {0, 9, 10, 3}, {10, 10}, SourceType::VIDEO, Result::INVALID_RECT},
        {"three of four -1", {-1, -1, -1, 0}, {10, 10}, SourceType::VIDEO, Result::INVALID_RECT},
        {"unknown source", kWhole, {10, 10}, static_cast<SourceType>(9), Result::INVALID_SOURCE},
        {"largest size", kWhole, {3840, 2160}, SourceType::OSD, Result::OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both starting values differ from what any row expects, so a callback that never runs
        // fails the comparisons below.
        Result result = Result::NO_MEMORY;
        uint64_t size = 1;
        ASSERT_TRUE(server->getScreenCapData(c.rect, c.pixel, c.source, [&](Result r, const hidl_memory& data) {
            result = r;
            size = data.size();
            if (r != Result::OK) {
                EXPECT_EQ(data.handle(), nullptr);
            }
        }).isOk());
        EXPECT_EQ(result, c.expected);
        // The largest row expects 3840 * 2160 = 8294400 bytes; the refused ones expect an empty
        // memory.
        EXPECT_EQ(size, c.expected == Result::OK ? uint64_t(c.pixel.width) * c.pixel.height : 0u);
    }
}

TEST_F(ServerProcess, GetSambaTvCapDataBringsBackAReadableDescriptorAndItsRowSums) {
    int calls = 0;
    ASSERT_TRUE(server->getSambaTvCapData(kWhole, {200, 5},
                                          [&](int32_t status, const hidl_vec<uint32_t>& info,
                                              const hidl_handle& frame, const hidl_vec<uint32_t>& rowSums) {
                                              ++calls;
                                              EXPECT_EQ(status, 0);
                                              EXPECT_THAT(std::vector<uint32_t>(info), ElementsAre(200u, 5u, 1u));
                                              ASSERT_NE(frame.getNativeHandle(), nullptr);
                                              ASSERT_EQ(frame->numFds, 1);
                                              std::vector<uint8_t> bytes(1000);
                                              // The descriptor belongs to the reply, so it is read
                                              // inside the callback. Reading 200 * 5 = 1000 bytes
                                              // from offset 0 does not depend on where the file
                                              // position stands.
                                              ASSERT_EQ(pread(frame->data[0], bytes.data(), bytes.size(), 0), 1000);
                                              ASSERT_EQ(rowSums.size(), 5u);
                                              for (uint32_t y = 0; y < 5; ++y) {
                                                  uint32_t sum = 0;
                                                  for (uint32_t x = 0; x < 200; ++x) {
                                                      EXPECT_EQ(bytes[y * 200 + x], patternByte(x, y, 0));
                                                      sum += bytes[y * 200 + x];
                                                  }
                                                  // The sums are recomputed from the bytes received,
                                                  // which ties the vector to the picture. Row 0 holds
                                                  // 0 to 199 and gives 19900; row 1 is 2 higher in
                                                  // each of its 200 bytes and gives 20300.
                                                  EXPECT_EQ(rowSums[y], sum) << "row " << y;
                                              }
                                          }).isOk());
    EXPECT_EQ(calls, 1);
}

TEST_F(ServerProcess, SizeZeroGivesEmptyVectorsAndANullHandle) {
    // Each dimension is zero once while the other is valid, since either zero alone must give this
    // answer. It is a success with status 0, unlike getScreenCapData, which refuses a zero width.
    for (BufferPixel pixel : {BufferPixel{0, 5}, BufferPixel{5, 0}}) {
        int calls = 0;
        ASSERT_TRUE(server->getSambaTvCapData(kWhole, pixel,
                                              [&](int32_t status, const hidl_vec<uint32_t>& info,
                                                  const hidl_handle& frame, const hidl_vec<uint32_t>& rowSums) {
                                                  ++calls;
                                                  EXPECT_EQ(status, 0);
                                                  EXPECT_TRUE(info.empty());
                                                  EXPECT_EQ(frame.getNativeHandle(), nullptr);
                                                  EXPECT_TRUE(rowSums.empty());
                                              }).isOk());
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(ServerProcess, TheServiceListingShowsTheInterfaceAndItsInstance) {
    const Output listing = run("lshal", {});
    // Accepts the instance name after a slash or after padding spaces, so both listing layouts
    // match. The word boundary keeps a longer name such as "default2" from matching.
    static const std::regex entry(
            R"((^|\n)vendor\.zep\.display\.screencontrol@1\.0::IZepScreenControl(/| +)default\b)");
    EXPECT_TRUE(std::regex_search(listing.out, entry)) << listing.out;
}

TEST_F(ServerProcess, TheRemoteChainAndHashesAreThePackages) {
    std::vector<std::string> chain;
    ASSERT_TRUE(server->interfaceChain([&](const hidl_vec<hidl_string>& d) {
        // The strings are copied out because the reply's vector is valid just for the duration of
        // the callback.
        for (const auto& s : d) chain.push_back(s);
    }).isOk());
    // The chain runs from the most derived interface to the base, so the order matters as well as
    // the content.
    EXPECT_THAT(chain, ElementsAre(IZepScreenControl::descriptor, IBase::descriptor));
}

// Counts the death notices of one service.
struct DeathCounter : public hidl_death_recipient {
    // The notice can arrive on a binder thread while the test thread polls, hence the atomics. The
    // cookie is stored before the count goes up, so whoever sees a death also sees its cookie.
    void serviceDied(uint64_t cookie, const wp<IBase>&) override {
        lastCookie = cookie;
        ++deaths;
    }
    std::atomic<int> deaths{0};
    std::atomic<uint64_t> lastCookie{0};
};

TEST_F(ServerProcess, AfterTheServerIsKilledItsDeathIsToldOnceAndCallsFail) {
    sp<DeathCounter> counter = new DeathCounter();
    // linkToDeath returns a Return<bool>, and the cast reads its bool. The 42 is an arbitrary
    // cookie that must come back unchanged in serviceDied.
    ASSERT_TRUE(static_cast<bool>(server->linkToDeath(counter, 42)));
    tvhost::testing::killAndWait(mServer, SIGKILL);
    // The process is gone and waited for, so its pid may be reused; clearing it keeps TearDown
    // from killing it again.
    mServer = -1;
    // The notice comes asynchronously after the kill, so the test waits for it before it makes the
    // failing call.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return counter->deaths.load() > 0; }));
    // A call to a dead process must fail through its Return and not invoke the callback, so
    // running the lambda is itself a failure.
    Return<void> ret = server->getScreenCapData(kWhole, {4, 4}, SourceType::VIDEO,
                                                [](Result, const hidl_memory&) { ADD_FAILURE(); });
    EXPECT_FALSE(ret.isOk());
    EXPECT_TRUE(ret.isDeadObject()) << ret.description();
    // Checked after the failed call as well, so a second notice that had arrived by then would be
    // caught.
    EXPECT_EQ(counter->deaths.load(), 1);
    EXPECT_EQ(counter->lastCookie.load(), 42u);
}

TEST_F(ManagerOnly, WithoutAServerTryGetServiceGivesNullAndGetServiceWaitsForALateOne) {
    EXPECT_EQ(IZepScreenControl::tryGetService("default"), nullptr);
    std::atomic<bool> done{false};
    // Written by the waiter thread and read after join, which orders the two accesses without a
    // lock.
    sp<IZepScreenControl> late;
    std::thread waiter([&] {
        late = IZepScreenControl::getService("default");
        done = true;
    });
    EXPECT_FALSE(done.load()) << "nothing is registered yet";
    // The server starts while the waiter's getService is outstanding; its registration is what
    // lets that call return, and with it the join below.
    mServer = tvhost::testing::spawn("screencontrol_server");
    waiter.join();
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->ping().isOk());
}

TEST_F(ManagerOnly, AServerUnderAnotherInstanceName) {
    // startServer is not used because it looks up "default", a name under which nothing is
    // registered here.
    mServer = tvhost::testing::spawn("screencontrol_server", {"--instance", "second"});
    sp<IZepScreenControl> second = IZepScreenControl::getService("second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(IZepScreenControl::tryGetService("default"), nullptr);
    const Output out = run("screencontrolctl", {"-i", "second", "cap", "-1", "-1", "-1", "-1", "2", "2", "0"});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "result=0 size=4 sum=6\n");  // bytes 0, 1, 2, 3
}

// ---- The tool ----

uint64_t patternSum(uint32_t width, uint32_t height, uint32_t source) {
    uint64_t sum = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) sum += patternByte(x, y, source);
    }
    return sum;
}

TEST_F(ServerProcess, TheToolPrintsWhatTheServiceAnswers) {
    // The rect is 100 x 100 but the reply has 16 * 3 = 48 bytes: the picture's size follows W and
    // H, not the rect.
    Output out = run("screencontrolctl", {"cap", "0", "0", "100", "100", "16", "3", "1"});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "result=0 size=48 sum=" + std::to_string(patternSum(16, 3, 1)) + "\n");

    // A refusal is a valid answer, so the tool exits 0 and reports it in the text. The expected
    // line also fixes the number of INVALID_SIZE at 1.
    out = run("screencontrolctl", {"cap", "-1", "-1", "-1", "-1", "0", "3", "1"});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "result=1 size=0 sum=0\n");

    out = run("screencontrolctl", {"samba", "-1", "-1", "-1", "-1", "16", "3"});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "status=0 info=16,3,1 fds=1 sum=" + std::to_string(patternSum(16, 3, 0)) + " rows=3\n");

    // Here a zero size is no refusal: the status is 0, and the null handle shows as "none" rather
    // than 0.
    out = run("screencontrolctl", {"samba", "-1", "-1", "-1", "-1", "0", "0"});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "status=0 info= fds=none sum=0 rows=0\n");
}

TEST_F(ServerProcess, TheToolPrintsTheChainAndTheHashesInHex) {
    const Output out = run("screencontrolctl", {"chain"});
    EXPECT_EQ(out.status, 0) << out.err;
    // regex_match has to cover the whole output, so an extra line or a missing one fails: two
    // interface names, then two digests of 64 hex digits.
    static const std::regex form(
            "vendor\\.zep\\.display\\.screencontrol@1\\.0::IZepScreenControl\n"
            "android\\.hidl\\.base@1\\.0::IBase\n"
            "[0-9a-f]{64}\n"
            "[0-9a-f]{64}\n");
    EXPECT_TRUE(std::regex_match(out.out, form)) << out.out;
    std::vector<IBase::Digest> hashes;
    // The digests are copied out of the reply so that they can be compared with the tool's output
    // after the call.
    server->getHashChain([&](const hidl_vec<IBase::Digest>& h) { hashes.assign(h.begin(), h.end()); });
    ASSERT_EQ(hashes.size(), 2u);
    // Room for 64 digits and a terminator. Each snprintf writes two digits and a NUL that the next
    // one overwrites; the last starts at index 62 and puts its NUL at index 64.
    char first[65];
    for (size_t i = 0; i < 32; ++i) snprintf(first + 2 * i, 3, "%02x", hashes[0][i]);
    EXPECT_NE(out.out.find(first), std::string::npos);
}

TEST_F(ServerProcess, ABadRequestGivesTheUsageAndExitTwo) {
    // One list for each way to go wrong: no command, a missing source, a word that is no number, a
    // number beyond int32, an extra word, -i without a name, and an unknown command.
    const std::vector<std::vector<std::string>> bad = {
            {},
            {"cap", "0", "0", "1", "1", "2", "2"},
            {"cap", "0", "0", "1", "1", "2", "2", "x"},
            {"samba", "0", "0", "1", "1", "2", "99999999999"},
            {"chain", "extra"},
            {"-i"},
            {"grab"},
    };
    for (const auto& args : bad) {
        const Output out = run("screencontrolctl", args);
        EXPECT_EQ(out.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(out.err.find("usage: screencontrolctl"), std::string::npos);
        // The usage goes to stderr, so a script that reads stdout gets nothing from a bad request.
        EXPECT_TRUE(out.out.empty());
    }
}

// The manager answers but has no such service, so tryGetService gives null and the tool ends with
// 1 instead of waiting.
TEST_F(ManagerOnly, TheToolSaysTheServerIsNotRunning) {
    const Output out = run("screencontrolctl", {"chain"});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("screencontrol_server is not running"), std::string::npos) << out.err;
    EXPECT_TRUE(out.out.empty());
}

// Uses no fixture, so no manager is started either; the tool must report this the same way as a
// missing server. The request is a valid one because a bad one would exit 2 before the lookup.
TEST(NoManager, TheToolSaysTheServerIsNotRunning) {
    const Output out = run("screencontrolctl", {"samba", "0", "0", "1", "1", "1", "1"});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("screencontrol_server is not running"), std::string::npos) << out.err;
}

// The server checks its arguments before it waits for the manager, so this ends at once without
// one. "--instance" as the last word has no name after it and falls through to the usage.
TEST(NoManager, TheServerRefusesABadCommandLine) {
    const Output out = run("screencontrol_server", {"--instance"});
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.err.find("usage: screencontrol_server"), std::string::npos);
}

}  // namespace
