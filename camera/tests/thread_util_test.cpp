// The worker thread and its hand-off: order, no run without a hand-off, the thread that starts
// at once, the exit status the destructor logs, the misuse lines.
#include "utils/PThreadUtil.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <log/log_capture.h>
#include <tvhost/testing.h>

namespace android::zstreaming {

// Wakes the worker's condition as a spurious wake-up would, once the worker waits on it.
struct PThreadUtilPeer {
    // Needs mMutex from the check through the broadcast: waiting on mIdleCond gives the lock up
    // while the worker is busy and takes it back before the flags are read again, so no hand-off
    // can slip in between.
    static void wakeWithoutHandOff(PThreadUtil& thread) {
        pthread_mutex_lock(&thread.mMutex);
        while (thread.mIsBusy || thread.mHandOffPending) pthread_cond_wait(&thread.mIdleCond, &thread.mMutex);
        // Neither flag is touched before the broadcast, so the worker wakes to find nothing
        // pending.
        pthread_cond_broadcast(&thread.mCond);
        pthread_mutex_unlock(&thread.mMutex);
    }
};

namespace {

using tvhost::testing::waitFor;

// Records every call: the data, the name it came with and the thread's kernel name.
class Recorder : public ThreadObject {
public:
    explicit Recorder(int result = 0) : mResult(result) {}

    int selfProcess(void* data1, void* data2) override {
        // A Linux thread name has at most 15 characters plus its terminator, so 16 bytes hold any;
        // "socketWrite" needs 12.
        char kernelName[16] = {};
        pthread_getname_np(pthread_self(), kernelName, sizeof kernelName);
        std::lock_guard<std::mutex> lock(mMutex);
        // data1 and data2 are kept as bare pointers, so the text behind data2 must outlive the
        // checks made after the worker is gone. The kernel name is copied into a string because
        // its buffer ends with this call.
        mCalls.push_back({data1, data2, kernelName});
        return mResult;
    }

    struct Call {
        void* data1;
        void* data2;
        std::string kernelName;
    };
    // Hands out a copy made under the lock, so a test can poll it while the worker still appends.
    std::vector<Call> calls() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCalls;
    }

private:
    int mResult;
    std::mutex mMutex;
    std::vector<Call> mCalls;
};

// Turns a number into a pointer that is compared but never dereferenced. The tests start at 1
// because tag(0) would be null, which process refuses.
void* tag(intptr_t n) { return reinterpret_cast<void*>(n); }

TEST(PThreadUtil, RunsEveryHandOffOnceAndInOrder) {
    Recorder body;
    {
        // The Recorder lives outside this scope, so it outlasts the worker that calls it. The
        // count of 200 below also relies on the last hand-off having run by the time the
        // destructor returns.
        PThreadUtil thread("socketWrite", &body);
        ASSERT_TRUE(thread.isInited());
        for (intptr_t n = 1; n <= 200; ++n) thread.process(tag(n));
    }
    std::vector<Recorder::Call> calls = body.calls();
    ASSERT_EQ(calls.size(), 200u);
    for (intptr_t n = 1; n <= 200; ++n) {
        EXPECT_EQ(calls[size_t(n - 1)].data1, tag(n));
        EXPECT_STREQ(static_cast<const char*>(calls[size_t(n - 1)].data2), "socketWrite");
        EXPECT_EQ(calls[size_t(n - 1)].kernelName, "socketWrite");
    }
}

TEST(PThreadUtil, SendersOnSeveralThreadsLoseNoHandOff) {
    Recorder body;
    {
        PThreadUtil thread("socketWrite", &body);
        std::vector<std::thread> senders;
        for (intptr_t sender = 0; sender < 4; ++sender) {
            senders.emplace_back([&, sender] {
                // The hundreds hold the sender and the rest its running number: sender 2's third
                // hand-off is 203, and 203 / 100 gives 2, 203 % 100 gives 3. With n at most 50, no
                // two senders share a value.
                for (intptr_t n = 1; n <= 50; ++n) thread.process(tag(sender * 100 + n));
            });
        }
        // The senders must be joined before the scope closes, or one could call process on a
        // destroyed object.
        for (std::thread& sender : senders) sender.join();
    }
    std::vector<Recorder::Call> calls = body.calls();
    ASSERT_EQ(calls.size(), 200u);
    // Each sender's hand-offs keep their order.
    for (intptr_t sender = 0; sender < 4; ++sender) {
        // Each value of a sender has to be the previous one plus 1, which catches a gap, a repeat
        // and a swap. Hand-offs lost at the end leave no such gap, so the check for 50 after the
        // loop catches those.
        intptr_t last = 0;
        for (const Recorder::Call& call : calls) {
            intptr_t value = reinterpret_cast<intptr_t>(call.data1);
            if (value / 100 != sender) continue;
            EXPECT_EQ(value % 100, last + 1);
            last = value % 100;
        }
        EXPECT_EQ(last, 50);
    }
}

TEST(PThreadUtil, AWakeUpWithNothingPendingRunsNothing) {
    tvhost::log::Capture log;
    Recorder body;
    {
        PThreadUtil thread("socketRead", &body);
        thread.process(tag(1));
        // Returns only after the first hand-off is finished, which puts the bare wake-up between
        // the two hand-offs.
        PThreadUtilPeer::wakeWithoutHandOff(thread);
        // The second hand-off has to wait for this line. If it came earlier, the worker could wake
        // to find it pending and the line would not be logged.
        ASSERT_TRUE(waitFor([&] { return log.contains("socketRead woken with nothing pending"); }));
        thread.process(tag(2));
    }
    std::vector<Recorder::Call> calls = body.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].data1, tag(1));
    EXPECT_EQ(calls[1].data1, tag(2));
}

