// The TV HAL between processes: this test process is the client; hwservicemanager and
// tvhal_server run as programs of the build tree, over the real transport.
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <atomic>
#include <condition_variable>
#include <thread>
#include <mutex>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <hidl/HidlBinderSupport.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <hidl/ServiceManagement.h>
#include <hwbinder/Parcel.h>
#include <tvhost/testing.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/hash_chain.h>

#include "sim_control.h"
#include "tests/roundtrip.h"

namespace {

using namespace tvhal_sim;
using ::android::OK;
using ::android::hardware::IBinder;
using ::android::hardware::Status;
using ::testing::ElementsAre;

// Records the events a server sends.
struct EventSink : public ITvhalCallback {
    // One received event, held in std types copied out of the hidl vectors, which the binder call
    // lends only for its own duration.
    struct Event {
        int32_t type;
        std::vector<int32_t> ints;
        std::vector<std::string> strings;
    };
    Return<void> onHandleCallback() override { return Void(); }
    Return<void> notifyCallback(int32_t type, const hidl_vec<int32_t>& ints,
                                const hidl_vec<hidl_string>& strings) override {
        // A server's call arrives on a binder thread while the test thread polls count(), so both
        // take the mutex before touching events.
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back({type, ints, std::vector<std::string>(strings.begin(), strings.end())});
        return Void();
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return events.size();
    }
    // Guards events. It is not recursive: a test that holds it to inspect events must not call
    // count() at the same time.
    std::mutex mutex;
    std::vector<Event> events;
};

// Gives each test its own registry and server process, so stored state, scripts, held operations
// and the journal do not carry over from one test to the next.
class TvhalServerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        mManager = tvhost::testing::spawn("hwservicemanager");
        // The registry has to answer before startServer runs, since the server registers there and
        // the client looks it up there.
        ASSERT_TRUE(tvhost::testing::waitFor(
                [] { return ::android::hardware::defaultServiceManager() != nullptr; }));
        startServer();
    }
    void TearDown() override {
        // mServer is still -1 if SetUp stopped at its assertion, before startServer. To kill(), -1
        // means every process the caller may signal, so that value must not be passed on.
        if (mServer > 0) tvhost::testing::killAndWait(mServer, SIGKILL);
        tvhost::testing::killAndWait(mManager, SIGKILL);
    }

    // Overwrites the pid, the proxy and the control connection. A test that calls it a second time
    // must first have ended and reaped the earlier server, because TearDown knows just the latest
    // pid. A failed ASSERT here returns from this helper alone, not from the test body that called
    // it.
    void startServer() {
        mServer = tvhost::testing::spawn("tvhal_server");
        server = ITvhalServer::getService("default");
        ASSERT_TRUE(server != nullptr);
        control = SimControl::connect(true);
        ASSERT_TRUE(control != nullptr);
    }

    std::vector<JournalEntry> journal() {
        std::vector<JournalEntry> entries;
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void. On a failed read the caller gets whatever entries were filled in.
        EXPECT_EQ(control->readJournal(&entries), OK);
        return entries;
    }

    pid_t mManager = -1;
    pid_t mServer = -1;
    // The client's proxy; what is called through it shows up in the journal.
    sp<ITvhalServer> server;
    // The side channel to the simulator for scripts, events and the journal. Its requests add no
    // journal entries, so tests can count the entries of their own calls exactly.
    std::unique_ptr<SimControl> control;
};

TEST_F(TvhalServerProcess, EveryOperationCarriesItsArgumentsAndResults) {
    // Without a remote proxy the calls would stay inside this process and prove nothing about the
    // transport.
    EXPECT_TRUE(server->isRemote());
    const std::vector<Exchange> exchanges = callEveryOperation(server);
    // Read before any further call: the comparison pairs exchanges and entries by index and wants
    // exactly 321 of each.
    const std::vector<JournalEntry> entries = journal();
    expectEveryExchangeJournaled(exchanges, entries);
}

