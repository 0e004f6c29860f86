// Test processes: a private service manager and service children registered with it.
#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tvhost/binder/service_manager.h>
#include <tvhost/ipc/process.h>
#include <tvhost/testing.h>

namespace bindertest {

class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { kill(); }

    void start(const std::string& program, const std::vector<std::string>& args) {
        mPid = tvhost::testing::spawn(program, args);
        ASSERT_GT(mPid, 0);
    }
    void kill() {
        if (mPid > 0) tvhost::testing::killAndWait(mPid, SIGKILL);
        mPid = -1;
    }
    pid_t pid() const { return mPid; }

  private:
    pid_t mPid = -1;
};

// The service manager of this test, started once per test process and stopped when it exits.
inline void startServiceManager() {
    static ChildProcess* manager = nullptr;
    if (manager != nullptr) return;
    manager = new ChildProcess();
    std::atexit([] { manager->kill(); });
    manager->start("servicemanager", {});
    ASSERT_TRUE(tvhost::testing::waitFor([] {
        return tvhost::ipc::Process::self().wellKnown(tvhost::binder::sm::kEndpoint) != nullptr;
    }));
}

// A service program registered under `name`.
class ServiceProcess : public ChildProcess {
  public:
    void start(const std::string& program, const std::string& name, const std::string& mode = "pool") {
        startServiceManager();
        ChildProcess::start(program, {name, mode});
        ASSERT_TRUE(tvhost::testing::waitFor([&] {
            return tvhost::binder::sm::checkService(name).kind != tvhost::ipc::Object::Kind::Null;
        }));
    }
};

// Runs a build-tree tool and gives its standard output.
std::string runTool(const std::string& program, const std::vector<std::string>& args);

}  // namespace bindertest
