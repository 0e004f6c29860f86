// The server frame and its client lists in one process, over the libzpq stand-in: start-up order,
// the ready flag, event decoding and fan-out, list semantics and the constant options.
#include <gtest/gtest.h>

#include <log/log_capture.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include <ztv/describe.h>

#include "TvDisplayManagerServer.h"
#include "TvPqManager.h"
#include "zpq/control.h"

namespace {

using namespace ::aidl::com::zep::tv::display;
using namespace ::aidl::com::zep::tv::pq;
using ::ndk::ScopedAStatus;
using ::ztv::g_display_server;
using ::ztv::TvDisplayManagerServer;

// An event as a client saw it, with parameters reduced to two numbers so that both client kinds
// share one log.
struct Event {
    int32_t windowID, eventType, param1, param2;
};

// Events a client received, from whichever thread delivered them.
class EventLog {
public:
    // Delivery may come from the library's thread while the test thread reads, so both sides take
    // the lock.
    void add(const Event& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    // Returns a copy made under the lock; the caller can walk it while further events arrive.
    std::vector<Event> all() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    // Guarded by mutex_ and kept in order of arrival.
    std::vector<Event> events_;
};

class DisplayClient : public BnTvDisplayCB {
public:
    ScopedAStatus notify(int32_t w, int32_t t, int32_t p1, int32_t p2, const std::string& message,
                         bool* handled) override {
        log.add({w, t, p1, p2});
        *handled = true;
        return ScopedAStatus::ok();
    }
    std::vector<Event> received() { return log.all(); }
    EventLog log;
};

class PqClient : public BnTvPqCallback {
public:
    ScopedAStatus onEvent(int32_t w, int32_t t, const TvPqCallbackParameter& p,
                          bool* handled) override {
        // The log has room for two parameters, so the second and third are added: 0 and 0 are
        // logged as 0.
        log.add({w, t, p.param1, p.param2 + p.param3});
        // Calls back into the server on the delivering thread, while the fan-out that led here is
        // still running. It would hang if the fan-out held a non-recursive lock that the removal
        // also needs.
        if (removeItselfOnEvent) {
            bool removed = false;
            g_display_server->removeCallback(ref<ITvPqCallback>(), &removed);
            // removeCallback needs a plain bool to write to; the atomic then carries the answer to
            // the test thread.
            removedInside = removed;
        }
        *handled = true;
        return ScopedAStatus::ok();
    }
    std::vector<Event> received() { return log.all(); }
    EventLog log;
    // Set it before registering the client, because the delivering thread reads it without a lock.
    bool removeItselfOnEvent = false;
    std::atomic<bool> removedInside{false};
};

class Server : public ::testing::Test {
protected:
    // Each test starts from a reset library and a new server. The server is made before
    // initDisplayCallback registers the library callbacks, so an event that follows has a server
    // to go to.
    void SetUp() override {
        zpq::control::reset();
        g_display_server = ::ndk::SharedRefBase::make<TvDisplayManagerServer>();
        TvDisplayManagerServer::initDisplayCallback();
    }
    void TearDown() override {
        // Pending events are finished while the server still exists; dropping the global first
        // could leave a late event without one.
        zpq::control::drainEvents();
        zpq::control::reset();
        g_display_server.reset();
    }
    // Builds the 92-byte record that display events carry: the sub-event at offset 0, the main
    // value at offset 8 and zeros elsewhere. displayRecord(8, 42) stores 8 and 42 there in the
    // machine's byte order.
    static std::vector<uint8_t> displayRecord(int32_t subEvent, int32_t mainValue) {
        std::vector<uint8_t> record(92, 0);
        std::memcpy(&record[0], &subEvent, 4);
        std::memcpy(&record[8], &mainValue, 4);
        return record;
    }
    // As a fixture member it exists before SetUp runs, so it also holds the lines written while
    // the server is constructed.
    tvhost::log::Capture log;
};

TEST_F(Server, StartsTheLibraryInOrderAndBecomesReady) {
    // SetUp has already started the library once. Clearing the recorded calls and the flag makes
    // sure that the checks below see the second start alone.
    zpq::control::reset();
    ::ztv::m_display_init_callback_flag = false;
    TvDisplayManagerServer::initDisplayCallback();
    EXPECT_TRUE(::ztv::m_display_init_callback_flag.load());
    // The whole list is compared, so an additional call, a missing one or a changed order fails
    // the test.
    EXPECT_EQ(zpq::control::calls(),
              (std::vector<std::string>{"TvDisplayManager::init()", "TvDisplayManager::addCallback(3)",
                                        "zos_pq_init()", "TvPqManager::addCallBack(0)",
                                        "TvPqManager::addCallBack(2)"}));
    EXPECT_TRUE(log.contains("enter initDisplayCallback"));
    EXPECT_TRUE(log.contains("exit initDisplayCallback"));
}

TEST_F(Server, ConstructionInitialisesTheFiveListsInOrder) {
    std::vector<std::string> inits;
    for (const auto& line : log.lines()) {
        const std::string& t = line.text;
        // The suffix is five characters long. The size test comes first because the unsigned
        // subtraction would wrap around on a shorter line. Of a line such as "mute_constant_list
        // init", the first word is kept.
        if (t.size() > 5 && t.compare(t.size() - 5, 5, " init") == 0) {
            inits.push_back(t.substr(0, t.find(' ')));
        }
    }
    EXPECT_EQ(inits, (std::vector<std::string>{"pq_callback_list", "display_callback_list",
                                               "ddc_callback_list", "backlight_constant_list",
                                               "mute_constant_list"}));
    EXPECT_TRUE(log.contains("display_init success"));
}

// Clients are registered on all three lists before the flag is cleared, so an empty list cannot be
// the reason that nothing arrives.
TEST_F(Server, EventsBeforeTheReadyFlagReachNoClient) {
    auto display = ::ndk::SharedRefBase::make<DisplayClient>();
    auto pq = ::ndk::SharedRefBase::make<PqClient>();
    bool ok = false;
    // addDDCCallback answers with an integer rather than a bool; the value does not matter here.
    int32_t unused = 0;
    g_display_server->setCallback(display, &ok);
    g_display_server->addCallback(pq, &ok);
    g_display_server->addDDCCallback(pq, &unused);
    ::ztv::m_display_init_callback_flag = false;
    std::vector<uint8_t> record = displayRecord(0, 5);
    ::ztv::executeDisplayCallbackS(0, 3, record.data(), int(record.size()));
    ::ztv::executePqCallbackS(0, 0, record.data(), 4);
    ::ztv::executeDDCCallbackS(0, 0, record.data(), 4);
    ::ztv::m_display_init_callback_flag = true;
    // The entry functions were called directly on this thread, so there is no queue to drain
    // before looking.
    EXPECT_TRUE(display->received().empty());
    EXPECT_TRUE(pq->received().empty());
    EXPECT_TRUE(log.contains("m_display_init_callback_flag=0"));
    EXPECT_TRUE(log.contains("eventType is error or init flag is false\xEF\xBC\x8Cplease check!!!"));
    EXPECT_TRUE(log.contains("pq callback initflag is false,return!!!"));
    EXPECT_TRUE(log.contains("ddc callback initflag is false,return!!!"));
}

TEST_F(Server, DisplayEventsFromTheLibraryThreadReachDisplayClients) {
    auto display = ::ndk::SharedRefBase::make<DisplayClient>();
    bool ok = false;
    g_display_server->setCallback(display, &ok);
    ASSERT_TRUE(ok);
    std::vector<uint8_t> record = displayRecord(8, 42);
    int32_t first = 77;
    // For sub-event 8 the first parameter comes from offset 32 and the main value moves to the
    // second: 77 and 42 are expected below. Sub-event 3, in a later test, delivers its main value
    // as the first parameter instead.
    std::memcpy(&record[32], &first, 4);
    zpq::control::injectEvent(zpq::control::Source::Display, 1, 3, record);
    zpq::control::injectEvent(zpq::control::Source::Display, 1, 3, displayRecord(24, 1));
    // Injected events are delivered on another thread, so the log is read only after the queue has
    // drained. Both events are through by then, which makes a count of one meaningful.
    ASSERT_TRUE(zpq::control::drainEvents());
    std::vector<Event> events = display->received();
    ASSERT_EQ(events.size(), 1u) << "sub-event 24 is dropped";
    EXPECT_EQ(events[0].windowID, 1);
    EXPECT_EQ(events[0].eventType, 8);
    EXPECT_EQ(events[0].param1, 77);
    EXPECT_EQ(events[0].param2, 42);
}

// The record is well formed and the flag is set; only the event type, 2 instead of 3, keeps it
// from the client.
TEST_F(Server, DisplayEventsOfAnotherKindAreDropped) {
    auto display = ::ndk::SharedRefBase::make<DisplayClient>();
    bool ok = false;
    g_display_server->setCallback(display, &ok);
    std::vector<uint8_t> record = displayRecord(0, 1);
    ::ztv::executeDisplayCallbackS(0, 2, record.data(), int(record.size()));
    EXPECT_TRUE(display->received().empty());
    EXPECT_TRUE(log.contains("eventType is error"));
}

TEST_F(Server, AnOverLongDisplayEventIsClampedToTheRecord) {
    auto display = ::ndk::SharedRefBase::make<DisplayClient>();
    bool ok = false;
    g_display_server->setCallback(display, &ok);
    std::vector<uint8_t> record = displayRecord(3, 9);
    // The length claims far more than the buffer holds; only 92 bytes may be read.
    ::ztv::executeDisplayCallbackS(0, 3, record.data(), 1 << 24);
    ::ztv::executeDisplayCallbackS(0, 3, nullptr, 92);
    std::vector<Event> events = display->received();
    ASSERT_EQ(events.size(), 2u);
    // The main value 9 is still decoded although the claimed length, 16777216, is far beyond the
    // 92 bytes of the record.
    EXPECT_EQ(events[0].param1, 9);
    EXPECT_EQ(events[1].eventType, 0) << "a null payload is an empty record";
}

// The second argument selects the kind: the PQ path turns 0, 2 and 5 into 0, 1 and 2, while the
// DDC path hands 7 on unchanged.
TEST_F(Server, PqAndDdcEventsCarryTheMappedKindAndTheValue) {
    auto pq = ::ndk::SharedRefBase::make<PqClient>();
    auto ddc = ::ndk::SharedRefBase::make<PqClient>();
    bool ok = false;
    int32_t unused = 0;
    g_display_server->addCallback(pq, &ok);
    g_display_server->addDDCCallback(ddc, &unused);
    // Read as little-endian, the first two bytes are 0x1234, or 4660. The 0x99 bytes behind them
    // would show up in the value if more than the given length were read. With an excessive length
    // the first four bytes count, giving 0x99991234, which is negative as an int32_t.
    const uint8_t value[] = {0x34, 0x12, 0x99, 0x99, 0x99};
    ::ztv::executePqCallbackS(2, 0, const_cast<uint8_t*>(value), 2);
    ::ztv::executePqCallbackS(2, 2, const_cast<uint8_t*>(value), 2);
    ::ztv::executePqCallbackS(2, 5, const_cast<uint8_t*>(value), 1 << 20);
    ::ztv::executeDDCCallbackS(3, 7, const_cast<uint8_t*>(value), 2);
    std::vector<Event> events = pq->received();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].eventType, 0);
    EXPECT_EQ(events[1].eventType, 1);
    EXPECT_EQ(events[2].eventType, 2);
    EXPECT_EQ(events[0].param1, 4660);
    EXPECT_EQ(events[2].param1, int32_t(0x99991234)) << "four bytes at most";
    EXPECT_EQ(events[0].param2, 0) << "param2 and param3 are 0";
    // The two clients sit on separate lists, so this one sees the single DDC event and none of the
    // three PQ events.
    std::vector<Event> ddcEvents = ddc->received();
    ASSERT_EQ(ddcEvents.size(), 1u);
    EXPECT_EQ(ddcEvents[0].eventType, 7);
    EXPECT_EQ(ddcEvents[0].windowID, 3);
}

