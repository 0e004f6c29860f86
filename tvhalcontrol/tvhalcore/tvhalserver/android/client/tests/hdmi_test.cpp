// HdmiManager: CEC on the simulated device node (the descriptor's states, every request with its
// number and argument, messages sent and received), the control value mirrored into the hdmirx
// node through the server, HDMI-in forwarding with and without the agent, AC wake-up.
#include <errno.h>
#include <fcntl.h>

#include <thread>

#include <tvhost/oscalls/sim/cec_device.h>
#include <tvhost/oscalls/sim/simulated_os.h>
#include <tvhost/testing.h>

#include "HdmiManager.h"
#include "agent_fixture.h"
#include "hdmi_test_peer.h"

namespace tvhal_agent_test {
namespace {

using namespace std::chrono_literals;
using tvhost::log::Capture;
using tvhost::os::sim::Answer;
using tvhost::os::sim::Call;
using tvhost::os::sim::CecDevice;

class HdmiTest : public AgentTest {
protected:
    // The base fixture is set up first, then the device is plugged in and sleeps are skipped, so
    // the manager's first open or sleep already meets the simulation.
    void SetUp() override {
        AgentTest::SetUp();
        os.plug(CecDevice::kPath, cec);
        os.skipSleeps(true);
        hdmi = HdmiManager::getInstance();
    }
    // The manager is a singleton, so it is released after each test; otherwise its descriptor
    // holder and agent pointer could carry over into the next one. This comes before the base
    // teardown, while the fixture the manager was used with is still up.
    void TearDown() override {
        HdmiManager::exitInstance();
        AgentTest::TearDown();
    }

    // The requests the driver got, as "0x4004430d value=0" or "0x8004430a in=02000000".
    std::vector<std::string> requests() {
        std::vector<std::string> lines;
        for (const Call& call : cec->calls(Call::Ioctl)) {
            const std::string line = describe(call);
            // Drops the first six characters of the description and cuts at " out=" if there is
            // one, otherwise at " -> ". The second argument of substr is a length, not an end
            // position, hence the "- 6" on both branches.
            lines.push_back(line.substr(6, line.find(" out=") != std::string::npos ? line.find(" out=") - 6
                                                                                   : line.find(" -> ") - 6));
        }
        return lines;
    }
    // Looks the path up in the server's map under the server's own mutex. A path never written
    // gives "<unset>", which keeps it apart from one written with an empty string.
    std::string node(const std::string& path) {
        std::lock_guard<std::mutex> lock(server->mMutex);
        auto it = server->mSysfs.find(path);
        return it == server->mSysfs.end() ? "<unset>" : it->second;
    }
    std::string env(const std::string& name) {
        std::lock_guard<std::mutex> lock(server->mMutex);
        auto it = server->mEnv.find(name);
        return it == server->mEnv.end() ? "<unset>" : it->second;
    }

    tvhost::os::sim::SimulatedOs os;
    // Shared with the simulated OS, so the recorded calls stay readable here even after a test
    // unplugs the device.
    std::shared_ptr<CecDevice> cec = std::make_shared<CecDevice>();
    HdmiManager* hdmi = nullptr;
};

TEST_F(HdmiTest, InitOpensReadWriteAndRegistersAddressZeroAndUnInitClearsAndCloses) {
    EXPECT_EQ(tvhal_agent::HdmiTestPeer::descriptorHolder(hdmi), nullptr);
    EXPECT_EQ(hdmi->init(), 0);
    const auto opens = cec->calls(Call::Open);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].flags, O_RDWR);
    // Registering an address takes two requests, both carrying the address; here it is 0. The
    // later test with address 4 shows the same pair with value=4.
    EXPECT_EQ(requests(), (std::vector<std::string>{"0x4004430d value=0", "0x4004430b value=0"}));
    EXPECT_EQ(hdmi->init(), 0) << "open already: registers again";
    EXPECT_EQ(cec->calls(Call::Open).size(), 1u);

