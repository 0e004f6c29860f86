// Picture-quality service client of the libzutils stand-in.
#include <zutils/zos_pq.h>
#include <zutils/zutils_sim.h>

#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace pq = zutils_sim::pq;

// Drives the picture-quality client from both sides: through the zos_pq_ calls a program makes,
// and through the pq controls that post events, script answers and count calls. The fixture
// registers one callback, which stores each event with its payload and thread in gSeen; gSeenLock
// guards the list because the callback runs on the service's thread. Tests post events, call
// waitIdle so that the deliveries are done, and then check a snapshot of the list.
struct Seen {
    int32_t event;
    std::vector<uint8_t> payload;
    std::thread::id thread;
    uint8_t property = 0;
    int32_t getResult = 0;
};

std::mutex gSeenLock;
std::vector<Seen> gSeen;

// Returns a copy, so a test can walk the events without holding the lock the callback needs.
std::vector<Seen> seen() {
    std::lock_guard<std::mutex> guard(gSeenLock);
    return gSeen;
}

// Event 7 calls back into the service from inside the callback.
void record(int32_t event, void *payload, uint32_t length, void *user) {
    Seen s{event, {}, std::this_thread::get_id()};
    const auto *bytes = static_cast<const uint8_t *>(payload);
    // The bytes are copied so the record does not depend on the pointer after the callback
    // returns. A null payload is stored as an empty one.
    if (bytes != nullptr) s.payload.assign(bytes, bytes + length);
    // The service is called before gSeenLock is taken, so the test's lock is never held across
    // those calls.
    if (event == 7) {
        s.getResult = zos_pq_get_property(0, &s.property, 1);
        uint32_t backlight = 60;
        zos_pq_set_property(0, &backlight, sizeof(backlight));
    }
    std::lock_guard<std::mutex> guard(gSeenLock);
    gSeen.push_back(s);
}

class ZosPq : public ::testing::Test {
protected:
    void SetUp() override {
        // The service is reset before the list is cleared, so events recorded up to then go as
        // well, and the callback is registered last.
        pq::reset();
        {
            std::lock_guard<std::mutex> guard(gSeenLock);
            gSeen.clear();
        }
        ASSERT_EQ(zos_pq_add_callback(record, nullptr), 0);
    }
    void TearDown() override { pq::reset(); }
};

TEST_F(ZosPq, EventsArriveInOrderOnOneServiceThread) {
    // Two event ids are mixed, and the payload carries the index, so the order is checked across
    // ids and not just within one.
    for (int i = 0; i < 50; ++i) pq::postEvent(i % 5 == 0 ? 1 : 2, {static_cast<uint8_t>(i)});
    ASSERT_TRUE(pq::waitIdle());
    auto events = seen();
    ASSERT_EQ(events.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(events[i].payload, std::vector<uint8_t>{static_cast<uint8_t>(i)});
        EXPECT_EQ(events[i].thread, events[0].thread);
    }
    EXPECT_NE(events[0].thread, std::this_thread::get_id());
}

TEST_F(ZosPq, CallbackMayCallTheServiceAndWritesAreRecorded) {
    pq::scriptGet(0, 0, {1});
    pq::postEvent(7);
    ASSERT_TRUE(pq::waitIdle());
    auto events = seen();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].getResult, 0);
    EXPECT_EQ(events[0].property, 1);
    auto writes = pq::writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].id, 0);
    // The 32-bit value 60 as its bytes in memory, lowest first.
    EXPECT_EQ(writes[0].data, (std::vector<uint8_t>{60, 0, 0, 0}));
}

TEST_F(ZosPq, UnscriptedGetFailsAndSetResultIsScripted) {
    uint8_t out = 9;
    // No answer is scripted for id 3: the call fails and leaves out at 9, yet it still counts as a
    // get.
    EXPECT_NE(zos_pq_get_property(3, &out, 1), 0);
    EXPECT_EQ(out, 9);
    EXPECT_EQ(pq::gets(3), 1);
    EXPECT_EQ(pq::gets(2), 0);
    pq::setSetResult(-5);
    EXPECT_EQ(zos_pq_set_property(14, &out, 1), -5);
}