TEST(PThreadUtil, ThreadUEventRunsItsBodyAtOnceAndOthersWaitForAHandOff) {
    Recorder eventBody;
    Recorder otherBody;
    {
        PThreadUtil events("ThreadUEvent", &eventBody);
        PThreadUtil other("SocketTimer", &otherBody);
        // No process call is made for this worker, and its body runs on its own thread, so the
        // test polls for the call.
        ASSERT_TRUE(waitFor([&] { return !eventBody.calls().empty(); }));
        other.process(tag(7));
    }
    std::vector<Recorder::Call> calls = eventBody.calls();
    ASSERT_EQ(calls.size(), 1u);
    // With no hand-off to supply data, the thread's name arrives in data1 as well as in data2.
    EXPECT_STREQ(static_cast<const char*>(calls[0].data1), "ThreadUEvent");
    EXPECT_STREQ(static_cast<const char*>(calls[0].data2), "ThreadUEvent");
    EXPECT_EQ(calls[0].kernelName, "ThreadUEvent");
    // The hand-off is the first thing the other worker runs.
    ASSERT_EQ(otherBody.calls().size(), 1u);
    EXPECT_EQ(otherBody.calls()[0].data1, tag(7));
}

TEST(PThreadUtil, DestructorLogsTheWorkersExitStatus) {
    tvhost::log::Capture log;
    // The body's result and the worker's exit status are separate here: -4 shows up in the retInt
    // line, while the destructor logs 0. With threadWork the result is the status.
    Recorder body(-4);
    {
        PThreadUtil thread("socketWrite", &body);
        thread.process(tag(1));
    }
    EXPECT_TRUE(log.contains("PThreadUtil::onProcess socketWrite retInt:-4"));
    EXPECT_TRUE(log.contains("PThreadUtil::onProcess socketWrite mData is null"));
    EXPECT_TRUE(log.contains("~PThreadUtil socketWrite exitRet:0"));
}

TEST(PThreadUtil, MisuseIsLoggedAndRunsNothing) {
    Recorder body;
    struct Case {
        const char* name;
        ThreadObject* object;
        const char* line;
    } cases[] = {
            {"socketWrite", nullptr, "PThreadUtil nullptr == threadObject err"},
            {nullptr, &body, "PThreadUtil nullptr == threadName err"},
            {"", &body, "PThreadUtil nullptr == threadName err"},
    };
    for (const Case& c : cases) {
        tvhost::log::Capture log;
        {
            PThreadUtil thread(c.name, c.object);
            EXPECT_FALSE(thread.isInited());
            // There is no worker to take this hand-off, so process has to return by itself;
            // waiting for one would hang the test.
            thread.process(tag(1));
        }
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        EXPECT_TRUE(log.contains("mIsInited:0")) << c.line;
        EXPECT_TRUE(log.contains("~PThreadUtil mIsInited:0")) << c.line;
    }
    // This part uses a valid object, so the refusal comes from process checking its data and not
    // from a failed construction.
    tvhost::log::Capture log;
    {
        PThreadUtil thread("socketWrite", &body);
        thread.process(nullptr);
    }
    EXPECT_TRUE(log.contains("PThreadUtil::process socketWrite nullptr == data"));
    // The Recorder is shared with the cases above, so an empty list also covers the two that
    // passed it with a bad name.
    EXPECT_TRUE(body.calls().empty());
}

// The start routine's exit status, as a joiner sees it.
intptr_t runThread(ThreadObject* object) {
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, nullptr, threadWork, object), 0);
    void* status = nullptr;
    pthread_join(thread, &status);
    // The exit status travels as a pointer-sized integer; the signed cast brings a negative result
    // such as -5 back intact.
    return reinterpret_cast<intptr_t>(status);
}

TEST(ThreadWork, EndsTheThreadWithTheBodysResult) {
    tvhost::log::Capture log;
    Recorder done(0);
    Recorder failing(-5);
    EXPECT_EQ(runThread(&done), 0);
    EXPECT_EQ(done.calls().size(), 1u);
    EXPECT_EQ(done.calls()[0].data1, nullptr);
    // One capture covers all three runs, so this absence check must come before the failing body
    // logs that very line.
    EXPECT_FALSE(log.contains("threadWork 0 > retInt"));
    EXPECT_EQ(runThread(&failing), -5);
    EXPECT_TRUE(log.contains("threadWork 0 > retInt:-5 err"));
    EXPECT_EQ(runThread(nullptr), -1);
    EXPECT_TRUE(log.contains("threadWork nullptr == arg err"));
}

}  // namespace
}  // namespace android::zstreaming
