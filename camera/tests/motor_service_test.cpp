// zstreamingservice as a process of its own, on the real device side: GPIO value files in the
// path root, no I2C adapters and no SoC GPIO node. Its calls come from this process and from
// the cameramotor_client tool.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <tvhost/testing.h>
#include <zep/zstreaming/IZCameraMotor.h>

#include "tool_runner.h"

namespace android::zstreaming::testing {
namespace {

using namespace std::chrono_literals;
using ::zep::zstreaming::IZCameraMotor;
using tvhost::testing::rootDir;
using tvhost::testing::waitFor;

// Runs the service in its own process for each test and drives it both through a binder proxy and
// through the command line tool. SetUp writes the GPIO files, starts the service and waits until
// it is registered; TearDown kills it and waits until its name is gone. Tests choose a driver by
// sending a client type, then compare results, printed text and the GPIO files, which the service
// and the test share through the path root.
std::string gpioPath(int line) {
    return "/sys/class/gpio/gpio" + std::to_string(line) + "/value";
}

std::string readRootFile(const std::string& path) {
    std::ifstream in(rootDir() + path);
    if (!in) return "<missing>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MotorService : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startServiceManager(); }

    void SetUp() override {
        // The files are put in place before the service starts, so it never runs with leftovers of
        // an earlier test.
        std::filesystem::remove_all(rootDir() + "/sys");
        for (int line : {146, 147, 150, 151, 152}) tvhost::testing::writeRootFile(gpioPath(line), "1\n");
        startService();
    }

    void TearDown() override {
        // The proxy belongs to the process about to be killed, so it is released first.
        motor_.clear();
        stopService();
        std::filesystem::remove_all(rootDir() + "/sys");
    }

    void startService() {
        service_ = tvhost::testing::spawn("zstreamingservice");
        sp<IBinder> binder;
        // The new process needs time to register, so the name is polled; the binder found last is
        // the one the proxy is made from.
        ASSERT_TRUE(waitFor([&] {
            binder = defaultServiceManager()->checkService(String16("cameramotorservice"));
            return binder != nullptr;
        }));
        motor_ = interface_cast<IZCameraMotor>(binder);
        ASSERT_NE(motor_, nullptr);
    }

    void stopService() {
        // Waiting for the exit is not enough: until the name is gone, a following startService
        // could find the binder of the dead process.
        if (service_ > 0) tvhost::testing::killAndWait(service_, SIGKILL);
        // Marks the service as stopped, so the stop in TearDown after a test that already stopped
        // it kills nothing.
        service_ = -1;
        // Gone from the service manager once its death is noticed.
        ASSERT_TRUE(waitFor([] {
            return defaultServiceManager()->checkService(String16("cameramotorservice")) == nullptr;
        }));
    }

    // A call's result through this process's proxy.
    template <typename T>
    T result(::android::binder::Status (IZCameraMotor::*method)(T*)) {
        // Starts at zero or false, so a failed call returns a defined value besides failing the
        // test.
        T value{};
        EXPECT_TRUE((motor_.get()->*method)(&value).isOk());
        return value;
    }

    pid_t service_ = -1;
    sp<IZCameraMotor> motor_;
};

TEST_F(MotorService, WithoutADriverEveryCallGivesItsDefault) {
    EXPECT_EQ(call({"motor_up"}), "0");
    EXPECT_EQ(call({"motor_down"}), "0");
    EXPECT_EQ(call({"get_motor_status"}), "4");
    EXPECT_EQ(call({"get_rise_time"}), "4");
    EXPECT_EQ(call({"get_switch_status"}), "true");
    EXPECT_EQ(call({"is_support_motor"}), "false");
    EXPECT_EQ(call({"get_mcu_version"}), "");
    EXPECT_EQ(call({"mcu_upgrade", "/firmware/none.bin"}), "0");
    // The starting text shows that the call really writes an empty string and does not just leave
    // its argument alone.
    std::string version = "x";
    ASSERT_TRUE(motor_->get_mcu_version(&version).isOk());
    EXPECT_EQ(version, "");
    // A type naming no model chooses nothing; calls without a result print nothing.
    ToolRun run = runClient({"set_client_type", "SOME-OTHER-TV"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(call({"is_support_motor"}), "false");
}

TEST_F(MotorService, TheFirstTypeNamingAModelChoosesTheDriverForGood) {
    // QY310 would read the switch line ('1') and move on the GPIO files (0); QZ880Max asks the
    // missing SoC node (false) and the missing /dev/i2c-1 (4096).
    ASSERT_TRUE(motor_->set_client_type("UNKNOWN-MODEL").isOk());
    EXPECT_FALSE(result(&IZCameraMotor::is_support_motor));
    ASSERT_TRUE(motor_->set_client_type("TV-RTD51M-QW5-EU").isOk());
    EXPECT_TRUE(result(&IZCameraMotor::is_support_motor));
    EXPECT_FALSE(result(&IZCameraMotor::get_switch_status));
    ASSERT_TRUE(motor_->set_client_type("MT9652-QY310").isOk());
    EXPECT_FALSE(result(&IZCameraMotor::get_switch_status));
    EXPECT_EQ(result(&IZCameraMotor::motor_up), 4096);
    EXPECT_EQ(result(&IZCameraMotor::get_motor_status), 4096);
    EXPECT_EQ(result(&IZCameraMotor::get_rise_time), 10000);
    EXPECT_EQ(call({"get_mcu_version"}), "");
    // The refused move left the GPIO line alone, as a driver that works over I2C should.
    EXPECT_EQ(readRootFile(gpioPath(146)), "1\n");
}

TEST_F(MotorService, Qy310MovesPulseTheGpioFilesInOrder) {
    // This type also leads to the driver that moves the GPIO lines.
    ASSERT_EQ(call({"set_client_type", "MT9652-QZ7"}), "");
    // Non-blocking, so the read loop below ends when the queue is empty instead of hanging.
    int watcher = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // Opens are watched too: two equal events in a row would be merged into one.
    int line146 = inotify_add_watch(watcher, (rootDir() + gpioPath(146)).c_str(), IN_OPEN | IN_CLOSE_WRITE);
    int line147 = inotify_add_watch(watcher, (rootDir() + gpioPath(147)).c_str(), IN_OPEN | IN_CLOSE_WRITE);
    // Returns the lines closed after writing since the last call, in order, and empties the queue,
    // so each move is compared with its own writes only.
    auto writes = [&] {
        std::vector<int> lines;
        // The buffer is read through inotify_event pointers, so it needs that type's alignment.
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = read(watcher, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                if (event->mask & IN_CLOSE_WRITE) {
                    lines.push_back(event->wd == line146 ? 146 : event->wd == line147 ? 147 : 0);
                }
                // Events vary in size: the header is followed by `len` bytes of name, and both
                // must be skipped to reach the next one.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return lines;
    };
    struct Move {
        const char* call;
        std::vector<int> order;
    } moves[] = {{"motor_down", {146, 147, 147}}, {"motor_up", {146, 147, 146}}};
    for (const Move& move : moves) {
        // The measured time includes starting the client tool, so only a lower bound can be
        // checked.
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(call({move.call}), "0");
        // The pulse lasts 200 ms at least.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
        EXPECT_EQ(writes(), move.order) << move.call;
        EXPECT_EQ(readRootFile(gpioPath(146)), "1\n");
        EXPECT_EQ(readRootFile(gpioPath(147)), "1\n");
    }
    close(watcher);
}

TEST_F(MotorService, Qy310ReadsPositionAndSwitchFromTheGpioFilesAndLeavesThemAsTheyAre) {
    ASSERT_TRUE(motor_->set_client_type("MT9652-QY310").isOk());
    struct Case {
        const char* line151;
        const char* line150;  // null: missing
        int status;
    } positions[] = {{"0\n", "1\n", 0}, {"1\n", "0\n", 3}, {"1\n", "1\n", 4}, {"0\n", nullptr, 4}};
    // The service runs on while the files change, so each call has to read them afresh for its
    // case to pass.
    for (const Case& c : positions) {
        tvhost::testing::writeRootFile(gpioPath(151), c.line151);
        if (c.line150) {
            tvhost::testing::writeRootFile(gpioPath(150), c.line150);
        } else {
            std::filesystem::remove(rootDir() + gpioPath(150));
        }
        EXPECT_EQ(result(&IZCameraMotor::get_motor_status), c.status);
        EXPECT_EQ(readRootFile(gpioPath(151)), c.line151);
        EXPECT_EQ(readRootFile(gpioPath(150)), c.line150 ? c.line150 : "<missing>");
    }
    EXPECT_EQ(result(&IZCameraMotor::get_rise_time), 0);
    struct Switch {
        const char* content;  // null: missing
        // The interface returns a bool, so only '1' prints "true"; an unreadable switch looks the
        // same as one that is off.
        const char* printed;
    } switches[] = {{"1\n", "true"}, {"0\n", "false"}, {"x\n", "false"}, {nullptr, "false"}};
    for (const Switch& s : switches) {
        if (s.content) {
            tvhost::testing::writeRootFile(gpioPath(152), s.content);
        } else {
            std::filesystem::remove(rootDir() + gpioPath(152));
        }
        EXPECT_EQ(call({"get_switch_status"}), s.printed) << (s.content ? s.content : "missing");
        EXPECT_EQ(readRootFile(gpioPath(152)), s.content ? s.content : "<missing>");
    }
    // No controller on the missing adapter: no version, no update.
    EXPECT_EQ(call({"get_mcu_version"}), "");
    // The image exists here, so the 4096 comes from the missing adapter and not from a missing
    // file.
    tvhost::testing::writeRootFile("/firmware/motor.bin", std::string(100, 'x'));
    EXPECT_EQ(call({"mcu_upgrade", "/firmware/motor.bin"}), "4096");
    std::filesystem::remove_all(rootDir() + "/firmware");
}

TEST_F(MotorService, Qz14WithoutItsAdapterGives4096) {
    ASSERT_EQ(call({"set_client_type", "MT9652-QZ14"}), "");
    EXPECT_EQ(call({"motor_down"}), "4096");
    EXPECT_EQ(call({"motor_up"}), "4096");
    EXPECT_EQ(call({"get_motor_status"}), "4096");
    EXPECT_EQ(call({"get_rise_time"}), "10000");
    EXPECT_EQ(call({"get_mcu_version"}), "");
    // Support means that a driver was chosen; it stays true even though no device answers.
    EXPECT_EQ(call({"is_support_motor"}), "true");
}

TEST_F(MotorService, TheStatusSettingSurvivesARestart) {
    ASSERT_EQ(call({"set_status", "true"}), "");
    EXPECT_EQ(call({"get_status"}), "true");
    // The service is killed with SIGKILL and gets no chance to save on exit, so the value must
    // already be stored outside the process.
    stopService();
    startService();
    EXPECT_TRUE(result(&IZCameraMotor::get_status));
    // The second round stores false, which shows that a restart brings back the last value and not
    // simply true.
    ASSERT_TRUE(motor_->set_status(false).isOk());
    stopService();
    startService();
    EXPECT_EQ(call({"get_status"}), "false");
}

TEST_F(MotorService, TheToolRefusesBadRequestsAndSaysWhenTheServiceIsNotRunning) {
    // No call, an unknown call, a missing argument, a value that is no bool and an argument too
    // many all end with status 2 and the usage text on the error output.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {}, {"no_such_call"}, {"set_status"}, {"set_status", "yes"}, {"motor_up", "1"},
                 {"set_client_type"}}) {
        ToolRun run = runClient(args);
        EXPECT_EQ(run.exitStatus, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(run.err.find("usage: cameramotor_client CALL [ARG]"), std::string::npos);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_NE(runClient({}).err.find("  mcu_upgrade TEXT"), std::string::npos);
    stopService();
    // A correct request with no service gives 1, which callers can tell from the 2 of a bad
    // request.
    ToolRun run = runClient({"get_status"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "cameramotorservice is not running\n");
    // The service is still stopped, so getting 2 shows that arguments are checked before the
    // service is looked up.
    EXPECT_EQ(runClient({"set_status", "yes"}).exitStatus, 2);
}

TEST_F(MotorService, TheStubTakesOnlyItsInterfaceToken) {
    sp<IBinder> binder = IInterface::asBinder(motor_);
    Parcel data;
    Parcel reply;
    // A token of another interface must be refused even though the transaction code is valid.
    data.writeInterfaceToken(String16("zep.zstreaming.IZStreaming"));
    EXPECT_EQ(binder->transact(IZCameraMotor::TRANSACTION_get_status, data, &reply), BAD_TYPE);
    Parcel good;
    good.writeInterfaceToken(IZCameraMotor::descriptor);
    // Here the token is right and only the code is unknown, so the error is a different one.
    EXPECT_EQ(binder->transact(99, good, &reply), UNKNOWN_TRANSACTION);
    EXPECT_EQ(String8(binder->getInterfaceDescriptor()), String8("zep.zstreaming.IZCameraMotor"));
    // A bool travels as an int32, the result after the status.
    Parcel set;
    set.writeInterfaceToken(IZCameraMotor::descriptor);
    // The true value is written by hand as int32 1, without the proxy, so the test fixes the
    // format itself.
    set.writeInt32(1);
    ASSERT_EQ(binder->transact(IZCameraMotor::TRANSACTION_set_status, set, &reply), OK);
    Parcel get;
    get.writeInterfaceToken(IZCameraMotor::descriptor);
    // A fresh parcel, so the two reads below see only this answer: first the status, then the
    // value.
    Parcel answer;
    ASSERT_EQ(binder->transact(IZCameraMotor::TRANSACTION_get_status, get, &answer), OK);
    EXPECT_EQ(answer.readInt32(), 0);  // no exception
    EXPECT_EQ(answer.readInt32(), 1);
}

}  // namespace
}  // namespace android::zstreaming::testing