TEST_F(TvhalServerProcess, AnEventReachesTheClientsCallbackWithItsListsInOrder) {
    sp<EventSink> sink = new EventSink();
    // Operation 282 keeps a single callback in the server, so each event below is expected at the
    // sink once.
    ASSERT_TRUE(server->setCallback(sink).isOk());
    int32_t delivered = 0;
    // The empty middle string checks that an empty element keeps its place instead of being
    // dropped.
    ASSERT_EQ(control->emitEvent(5, {1, 2, 3}, {"a", "", "ccc"}, &delivered), OK);
    EXPECT_EQ(delivered, 1);
    // From the control tool, as a person would.
    const pid_t tool = tvhost::testing::spawn("tvhalctl", {"event", "7", "40,-5", "x,y"});
    int status = 0;
    ASSERT_EQ(waitpid(tool, &status, 0), tool);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Polls because delivery happens on another thread. The lock is taken after this wait, since
    // count() inside it needs the same mutex.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return sink->count() == 2; }));
    std::lock_guard<std::mutex> lock(sink->mutex);
    EXPECT_EQ(sink->events[0].type, 5);
    EXPECT_THAT(sink->events[0].ints, ElementsAre(1, 2, 3));
    EXPECT_THAT(sink->events[0].strings, ElementsAre("a", "", "ccc"));
    EXPECT_EQ(sink->events[1].type, 7);
    EXPECT_THAT(sink->events[1].ints, ElementsAre(40, -5));
    EXPECT_THAT(sink->events[1].strings, ElementsAre("x", "y"));
}

TEST_F(TvhalServerProcess, ANullCallbackArrivesAsNull) {
    // The two operations treat null differently: registerCallback leaves its list unchanged, while
    // setCallback stores the null and so clears the current callback. Either way nobody is left to
    // notify.
    EXPECT_TRUE(server->registerCallback(nullptr).isOk());
    EXPECT_TRUE(server->setCallback(nullptr).isOk());
    const auto entries = journal();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].arguments, "null");
    EXPECT_EQ(entries[1].arguments, "null");
    // Starts at -1 so that the 0 expected below must have been written by emitEvent.
    int32_t delivered = -1;
    ASSERT_EQ(control->emitEvent(1, {}, {}, &delivered), OK);
    EXPECT_EQ(delivered, 0);
}

TEST_F(TvhalServerProcess, ADeadServerFailsItsCallsUntilANewProxyIsLookedUp) {
    ASSERT_EQ(control->die(), OK);
    // The server's death is not immediate for the client, so calls are repeated until one fails.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return !server->openTv().isOk(); }));
    auto value = server->openTv();
    EXPECT_EQ(value.getStatus().exceptionCode(), Status::EX_TRANSACTION_FAILED);
    // A failed call still yields a value, 0, which looks like an ordinary success answer. Callers
    // have to check the status to tell them apart; for callback-style operations the sign is that
    // the callback does not run.
    EXPECT_EQ(static_cast<int32_t>(value), 0);
    bool called = false;
    auto results = server->getPanelResolution([&](Result_hidl, int32_t, int32_t) { called = true; });
    EXPECT_EQ(results.getStatus().exceptionCode(), Status::EX_TRANSACTION_FAILED);
    EXPECT_FALSE(called);
    // Reaps the dead child while mServer still holds its pid; startServer below replaces it.
    tvhost::testing::killAndWait(mServer, SIGKILL);
    // The registry drops the dead server's entry when it learns of the death.
    ASSERT_TRUE(tvhost::testing::waitFor([] { return ITvhalServer::tryGetService("default") == nullptr; }));

    // Keeps the dead proxy, which startServer would otherwise release by assigning server. The
    // last check needs it to show that an old proxy does not attach itself to the new process. The
    // wait above comes first so that the lookup cannot find the dead server's entry.
    sp<ITvhalServer> old = server;
    startServer();
    EXPECT_TRUE(server->openTv().isOk());
    EXPECT_FALSE(old->openTv().isOk());
}

