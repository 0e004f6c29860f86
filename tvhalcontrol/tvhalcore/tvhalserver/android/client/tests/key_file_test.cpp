// Key files into the key-provisioning stand-in: empty, exactly the buffer, one byte more,
// missing; for keyDataUtils and for HdmiManager's HDCP counterparts. HDMI-out through the
// server's nodes.
#include <keystash/control.h>

#include <tvhost/testing.h>

#include "HdmiManager.h"
#include "keystash_fixture.h"
#include "keyDataUtils.h"

namespace tvhal_agent_test {
namespace {

using tvhost::log::Capture;

class KeyFileTest : public KeystashTest {
protected:
    std::string node(const std::string& path) {
        std::lock_guard<std::mutex> lock(server->mMutex);
        auto it = server->mSysfs.find(path);
        // A node that nobody wrote gives "<unset>", so it can't be mistaken for one that was
        // written with an empty value.
        return it == server->mSysfs.end() ? "<unset>" : it->second;
    }
    void setNode(const std::string& path, const std::string& value) {
        std::lock_guard<std::mutex> lock(server->mMutex);
        server->mSysfs[path] = value;
    }
};

std::string patterned(size_t size) {
    std::string bytes(size, '\0');
    // Neighbouring bytes differ and the pattern repeats after 256 bytes, so a shifted or shortened
    // copy shows. Index 73 gives 73 * 7 + 1 = 512, which is a zero byte as a char, so content
    // handled as a C string would end there.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
    return bytes;
}

TEST_F(KeyFileTest, AKeyFileIsStoredWholeUpToTheBufferAndRefusedBeyondIt) {
    struct Store {
        const char* name;
        std::function<int(const char*)> store;
        const char* readTrace;
        const char* tag;
    };
    const Store stores[] = {
            {"writeProvisionKeyWithPath", keyDataUtils::writeProvisionKeyWithPath,
             "writeProvisionKeyWithPath read buffer ret = ", "keydatautils"},
            {"writeHdcpKeyWithPath", [](const char* path) { return HdmiManager::getInstance()->writeHdcpKeyWithPath(path); },
             "writeHdcpKeyWithPath read buffer ret = ", "zhalserver_HdmiManager"},
    };
    struct File {
        size_t size;
        int result;
        bool stored;
    };
    for (const Store& s : stores) {
        // The buffer holds 4096 bytes. An empty file succeeds but stores nothing, 4096 bytes are
        // stored whole, and 4097 give -1 rather than a key cut to the buffer.
        for (const File& f : {File{0, 0, false}, File{1, 0, true}, File{4096, 0, true}, File{4097, -1, false}}) {
            keystash::reset();
            const std::string content = patterned(f.size);
            tvhost::testing::writeRootFile("/vendor/etc/key.bin", content);
            Capture capture;
            EXPECT_EQ(s.store("/vendor/etc/key.bin"), f.result) << s.name << " " << f.size;
            const auto blobs = keystash::blobs();
            if (f.stored) {
                // This must stop the test on failure, since the next line indexes the first blob.
                ASSERT_EQ(blobs.size(), 1u) << s.name << " " << f.size;
                EXPECT_EQ(blobs[0], std::vector<uint8_t>(content.begin(), content.end()));
            } else {
                // Looks at the calls and not just the blobs: for an empty or oversized file the
                // library must not be reached at all.
                EXPECT_TRUE(keystash::calls().empty()) << s.name << " " << f.size;
            }
            // The trace appears for the empty file too, as its read succeeded with 0 bytes; the
            // oversized file is refused before that line is logged.
            EXPECT_EQ(capture.contains(s.readTrace, s.tag), f.size <= 4096) << s.name << " " << f.size << ": read";
        }
        keystash::reset();
        EXPECT_EQ(s.store("/vendor/etc/none.bin"), -1) << s.name;
        EXPECT_EQ(s.store(nullptr), -1) << s.name;
        EXPECT_TRUE(keystash::calls().empty());
    }
    // The library's answer is the result once a file was read.
    tvhost::testing::writeRootFile("/vendor/etc/key.bin", "key");
    // One scripted answer serves both stores below. It comes back unchanged as the result, and the
    // log shows it in hexadecimal without a prefix, so 0x2a reads "2a".
    keystash::script("key_provision_store", keystash::kAnyType, {0x2a, false, 0, {}});
    Capture capture;
    EXPECT_EQ(keyDataUtils::writeProvisionKeyWithPath("/vendor/etc/key.bin"), 0x2a);
    EXPECT_TRUE(capture.contains("writeProvisionKey ret:2a key_size: 3\n"));
    EXPECT_EQ(HdmiManager::getInstance()->writeHdcpKeyWithPath("/vendor/etc/key.bin"), 0x2a);
    EXPECT_TRUE(capture.contains("writeHdcp22Key provision ret:2a key_size: 3\n"));
}

TEST_F(KeyFileTest, TheHdcpKeyFilePathGoesThroughTheProvisionStore) {
    tvhost::testing::writeRootFile("/vendor/etc/hdcp.bin", "hd");
    Capture capture;
    EXPECT_EQ(HdmiManager::getInstance()->setHDCPKeyFilePath("/vendor/etc/hdcp.bin", 0), 0);
    EXPECT_TRUE(capture.contains("key file exist, start to read and set\n"));
    // The tag shows which reader ran: the one in keyDataUtils, not HdmiManager's own
    // writeHdcpKeyWithPath. The 2 is the length of "hd".
    EXPECT_TRUE(capture.contains("writeProvisionKeyWithPath read buffer ret = 2\n", "keydatautils"));
    ASSERT_EQ(keystash::blobs().size(), 1u);
    // Without this the "key file exist" line of the first call would still be found and the check
    // for its absence would fail.
    capture.clear();
    EXPECT_EQ(HdmiManager::getInstance()->setHDCPKeyFilePath("/vendor/etc/none.bin", 0), -1);
    EXPECT_FALSE(capture.contains("key file exist"));
}

TEST_F(KeyFileTest, HdmiOutReadsHotPlugAndSwitchesThePhyThroughTheServer) {
    HdmiManager* hdmi = HdmiManager::getInstance();
    struct Hpd {
        std::string text;
        int state;
    };
    // The state follows the first character alone: "10" counts as plugged, and a character that is
    // not '1' gives 0. The text of 100 characters shows that a long node value does no harm to the
    // result or to the log line.
    for (const Hpd& h : {Hpd{"1", 1}, Hpd{"0", 0}, Hpd{"10", 1}, Hpd{std::string(100, '1'), 1}, Hpd{"x", 0}}) {
        setNode("/sys/class/qvhdmitx/qvhdmitx0/hpd_state", h.text);
        Capture capture;
        EXPECT_EQ(hdmi->getHdmiTxHpdState(), h.state) << h.text;
        EXPECT_TRUE(capture.contains(",hpd_state=" + h.text.substr(0, 1) + "\n")) << "one character shown";
    }
    EXPECT_EQ(hdmi->setHdmiTxStatus(true), 0);
    EXPECT_EQ(node("/sys/class/qvhdmitx/qvhdmitx0/phy"), "1");
    EXPECT_EQ(hdmi->setHdmiTxStatus(false), 0);
    EXPECT_EQ(node("/sys/class/qvhdmitx/qvhdmitx0/phy"), "0");
    disconnect();
    // With the connection gone the state reads as unplugged, although the node's last text was "x"
    // and the calls before had a server.
    EXPECT_EQ(hdmi->getHdmiTxHpdState(), 0);
    EXPECT_EQ(hdmi->setHdmiTxStatus(true), 0) << "the write's result is 0 whatever happened";
}

}  // namespace
}  // namespace tvhal_agent_test
