// A child process running ipc_test_server under a name of its own, for the transport's tests.
#pragma once

#include <atomic>
#include <csignal>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include <tvhost/ipc/process.h>
#include <tvhost/ipc/remote.h>
#include <tvhost/testing.h>

namespace ipctest {

// A test server child process serving under a name of its own.
class ServerProcess {
  public:
    explicit ServerProcess(const std::string& mode = "pool") {
        static std::atomic<int> sequence{0};
        mName = "testserver-" + std::to_string(getpid()) + "-" + std::to_string(++sequence);
        start(mode);
    }
    ~ServerProcess() { kill(); }

    void start(const std::string& mode) {
        mPid = tvhost::testing::spawn("ipc_test_server", {mName, mode});
        EXPECT_TRUE(tvhost::testing::waitFor(
                [&] { return (mRemote = tvhost::ipc::Process::self().wellKnown(mName)) != nullptr; }));
    }
    void kill() {
        if (mPid > 0) tvhost::testing::killAndWait(mPid, SIGKILL);
        mPid = -1;
    }
    const std::shared_ptr<tvhost::ipc::Remote>& remote() const { return mRemote; }
    const std::string& name() const { return mName; }
    pid_t pid() const { return mPid; }

  private:
    std::string mName;
    pid_t mPid = -1;
    std::shared_ptr<tvhost::ipc::Remote> mRemote;
};

}  // namespace ipctest