TEST_F(TvhalServerProcess, TheRemoteObjectListsItsInterfaceAndHashChains) {
    std::vector<std::string> chain;
    ASSERT_TRUE(server->interfaceChain([&](const hidl_vec<hidl_string>& descriptors) {
        for (const auto& d : descriptors) chain.push_back(d);
    }).isOk());
    // The order runs from the most derived interface to the base, and the hash chain below has the
    // same order, so index 0 in both belongs to ITvhalServer.
    EXPECT_THAT(chain, ElementsAre(ITvhalServer::descriptor, IBase::descriptor));
    std::vector<IBase::Digest> hashes;
    ASSERT_TRUE(server->getHashChain([&](const hidl_vec<IBase::Digest>& h) {
        hashes.assign(h.begin(), h.end());
    }).isOk());
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ(hashes[0], IBase::Digest(kITvhalServerDefinitionDigest));
    EXPECT_EQ(hashes[1], IBase::publishedHash());
}

TEST_F(TvhalServerProcess, AWrongInterfaceTokenIsRefused) {
    // Goes beneath the generated proxy, which would write the right token itself.
    sp<IBinder> binder = ::android::hardware::details::getOrCreateCachedBinder(server.get());
    ASSERT_TRUE(binder != nullptr);
    ::android::hardware::Parcel data;
    // The parcel names the callback interface although it is sent to the server object. Code 4 is
    // openTv, a valid operation, so the token is what makes the call fail.
    data.writeInterfaceToken(ITvhalCallback::descriptor);
    ::android::hardware::Parcel reply;
    EXPECT_NE(binder->transact(4, data, &reply, 0, nullptr), OK);
    // An empty journal shows that the call was turned away before it reached the operation.
    EXPECT_TRUE(journal().empty());
}

TEST_F(TvhalServerProcess, ScriptedAnswersReplaceTheDefaults) {
    ASSERT_EQ(control->script(4, 77), OK);
    // For a callback-style operation such as 7 the single number becomes the first result: 1 is
    // Result_hidl::FAILURE. The local starts as SUCCESS so that the change is visible.
    ASSERT_EQ(control->script(7, 1), OK);
    EXPECT_EQ(static_cast<int32_t>(server->openTv()), 77);
    Result_hidl result = Result_hidl::SUCCESS;
    server->getCurrentSignalInfo([&](Result_hidl r, const tvin_info_t_hidl&) { result = r; });
    EXPECT_EQ(result, Result_hidl::FAILURE);
    // This sets server state and not a script; getWakeUpMode reads it back from mWakeUpMode.
    ASSERT_EQ(control->setWakeUpMode(3), OK);
    EXPECT_EQ(static_cast<int32_t>(server->getWakeUpMode()), 3);
}