    cec->clearCalls();
    hdmi->unInit();
    // The clear request needs the open descriptor, so it goes out before the close, which the next
    // check finds as the last call.
    EXPECT_EQ(requests(), (std::vector<std::string>{"0x4004430c value=0"}));
    EXPECT_EQ(cec->calls().back().kind, Call::Close);
    EXPECT_EQ(cec->openDescriptors(), 0);
    EXPECT_EQ(tvhal_agent::HdmiTestPeer::descriptorHolder(hdmi), nullptr);
    hdmi->unInit();  // nothing held: nothing done
    // The two calls are the clear request and the close of the first unInit(); the second one
    // added neither.
    EXPECT_EQ(cec->calls().size(), 2u);

    // unInit() must leave the manager reusable: a new init() opens a fresh descriptor, so exactly
    // one is open again.
    EXPECT_EQ(hdmi->init(), 0) << "init again after unInit";
    EXPECT_EQ(cec->openDescriptors(), 1);
}

TEST_F(HdmiTest, FailedRequestsAreLoggedAndDoNotChangeTheResult) {
    cec->fail(Call::Ioctl, EIO);
    Capture capture;
    EXPECT_EQ(hdmi->init(), 0);
    EXPECT_EQ(hdmi->addLogicalAddress(static_cast<cec_logical_address>(4)), 0);
    hdmi->clearLogicaladdress();
    hdmi->setAudioReturnChannel(1, true);
    // Four lines come from two registrations of two requests each: one inside init() and one
    // called directly. A failed first request therefore doesn't keep the second from being sent,
    // and both calls still return 0.
    EXPECT_EQ(capture.find("addLogicalAddress:fail on ioctl,ret = -1\n", "zhalserver_HdmiManager").size(), 4u);
    EXPECT_TRUE(capture.contains("clearLogicaladdress:fail on ioctl,ret = -1\n"));
    EXPECT_TRUE(capture.contains("setAudioReturnChannel:fail on ioctl,ret = -1\n"));
    EXPECT_EQ(capture.find("fail on ioctl")[0].priority, ANDROID_LOG_ERROR);
    cec->clearFailures();
    cec->clearCalls();
    EXPECT_EQ(hdmi->addLogicalAddress(static_cast<cec_logical_address>(4)), 0);
    hdmi->setAudioReturnChannel(1, false);
    // With the failures lifted, the same calls send their values: 4 twice for the address, then 0
    // for the disabled return channel. The port number 1 doesn't appear in that last request.
    EXPECT_EQ(requests(), (std::vector<std::string>{"0x4004430d value=4", "0x4004430b value=4", "0x4004430e value=0"}));
}

TEST_F(HdmiTest, WithoutAnOpenDeviceEveryOperationFailsAsItsRowSays) {
    // Run in two different closed states: before any init(), when no descriptor holder exists, and
    // after an init() whose open failed. The results must agree although the log messages differ.
    // The outputs start as 7, 5 and 9 so that a write to one of them on a failing path would show.
    auto everyRow = [&](const char* state) {
        uint8_t message[4] = {0x40, 0x36};
        uint16_t address = 7;
        int status = 5;
        uint32_t option = 9;
        EXPECT_EQ(hdmi->addLogicalAddress(CEC_ADDR_TV), -1) << state;
        EXPECT_EQ(hdmi->optionCecControl(1), -1) << state;
        EXPECT_EQ(hdmi->sendMessage(message, 2), -1) << state;
        // The one result here that is 0 and not -1: it is a byte count, and 0 is also what a read
        // without a message gives.
        EXPECT_EQ(hdmi->readRxMessage(message, 4), 0) << state;
        EXPECT_EQ(hdmi->getPhysicalAddress(&address), -1) << state;
        EXPECT_EQ(hdmi->checkConnectStatus(1, &status), -1) << state;
        EXPECT_EQ(hdmi->checkHpdStatus(1, &status), -1) << state;
        EXPECT_EQ(hdmi->setOption(1, 1), -1) << state;
        EXPECT_EQ(hdmi->getOption(1, &option), -1) << state;
        hdmi->clearLogicaladdress();
        hdmi->setAudioReturnChannel(1, true);
        EXPECT_EQ(status, 5);
        EXPECT_EQ(address, 7);
        EXPECT_EQ(option, 9u);
    };
    Capture capture;
    everyRow("no holder");
    // The status pointer passed was valid; this message is logged because the descriptor holder is
    // still null. After the failed open the checks report an unopened device instead.
    EXPECT_TRUE(capture.contains("checkConnectStatus: pointer cannt be null\n"));
    EXPECT_TRUE(capture.contains("optionCecControl, open /dev/cec first."));

    os.unplug(CecDevice::kPath);
    EXPECT_EQ(hdmi->init(), -1);
    EXPECT_TRUE(capture.contains("can't open device. fd < 0", "zhalserver_HdmiManager"));
    everyRow("failed open");
    EXPECT_TRUE(capture.contains("checkHpdStatus: failed: device don't opened!\n"));
    // The device was unplugged before init(), so not even an open attempt was recorded on it.
    EXPECT_TRUE(cec->calls().empty());
    EXPECT_TRUE(journal().empty()) << "nothing reached the server";
}

