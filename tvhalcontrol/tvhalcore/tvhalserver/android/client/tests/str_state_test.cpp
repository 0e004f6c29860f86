// The suspend-to-RAM free functions: the power-state properties as they are read and set, and
// the boot-environment variables through the server.
#include <cutils/properties.h>

#include "StrManager.h"
#include "agent_fixture.h"

namespace tvhal_agent_test {
namespace {

// The functions under test keep their state in two places, system properties and the server's boot
// environment, and the two helpers read each place directly. What a setter wrote is thus checked
// without going through the matching getter. Both helpers give "<unset>" for a missing entry.
class StrStateTest : public AgentTest {
protected:
    std::string env(const std::string& name) {
        std::lock_guard<std::mutex> lock(server->mMutex);
        auto it = server->mEnv.find(name);
        return it == server->mEnv.end() ? "<unset>" : it->second;
    }
    static std::string property(const char* name) {
        char value[PROPERTY_VALUE_MAX] = {};
        property_get(name, value, "<unset>");
        return value;
    }
};

TEST_F(StrStateTest, SwitchesAreOnForAValueStartingWithOn) {
    struct Case {
        const char* value;
        int on;
    };
    // Only the first two characters are compared and case matters: "online" is on, while "o" is
    // too short and "ON" differs.
    for (const Case& c : {Case{"on", 1}, Case{"online", 1}, Case{"off", 0}, Case{"", 0}, Case{"o", 0}, Case{"ON", 0}}) {
        ASSERT_EQ(property_set("persist.vendor.ffv_switch", c.value), 0);
        ASSERT_EQ(property_set("persist.vendor.vadwake", c.value), 0);
        EXPECT_EQ(getFfvEnable(), c.on) << c.value;
        EXPECT_EQ(getVadwakeEnable(), c.on) << c.value;
    }
    // An empty value reads like a missing property, so the getter's own default appears in the log
    // line.
    ASSERT_EQ(property_set("persist.vendor.ffv_switch", ""), 0);
    tvhost::log::Capture capture;
    getFfvEnable();
    EXPECT_TRUE(capture.contains("getFfvEnable, persist.vendor.ffv_switch = off", "StrManager")) << "unset reads off";
}

TEST_F(StrStateTest, StrIsEnabledOnlyForExactlyStr) {
    struct Case {
        const char* value;  // null: never written
        int enabled;
    };
    // The null row has to stay first. The variable remains in the server once written, so "unset"
    // can be tested only before the other rows.
    for (const Case& c : {Case{nullptr, 0}, Case{"str", 1}, Case{"strx", 0}, Case{"st", 0}, Case{"mem", 0}}) {
        if (c.value != nullptr) {
            ASSERT_EQ(static_cast<int32_t>(server->writeEnv("ubootenv.var.suspend_mode", c.value)), 0);
        }
        EXPECT_EQ(getStrEnable(), c.enabled) << (c.value ? c.value : "unset");
    }
    // A long server text stays within the 36-byte buffer.
    const std::string longText = "str" + std::string(100, 'x');
    server->writeEnv("ubootenv.var.suspend_mode", longText);
    EXPECT_EQ(getStrEnable(), 0);
    disconnect();
    EXPECT_EQ(getStrEnable(), 0);
}

TEST_F(StrStateTest, SuspendStatesReadAndWriteTheirProperties) {
    struct Set {
        fpp_suspend_state state;
        const char* written;
        int read;
    };
    // Each state is written as a word and read back as a number: "exit" gives 1, "end" 2 and
    // "none" 0. The value 7 matches no named state and is stored as "none".
    for (const Set& s : {Set{FPP_SUSPEND_EXIT, "exit", 1}, Set{FPP_SUSPEND_END, "end", 2},
                         Set{FPP_SUSPEND_NONE, "none", 0}, Set{static_cast<fpp_suspend_state>(7), "none", 0}}) {
        EXPECT_EQ(setFppSuspendStatus(s.state), 0);
        EXPECT_EQ(property("sys.fpp_suspend.state"), s.written);
        EXPECT_EQ(getFppSuspendStatus(), s.read);
    }
    struct Read {
        const char* property;
        // The getters share one signature, so a row can pair a property with the function that
        // reads it.
        int (*get)();
        std::vector<std::pair<const char*, int>> values;
    };
    const Read reads[] = {
            {"sys.suspend.state", getSysSuspendStatus, {{"resume", 1}, {"suspend", 2}, {"resumed", 0}, {"", 0}}},
            {"sys.zep.powerstatus", getPowerStatus, {{"suspend", 1}, {"wakeup", 2}, {"wake", 0}, {"", 0}}},
    };
    for (const Read& r : reads) {
        // Unlike the switches, these compare the full word: "resumed" is not "resume" and "wake"
        // is not "wakeup", and both read as 0, as the empty value does.
        for (const auto& [value, expected] : r.values) {
            ASSERT_EQ(property_set(r.property, value), 0);
            EXPECT_EQ(r.get(), expected) << r.property << "=" << value;
        }
    }
}

TEST_F(StrStateTest, TheSuspendVariableIsCutTo255Characters) {
    setUbootSuspendEnv("off");
    EXPECT_EQ(env("ubootenv.var.suspend"), "off");
    // The overlong text is shortened rather than rejected: the first 255 of the 300 characters
    // reach the server.
    setUbootSuspendEnv(std::string(300, 'a'));
    EXPECT_EQ(env("ubootenv.var.suspend"), std::string(255, 'a'));
}

}  // namespace
}  // namespace tvhal_agent_test
