// The service process fixture: starts the service manager and the service, reaches the library
// inside the service through its control socket, and reads the service's lines of the log.
#include "service_process.h"

#include <android/binder_manager.h>
#include <android/binder_process.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <tvhost/control.h>
#include <tvhost/runtime.h>
#include <tvhost/testing.h>

namespace ztv::testing {

using ::aidl::com::zep::tv::display::ITvDisplayManagerService;
using ::tvhost::testing::binDir;
using ::tvhost::testing::waitFor;

namespace {

std::string logPath() { return tvhost::runtimePath("log/main.log"); }

// "MM-DD HH:MM:SS.mmm  PID   TID P TAG: text"
bool parseLogLine(const std::string& text, LogLine* line) {
    // Returns false for text that does not have this shape; the fields read up to that point stay
    // set, so callers must drop the line. The thread number is read only to get past it.
    std::istringstream in(text);
    std::string date, time;
    int tid = 0;
    if (!(in >> date >> time >> line->pid >> tid >> line->priority)) return false;
    std::string rest;
    std::getline(in >> std::ws, rest);
    // Splits at the first ": ", so the text may contain more of them: "Tag: a: b" gives the tag
    // "Tag" and the text "a: b".
    size_t colon = rest.find(": ");
    if (colon == std::string::npos) return false;
    line->tag = rest.substr(0, colon);
    line->text = rest.substr(colon + 2);
    return true;
}

// A callback object of this process, only to see when the service manager answers.
class Probe : public ::aidl::com::zep::tv::pq::BnTvPqCallback {
    ::ndk::ScopedAStatus onEvent(int32_t, int32_t,
                                 const ::aidl::com::zep::tv::pq::TvPqCallbackParameter&,
                                 bool*) override {
        return ::ndk::ScopedAStatus::ok();
    }
};

}  // namespace

// The log's present size in bytes, for use as the starting offset of logOf, so that a test sees
// only later lines. A log that does not exist yet counts as 0.
size_t logMark() {
    struct stat info {};
    return stat(logPath().c_str(), &info) == 0 ? size_t(info.st_size) : 0;
}

// Opens and reads the file again on each call, which lets a caller poll for new lines. Lines of
// other processes are left out, and a missing file gives an empty list.
std::vector<LogLine> logOf(pid_t pid, size_t from) {
    std::vector<LogLine> lines;
    std::ifstream in(logPath());
    in.seekg(std::streamoff(from));
    for (std::string raw; std::getline(in, raw);) {
        LogLine line;
        if (parseLogLine(raw, &line) && line.pid == pid) lines.push_back(line);
    }
    return lines;
}

// A file that cannot be opened reads as empty text, so callers cannot tell the two apart.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    // The search resumes one character further on, so overlapping matches count: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Blocks until the command closes its output. Both output streams are merged and the exit status
// is dropped; if the pipe cannot be opened, the result is empty.
std::string run(const std::string& command) {
    FILE* pipe = popen((binDir() + "/" + command + " 2>&1").c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
    if (pipe) pclose(pipe);
    return output;
}

pid_t spawnTo(const std::string& command, const std::string& output) {
    // An earlier run's file must not be read as this run's output before the shell truncates it.
    unlink(output.c_str());
    // exec replaces the shell, so the returned pid belongs to the command itself and can be used
    // to signal it or to find its log lines.
    return tvhost::testing::spawn("/bin/sh", {"-c", "exec " + binDir() + "/" + command + " >" +
                                                        output + " 2>&1"});
}

// This process needs a binder thread of its own to serve incoming calls, such as callbacks, while
// the test thread is busy.
void ServiceProcess::SetUpTestSuite() {
    ABinderProcess_setThreadPoolMaxThreadCount(1);
    ABinderProcess_startThreadPool();
}

void ServiceProcess::SetUp() {
    serviceManager_ = tvhost::testing::spawn("servicemanager");
    // The service registers once, at start: start it only when the service manager answers.
    auto probe = ::ndk::SharedRefBase::make<Probe>();
    // Adding the probe is retried until it succeeds, which proves that the service manager is
    // taking registrations.
    ASSERT_TRUE(waitFor([&] {
        return AServiceManager_addService(probe->asBinder().get(), "zep_tv_display.probe") == EX_NONE;
    }));
    service_ = tvhost::testing::spawn("zep_tv_display");
    // checkService does not wait and returns null until the service is registered. binder_ takes
    // over the reference that it returns.
    ASSERT_TRUE(waitFor([this] {
        binder_.set(AServiceManager_checkService("zep_tv_display"));
        return binder_.get() != nullptr;
    }));
    proxy_ = ITvDisplayManagerService::fromBinder(binder_);
    ASSERT_NE(proxy_, nullptr);
    // A local object would bypass the marshalling and the separate process that these tests are
    // about.
    ASSERT_TRUE(proxy_->isRemote());
    // Registration comes before the library's start-up, which starts its control socket.
    ASSERT_TRUE(waitFor([this] { return logged("exit initDisplayCallback"); }));
}

// Runs even when an assertion ended SetUp early, so either process may not have been started. The
// checks matter because kill() treats 0 and negative numbers as process groups.
void ServiceProcess::TearDown() {
    proxy_.reset();
    binder_.set(nullptr);
    if (service_ > 0) tvhost::testing::killAndWait(service_, SIGKILL);
    if (serviceManager_ > 0) tvhost::testing::killAndWait(serviceManager_, SIGKILL);
}

// The socket is found by the service's pid, so the request reaches the library inside this very
// process. A failed request marks the test as failed but does not stop it.
std::string ServiceProcess::library(const std::string& request) {
    std::string reply, error;
    if (!tvhost::control::request(tvhost::control::socketPath("zpq", service_), request, {}, &reply,
                                  &error)) {
        ADD_FAILURE() << "library request \"" << request << "\": " << error;
    }
    return reply;
}

std::vector<std::string> ServiceProcess::calls() {
    std::vector<std::string> lines;
    std::istringstream in(library("calls"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void ServiceProcess::clearLibrary() { EXPECT_EQ(library("clear"), "ok\n"); }

// The request is one line separated by spaces: the target "a" and the value "1" are sent as
// "script a 1".
void ServiceProcess::script(const std::string& target, const std::string& value) {
    EXPECT_EQ(library("script " + target + " " + value), "ok\n") << target;
}

void ServiceProcess::fail(const std::string& target) {
    EXPECT_EQ(library("fail " + target), "ok\n") << target;
}

// A priority of 0 accepts lines of every priority; otherwise the letter must match in the same
// line as the text.
bool ServiceProcess::logged(const std::string& needle, size_t from, char priority) {
    for (const LogLine& line : serviceLog(from)) {
        if (line.text.find(needle) != std::string::npos &&
            (priority == 0 || line.priority == priority)) {
            return true;
        }
    }
    return false;
}

// Sends a raw transaction, so a test can use codes and parcel contents that the typed proxy would
// not produce. Without a write function, the request holds just what prepareTransaction put there.
binder_status_t ServiceProcess::transact(transaction_code_t code,
                                         const std::function<void(AParcel*)>& write,
                                         int32_t* replySize) {
    ::ndk::ScopedAParcel in;
    binder_status_t status = AIBinder_prepareTransaction(binder_.get(), in.getR());
    // Leaves *replySize untouched, so a caller should set it beforehand.
    if (status != STATUS_OK) return status;
    if (write) write(in.get());
    ::ndk::ScopedAParcel out;
    // The transaction takes ownership of the request parcel and clears it; it must not be used
    // afterwards.
    status = AIBinder_transact(binder_.get(), code, in.getR(), out.getR(), 0);
    // A failed transaction may leave no reply parcel, which is reported as size 0.
    if (replySize) *replySize = out.get() ? AParcel_getDataSize(out.get()) : 0;
    return status;
}

}  // namespace ztv::testing
