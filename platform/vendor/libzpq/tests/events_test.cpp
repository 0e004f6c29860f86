// The stand-in delivers events to the entry points registered for them, from its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "TvDDCManager.h"
#include "TvDisplayManager.h"
#include "TvPqManager.h"
#include "zpq/control.h"

namespace {

// Registers entry points through the managers, injects events and checks what arrived, on which
// thread and with which bytes. Every entry point files its delivery in the list of its source,
// under one mutex. Delivery happens on another thread, so a test calls `drainEvents` before it
// looks at the lists, and takes the mutex only afterwards: an entry point needs that mutex to
// finish.
struct Delivery {
    int windowId;
    int kind;
    std::vector<uint8_t> payload;
    bool nullData;
    std::thread::id thread;
};

std::mutex gMutex;
std::vector<Delivery> gDisplay, gPq, gDdc;

// Copies the payload so it can be compared later, and notes null separately, since a null pointer
// and an empty payload would both give an empty vector.
void remember(std::vector<Delivery>& into, int windowId, int kind, void* data, int length) {
    std::lock_guard<std::mutex> lock(gMutex);
    auto* bytes = static_cast<uint8_t*>(data);
    into.push_back({windowId, kind,
                    bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>(),
                    data == nullptr, std::this_thread::get_id()});
}
// Entry points are plain function pointers and can't capture a list, hence one small function per
// source.
void onDisplay(int w, int k, void* d, int n) { remember(gDisplay, w, k, d, n); }
void onPq(int w, int k, void* d, int n) { remember(gPq, w, k, d, n); }
void onDdc(int w, int k, void* d, int n) { remember(gDdc, w, k, d, n); }

class ZpqEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before the mutex is taken, so no library code executes while the test holds it.
        zpq::control::reset();
        std::lock_guard<std::mutex> lock(gMutex);
        gDisplay.clear();
        gPq.clear();
        gDdc.clear();
    }
    void TearDown() override { zpq::control::reset(); }
};

using zpq::control::Source;

TEST_F(ZpqEvents, DeliveredToTheEntryPointsOfTheirKindOnTheLibrarysThread) {
    TvDisplayManager::getInstance()->addCallback(ZPQSDK_CALLBACK_EVENT_DISPLAY, onDisplay);
    TvPqManager::GetInstance()->addCallBack(ZPQSDK_CALLBACK_EVENT_PQ, onPq);
    TvPqManager::GetInstance()->addCallBack(ZPQSDK_CALLBACK_EVENT_HDR, onPq);
    zpq::control::injectWords(Source::Display, 1, 3, {5, 0, 0x01020304});
    zpq::control::injectWords(Source::Display, 1, 2, {5});
    // Raw bytes arrive in the order given, whereas `injectWords` above spreads 0x01020304 into
    // 4,3,2,1.
    zpq::control::injectEvent(Source::Pq, 0, 2, {0x34, 0x12});
    zpq::control::injectEvent(Source::Pq, 0, 5, {1});
    ASSERT_TRUE(zpq::control::drainEvents());

    std::lock_guard<std::mutex> lock(gMutex);
    ASSERT_EQ(gDisplay.size(), 1u) << "no entry point is registered for display kind 2";
    EXPECT_EQ(gDisplay[0].windowId, 1);
    EXPECT_EQ(gDisplay[0].kind, 3);
    EXPECT_EQ(gDisplay[0].payload,
              (std::vector<uint8_t>{5, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1}));
    EXPECT_NE(gDisplay[0].thread, std::this_thread::get_id());
    // Two PQ events went in, but only kind 2 has an entry point; kind 5 matches neither
    // registration.
    ASSERT_EQ(gPq.size(), 1u);
    EXPECT_EQ(gPq[0].kind, 2);
    EXPECT_EQ(gPq[0].payload, (std::vector<uint8_t>{0x34, 0x12}));
}

TEST_F(ZpqEvents, DdcEventsOfEveryKindReachEveryDdcEntryOnce) {
    TvDDCManager::GetInstance()->addCallback(onDdc);
    // The second registration of the same function must not lead to a second delivery, although
    // both calls are recorded.
    TvDDCManager::GetInstance()->addCallback(onDdc);
    zpq::control::injectEvent(Source::Ddc, 0, 7, {});
    ASSERT_TRUE(zpq::control::drainEvents());
    std::lock_guard<std::mutex> lock(gMutex);
    ASSERT_EQ(gDdc.size(), 1u);
    EXPECT_EQ(gDdc[0].kind, 7);
    EXPECT_TRUE(gDdc[0].nullData) << "an empty payload is handed over as null";
    EXPECT_EQ(zpq::control::callsStartingWith("TvDDCManager::addCallback").size(), 2u);
}

// Atomic because it is raised on the library's thread and read on the test's.
std::atomic<int> gNested{0};
// Calls a setter and registers another entry point in the middle of a delivery. This would hang if
// the library held a non-recursive lock that these calls need.
void callsBackIntoTheLibrary(int, int, void*, int) {
    TvPqManager::GetInstance()->setHue(0, ZPQSDK_VIDEO_APPLY_CURRENT, 1, ZPQSDK_ACT_APPLY);
    TvPqManager::GetInstance()->addCallBack(ZPQSDK_CALLBACK_EVENT_SOURCE, onPq);
    ++gNested;
}

TEST_F(ZpqEvents, AnEntryPointMayCallTheLibraryWhileItRuns) {
    gNested = 0;
    TvPqManager::GetInstance()->addCallBack(ZPQSDK_CALLBACK_EVENT_PQ, callsBackIntoTheLibrary);
    zpq::control::injectEvent(Source::Pq, 0, 0, {1, 0, 0, 0});
    // The second event shows that delivery goes on after the first one changed the registrations.
    zpq::control::injectEvent(Source::Pq, 0, 0, {2, 0, 0, 0});
    ASSERT_TRUE(zpq::control::drainEvents());
    EXPECT_EQ(gNested.load(), 2);
}

TEST_F(ZpqEvents, AFailedRegistrationRegistersNothing) {
    // Scripted by method name, so the failure applies whatever kind is registered. As an int it
    // reads as -1.
    zpq::control::scriptFailure("TvPqManager::addCallBack");
    zpq::control::scriptFailure("TvDDCManager::addCallback");
    EXPECT_EQ(TvPqManager::GetInstance()->addCallBack(ZPQSDK_CALLBACK_EVENT_PQ, onPq), -1);
    EXPECT_EQ(TvDDCManager::GetInstance()->addCallback(onDdc), -1);
    zpq::control::injectEvent(Source::Pq, 0, 0, {1});
    zpq::control::injectEvent(Source::Ddc, 0, 0, {1});
    // Without waiting here, the empty lists below could just mean that the events had not been
    // delivered yet.
    ASSERT_TRUE(zpq::control::drainEvents());
    std::lock_guard<std::mutex> lock(gMutex);
    EXPECT_TRUE(gPq.empty());
    EXPECT_TRUE(gDdc.empty());
}

TEST_F(ZpqEvents, ANullEntryPointIsRefused) {
    // No script is set at this point, so the -1 is the library's own answer, equal to that of a
    // scripted failure.
    EXPECT_EQ(TvPqManager::GetInstance()->addCallBack(ZPQSDK_CALLBACK_EVENT_PQ, nullptr), -1);
}

}  // namespace