TEST_F(ZosPq, AlivePingIsAnsweredUnlessDeaf) {
    EXPECT_EQ(zos_pq_set_property(4, nullptr, 0), 0);
    ASSERT_TRUE(pq::waitIdle());
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].event, 33);
    EXPECT_EQ(seen()[0].payload, (std::vector<uint8_t>{1, 0, 0, 0})) << "the answer is no NULL payload";

    // The write is still accepted and recorded, which makes two, but no second event follows.
    pq::setDeaf(true);
    EXPECT_EQ(zos_pq_set_property(4, nullptr, 0), 0);
    ASSERT_TRUE(pq::waitIdle());
    EXPECT_EQ(seen().size(), 1u);
    EXPECT_EQ(pq::writes().size(), 2u);
}

TEST_F(ZosPq, SetListenerSeesEveryWriteOnTheCallersThread) {
    // Plain vectors without a lock are enough because the listener runs on the thread that makes
    // the write, here the test's own.
    std::vector<pq::PropertyWrite> heard;
    std::vector<std::thread::id> threads;
    pq::setSetListener([&](const pq::PropertyWrite &w) {
        heard.push_back(w);
        threads.push_back(std::this_thread::get_id());
    });
    uint32_t backlight = 60;
    zos_pq_set_property(0, &backlight, sizeof(backlight));
    zos_pq_set_property(4, nullptr, 0);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].id, 0);
    EXPECT_EQ(heard[0].data, (std::vector<uint8_t>{60, 0, 0, 0}));
    EXPECT_EQ(heard[1].id, 4);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    // The listener holds references to the two local vectors, so it is removed before they go out
    // of scope.
    pq::setSetListener(nullptr);
    zos_pq_set_property(0, &backlight, sizeof(backlight));
    EXPECT_EQ(heard.size(), 2u);
    // The write to id 4 is answered by an event, and waiting lets that delivery finish within this
    // test.
    ASSERT_TRUE(pq::waitIdle());
}

TEST_F(ZosPq, HeldGetBlocksUntilReleased) {
    // The first two bytes hold the value lowest first: 0x08 + 0x02 * 256 = 520.
    pq::scriptGet(2, 0, {0x08, 0x02, 0, 0});
    pq::holdGets(2, true);
    std::atomic<int32_t> result{-9};
    uint16_t adc = 0;
    std::thread reader([&] {
        uint8_t raw[4] = {};
        result = zos_pq_get_property(2, raw, sizeof(raw));
        adc = static_cast<uint16_t>(raw[0] | raw[1] << 8);
    });
    // Once the get is counted as held, a result still at -9 shows that it blocks and not that the
    // thread is late.
    ASSERT_TRUE(tvhost::testing::waitFor([] { return pq::heldGets(2) == 1; }));
    EXPECT_EQ(result.load(), -9);
    uint8_t other = 0;
    EXPECT_NE(zos_pq_get_property(3, &other, 1), 0) << "other ids are not held";
    pq::holdGets(2, false);
    // adc is a plain variable written by the reader, so it may be read only after the join.
    reader.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(adc, 520);
    EXPECT_EQ(pq::heldGets(2), 0);
}

TEST_F(ZosPq, RegistrationFailuresAndRestart) {
    pq::dropCallbacks();
    pq::postEvent(1);
    ASSERT_TRUE(pq::waitIdle());
    EXPECT_TRUE(seen().empty()) << "a restarted service forgot the callback";
    pq::failRegistrations(2);
    EXPECT_NE(zos_pq_add_callback(record, nullptr), 0);
    EXPECT_NE(zos_pq_add_callback(record, nullptr), 0);
    EXPECT_EQ(zos_pq_add_callback(record, nullptr), 0);
    // The fixture's registration and the one that succeeded above; the two failed ones are not
    // counted.
    EXPECT_EQ(pq::registrations(), 2);
    EXPECT_NE(zos_pq_add_callback(nullptr, nullptr), 0);
    // Registered again while registered: still one delivery per event.
    EXPECT_EQ(zos_pq_add_callback(record, nullptr), 0);
    pq::postEvent(1);
    ASSERT_TRUE(pq::waitIdle());
    EXPECT_EQ(seen().size(), 1u);
    // Only its address matters, as a user word other than null. The next event then arrives once
    // for each registration, which takes the total from 1 to 3.
    int other = 0;
    EXPECT_EQ(zos_pq_add_callback(record, &other), 0);
    pq::postEvent(1);
    ASSERT_TRUE(pq::waitIdle());
    EXPECT_EQ(seen().size(), 3u) << "another user word is another registration";
}

}  // namespace
