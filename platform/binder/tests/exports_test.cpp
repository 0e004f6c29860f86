// The export table's accounting, by the orders in which a process may read its peers' streams.
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <tvhost/ipc/status.h>

#include "exports.h"
#include "ipc_test_protocol.h"

using namespace tvhost::ipc;

namespace {

// One call on the export table, together with what the table must look like right after it.
struct Step {
    // HandOn, AllRead: from the first holder (as a process id) to `holder`.
    enum Kind { Export, Credit, Release, Announce, Arrive, Died, Finished, HandOn, Confirm, AllRead } kind;
    // Either 0 or 1, as the test sets up two holders.
    int holder;        // index into the case's holders
    // Kinds that use neither a count nor a token leave this at 0.
    int64_t count;     // Credit, Release; the token for Announce, Arrive, HandOn and Confirm
    bool exported;     // the node is still in the table after the step
};

struct Case {
    const char* what;
    std::vector<Step> steps;
};

// Each case starts with an export to holder 0 and ends with the node gone. In the third case, the
// export gives the holder one reference and Announce 7 adds a hold for the call on its way. The
// release takes the reference away, yet the node stays for the call, and only Arrive 7 lets it go.
// Announce and Arrive with the same token cancel out in either order, as the first two cases show.
const Case kCases[] = {
    {"oneway call to a node held once, its Acquire read before the call",
     {{Step::Export, 0, 0, true},
      {Step::Announce, 0, 7, true},
      {Step::Arrive, 0, 7, true},
      {Step::Release, 0, 1, false}}},
    {"oneway call to a node held once, the call read before its Acquire",
     {{Step::Export, 0, 0, true},
      {Step::Arrive, 0, 7, true},
      {Step::Announce, 0, 7, true},
      {Step::Release, 0, 1, false}}},
    {"holder lets go right after a oneway call, its release read before the call",
     {{Step::Export, 0, 0, true},
      {Step::Announce, 0, 7, true},
      {Step::Release, 0, 1, true},
      {Step::Arrive, 0, 7, false}}},
    {"handed on to a third process whose release is read before the credit",
     {{Step::Export, 0, 0, true},
      {Step::Release, 1, 1, true},
      {Step::Credit, 1, 1, true},
      {Step::Release, 0, 1, false}}},
    {"handed on, then the one who handed it on lets go",
     {{Step::Export, 0, 0, true},
      {Step::Credit, 1, 1, true},
      {Step::Release, 0, 1, true},
      {Step::Release, 1, 1, false}}},
    {"handed on, then the one who handed it on dies",
     {{Step::Export, 0, 0, true},
      {Step::Credit, 1, 1, true},
      {Step::Died, 0, 0, true},
      {Step::Release, 1, 1, false}}},
    {"a credit for a holder that has died counts for nothing",
     {{Step::Export, 0, 0, true},
      {Step::Died, 1, 0, true},
      {Step::Credit, 1, 1, true},
      {Step::Release, 0, 1, false}}},
    {"a holder that dies with a call on its way: the call still finds its node",
     {{Step::Export, 0, 0, true},
      {Step::Announce, 0, 7, true},
      {Step::Died, 0, 0, true},
      {Step::Arrive, 0, 7, false}}},
    {"a holder that dies with a call on its way that never comes",
     {{Step::Export, 0, 0, true},
      {Step::Announce, 0, 7, true},
      {Step::Died, 0, 0, true},
      {Step::Announce, 0, 8, true},
      {Step::Finished, 0, 0, false}}},
    {"a dead holder's own release does not count, a call it made still does",
     {{Step::Export, 0, 0, true},
      {Step::Export, 1, 0, true},
      {Step::Announce, 0, 7, true},
      {Step::Died, 0, 0, true},
      {Step::Release, 0, 2, true},
      {Step::Release, 1, 1, true},
      {Step::Arrive, 0, 7, false}}},
    {"handed on by a process that dies before its message goes out",
     {{Step::Export, 0, 0, true},
      {Step::HandOn, 1, 9, true},
      {Step::Died, 0, 0, true},
      {Step::AllRead, 1, 0, false}}},
    {"handed on and confirmed: the new holder keeps it after the sender's death",
     {{Step::Export, 0, 0, true},
      {Step::HandOn, 1, 9, true},
      {Step::Confirm, 1, 9, true},
      {Step::Died, 0, 0, true},
      {Step::AllRead, 1, 0, true},
      {Step::Release, 1, 1, false}}},
    {"handed on, its confirmation read before the credit",
     {{Step::Export, 0, 0, true},
      {Step::Confirm, 1, 9, true},
      {Step::HandOn, 1, 9, true},
      {Step::AllRead, 1, 0, true},
      {Step::Release, 0, 1, true},
      {Step::Release, 1, 1, false}}},
    {"one holder letting go of more than it has leaves another's reference",
     {{Step::Export, 0, 0, true},
      {Step::Export, 1, 0, true},
      {Step::Release, 0, 5, true},
      {Step::Release, 1, 1, false}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class ExportsOrder : public ::testing::TestWithParam<Case> {};

// Plays the steps of one case against a fresh table and checks after every step, so a node dropped
// too early is caught as well as one kept too long.
TEST_P(ExportsOrder, NodeStaysWhileHeldAndGoesOnceNobodyHoldsIt) {
    const Case& c = GetParam();
    Exports exports;
    ipctest::FunctionNode node([](uint32_t, Message&, Message*) { return kOk; });
    Holder holders[2];
    holders[0].endpoint = "first";
    holders[1].endpoint = "second";
    // The first holder seen as a process: the endpoint has to match holders[0] for Died on that
    // holder to concern what was handed on from here.
    const ProcessId from{"first", 1};
    uint64_t id = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        Holder& holder = holders[step.holder];
        switch (step.kind) {
            case Step::Export: {
                uint64_t exported = exports.exportFor(&node, holder);
                // 0 means that nothing has been exported yet. Exporting the same node to a second
                // holder must give the id it already has.
                if (id == 0) id = exported;
                EXPECT_EQ(id, exported);
                break;
            }
            case Step::Credit: exports.credit(id, holder, step.count); break;
            case Step::Release: exports.release(id, holder, step.count); break;
            case Step::Announce: exports.transitAnnounced(id, holder, step.count); break;
            case Step::Arrive: exports.transitArrived(id, holder, step.count); break;
            case Step::Died: exports.holderDied(holder); break;
            case Step::Finished: exports.holderFinished(holder); break;
            case Step::HandOn: exports.handedOn(id, holder, from, step.count); break;
            case Step::Confirm: exports.confirmed(holder, step.count); break;
            case Step::AllRead: exports.allReadFrom(holder, from); break;
        }
        EXPECT_EQ(step.exported, static_cast<bool>(exports.lookup(id))) << c.what << ", step " << i;
    }
    // An empty table is not enough: the pins must be back at 0 too, or the table would still be
    // keeping the node alive.
    EXPECT_EQ(0u, exports.size());
    EXPECT_EQ(0, node.pins);
}

// Makes every row of kCases a test of its own, so one failing order does not hide the others.
INSTANTIATE_TEST_SUITE_P(Accounting, ExportsOrder, ::testing::ValuesIn(kCases));

// The Acquire of a oneway call and the call itself are read by two threads at once; whichever
// comes first, the only holder's reference stays counted throughout.
TEST(Exports, SoleHoldersReferenceSurvivesItsCallsAcquireAndArrivalRacing) {
    // Two threads go through the same tokens nearly in step, so that for each token either the
    // announcement or the arrival may come first.
    Exports exports;
    ipctest::FunctionNode node([](uint32_t, Message&, Message*) { return kOk; });
    Holder holder;
    holder.endpoint = "holder";
    const uint64_t id = exports.exportFor(&node, holder);
    constexpr uint64_t kCalls = 20000;
    std::atomic<uint64_t> announced{0};
    std::atomic<uint64_t> arrived{0};
    std::thread monitor([&] {
        for (uint64_t token = 1; token <= kCalls; ++token) {
            // Lets this side start a token once the other has finished the one before. Token 5
            // waits for arrived to reach 4, and token 1 starts at once.
            while (arrived.load() + 1 < token) {
            }
            exports.transitAnnounced(id, holder, token);
            announced.store(token);
        }
    });
    uint64_t lost = 0;
    for (uint64_t token = 1; token <= kCalls; ++token) {
        // The mirror image of the wait in the monitor thread: neither side gets more than one
        // token ahead, so both work on the same token together.
        while (announced.load() + 1 < token) {
        }
        exports.transitArrived(id, holder, token);
        // The reference from exportFor is still held, so the node must be found whichever side
        // came first. Misses are counted and judged after the join, since leaving the test early
        // would destroy a running thread.
        if (!exports.lookup(id)) ++lost;
        arrived.store(token);
    }
    monitor.join();
    EXPECT_EQ(0u, lost);
    ASSERT_TRUE(static_cast<bool>(exports.lookup(id)));
    // With all the pairs cancelled out, only the exported reference is left, so letting go of one
    // must empty the table. A hold left over from any token would show here.
    exports.release(id, holder, 1);
    EXPECT_EQ(0u, exports.size());
}

}  // namespace