TEST_F(HdmiTest, CecControlSendsItsValueAndMirrorsTheTypeIntoTheHdmirxNode) {
    ASSERT_EQ(hdmi->init(), 0);
    // The driver gets only 0 or 1, while the node gets the type itself. Type 2 thus sends value=1
    // like type 1, but writes "2" to the node and is followed by one 300 ms sleep.
    struct Case {
        int type;
        std::string request;
        std::string node;
        size_t settles;
    };
    const Case cases[] = {
            {0, "0x40044308 value=0", "0", 0},
            {1, "0x40044308 value=1", "1", 0},
            {2, "0x40044308 value=1", "2", 1},
    };
    for (const Case& c : cases) {
        cec->clearCalls();
        os.clearSleeps();
        EXPECT_EQ(hdmi->optionCecControl(c.type), 0) << c.type;
        EXPECT_EQ(requests(), std::vector<std::string>{c.request}) << c.type;
        EXPECT_EQ(node("/sys/class/hdmirx/hdmirx0/cec"), c.node) << c.type;
        EXPECT_EQ(os.sleepsOf(300ms), c.settles) << c.type;
        // The total equals the number of 300 ms sleeps, which rules out a sleep of another length.
        EXPECT_EQ(os.sleeps().size(), c.settles) << c.type;
    }
    // The node is written after the request, and the sleep comes last.
    std::vector<std::string> order;
    // The hook runs at the moment of the sleep and records what the node holds then. The call with
    // 0 leaves "0" there and doesn't sleep; the call with 2 must have replaced it before sleeping.
    // A sleep ahead of the write would record "sleep, node 0".
    os.setSleepHook([&](std::chrono::microseconds) {
        order.push_back("sleep, node " + node("/sys/class/hdmirx/hdmirx0/cec"));
    });
    server->clearJournal();
    hdmi->optionCecControl(0);
    hdmi->optionCecControl(2);
    EXPECT_EQ(order, (std::vector<std::string>{"sleep, node 2"}));
    // One server entry for each of the two calls: the node write is all that optionCecControl
    // sends there.
    EXPECT_EQ(journal().size(), 2u);

    cec->clearCalls();
    server->clearJournal();
    Capture capture;
    EXPECT_EQ(hdmi->optionCecControl(3), -1);
    EXPECT_TRUE(capture.contains("optionCecControl, illegal parameter(control_type)"));
    EXPECT_EQ(hdmi->optionCecControl(-1), -1);
    // The type is checked before anything is sent, so a refused value leaves driver and node as
    // they were and the two can't drift apart.
    EXPECT_TRUE(cec->calls().empty());
    EXPECT_TRUE(journal().empty());

    // A node write that did not reach the server is the result.
    server->failing = true;
    // The request itself succeeds here, so the -1 can come only from the server side.
    EXPECT_EQ(hdmi->optionCecControl(1), -1);
    server->failing = false;
}

TEST_F(HdmiTest, WithoutTheAgentCecControlGivesZeroAndTouchesNothing) {
    ASSERT_EQ(hdmi->init(), 0);
    // The device stays open, so what follows depends on the agent alone.
    tvhal_agent::HdmiTestPeer::dropAgent(hdmi);
    cec->clearCalls();
    server->clearJournal();
    EXPECT_EQ(hdmi->optionCecControl(1), 0);
    // Type 7 is out of range and would give -1 with an agent present. The 0 shows that the agent
    // is checked before the type, so without an agent this result doesn't mean the value was
    // accepted.
    EXPECT_EQ(hdmi->optionCecControl(7), 0);
    EXPECT_TRUE(cec->calls().empty());
    EXPECT_TRUE(journal().empty());
}