// Runs the tool to its end and gives its exit status. As the tests expect it, 0 is success, 1 is a
// missing server or an unset node, and 2 is a refused request. A tool ended by a signal gives -1,
// which no exit status can equal.
int tvhalctl(const std::vector<std::string>& args) {
    const pid_t tool = tvhost::testing::spawn("tvhalctl", args);
    int status = 0;
    if (waitpid(tool, &status, 0) != tool || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(TvhalServerProcess, TheEdidCountFitsItsVector) {
    // Pattern values would not agree here: a vector has 0 to 4 elements, while a U32 has its top
    // bit set and is at least 2147483648. The count has to follow from the data.
    for (int32_t port : {0, 1, 7}) {
        size_t size = 0;
        uint32_t count = 0;
        ASSERT_TRUE(server->getEdidData(tv_source_input_t_hidl::SOURCE_HDMI1, port,
                                        [&](Result_hidl, const hidl_vec<uint8_t>& data, uint32_t n) {
                                            size = data.size();
                                            count = n;
                                        }).isOk());
        EXPECT_EQ(count, size);
    }
}

// Every result of a callback-style operation, from the tool, in the journal's text form.
TEST_F(TvhalServerProcess, EveryResultOfACallbackOperationCanBeScripted) {
    // The first number is the Result, 0 for SUCCESS, and 8 is VFREQ_NONE.
    ASSERT_EQ(tvhalctl({"reply", "267", "0, 8"}), 0);
    // The count 200 disagrees with the three bytes on purpose: results are taken as given, each
    // checked for its own type but not against the others.
    ASSERT_EQ(tvhalctl({"reply", "68", "1, [1 2 255], 200"}), 0);
    // After the C++ escapes the tool gets "a \"b\"\n" with the backslashes still in it; the text
    // form's own escapes are undone when the reply is parsed.
    ASSERT_EQ(tvhalctl({"reply", "199", "-5, \"a \\\"b\\\"\\n\""}), 0);
    // Structs are written as the hex of their bytes in memory. On a little-endian machine 01000000
    // is x = 1, and ff is the lowest byte of y.
    ASSERT_EQ(tvhalctl({"reply", "39", "0, 01000000ff"}), 0);
    // For doTransactCmd a command number comes before the reply, and the script holds for that
    // command alone. transact() looks for it before it touches any state.
    ASSERT_EQ(tvhalctl({"reply", "320", "10", "3, [65 66 67]"}), 0);
    ASSERT_EQ(tvhalctl({"reply", "4", "-7"}), 0);

    PANEL_DISPLAY_FREERUN_VFREQ_hidl vfreq{};
    Result_hidl result = Result_hidl::FAILURE;
    server->panelGetFreerunVfreq([&](Result_hidl r, PANEL_DISPLAY_FREERUN_VFREQ_hidl v) {
        result = r;
        vfreq = v;
    });
    EXPECT_EQ(result, Result_hidl::SUCCESS);
    EXPECT_EQ(vfreq, PANEL_DISPLAY_FREERUN_VFREQ_hidl::VFREQ_NONE);

    std::vector<uint8_t> edid;
    uint32_t count = 0;
    server->getEdidData(tv_source_input_t_hidl::SOURCE_HDMI1, 0,
                        [&](Result_hidl r, const hidl_vec<uint8_t>& data, uint32_t n) {
                            result = r;
                            edid.assign(data.begin(), data.end());
                            count = n;
                        });
    EXPECT_EQ(result, Result_hidl::FAILURE);
    EXPECT_THAT(edid, ElementsAre(1, 2, 255));
    EXPECT_EQ(count, 200u);

    int32_t status = 0;
    std::string value;
    server->readEnv("anything", [&](int32_t r, const hidl_string& v) {
        status = r;
        value = v;
    });
    EXPECT_EQ(status, -5);
    EXPECT_EQ(value, "a \"b\"\n");

    tvin_rect_s_hidl rect{};
    server->getVideoSurfaceRect([&](Result_hidl, const tvin_rect_s_hidl& r) { rect = r; });
    EXPECT_EQ(rect.x, 1);
    EXPECT_EQ(rect.y, 0xff);  // fewer bytes than the struct: the rest is zero
    EXPECT_EQ(rect.w, 0);

    std::vector<uint8_t> memc;
    server->doTransactCmd(10, {}, [&](int32_t r, const hidl_vec<uint8_t>& reply) {
        status = r;
        memc.assign(reply.begin(), reply.end());
    });
    EXPECT_EQ(status, 3);
    EXPECT_THAT(memc, ElementsAre('A', 'B', 'C'));
    // Another command keeps its own answer.
    server->doTransactCmd(6, {}, [&](int32_t, const hidl_vec<uint8_t>& reply) { memc.assign(reply.begin(), reply.end()); });
    // Command 6 answers from state with one 4-byte word, so the three scripted bytes of command 10
    // must be gone from memc.
    EXPECT_EQ(memc.size(), 4u);
    EXPECT_EQ(static_cast<int32_t>(server->openTv()), -7);

    // The journal shows the scripted answers as they were given.
    const auto entries = journal();
    ASSERT_FALSE(entries.empty());
    // Index 1 is getEdidData, the second call made through the proxy; the tool's reply requests
    // before it are not journaled.
    EXPECT_EQ(entries[1].answer, "1, [1 2 255], 200");

    ASSERT_EQ(tvhalctl({"clear-scripts"}), 0);
    server->panelGetFreerunVfreq([&](Result_hidl, PANEL_DISPLAY_FREERUN_VFREQ_hidl v) { vfreq = v; });
    // Without the script the enum is a pattern value again, with its top bit set, and so cannot be
    // 8.
    EXPECT_NE(vfreq, PANEL_DISPLAY_FREERUN_VFREQ_hidl::VFREQ_NONE);
    server->doTransactCmd(10, {}, [&](int32_t r, const hidl_vec<uint8_t>&) { status = r; });
    // Clearing also drops the per-command scripts: command 10 gives its normal result 0 in place
    // of 3.
    EXPECT_EQ(status, 0);
}

TEST_F(TvhalServerProcess, AHeldOperationWaitsInTheServerUntilReleased) {
    ASSERT_EQ(tvhalctl({"hold", "4"}), 0);
    std::atomic<bool> done{false};
    // openTv does not return while code 4 is held, so it needs a thread of its own.
    std::thread caller([&] {
        server->openTv();
        done = true;
    });
    int held = 0;
    // closeTv must not be sent until openTv is known to be waiting in the server; otherwise the
    // journal order checked below would depend on which call was faster.
    ASSERT_TRUE(tvhost::testing::waitFor([&] { return control->held(&held) == OK && held == 1; }));
    // Other operations go on meanwhile.
    EXPECT_TRUE(server->closeTv().isOk());
    EXPECT_FALSE(done.load());
    ASSERT_EQ(tvhalctl({"release"}), 0);
    // After the join openTv has returned, so its entry is in the journal when it is read.
    caller.join();
    const auto entries = journal();
    ASSERT_EQ(entries.size(), 2u);
    // closeTv (5) comes before openTv (4) although it was sent later: an entry's place follows
    // when the operation finishes, not when it arrives.
    EXPECT_EQ(entries[0].code, 5u);
    EXPECT_EQ(entries[1].code, 4u);
}

TEST_F(TvhalServerProcess, AReplyThatDoesNotFitItsOperationIsRefused) {
    const std::vector<std::vector<std::string>> bad = {
            {"reply", "267", "0"},                     // too few results
            {"reply", "267", "0, 8, 9"},               // too many
            {"reply", "68", "0, [1 256], 2"},          // a byte out of range
            {"reply", "68", "0, [1 2, 2"},             // unterminated vector
            {"reply", "68", "0, [1 2], -1"},           // negative uint32
            {"reply", "199", "0, \"open"},             // unterminated string
            {"reply", "199", "0, plain"},              // a string must be quoted
            {"reply", "39", "0, 00112233445566778899aabbccddeeff00"},  // 17 bytes for 16
            {"reply", "39", "0, 0g"},                  // not hex
            {"reply", "16", "1"},                      // an operation without results
            {"reply", "999", "1"},                     // no such code
            {"reply", "320", "x", "0, []"},            // no command number
            {"reply", "320", "1", "0"},                // the reply bytes are missing
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args[1] + " " + args.back());
        EXPECT_EQ(tvhalctl(args), 2);
    }
    // Nothing of them took effect.
    PANEL_DISPLAY_FREERUN_VFREQ_hidl vfreq{};
    // Code 267 had two bad replies, and "0, 8, 9" begins with a valid "0, 8". Had any part of it
    // been kept, VFREQ_NONE would come back here.
    server->panelGetFreerunVfreq([&](Result_hidl, PANEL_DISPLAY_FREERUN_VFREQ_hidl v) { vfreq = v; });
    EXPECT_NE(vfreq, PANEL_DISPLAY_FREERUN_VFREQ_hidl::VFREQ_NONE);
}

TEST(TvhalServerJournal, ALineReadsBackWhateverItsStringsHold) {
    // The strings hold a parenthesis, an arrow, commas and escaped quotes, so a reader that
    // ignored the quoting could split the line in the wrong place.
    const JournalEntry entry{199, "readEnv", "\"x) -> y\", memory(m,4)", "0, \"q\\\"\""};
    JournalEntry back;
    ASSERT_TRUE(parseJournalLine(journalLine(entry), &back));
    EXPECT_EQ(back.code, 199u);
    EXPECT_EQ(back.name, "readEnv");
    EXPECT_EQ(back.arguments, entry.arguments);
    EXPECT_EQ(back.answer, entry.answer);
    EXPECT_FALSE(parseJournalLine("no journal line", &back));
}

TEST(TvhalServerControl, ToolWithoutAServerSaysSoAndABadRequestGivesUsage) {
    // This process runs no server, so the newest control socket is nobody's.
    EXPECT_EQ(tvhalctl({"journal"}), 1);
    EXPECT_EQ(tvhalctl({}), 2);
    // The remaining requests go straight to serveControl on a simulator in this process, with no
    // socket or tool between.
    sp<TvhalServerSim> sim = new TvhalServerSim();
    // rfind with position 0 is a starts-with test: it can match at index 0 or not at all.
    EXPECT_EQ(serveControl(*sim, "bogus").rfind("usage:", 0), 0u);
    EXPECT_EQ(serveControl(*sim, "script 4").rfind("usage:", 0), 0u);
    EXPECT_EQ(serveControl(*sim, "event x").rfind("usage:", 0), 0u);
    EXPECT_EQ(serveControl(*sim, "reply 267 0, 8"), "ok\n");
    // The request is well formed but no callback was set, so it succeeds with a count of 0.
    EXPECT_EQ(serveControl(*sim, "event 3 1,2 a,,b"), "delivered to 0 callback(s)\n");
}

TEST_F(TvhalServerProcess, KeepsTheStateItsClientsRelyOn) {
    hidl_string node;
    server->getSysNode(ConstCharforSysFsNodeIndex_hidl::DISPLAY_MODE,
                       [&](Result_hidl, const hidl_string& path) { node = path; });
    std::string mode;
    server->tvReadSysfs(node, [&](Result_hidl, const hidl_string& value) { mode = value; });
    EXPECT_EQ(mode, "1080p60hz");
    // Uses the path that getSysNode gave, as a client would; the write and both reads meet in the
    // same mSysfs entry.
    EXPECT_EQ(static_cast<int32_t>(server->tvWriteSysfs(node, "2160p50hz")), 0);
    server->tvReadSysfs(node, [&](Result_hidl, const hidl_string& value) { mode = value; });
    EXPECT_EQ(mode, "2160p50hz");

    EXPECT_EQ(static_cast<int32_t>(server->writeEnv("bootmode", "normal")), 0);
    std::string env;
    server->readEnv("bootmode", [&](int32_t, const hidl_string& value) { env = value; });
    EXPECT_EQ(env, "normal");

    EXPECT_EQ(static_cast<int32_t>(server->wdgGetOnOff()), 0);
    server->wdgSetOnOff(1);
    EXPECT_EQ(static_cast<int32_t>(server->wdgGetOnOff()), 1);

    // Transact command 1 takes five words; command 6 answers one word.
    std::vector<uint8_t> five(20);
    // Sets the low byte of each little-endian word, at offsets 0, 4, 8, 12 and 16, which makes the
    // words 1 to 5.
    for (int i = 0; i < 5; ++i) five[i * 4] = static_cast<uint8_t>(i + 1);
    // Starts at -1, the result of an unknown command, so 0 shows that command 1 was recognised and
    // its words stored.
    int32_t result = -1;
    server->doTransactCmd(1, five, [&](int32_t r, const hidl_vec<uint8_t>&) { result = r; });
    EXPECT_EQ(result, 0);
    size_t replyBytes = 0;
    // Command 6 reports what command 5 stored. Nothing was stored here, and it still sends a whole
    // word, holding 0.
    server->doTransactCmd(6, {}, [&](int32_t, const hidl_vec<uint8_t>& reply) { replyBytes = reply.size(); });
    EXPECT_EQ(replyBytes, 4u);
}

// What tvhalctl ARGS prints on stdout.
std::string tvhalctlOutput(const std::string& args) {
    // popen hands the line to a shell, so args is split and expanded there, unlike the argument
    // list of tvhalctl(). Error text is discarded, and the exit status is not reported.
    FILE* tool = popen((tvhost::testing::binDir() + "/tvhalctl " + args + " 2>/dev/null").c_str(), "r");
    if (tool == nullptr) return "";
    std::string out;
    char buffer[256];
    // fread adds no terminator, so just the n bytes read are appended; 0 ends the loop at end of
    // output or on an error.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, tool)) > 0;) out.append(buffer, n);
    pclose(tool);
    return out;
}

TEST_F(TvhalServerProcess, TheToolPrintsAndSetsTheSysfsNodesTheClientsReach) {
    EXPECT_EQ(tvhalctlOutput("sysfs /sys/class/display/mode"), "1080p60hz\n");
    // "a b" is passed as one argument, so the space belongs to the value.
    ASSERT_EQ(tvhalctl({"sysfs", "/sys/class/test/node", "a b"}), 0);
    std::string value;
    server->tvReadSysfs("/sys/class/test/node", [&](Result_hidl, const hidl_string& v) { value = v; });
    EXPECT_EQ(value, "a b");
    // The reverse direction: a client's write is seen through the control connection, as both work
    // on the same nodes.
    server->tvWriteSysfs("/sys/class/display/mode", "2160p50hz");
    ASSERT_EQ(control->readSysfs("/sys/class/display/mode", &value), OK);
    EXPECT_EQ(value, "2160p50hz");
    // An empty value makes the node exist, which the unset node below does not.
    ASSERT_EQ(control->writeSysfs("/sys/class/test/empty", ""), OK);
    ASSERT_EQ(control->readSysfs("/sys/class/test/empty", &value), OK);
    EXPECT_EQ(value, "");
    // A node nobody set is an error, not an empty text.
    EXPECT_EQ(tvhalctl({"sysfs", "/sys/class/test/unset"}), 1);
    EXPECT_EQ(control->readSysfs("/sys/class/test/unset", &value), ::android::UNKNOWN_ERROR);
    EXPECT_EQ(tvhalctl({"sysfs"}), 2);
    // A value may contain a space, as above, but a path may not.
    EXPECT_EQ(control->writeSysfs("/sys/a b", "1"), ::android::BAD_VALUE);
}

TEST_F(TvhalServerProcess, TheServiceListingShowsTheServer) {
    FILE* listing = popen((tvhost::testing::binDir() + "/lshal").c_str(), "r");
    ASSERT_NE(listing, nullptr);
    std::string text;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), listing) != nullptr) text += buffer;
    pclose(listing);
    // "descriptor/instance", or descriptor and instance as columns.
    static const std::regex entry(
            R"((^|\n)vendor\.quorvel\.hardware\.tvhalserver@1\.0::ITvhalServer(/| +)default\b)");
    // The descriptor must start a line and the instance must be the whole word default; on failure
    // the full listing is printed.
    EXPECT_TRUE(std::regex_search(text, entry)) << text;
}

}  // namespace
