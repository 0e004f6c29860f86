// The camera motor service of this process on a simulated QZ14 controller, called from
// cameramotor_client processes: register values to results, transfer failures passed on, the
// version text whole for concurrent callers, and one firmware update at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <tvhost/devices/sim/fake_clock.h>
#include <tvhost/devices/sim/qz14_controller.h>
#include <tvhost/devices/sim/simulated_devices.h>
#include <tvhost/testing.h>

#include "tool_runner.h"
#include "service/CameraMotorService.h"

namespace android::zstreaming::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using tvhost::devices::sim::FakeClock;
using tvhost::devices::sim::Qz14Controller;
using tvhost::devices::sim::SimulatedDevices;

// The devices of the service this process serves; they live as long as the process.
struct Bench {
    // The service is given pointers to devices and clock, and the bus a pointer to controller, so
    // these members must stay in place for as long as the service can be called.
    SimulatedDevices devices;
    Qz14Controller controller;
    FakeClock clock;
    sp<CameraMotorService> service;
};

// Built on first use and deliberately not deleted: at process exit no destructor takes the devices
// away from a binder thread that is still serving a call.
Bench& bench() {
    static Bench* bench = [] {
        auto* b = new Bench();
        b->devices.bus("/dev/i2c-2").attach(Qz14Controller::kAddress, &b->controller);
        b->service = sp<CameraMotorService>::make(MotorSeams{&b->devices, &b->clock});
        return b;
    }();
    return *bench;
}

// The tests share one service and one controller, so whatever a test changes there lasts until the
// next SetUp() puts it back.
class SimulatedMotorService : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        startServiceManager();
        // The static initialiser runs once per process, so setting the suite up again neither
        // registers twice nor restarts the pool; it checks the stored result again.
        static bool registered = [] {
            ProcessState::self()->setThreadPoolMaxThreadCount(8);
            ProcessState::self()->startThreadPool();
            return defaultServiceManager()->addService(String16("cameramotorservice"), bench().service) == OK;
        }();
        ASSERT_TRUE(registered);
    }

    // The order matters: the simulated state is reset first, and the client type is set last, on
    // the fresh state. The hook has to go because the one set by the update test refers to that
    // test's local variables.
    void SetUp() override {
        controller().reset();
        bench().devices.bus("/dev/i2c-2").clear();
        bench().clock.setHook(nullptr);
        bench().clock.clear();
        ASSERT_EQ(call({"set_client_type", "MT9652-QZ14"}), "");
    }

    static Qz14Controller& controller() { return bench().controller; }
};

TEST_F(SimulatedMotorService, PositionRegisterGivesTheStatusAndAFailedReadItsResult) {
    // Indexed by the register value: 3 gives expected[3], which is "2". Values 0 and 2 both give
    // "0", so the status is not simply the register's number.
    const char* expected[] = {"0", "1", "0", "2", "3", "4"};
    for (uint8_t value = 0; value < 6; ++value) {
        controller().setRegister(0x21, {value});
        EXPECT_EQ(call({"get_motor_status"}), expected[value]) << int(value);
    }
    // A read the controller refuses gives -1; a missing bus device gives 4096 in the next test.
    controller().nakReads(0x21);
    EXPECT_EQ(call({"get_motor_status"}), "-1");
    // Each read was one transfer of [0x21] and one byte read, from 0x28.
    for (const auto& transfer : bench().devices.bus("/dev/i2c-2").transfers()) {
        // An assertion, not an expectation, because the lines below index messages[0] and
        // messages[1].
        ASSERT_EQ(transfer.messages.size(), 2u);
        EXPECT_EQ(transfer.messages[0].bytes, Bytes{0x21});
        EXPECT_EQ(transfer.messages[1].length, 1u);
        EXPECT_EQ(transfer.messages[1].address, 0x28);
    }
}