TEST_F(HdmiTest, AMessageOfAtMostSixteenBytesIsOneWrite) {
    ASSERT_EQ(hdmi->init(), 0);
    uint8_t message[32];
    // Every byte differs from its neighbours, running from 1 to 32, so a shifted or shortened
    // write would be caught by the comparison below.
    for (int i = 0; i < 32; ++i) message[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(hdmi->sendMessage(message, 16), 16);
    EXPECT_EQ(hdmi->sendMessage(message, 2), 2);
    Capture capture;
    // 17 is the first length over the limit. It is refused whole, not cut to 16 bytes; a negative
    // length and a null buffer are refused in the same way.
    EXPECT_EQ(hdmi->sendMessage(message, 17), -1);
    EXPECT_EQ(hdmi->sendMessage(message, -1), -1);
    EXPECT_EQ(hdmi->sendMessage(nullptr, 2), -1);
    const auto sent = cec->messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], std::vector<uint8_t>(message, message + 16));
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(cec->calls(Call::Write).size(), 2u) << "nothing written for a refused message";
    // The driver's refusal is the result.
    cec->fail(Call::Write, EBUSY);
    // The caller sees -1, not the error number EBUSY.
    EXPECT_EQ(hdmi->sendMessage(message, 2), -1);
}

TEST_F(HdmiTest, AMessageQueuedFromAnotherThreadIsReadAndNoneGivesZero) {
    ASSERT_EQ(hdmi->init(), 0);
    uint8_t buffer[32] = {};
    EXPECT_EQ(hdmi->readRxMessage(buffer, sizeof buffer), 0);
    const auto polls = cec->calls(Call::Poll);
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0].events, POLLIN | POLLRDNORM);
    EXPECT_EQ(polls[0].timeoutMs, 20) << "waits 20 ms for a message";
    // The read is issued only once the poll reports data. An idle bus costs the caller the poll's
    // 20 ms and doesn't leave it blocked in a read.
    EXPECT_TRUE(cec->calls(Call::Read).empty());

    // Queued from another thread once a read is polling; a read whose poll ended just before
    // finds it at once.
    Capture capture;
    // Waiting for a poll in progress before queueing makes it likely that the message arrives
    // during a wait, the case this test is after. If no poll ever shows up, nothing is queued and
    // the wait below fails as well.
    std::thread bus([&] {
        ASSERT_TRUE(tvhost::testing::waitFor([&] { return cec->pollsInProgress() > 0; }));
        EXPECT_TRUE(cec->queueMessage({0x40, 0x04}));
    });
    int got = 0;
    // One call waits just 20 ms, so it may return 0 several times before the other thread has
    // queued its message. The loop stops at the first positive count and keeps it in got.
    EXPECT_TRUE(tvhost::testing::waitFor([&] { return (got = hdmi->readRxMessage(buffer, sizeof buffer)) > 0; }));
    // The thread must be joined before it goes out of scope, since destroying a joinable
    // std::thread ends the process. The wait above is an EXPECT, not an ASSERT, so this line is
    // reached even when it fails.
    bus.join();
    EXPECT_EQ(got, 2);
    EXPECT_EQ(buffer[0], 0x40);
    EXPECT_EQ(buffer[1], 0x04);
    EXPECT_TRUE(capture.contains("readRxMessage, msg:  40 04"));

    // A long message: the trace shows its first 21 bytes.
    std::vector<uint8_t> longMessage(30, 0xab);
    ASSERT_TRUE(cec->queueMessage(longMessage));
    capture.clear();
    // The limit of 21 applies to the trace alone: all 30 bytes are returned.
    EXPECT_EQ(hdmi->readRxMessage(buffer, sizeof buffer), 30);
    std::string shown;
    for (int i = 0; i < 21; ++i) shown += " ab";
    const auto lines = capture.find("readRxMessage, msg: ");
    ASSERT_EQ(lines.size(), 1u);
    // Each byte is logged with a leading space, which explains the two spaces after "msg:". The
    // exact comparison also proves that nothing follows the 21st byte.
    EXPECT_EQ(lines[0].text, "readRxMessage, msg: " + shown);

    EXPECT_EQ(hdmi->readRxMessage(nullptr, 4), 0);
    EXPECT_EQ(hdmi->readRxMessage(buffer, 0), 0);
    EXPECT_EQ(capture.find("error:readRxMessage:").size(), 2u);
    // A failed poll or read gives 0.
    cec->queueMessage({1});
    // A message is queued first so that the poll succeeds and the failing read is really reached;
    // on an empty queue the poll would time out and give the same 0.
    cec->fail(Call::Read, EIO);
    EXPECT_EQ(hdmi->readRxMessage(buffer, sizeof buffer), 0);
    cec->fail(Call::Poll, EINTR);
    EXPECT_EQ(hdmi->readRxMessage(buffer, sizeof buffer), 0);
}