TEST_F(Server, EmptyListsCallNobodyAndSayWhy) {
    std::vector<uint8_t> record = displayRecord(0, 1);
    ::ztv::executeDisplayCallbackS(0, 3, record.data(), 92);
    ::ztv::executePqCallbackS(0, 0, record.data(), 4);
    EXPECT_TRUE(log.contains("mCallbackList is NULL!!! return"));
    EXPECT_TRUE(log.contains("executeCallback") && log.contains("mCallbackList is null!!! return"));
}

// Registration does not look for duplicates: each entry is served on its own, and a removal takes
// away one entry, not every entry of that client.
TEST_F(Server, AClientAddedTwiceGetsEveryEventTwiceAndRemovalTakesTheNewestEntry) {
    auto pq = ::ndk::SharedRefBase::make<PqClient>();
    auto never = ::ndk::SharedRefBase::make<PqClient>();
    bool ok = false;
    g_display_server->addCallback(pq, &ok);
    g_display_server->addCallback(pq, &ok);
    ::ztv::executePqCallbackS(0, 0, nullptr, 0);
    // One event without payload, delivered once for each of the two entries.
    EXPECT_EQ(pq->received().size(), 2u);

    g_display_server->removeCallback(never, &ok);
    EXPECT_FALSE(ok) << "a callback that was never added";
    g_display_server->removeCallback(pq, &ok);
    EXPECT_TRUE(ok);
    // Of two entries one is left, so this client would still receive events.
    EXPECT_EQ(g_display_server->mPqCallbackList.length(), 1u);
    // A null callback is refused through the result flag, not through a crash or an empty entry.
    g_display_server->addCallback(nullptr, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.contains("addCallback") && log.contains("remoteCallback is null"));
    g_display_server->setCallback(nullptr, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.contains("setDisplayCallback"));
}

