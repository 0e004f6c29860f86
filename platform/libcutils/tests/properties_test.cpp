// Properties through the C interface: defaults, the value limit, typed reads, "ro." and
// "persist." rules, and writes seen across processes.
#include <cutils/properties.h>
#include <tvhost/properties.h>
#include <tvhost/testing.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// Runs the peer program to completion; its exit code, or -1 when it did not exit normally.
int runPeer(const std::vector<std::string>& args) {
    pid_t pid = tvhost::testing::spawn("cutils_property_peer", args);
    int status = 0;
    // When the spawn or the wait fails the result is -1, which no exit code can equal.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    // A peer killed by a signal also gives -1, so a crash cannot pass for an expected 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string get(const char* key, const char* def = "") {
    char value[PROPERTY_VALUE_MAX];
    int length = property_get(key, value, def);
    // Each read through this helper also checks that the returned length matches the terminated
    // text.
    EXPECT_EQ(static_cast<size_t>(length), strlen(value));
    return value;
}

TEST(PropertyGet, CopiesTheDefaultWhenUnsetOrEmpty) {
    ASSERT_EQ(property_set("sys.test.empty", ""), 0);
    ASSERT_EQ(property_set("sys.test.set", "on"), 0);
    // Longer than the 91 characters a buffer can hold, to force the default to be cut.
    const std::string longDefault(120, 'd');
    struct Case {
        const char* key;
        const char* def;
        std::string expected;
    } cases[] = {
            {"sys.test.unset", "fallback", "fallback"},
            {"sys.test.unset", nullptr, ""},
            {"sys.test.empty", "fallback", "fallback"},
            {"sys.test.set", "fallback", "on"},
            {"sys.test.unset", longDefault.c_str(), std::string(91, 'd')},  // cut to fit
    };
    for (const Case& c : cases) {
        char value[PROPERTY_VALUE_MAX];
        // The buffer starts without any NUL, so a missing terminator would show up as trailing
        // x's.
        memset(value, 'x', sizeof value);
        EXPECT_EQ(property_get(c.key, value, c.def), static_cast<int>(c.expected.size())) << c.key;
        EXPECT_EQ(std::string(value), c.expected) << c.key;
    }
}

TEST(PropertySet, KeepsValuesUpTo91Characters) {
    // 91 is PROPERTY_VALUE_MAX less the terminating NUL, the longest value accepted.
    const std::string longest(91, 'v');
    ASSERT_EQ(property_set("sys.test.limit", longest.c_str()), 0);
    EXPECT_EQ(get("sys.test.limit"), longest);
    EXPECT_EQ(property_set("sys.test.limit", std::string(92, 'w').c_str()), -1);
    EXPECT_EQ(get("sys.test.limit"), longest);  // the refused write changed nothing
    // A null key and a key with a slash are both refused with -1.
    EXPECT_EQ(property_set(nullptr, "x"), -1);
    EXPECT_EQ(property_set("bad/key", "x"), -1);
}

TEST(PropertyGet, TypedReads) {
    struct Case {
        const char* value;
        int bool_;
        int64_t int64;
        int32_t int32;
    } cases[] = {
            // value, bool (default 2 = -1 here means "default"), int64, int32; defaults -1
            {"1", 1, 1, 1},
            {"true", 1, -1, -1},
            {"yes", 1, -1, -1},
            {"on", 1, -1, -1},
            {"y", 1, -1, -1},
            {"0", 0, 0, 0},
            {"false", 0, -1, -1},
            {"no", 0, -1, -1},
            {"off", 0, -1, -1},
            {"n", 0, -1, -1},
            {"maybe", -1, -1, -1},
            {"0x10", -1, 16, 16},
            {"-42", -1, -42, -42},
            {"12abc", -1, -1, -1},
            {"4294967296", -1, 4294967296LL, -1},  // too big for 32 bits
            {"99999999999999999999", -1, -1, -1},
    };
    // One name is overwritten for each row. No row holds "-1", so a result of -1 can only be the
    // default.
    for (const Case& c : cases) {
        ASSERT_EQ(property_set("sys.test.typed", c.value), 0);
        EXPECT_EQ(property_get_bool("sys.test.typed", -1), c.bool_) << c.value;
        EXPECT_EQ(property_get_int64("sys.test.typed", -1), c.int64) << c.value;
        // The 32-bit read has its own range: 4294967296 is 2 to the power 32, so it passes as
        // int64 and falls back to the default here.
        EXPECT_EQ(property_get_int32("sys.test.typed", -1), c.int32) << c.value;
    }
    // Defaults other than -1 show that the caller's own value comes back for an unset name.
    EXPECT_EQ(property_get_bool("sys.test.typed.unset", 1), 1);
    EXPECT_EQ(property_get_int32("sys.test.typed.unset", 7), 7);
}