TEST_F(HdmiTest, StatusChecksSendThePortAndGiveTheDriversValue) {
    ASSERT_EQ(hdmi->init(), 0);
    struct Case {
        // Wraps both methods in one signature, so the same steps run for each with its own request
        // number and failure text.
        std::function<int(int, int*)> check;
        unsigned long request;
        const char* failure;
    };
    const Case cases[] = {
            {[this](int port, int* status) { return hdmi->checkConnectStatus(port, status); }, 0x8004430A,
             "get port 2 connected status failed, ret:-1\n"},
            {[this](int port, int* status) { return hdmi->checkHpdStatus(port, status); }, 0x8004431D,
             "get port 2 hpd status failed, ret:-1\n"},
    };
    for (const Case& c : cases) {
        cec->clearCalls();
        cec->answer(c.request, Answer::of<int32_t>(1));
        int status = -5;
        EXPECT_EQ(c.check(2, &status), 0);
        EXPECT_EQ(status, 1);
        const auto ioctls = cec->calls(Call::Ioctl);
        ASSERT_EQ(ioctls.size(), 1u);
        EXPECT_EQ(ioctls[0].request, c.request);
        // One 32-bit argument serves both ways: it carries the port in, here 2 with its low byte
        // first, and the driver's answer out.
        EXPECT_EQ(ioctls[0].bytes, (std::vector<uint8_t>{2, 0, 0, 0})) << "the port goes in the argument";

        cec->answer(c.request, Answer::failure(EIO));
        Capture capture;
        status = -5;
        EXPECT_EQ(c.check(2, &status), -1);
        // A failed request leaves the caller's status alone, so -5 survives; only the return value
        // tells that there is no answer.
        EXPECT_EQ(status, -5);
        EXPECT_TRUE(capture.contains(c.failure)) << c.failure;
        EXPECT_EQ(c.check(2, nullptr), -1);
        EXPECT_TRUE(capture.contains(": pointer cannt be null\n"));
    }
}

TEST_F(HdmiTest, OptionTypesIssueTheirRequests) {
    ASSERT_EQ(hdmi->init(), 0);
    cec->clearCalls();
    for (int type = 0; type <= 6; ++type) hdmi->setOption(type, 7);
    // Seven types are tried but five requests come out, listed in the order of the types, with the
    // value 7 passed on unchanged. Type 6 is one of those without a request and is refused with
    // -1.
    EXPECT_EQ(requests(), (std::vector<std::string>{"0x40044306 value=7", "0x40044307 value=7", "0x40044308 value=7",
                                                    "0x4004430e value=7", "0x40044309 value=7"}));
    EXPECT_EQ(hdmi->setOption(6, 7), -1);

    const unsigned long reads[] = {0x8004431B, 0x80044319, 0x8004431C};
    for (int type = 1; type <= 3; ++type) {
        // Types start at 1 and the table at 0. Type 3 therefore reads through reads[2],
        // 0x8004431C, and must give 103; the different answers would expose swapped requests.
        cec->answer(reads[type - 1], Answer::of<uint32_t>(100 + type));
        uint32_t value = 0;
        EXPECT_EQ(hdmi->getOption(type, &value), 0);
        EXPECT_EQ(value, 100u + type);
    }
    uint32_t value = 0;
    EXPECT_EQ(hdmi->getOption(4, &value), -1);
    EXPECT_EQ(hdmi->getOption(0, &value), -1);
    cec->answer(0x40044307, Answer::failure(EINVAL));
    EXPECT_EQ(hdmi->setOption(2, 1), -1) << "the driver's result";

    cec->answer(0x80024300, Answer::of<uint16_t>(0x1000));
    uint16_t address = 0;
    EXPECT_EQ(hdmi->getPhysicalAddress(&address), 0);
    EXPECT_EQ(address, 0x1000);
}

