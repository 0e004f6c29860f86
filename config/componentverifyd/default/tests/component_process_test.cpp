// componentverifyd as a process: configctl asks it from another process, unknown codes and
// requests that cannot be read leave it serving, and without a service manager it aborts.
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <android/binder_manager.h>
#include <android/binder_parcel_utils.h>
#include <tvhost/testing.h>

#include <aidl/com/zep/component/IZepComponentService.h>

#include "config_process.h"

namespace {

using aidl::com::zep::component::IZepComponentService;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs componentverifyd as a real child process and talks to it through configctl and through raw
// transactions. The fixture starts a service manager, writes the system files and waits for the
// registration before a test body begins. The tests then look at exit codes, printed output,
// binder status codes and the log. The last test goes without the fixture, since it needs a
// runtime directory where no service manager runs.
constexpr char kInstance[] = "com.zep.component.IZepComponentService/default";
constexpr char kComponentText[] = "product=tv\ncomponent_version=AA-BB-CC-D7E\n";

// Binary mode keeps the text byte for byte. The stream is a temporary, so it is flushed and closed
// at the end of its statement, before the path is handed to another process.
std::string writePackageFile(const std::string& name, const std::string& text) {
    std::string path = tvhost::testing::rootDir() + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

class ComponentProcess : public ::testing::Test {
  protected:
    // The order matters: the service aborts if it cannot register, so the service manager comes
    // first, and it reads its files once at start, so they must exist before it is launched.
    // Starting returns before the registration is done, hence the wait.
    void SetUp() override {
        configtest::startServiceManager();
        tvhost::testing::writeRootFile("/zepconfig/tvcust/aio_resources/resource/component_version.txt",
                                       kComponentText);
        tvhost::testing::writeRootFile("/zepconfig/SVN_VERSION.txt", "Revision: 10\n");
        ASSERT_TRUE(mService.start("componentverifyd"));
        ASSERT_TRUE(configtest::waitForService(kInstance, mService.pid()));
    }

    // One transaction of `code` with the interface token and what `write` adds.
    template <typename Write>
    binder_status_t transact(transaction_code_t code, Write write) {
        ::ndk::SpAIBinder binder(AServiceManager_checkService(kInstance));
        // Besides testing for null, fromBinder ties the binder to this interface's class; the NDK
        // needs that before it can prepare a transaction with the interface token.
        if (IZepComponentService::fromBinder(binder) == nullptr) return STATUS_NAME_NOT_FOUND;
        AParcel* in = nullptr;
        binder_status_t status = AIBinder_prepareTransaction(binder.get(), &in);
        if (status != STATUS_OK) return status;
        write(in);
        AParcel* out = nullptr;
        // The call takes over the request parcel whatever the outcome, so only the reply is left
        // to free here.
        status = AIBinder_transact(binder.get(), code, &in, &out, 0);
        ::ndk::ScopedAParcel reply(out);
        return status;
    }

    configtest::Child mService;
};

// The system holds D7E at revision 10. D9E differs only in the ignored character, so it passes
// with revision 11 and fails with 9, while X7E fails whatever the revision. A "false" is an
// answer, not a failure, so the tool still exits 0.
TEST_F(ComponentProcess, ConfigctlAnswersFromAnotherProcess) {
    std::string matching = writePackageFile("match.txt", "component_version=AA-BB-CC-D9E\n");
    std::string other = writePackageFile("other.txt", "component_version=AA-BB-CC-X7E\n");
    std::string newer = writePackageFile("newer.txt", "Revision: 11\n");
    std::string older = writePackageFile("older.txt", "Revision: 9\n");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"version"}, "AA-BB-CC-D7E.10\n"},
        {{"info"}, kComponentText},
        {{"check", matching, newer}, "true\n"},
        {{"check", matching, older}, "false\n"},
        {{"check", other, newer}, "false\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        configtest::ToolResult result = configtest::runTool("configctl", c.args);
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ(c.out, result.out);
    }
    EXPECT_THAT(configtest::readLog(tvhost::testing::runtimeDir()),
                HasSubstr(" I componentverifyd: Zep Component service running...\n"));
}

