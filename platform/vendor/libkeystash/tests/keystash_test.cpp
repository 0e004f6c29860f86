// The key-provisioning stand-in: every call recorded with what was passed, answers scripted per
// function and key type, blobs kept; the control requests and keystashctl.
#include <keystash/control.h>
#include <keystash/key_provision.h>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tvhost/testing.h>

namespace {

class Keystash : public ::testing::Test {
protected:
    void SetUp() override { keystash::reset(); }
    void TearDown() override { keystash::reset(); }
};

TEST_F(Keystash, TheStoreKeepsEachBlobWholeAndRecordsIt) {
    const char blob[] = {1, 0, 2};
    EXPECT_EQ(key_provision_store(0, 0, blob, 3), 0);
    EXPECT_EQ(key_provision_store(0, 0, nullptr, 4), -1);
    keystash::script("key_provision_store", keystash::kAnyType, {0x7f, false, 0, {}});
    EXPECT_EQ(key_provision_store(0, 0, "x", 1), 0x7f) << "a scripted failure";

    ASSERT_EQ(keystash::blobs().size(), 1u);
    EXPECT_EQ(keystash::blobs()[0], (std::vector<uint8_t>{1, 0, 2}));
    const auto calls = keystash::calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(keystash::describe(calls[0]), "key_provision_store(0, 0, 3, [010002]) -> 0");
    EXPECT_EQ(keystash::describe(calls[1]), "key_provision_store(0, 0, 4) -> -1");
    EXPECT_EQ(keystash::describe(calls[2]), "key_provision_store(0, 0, 1, [78]) -> 127");
}

TEST_F(Keystash, QueriesAnswerPerTypeAndWriteTheirOutputOnlyWhenScriptedTo) {
    uint32_t size = 0xdead;
    EXPECT_EQ(key_provision_query(0, 0, 17, "widevine", &size), -1) << "nothing provisioned";
    EXPECT_EQ(size, 0xdeadu);

    keystash::script("key_provision_query", 17, {0, true, 128, {}});
    keystash::script("key_provision_query", keystash::kAnyType, {5, false, 0, {}});
    EXPECT_EQ(key_provision_query(0, 0, 17, "widevine", &size), 0);
    EXPECT_EQ(size, 128u);
    EXPECT_EQ(key_provision_query(0, 0, 33, "", &size), 5) << "the answer for any type";
    EXPECT_EQ(key_provision_query(0, 0, 17, "", nullptr), 0) << "no output location, nothing written";

    const char* uuid = "01234567-89ab-cdef-0123-456789abcdef";
    int out = 0;
    int value = 9;
    keystash::script("key_provision_query_v2", 54, {3, true, 42, {}});
    EXPECT_EQ(key_provision_query_v2(0, 0, 54, uuid, &out, &value), 3);
    EXPECT_EQ(out, 42);

    keystash::script("key_provision_checksum", 54, {0, false, 0, {}});
    EXPECT_EQ(key_provision_checksum(54, 0, 0, "abc"), 0);
    EXPECT_EQ(key_provision_checksum(51, 0, 0, "abc"), -1);

    char checksum[4] = {};
    keystash::script("key_provision_calc_checksum", keystash::kAnyType, {0, true, 0, {0xaa, 0xbb}});
    EXPECT_EQ(key_provision_calc_checksum("box", 3, checksum), 0);
    EXPECT_EQ(static_cast<uint8_t>(checksum[0]), 0xaa);
    EXPECT_EQ(static_cast<uint8_t>(checksum[1]), 0xbb);
    EXPECT_EQ(checksum[2], 0);

    std::vector<std::string> lines;
    for (const auto& call : keystash::calls()) lines.push_back(keystash::describe(call));
    EXPECT_EQ(lines, (std::vector<std::string>{
                             "key_provision_query(0, 0, 17, \"widevine\", out) -> -1",
                             "key_provision_query(0, 0, 17, \"widevine\", out) -> 0",
                             "key_provision_query(0, 0, 33, out) -> 5",
                             "key_provision_query(0, 0, 17) -> 0",
                             std::string("key_provision_query_v2(0, 0, 54, 9, \"") + uuid + "\", out) -> 3",
                             "key_provision_checksum(54, 0, 0, [616263]) -> 0",
                             "key_provision_checksum(51, 0, 0, [616263]) -> -1",
                             "key_provision_calc_checksum(3, [626f78], out) -> 0",
                     }));
    EXPECT_FALSE(keystash::script("key_provision_erase", 1, {}));
}

int keystashctl(const std::vector<std::string>& args) {
    // This process, unless the request names one.
    std::vector<std::string> all;
    if (args.empty() || args[0] != "-p") all = {"-p", std::to_string(getpid())};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = tvhost::testing::spawn("keystashctl", all);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(Keystash, TheToolScriptsAndReadsTheLibraryOfARunningProcess) {
    EXPECT_EQ(key_provision_store(0, 0, "k", 1), 0);  // serves the socket from the first call
    EXPECT_EQ(keystashctl({"script", "key_provision_query", "97", "0", "16"}), 0);
    uint32_t size = 0;
    EXPECT_EQ(key_provision_query(0, 0, 97, "ci", &size), 0);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(keystashctl({"script", "key_provision_calc_checksum", "any", "0", "0a0b"}), 0);
    char out[2] = {};
    EXPECT_EQ(key_provision_calc_checksum("b", 1, out), 0);
    EXPECT_EQ(out[1], 0x0b);
    EXPECT_EQ(keystashctl({"calls"}), 0);
    EXPECT_EQ(keystashctl({"blobs"}), 0);
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{},
                                               {"bogus"},
                                               {"script", "key_provision_erase", "1", "0"},
                                               {"script", "key_provision_query", "x", "0"},
                                               {"script", "key_provision_calc_checksum", "any", "0", "0g"},
                                               {"calls", "extra"}}) {
        EXPECT_EQ(keystashctl(bad), 2) << (bad.empty() ? "" : bad[0]);
    }
    EXPECT_EQ(keystashctl({"reset"}), 0);
    EXPECT_TRUE(keystash::calls().empty());
    EXPECT_TRUE(keystash::blobs().empty());
    EXPECT_EQ(keystashctl({"-p", "999999999", "calls"}), 1) << "no such process";
}

}  // namespace