TEST_F(Server, AClientMayRemoveItselfFromInsideItsCallback) {
    auto pq = ::ndk::SharedRefBase::make<PqClient>();
    pq->removeItselfOnEvent = true;
    bool ok = false;
    g_display_server->addCallback(pq, &ok);
    // Injecting makes the fan-out run on the library's thread, with the removal nested inside it.
    // If the two blocked each other, the drain below would report it.
    zpq::control::injectWords(zpq::control::Source::Pq, 0, 0, {1});
    ASSERT_TRUE(zpq::control::drainEvents()) << "the fan-out did not finish";
    EXPECT_TRUE(pq->removedInside.load());
    EXPECT_EQ(g_display_server->mPqCallbackList.length(), 0u);
}

// Covers the whole life of a constant-option entry: a refused registration, two accepted ones,
// then the death notice, which is called by hand with the list entry as its cookie.
TEST_F(Server, DeathOfAClientRemovesItsEntryAndSwitchesTheConstantOptionOff) {
    auto first = ::ndk::SharedRefBase::make<PqClient>();
    auto second = ::ndk::SharedRefBase::make<PqClient>();
    bool ok = false;
    // With false as the first argument the callback is not stored, and the result is false as
    // well.
    g_display_server->setBacklightConstantCallback(false, first, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.contains("exit setBacklightConstantCallback") &&
                log.contains(",no callbacks are added"));
    EXPECT_EQ(g_display_server->mBacklightConstantList.length(), 0u);

    g_display_server->setBacklightConstantCallback(true, first, &ok);
    EXPECT_TRUE(ok);
    g_display_server->setBacklightConstantCallback(true, second, &ok);
    // The option is set again for each added client, not only when the list stops being empty.
    EXPECT_EQ(zpq::control::callsStartingWith("TvPqManager::setOption(2,0,\"1\")").size(), 2u);
    EXPECT_TRUE(log.contains("mCallbackList length is 2"));

    // The death notice of the older client: its entry is the list's second.
    void* cookie = g_display_server->mBacklightConstantList.mCallbackList->next;
    ::ztv::backlight_constant_list::OnBinderDeath(cookie);
    // The cookie identifies a single entry, so the newer client's registration survives.
    EXPECT_EQ(g_display_server->mBacklightConstantList.length(), 1u);
    EXPECT_EQ(zpq::control::calls().back(), "TvPqManager::setOption(2,0,\"0\")")
        << "switched off although another client stays";
    EXPECT_TRUE(log.contains("pq_callback_list client died ="));

    // The mute list works in the same way but drives option 1 instead of option 0. Its head is its
    // only entry here and serves as the cookie.
    g_display_server->setMuteConstantCallback(true, first, &ok);
    ::ztv::mute_constant_list::OnBinderDeath(g_display_server->mMuteConstantList.mCallbackList);
    EXPECT_EQ(zpq::control::calls().back(), "TvPqManager::setOption(2,1,\"0\")");
    ::ztv::mute_constant_list::OnBinderDeath(cookie);  // no longer listed: nothing to remove
    // The last notice carried a cookie from the other list, and the empty list simply stays empty.
    EXPECT_EQ(g_display_server->mMuteConstantList.length(), 0u);
}

TEST_F(Server, DumpAndShellCommand) {
    // The pipe only supplies a valid descriptor to write to; its contents are not read.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A count of 3 with a null array must not lead to reading the arguments. This call and the
    // next, with an array but a count of 0, both succeed without reaching the library's dump.
    EXPECT_EQ(g_display_server->dump(fds[1], nullptr, 3), STATUS_OK);
    const char* args[] = {"all"};
    EXPECT_EQ(g_display_server->dump(fds[1], args, 0), STATUS_OK);
    EXPECT_TRUE(zpq::control::callsStartingWith("TvDumpManager::onDump").empty());
    EXPECT_EQ(g_display_server->dump(fds[1], args, 1), STATUS_OK);
    EXPECT_EQ(zpq::control::callsStartingWith("TvDumpManager::onDump").size(), 1u);
    // The log line appears for all three calls, including the two that stop before the library.
    EXPECT_EQ(log.find("pq service ondump").size(), 3u);
    EXPECT_EQ(g_display_server->handleShellCommand(0, fds[1], fds[1], args, 1), STATUS_OK);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
