// Key data on the key-provisioning stand-in: each query's key type and how its answer is read,
// PlayReady's two queries, the raw presence answer, the checksum tests, the stores and their
// null checks, the HDCP counterparts of HdmiManager; user key data through the server.
#include <keystash/control.h>

#include <regex>

#include "HdmiManager.h"
#include "UKeyUtils.h"
#include "keystash_fixture.h"
#include "keyDataUtils.h"

namespace tvhal_agent_test {
namespace {

using tvhost::log::Capture;

// Tests the key helpers against a scripted key library that records its calls. A test sets the
// library's answer for a function and key type, calls a helper of keyDataUtils or HdmiManager,
// then compares the result, the log and the recorded calls. The meaning of 0 changes between
// helpers: the named queries return 0 for a key that is present, while the checksum tests turn the
// library's 0 into 1 for valid. Recorded calls add up until keystash::reset(), so loops reset
// before each round. The last test goes through the server instead.
class KeyDataTest : public KeystashTest {
protected:
    // The out value counts only when writesOut is set; by default the library answers with a
    // result alone.
    static void answer(const char* function, int64_t type, int result, bool writesOut = false, int64_t out = 0) {
        ASSERT_TRUE(keystash::script(function, type, {result, writesOut, out, {}}));
    }
    static std::vector<std::string> calls() {
        std::vector<std::string> lines;
        for (const auto& call : keystash::calls()) lines.push_back(keystash::describe(call));
        return lines;
    }
};

TEST_F(KeyDataTest, EachQueryAsksForItsKeyTypeAndReadsZeroAsPresent) {
    struct Query {
        const char* name;
        int (*query)(const char*, const char*);
        uint32_t type;
    };
    const Query queries[] = {
            {"queryNetflixKey", keyDataUtils::queryNetflixKey, 161},  {"queryWidevineKey", keyDataUtils::queryWidevineKey, 17},
            {"queryYoutubeKey", keyDataUtils::queryYoutubeKey, 145},  {"queryCIPlusKey", keyDataUtils::queryCIPlusKey, 97},
            {"queryCIPlusECPKey", keyDataUtils::queryCIPlusECPKey, 98}, {"queryHDCP14Key", keyDataUtils::queryHDCP14Key, 51},
            {"queryHDCP22Key", keyDataUtils::queryHDCP22Key, 54},
    };
    for (const Query& q : queries) {
        // Just 0 means present. Both a positive and a negative answer are folded into 1, so the
        // caller loses the library's code, which remains visible only in the trace.
        for (int answered : {0, 5, -1}) {
            // Clears the scripted answers and recorded calls of the previous round, so that the
            // comparison below sees exactly one call.
            keystash::reset();
            answer("key_provision_query", q.type, answered, true, 0x30);
            char out[4] = {};
            Capture capture;
            EXPECT_EQ(q.query("name", out), answered == 0 ? 0 : 1) << q.name << " " << answered;
            EXPECT_EQ(calls(), (std::vector<std::string>{"key_provision_query(0, 0, " + std::to_string(q.type) +
                                                         ", \"name\", out) -> " + std::to_string(answered)}));
            char trace[64];
            // The result is printed in hex and the size in decimal: an answer of -1 reads ffffffff
            // and 0x30 reads 48. The longest line has 44 characters and fits the 64-byte buffer.
            snprintf(trace, sizeof trace, "%s ret:%x key_size: %d\n", q.name, answered, 0x30);
            EXPECT_TRUE(capture.contains(trace, "keydatautils")) << trace;
        }
    }
    // A null output location: nothing read for the trace.
    Capture capture;
    // With no place for a size the trace shows 0, and the failing result ffffffff, which is -1, is
    // again returned as 1.
    EXPECT_EQ(keyDataUtils::queryWidevineKey("name", nullptr), 1);
    EXPECT_TRUE(capture.contains("queryWidevineKey ret:ffffffff key_size: 0\n"));
}

TEST_F(KeyDataTest, PlayreadyAsksForTheSecondKeyOnlyAfterThePrivateKeyIsFound) {
    struct Case {
        int first, second, result;
        std::vector<std::string> calls;
    };
    // Key type 33 is asked first, and 34 only if the first answer was 0. In the first row 34 is
    // scripted as present, but the result is still 1 after a single call. Both must be found for a
    // 0.
    const Case cases[] = {
            {3, 0, 1, {"key_provision_query(0, 0, 33, \"pr\") -> 3"}},
            {0, 2, 1, {"key_provision_query(0, 0, 33, \"pr\") -> 0", "key_provision_query(0, 0, 34, \"pr\") -> 2"}},
            {0, 0, 0, {"key_provision_query(0, 0, 33, \"pr\") -> 0", "key_provision_query(0, 0, 34, \"pr\") -> 0"}},
    };
    for (const Case& c : cases) {
        keystash::reset();
        answer("key_provision_query", 33, c.first);
        answer("key_provision_query", 34, c.second);
        Capture capture;
        EXPECT_EQ(keyDataUtils::queryPlayreadyKey("pr", nullptr), c.result);
        EXPECT_EQ(calls(), c.calls);
        // The private key message belongs to the first query alone; a failure of the second gives
        // 1 without it.
        EXPECT_EQ(capture.contains("queryPlayreadyKey private key fail"), c.first != 0);
    }
}

TEST_F(KeyDataTest, PresenceIsTheLibrarysAnswerUnchanged) {
    answer("key_provision_query", 17, 7, true, 1234);
    uint32_t size = 0;
    Capture capture;
    // The 7 comes back as it is, where the named queries above would have made it 1. The size is
    // filled in although the result isn't 0.
    EXPECT_EQ(keyDataUtils::isProvisionKeyExist(17, &size), 7);
    EXPECT_EQ(size, 1234u);
    EXPECT_TRUE(capture.contains("isProvisionKeyExist ret = 7,size =1234\n"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"key_provision_query(0, 0, 17, out) -> 7"})) << "an empty name";
    EXPECT_EQ(keyDataUtils::isProvisionKeyExist(97, nullptr), -1);
}

TEST_F(KeyDataTest, KeyboxAndHdcpChecksumsReadZeroAsValidAndRefuseNulls) {
    char out[8] = {};
    Capture capture;
    // A null argument gives 0, the same as a checksum that doesn't match, and is refused before
    // the library is called. Only the log tells the two apart.
    EXPECT_EQ(keyDataUtils::SSMCheckKeybox(nullptr, 4, out), 0);
    EXPECT_EQ(keyDataUtils::SSMCheckKeybox("box", 3, nullptr), 0);
    EXPECT_EQ(capture.find("SSMCheckKeybox, Check keybox val is null").size(), 2u);
    EXPECT_TRUE(calls().empty());

    // This library call has no key type among its arguments, so the answer is scripted for any
    // type. Scripting it again below replaces the first answer.
    answer("key_provision_calc_checksum", keystash::kAnyType, 0);
    EXPECT_EQ(keyDataUtils::SSMCheckKeybox("box", 3, out), 1);
    answer("key_provision_calc_checksum", keystash::kAnyType, 4);
    EXPECT_EQ(keyDataUtils::SSMCheckKeybox("box", 3, out), 0);

    HdmiManager* hdmi = HdmiManager::getInstance();
    EXPECT_EQ(hdmi->checkHdcp22Key(nullptr), 0);
    EXPECT_TRUE(capture.contains("checkHdcp22Key, Check hdcp val is null", "zhalserver_HdmiManager"));
    char key[] = "k22";
    answer("key_provision_checksum", 54, 0);
    EXPECT_EQ(hdmi->checkHdcp22Key(key), 1);
    answer("key_provision_checksum", 54, 1);
    EXPECT_EQ(hdmi->checkHdcp22Key(key), 0);
    // Nothing was reset, so this is the full list for the test, without the refused nulls. The
    // data is shown in hex: "box" is 626f78 and "k22" is 6b3232. checkHdcp22Key gets no length,
    // yet exactly the three bytes before the terminator are passed.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                               "key_provision_calc_checksum(3, [626f78], out) -> 0",
                               "key_provision_calc_checksum(3, [626f78], out) -> 4",
                               "key_provision_checksum(54, 0, 0, [6b3232]) -> 0",
                               "key_provision_checksum(54, 0, 0, [6b3232]) -> 1",
                       }));
}