TEST_F(HdmiTest, HdmiInForwardsToTheAgentAndWithoutItGivesItsOwnValues) {
    server->script(72, 1);
    uint32_t pins = 0;
    EXPECT_EQ(hdmi->QVL_HAL_hdmirx_get_5vpinstatus(&pins), 0);
    EXPECT_EQ(pins, 1u);
    struct Hdcp {
        int32_t server;
        int result;
        bool status;
    };
    // The answer 1 means true, while 2 and 0 mean false, all with result 0. An answer of -1 is
    // passed on as the result and leaves status untouched.
    for (const Hdcp& h : {Hdcp{-1, -1, true}, Hdcp{1, 0, true}, Hdcp{2, 0, false}, Hdcp{0, 0, false}}) {
        server->script(73, h.server);
        bool status = true;
        // The start value is the opposite of the expected one, so a status that was never written
        // can't pass for an answer of 1. For -1 it stays true, which is what proves that it is
        // untouched.
        if (h.server == 1) status = false;
        EXPECT_EQ(hdmi->QVL_HAL_hdmirx_get_hdcpstatus(&status), h.result) << h.server;
        EXPECT_EQ(status, h.status) << h.server;
    }
    server->clearJournal();
    uint8_t edid[256] = {};
    uint32_t length = 256;
    hdmi->setEdidData(static_cast<tv_source_input_e>(5), 1, edid, 2);
    hdmi->getEdidData(static_cast<tv_source_input_e>(5), 1, edid, &length);
    hdmi->getEdidDataVersion(static_cast<tv_source_input_e>(6));
    server->script(66, 9);
    // The answer scripted as 9 doesn't come through: the result is 0.
    EXPECT_EQ(hdmi->setEdidDataVersion(static_cast<tv_source_input_e>(6), 2), 0);
    hdmi_feature_support_type_e support{};
    hdmi->getFeatureSupport(3, &support);
    hdmi->UpdataEdidDataWithPort(1, edid);
    spd_infoframe_st spd{};
    hdmi->getSpdInfo(&spd);
    std::vector<std::string> names;
    for (const auto& entry : journal()) names.push_back(entry.name + "(" + entry.arguments + ")");
    // Stops the test before the fixed indexes below could run past the end. Entries compared with
    // rfind(text, 0) need only start with that text, since the rest of their arguments isn't
    // checked.
    ASSERT_GE(names.size(), 7u);
    // The buffer has 256 bytes, but only the 2 named by the length argument are sent.
    EXPECT_EQ(names[0], "setEdidData(5, 1, [0 0], 2)");
    EXPECT_EQ(names[1].rfind("getEdidData(5, 1", 0), 0u) << names[1];
    EXPECT_EQ(names[2], "getEdidDataVersion(6)");
    EXPECT_EQ(names[3], "setEdidDataVersion(6, 2)");
    EXPECT_EQ(names[4], "getFeatureSupport(3)");
    EXPECT_EQ(names[5].rfind("UpdataEdidDataWithPort(1, ", 0), 0u) << names[5];
    EXPECT_EQ(names[6].rfind("doTransactCmd(0", 0), 0u) << names[6];

    tvhal_agent::HdmiTestPeer::dropAgent(hdmi);
    server->clearJournal();
    pins = 77;
    bool status = true;
    Capture capture;
    EXPECT_EQ(hdmi->QVL_HAL_hdmirx_get_5vpinstatus(&pins), 0);
    // Without the agent the result is 0 and yet nothing was read: 77 is still there. A caller
    // can't take 0 alone as proof of a valid pin state.
    EXPECT_EQ(pins, 77u);
    EXPECT_EQ(hdmi->QVL_HAL_hdmirx_get_hdcpstatus(&status), 0);
    EXPECT_EQ(hdmi->getFeatureSupport(3, &support), 0);
    EXPECT_EQ(hdmi->setEdidData(static_cast<tv_source_input_e>(5), 1, edid, 2), 0);
    EXPECT_EQ(hdmi->getEdidData(static_cast<tv_source_input_e>(5), 1, edid, &length), 0);
    EXPECT_EQ(hdmi->getEdidDataVersion(static_cast<tv_source_input_e>(5)), 0);
    EXPECT_EQ(hdmi->setEdidDataVersion(static_cast<tv_source_input_e>(5), 1), 0);
    // These two report the absent agent with -1, unlike the forwarding calls above, which give 0.
    EXPECT_EQ(hdmi->UpdataEdidDataWithPort(1, edid), -1);
    EXPECT_EQ(hdmi->getSpdInfo(&spd), -1);
    EXPECT_TRUE(capture.contains("UpdataEdidDataWithPort:"));
    EXPECT_TRUE(journal().empty());
}