TEST(PropertySet, ReadOnlyPropertiesAreSetOnce) {
    // A fresh run's store, also when the binary runs its cases again.
    ASSERT_TRUE(tvhost::props::clearVolatile());
    ASSERT_EQ(property_set("ro.odm.zep.version.test", "1.0"), 0);
    EXPECT_EQ(property_set("ro.odm.zep.version.test", "2.0"), -1);
    // The set-once rule holds across processes too: the peer's attempt is refused, which it
    // reports with exit code 1.
    EXPECT_EQ(runPeer({"set", "ro.odm.zep.version.test", "3.0"}), 1);
    EXPECT_EQ(get("ro.odm.zep.version.test"), "1.0");
}

TEST(PropertySet, PersistValuesSurviveARestart) {
    ASSERT_EQ(property_set("persist.vendor.test.keep", "kept"), 0);
    ASSERT_EQ(property_set("sys.test.forget", "gone"), 0);
    // Plays the part of a restart: the "sys." value is dropped while the "persist." one stays.
    tvhost::props::clearVolatile();
    EXPECT_EQ(get("persist.vendor.test.keep"), "kept");
    EXPECT_EQ(get("sys.test.forget", "default"), "default");
}

TEST(PropertyProcesses, EachSeesTheOthersWrites) {
    ASSERT_EQ(property_set("sys.test.fromparent", "hello child"), 0);
    EXPECT_EQ(runPeer({"expect", "sys.test.fromparent", "hello child"}), 0);
    // The same check with a wrong value must give 1, which shows that the 0 above came from a real
    // comparison.
    EXPECT_EQ(runPeer({"expect", "sys.test.fromparent", "something else"}), 1);

    EXPECT_EQ(runPeer({"set", "sys.test.fromchild", "hello parent"}), 0);
    EXPECT_EQ(get("sys.test.fromchild"), "hello parent");
}

// Writers and readers in several processes at once on one name: every read is one of the two
// values, never a mix of them.
TEST(PropertyProcesses, ConcurrentWritersNeverLeaveAMixedValue) {
    // The two values differ in length, 91 against 5, and in their letters, so a mix of both would
    // equal neither.
    const std::string longValue(91, 'p');
    // Set before the watchers start, since an earlier run may have left "1" here and they would
    // see it at once.
    ASSERT_EQ(property_set("sys.test.churn.stop", "0"), 0);
    std::vector<pid_t> watchers, writers;
    for (int i = 0; i < 2; ++i) {
        watchers.push_back(tvhost::testing::spawn("cutils_property_peer", {"watch", "sys.test.churn", "sys.test.churn.stop"}));
    }
    for (int i = 0; i < 3; ++i) {
        // Writers get a fixed count and end by themselves, while the watchers get the name of the
        // stop property.
        writers.push_back(tvhost::testing::spawn("cutils_property_peer", {"churn", "sys.test.churn", "20000"}));
    }
    // Atomic because the writer thread sets it while the main thread polls it.
    std::atomic<bool> done{false};
    std::thread localWriter([&] {
        // Even rounds write the long value and odd rounds the short one, so successive writes
        // change the length each time.
        for (int i = 0; i < 20000; ++i) property_set("sys.test.churn", i % 2 ? "short" : longValue.c_str());
        done = true;
    });
    size_t reads = 0, torn = 0;
    // The minimum of 100 reads keeps the check meaningful even when the local writer finishes very
    // quickly.
    while (!done || reads < 100) {
        // The default equals one of the two legal values, so a read before the first write does
        // not count as torn.
        const std::string value = get("sys.test.churn", "short");
        // The counter sits last in the condition, so it grows only for a bad value; the first one
        // is reported in full and the rest are just counted.
        if (value != "short" && value != longValue && torn++ == 0) ADD_FAILURE() << "torn value " << value;
        ++reads;
    }
    localWriter.join();
    EXPECT_EQ(torn, 0u) << "of " << reads << " reads";
    auto reap = [](pid_t pid) {
        int status = 0;
        // An assertion that fails here leaves only the lambda, so the remaining peers are still
        // reaped.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "peer " << pid << " status " << status;
    };
    for (pid_t pid : writers) reap(pid);
    // Raised only after the writers have been reaped, so the watchers keep looking for as long as
    // anyone writes. Waiting for the watchers before this point could block, as they would have no
    // signal to end.
    ASSERT_EQ(property_set("sys.test.churn.stop", "1"), 0);
    for (pid_t pid : watchers) reap(pid);
}

TEST(PropertyList, VisitsEverySetPropertyInOrder) {
    // "b" is set before "a", so the expected order can only come from sorting by name and not from
    // the order of the writes.
    ASSERT_EQ(property_set("sys.test.list.b", "2"), 0);
    ASSERT_EQ(property_set("sys.test.list.a", "1"), 0);
    std::vector<std::string> seen;
    property_list(
            [](const char* key, const char* value, void* cookie) {
                // The store also holds properties from other cases, so only names with this prefix
                // are collected.
                if (std::string(key).rfind("sys.test.list.", 0) == 0) {
                    // A lambda converts to a plain function pointer only without captures, so the
                    // vector travels through the cookie. Key and value are copied into a new
                    // string here.
                    static_cast<std::vector<std::string>*>(cookie)->push_back(std::string(key) + "=" + value);
                }
            },
            &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"sys.test.list.a=1", "sys.test.list.b=2"}));
}

}  // namespace