// The failure results differ by call: a refused read of the rise time gives 10000, a refused move
// gives -1, and with the device gone both the move and the status give 4096.
TEST_F(SimulatedMotorService, RiseTimeMovesAndTheirFailures) {
    controller().setRegister(0x22, {42});
    EXPECT_EQ(call({"get_rise_time"}), "42");
    controller().nakReads(0x22);
    EXPECT_EQ(call({"get_rise_time"}), "10000");
    EXPECT_EQ(call({"motor_up"}), "0");
    EXPECT_EQ(call({"motor_down"}), "0");
    // The order of the writes ties values to calls: motor_up came first and wrote 2, motor_down
    // then wrote 1.
    EXPECT_EQ(controller().writes(0x23), (std::vector<Bytes>{{2}, {1}}));
    controller().nakWrites(0x23, 1);
    EXPECT_EQ(call({"motor_down"}), "-1");
    bench().devices.removeDevice("/dev/i2c-2");
    EXPECT_EQ(call({"motor_down"}), "4096");
    EXPECT_EQ(call({"get_motor_status"}), "4096");
    // The returned bus is not used; the call is made for its effect after the removal, before
    // support is asked for.
    bench().devices.bus("/dev/i2c-2");
    EXPECT_EQ(call({"is_support_motor"}), "true");
}

TEST_F(SimulatedMotorService, TheVersionTextIsWholeForEveryCaller) {
    // The two texts have the same length and differ in each of their last nine characters, so a
    // text mixed from both in that part equals neither.
    const std::string first = "MOT-QZ14-AAAAAAAAA";
    const std::string second = "MOT-QZ14-BBBBBBBBB";
    ASSERT_EQ(first.size(), 18u);
    // Successive reads give the two texts in turn, which the two calls below confirm. From then on
    // the test accepts either, since the order of concurrent reads is not fixed.
    controller().setRegisterSequence(0x16, {Bytes(first.begin(), first.end()), Bytes(second.begin(), second.end())});
    EXPECT_EQ(call({"get_mcu_version"}), first);
    EXPECT_EQ(call({"get_mcu_version"}), second);
    // Callers of several processes at once.
    std::vector<std::future<std::string>> tools;
    for (int i = 0; i < 6; ++i) {
        tools.push_back(std::async(std::launch::async, [] { return call({"get_mcu_version"}); }));
    }
    for (auto& tool : tools) {
        std::string text = tool.get();
        EXPECT_TRUE(text == first || text == second) << text;
    }
    // And many binder threads of the service at once.
    sp<IBinder> binder = defaultServiceManager()->checkService(String16("cameramotorservice"));
    sp<::zep::zstreaming::IZCameraMotor> motor = interface_cast<::zep::zstreaming::IZCameraMotor>(binder);
    std::vector<std::thread> callers;
    std::mutex mutex;
    std::vector<std::string> torn;
    // 8 threads with 200 calls each make 1600 reads. Bad texts are collected under the mutex and
    // reported in one expectation after the threads have ended.
    for (int t = 0; t < 8; ++t) {
        callers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // A fresh, empty string for each call: if the call fills nothing in, the text
                // matches neither version and is counted as torn.
                std::string text;
                motor->get_mcu_version(&text);
                if (text != first && text != second) {
                    std::lock_guard<std::mutex> lock(mutex);
                    torn.push_back(text);
                }
            }
        });
    }
    // After the joins no thread can touch torn, so it is read without the mutex.
    for (std::thread& caller : callers) caller.join();
    EXPECT_TRUE(torn.empty()) << torn.size() << " texts torn, e.g. \"" << (torn.empty() ? "" : torn[0]) << "\"";
}

TEST_F(SimulatedMotorService, ASecondUpdateWhileOneRunsFailsAtOnce) {
    tvhost::testing::writeRootFile("/firmware/motor.bin", std::string(300, 'm'));
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
    // The first update stops at its first pause until the second has been answered.
    bench().clock.setHook([&](std::chrono::milliseconds) {
        std::unique_lock<std::mutex> lock(mutex);
        if (held) return;
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    auto first = std::async(std::launch::async, [] { return call({"mcu_upgrade", "/firmware/motor.bin"}); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 30s, [&] { return held; }));
    }
    // This has to return while the first update is still held. A service that queued the second
    // call would block here for good, as released is set further down.
    EXPECT_EQ(call({"mcu_upgrade", "/firmware/motor.bin"}), "4096");
    // The refused one sent nothing: one request frame on the bus.
    EXPECT_EQ(controller().requests(), 1);
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    EXPECT_EQ(first.get(), "0");
    // The 300 bytes went out as two packages, and the refused call added none.
    EXPECT_EQ(controller().packages().size(), 2u);
    // Once it has ended, the next update runs.
    EXPECT_EQ(call({"mcu_upgrade", "/firmware/motor.bin"}), "0");
}

}  // namespace
}  // namespace android::zstreaming::testing
