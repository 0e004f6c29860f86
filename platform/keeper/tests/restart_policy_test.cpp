// Restart delays: a short pause after a service that lived a while, growing holds for one that
// keeps dying right after its start, and a fresh count once it lives long enough again.
#include "restart_policy.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using tvhost::keeper::afterExit;
using tvhost::keeper::RestartPolicy;

TEST(RestartPolicy, CrashLoopsAreHeldBackLongerEachTime) {
    const RestartPolicy policy;  // 500 ms pause; quick under 5 s; held from the 3rd; 1 s doubling to 60 s
    struct Case {
        std::chrono::milliseconds lived;
        unsigned quickBefore;
        std::chrono::milliseconds delay;
        bool heldBack;
        unsigned quickAfter;
    } cases[] = {
            {60s, 0, 500ms, false, 0},
            {4999ms, 0, 500ms, false, 1},
            {100ms, 1, 500ms, false, 2},
            {100ms, 2, 1s, true, 3},
            {100ms, 3, 2s, true, 4},
            {100ms, 4, 4s, true, 5},
            {100ms, 8, 60s, true, 9},    // 64 s capped
            {100ms, 40, 60s, true, 41},  // no overflow far into a loop
            {5s, 7, 500ms, false, 0},    // lived long enough: the count starts again
    };
    for (const Case& c : cases) {
        const auto decision = afterExit(policy, c.lived, c.quickBefore);
        EXPECT_EQ(decision.delay, c.delay) << c.lived.count() << " ms after " << c.quickBefore;
        EXPECT_EQ(decision.heldBack, c.heldBack) << c.lived.count() << " ms after " << c.quickBefore;
        EXPECT_EQ(decision.quickDeaths, c.quickAfter) << c.lived.count() << " ms after " << c.quickBefore;
    }
}

}  // namespace