TEST_F(HdmiTest, AcWakeUpWritesBothVariablesInOrder) {
    // No init() is needed: both variables go through the server and the CEC device isn't involved.
    hdmi->setACWeakupEnable(true);
    EXPECT_EQ(env("ubootenv.var.cec_ac_wakeup"), "1");
    // Enabling writes different values to the two variables, "1" and "9"; disabling writes "0" to
    // both.
    EXPECT_EQ(env("ubootenv.var.ffv_cec_switch"), "9");
    server->clearJournal();
    hdmi->setACWeakupEnable(false);
    EXPECT_EQ(env("ubootenv.var.cec_ac_wakeup"), "0");
    EXPECT_EQ(env("ubootenv.var.ffv_cec_switch"), "0");
    std::vector<std::string> writes;
    for (const auto& entry : journal()) writes.push_back(entry.name + "(" + entry.arguments + ")");
    EXPECT_EQ(writes, (std::vector<std::string>{"writeEnv(\"ubootenv.var.cec_ac_wakeup\", \"0\")",
                                                "writeEnv(\"ubootenv.var.ffv_cec_switch\", \"0\")"}));
}

TEST_F(HdmiTest, TheConstantOperationsGiveZeroAndSendNothing) {
    // The device is opened first, so that the lack of requests below is due to the operations
    // themselves and not to a closed descriptor.
    ASSERT_EQ(hdmi->init(), 0);
    cec->clearCalls();
    server->clearJournal();
    char text[4] = "k";
    uint8_t bytes[4] = {};
    EXPECT_EQ(hdmi->setShortAudioDescriptor(bytes, 4), 0);
    EXPECT_EQ(hdmi->setArcTypeInEdid(1), 0);
    EXPECT_EQ(hdmi->writeEdidData(text, 1), 0);
    EXPECT_EQ(hdmi->writeHdcp22Key(text, 1), 0);
    EXPECT_EQ(hdmi->writeHdcp14Key(text, 1), 0);
    EXPECT_EQ(hdmi->writeHdcp14KeyPath(text, 1), 0);
    EXPECT_EQ(hdmi->writeHdcp22KeyPath(text, 1), 0);
    EXPECT_EQ(hdmi->isHdcp14KeyExist(), 0);
    EXPECT_EQ(hdmi->isHdcp22KeyExist(), 0);
    EXPECT_EQ(hdmi->readHdcp14KeyStatus(), 0);
    EXPECT_EQ(hdmi->readHdcp22KeyStatus(), 0);
    hdmi->setCecStatus(1);
    hdmi->setArcForJblAmp();
    hdmi->setHDMITxResolution(3);
    Capture capture;
    hdmi->setDeviceConnectionState(true);
    // This call leaves a log line as its one visible effect; the flag true is printed as 1.
    EXPECT_TRUE(capture.contains("setDeviceConnectionState, is_connect = 1"));
    EXPECT_TRUE(cec->calls().empty());
    EXPECT_TRUE(journal().empty());
}

}  // namespace
}  // namespace tvhal_agent_test
