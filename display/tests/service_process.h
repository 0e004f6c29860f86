// zep_tv_display as a process of its own beside its service manager, for the tests that reach it
// only from outside: the client proxy, the library's control socket inside the service (its call
// record and scripts) and the service's own lines of the shared log.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <aidl/com/zep/tv/display/ITvDisplayManagerService.h>

namespace ztv::testing {

// One line of the shared log, as logcat's threadtime form writes it.
struct LogLine {
    int pid = 0;
    char priority = '?';
    std::string tag;
    std::string text;
};

// The lines of process `pid` in the shared log, from the byte offset `from` on.
std::vector<LogLine> logOf(pid_t pid, size_t from = 0);
// The log's size now: an offset for logOf.
size_t logMark();

std::string readFile(const std::string& path);
size_t count(const std::string& text, const std::string& needle);

// Runs a build-tree program through the shell and returns what it printed (stdout and stderr).
std::string run(const std::string& command);
// Starts a build-tree program with its output in the file `output` (made anew); returns its pid.
pid_t spawnTo(const std::string& command, const std::string& output);

class ServiceProcess : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // One request to the library inside the service (as zpq_inject sends it) and its reply.
    std::string library(const std::string& request);
    // The library calls the service made, one per element, since the last clear.
    std::vector<std::string> calls();
    // Forgets the record and the scripts.
    void clearLibrary();
    void script(const std::string& target, const std::string& value);
    void fail(const std::string& target);

    // The service's lines in the shared log; `from` is a mark taken with logMark.
    std::vector<LogLine> serviceLog(size_t from = 0) { return logOf(service_, from); }
    // Whether a line of the service holds `needle` (at `priority`, unless that is 0).
    bool logged(const std::string& needle, size_t from = 0, char priority = 0);

    // A raw transaction: the caller writes the arguments; the reply's size comes back too.
    binder_status_t transact(transaction_code_t code, const std::function<void(AParcel*)>& write,
                             int32_t* replySize = nullptr);

    pid_t serviceManager_ = -1;
    pid_t service_ = -1;
    ::ndk::SpAIBinder binder_;
    std::shared_ptr<::aidl::com::zep::tv::display::ITvDisplayManagerService> proxy_;
};

}  // namespace ztv::testing