TEST_F(ComponentProcess, UnknownCodeAndUnreadableRequestsLeaveItServing) {
    auto nothing = [](AParcel*) {};
    // The interface uses codes 1 to 3, so 9 is unknown. Code 3 is the check, which takes two
    // strings: none or just one leaves the request short, and a null string, written with length
    // -1, is refused because the parameter cannot be null.
    EXPECT_EQ(STATUS_UNKNOWN_TRANSACTION, transact(9, nothing));
    EXPECT_EQ(STATUS_NOT_ENOUGH_DATA, transact(3, nothing));
    EXPECT_EQ(STATUS_NOT_ENOUGH_DATA, transact(3, [](AParcel* in) {
                  ::ndk::AParcel_writeString(in, std::string("component_version=AA-BB-CC-D9E\n"));
              }));
    EXPECT_EQ(STATUS_UNEXPECTED_NULL, transact(3, [](AParcel* in) { AParcel_writeString(in, nullptr, -1); }));

    // A new lookup and two ordinary calls show that the same process is still registered and that
    // its values are unchanged.
    std::shared_ptr<IZepComponentService> service =
        IZepComponentService::fromBinder(::ndk::SpAIBinder(AServiceManager_checkService(kInstance)));
    ASSERT_NE(nullptr, service);
    std::string version;
    ASSERT_TRUE(service->doGetConfigComponentVersion(&version).isOk());
    EXPECT_EQ("AA-BB-CC-D7E.10", version);
    bool passes = false;
    ASSERT_TRUE(service->doCheckConfigComponentVersion("component_version=AA-BB-CC-D9E\n", "Revision: 10\n",
                                                       &passes)
                    .isOk());
    EXPECT_TRUE(passes);
}

TEST_F(ComponentProcess, ShellCommandAndDumpWriteNothingAndSucceed) {
    for (const char* tool : {"cmd", "dumpsys"}) {
        configtest::ToolResult result = configtest::runTool(tool, {kInstance, "help"});
        EXPECT_EQ(0, result.status) << tool << ": " << result.err;
        EXPECT_EQ("", result.out) << tool;
    }
}

// A wrong name or number of arguments exits 2 with the usage. An unreadable file is a well-formed
// request that fails, so it exits 1; only the first path is named, as reading stops there.
TEST_F(ComponentProcess, ConfigctlRefusesBadRequests) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{}, 2, "usage: configctl"},
        {{"versions"}, 2, "usage: configctl"},
        {{"version", "x"}, 2, "usage: configctl"},
        {{"check", "only-one"}, 2, "usage: configctl"},
        {{"check", "/nonexistent/a", "/nonexistent/b"}, 1, "configctl: cannot read /nonexistent/a: "},
    };
    for (const Case& c : cases) {
        // One case has no arguments at all, so the trace prints the whole list rather than its
        // first word.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        configtest::ToolResult result = configtest::runTool("configctl", c.args);
        EXPECT_EQ(c.status, result.status);
        EXPECT_EQ("", result.out);
        EXPECT_THAT(result.err, HasSubstr(c.err));
    }
}

TEST(ComponentStart, WithoutServiceManagerRegistrationAbortsWithBothValues) {
    std::string dir = configtest::freshRuntimeDir();
    ASSERT_NE("", dir);
    configtest::Child child;
    // The child gets its own runtime directory, apart from the one the other tests use, so it
    // cannot find their service manager.
    ASSERT_TRUE(child.start("componentverifyd", {}, {"TVHOST_RUNTIME_DIR=" + dir}));
    int status = 0;
    ASSERT_TRUE(child.waitExit(&status));
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(SIGABRT, WTERMSIG(status));
    std::string log = configtest::readLog(dir);
    EXPECT_THAT(log, HasSubstr(" F componentverifyd: service.cpp:"));
    EXPECT_THAT(log, HasSubstr("] Check failed: status == STATUS_OK (status=-129, STATUS_OK=0) "));
    // The registration check stands before this message, so a failed registration must never claim
    // that the service is running.
    EXPECT_THAT(log, Not(HasSubstr("Zep Component service running...")));

    configtest::ToolResult result = configtest::runTool("configctl", {"version"}, {"TVHOST_RUNTIME_DIR=" + dir});
    // The tool looks the service up without waiting for it, so it reports the absence and exits 1.
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("configctl: componentverifyd is not running\n", result.err);
}

}  // namespace