TEST_F(KeyDataTest, StoresPassTheBlobAndTheLibrarysResultAndRefuseANullKey) {
    HdmiManager* hdmi = HdmiManager::getInstance();
    Capture capture;
    EXPECT_EQ(keyDataUtils::writeProvisionKey(nullptr, 3), -1);
    EXPECT_EQ(hdmi->writeHdcpKey(nullptr, 3), -1);
    EXPECT_TRUE(capture.contains("writeProvisionKey, value is null.\n", "keydatautils"));
    EXPECT_TRUE(capture.contains("writeHdcpKey, value is null.\n", "zhalserver_HdmiManager"));
    EXPECT_TRUE(keystash::calls().empty());

    EXPECT_EQ(keyDataUtils::writeProvisionKey("abc", 3), 0);
    EXPECT_TRUE(capture.contains("writeProvisionKey ret:0 key_size: 3\n"));
    // Scripted only after the first store, which therefore ran with the default answer 0. The 0x1f
    // is returned unchanged and logged in hex without a prefix.
    answer("key_provision_store", keystash::kAnyType, 0x1f);
    EXPECT_EQ(hdmi->writeHdcpKey("hd", 2), 0x1f);
    EXPECT_TRUE(capture.contains("writeHdcp22Key provision ret:1f key_size: 2\n"));
    // The store that was answered with 0x1f left no blob behind, so just "abc" is held.
    ASSERT_EQ(keystash::blobs().size(), 1u);
    EXPECT_EQ(keystash::blobs()[0], (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST_F(KeyDataTest, TheHdcpQueryPassesTheUuidAndACopyOfTheValue) {
    answer("key_provision_query_v2", 54, 6, true, 99);
    EXPECT_EQ(HdmiManager::getInstance()->isHDCPKeyExist(54, 3), 6);
    const auto recorded = keystash::calls();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].ints, (std::vector<int64_t>{0, 0, 54, 3}));
    // The caller of isHDCPKeyExist passes no output location, so the method supplies one of its
    // own to the library.
    EXPECT_TRUE(recorded[0].outGiven);
    // 36 characters are the 32 hex digits in groups of 8, 4, 4, 4 and 12 plus four hyphens.
    EXPECT_EQ(recorded[0].text.size(), 36u);
    EXPECT_TRUE(std::regex_match(recorded[0].text,
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
            << recorded[0].text;
    EXPECT_EQ(recorded[0].text, HdmiManager::kHdcpKeyUuid);
}

TEST_F(KeyDataTest, UserKeyDataWrittenThroughTheServerReadsBack) {
    uint8_t written[5] = {1, 2, 3, 4, 5};
    Capture capture;
    EXPECT_EQ(UKeyUtils::writeUKeyData("hdcp_rx", written, 5), 0);
    uint8_t read[8] = {};
    EXPECT_EQ(UKeyUtils::readUKeyData("hdcp_rx", read, 8), 0);
    // Six bytes are compared though five were written: the sixth must still be the 0 from the
    // initialiser, so the larger read size of 8 brought in no extra data. Both calls return 0 for
    // success, not a byte count.
    EXPECT_EQ(std::vector<uint8_t>(read, read + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0}));
    const auto logged = capture.find("UKeyData, ", "zhalserver_UKeyUtils");
    // One line from the write and one from the read, in that order. They are logged with error
    // priority even though both calls succeeded.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].priority, ANDROID_LOG_ERROR);
    EXPECT_TRUE(std::regex_match(logged[1].text, std::regex("\\[readUKeyData, [0-9]+\\]"))) << logged[1].text;
}

}  // namespace
}  // namespace tvhal_agent_test
