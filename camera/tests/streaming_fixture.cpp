// The hosted streaming service and the recording listener.
#include "streaming_fixture.h"

#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <cutils/properties.h>
#include <tvhost/testing.h>
#include <tvhost/uevent.h>

namespace android::zstreaming::testing {
namespace {

// Shared by all named listeners, to keep the order of calls between them, which their separate
// lists cannot show.
std::mutex gAllMutex;
std::vector<std::string> gAllCalls;

}  // namespace

void StreamingService::SetUpTestSuite() {
    startServiceManager();
    // Each test suite built on this fixture comes through here, but the static starts the thread
    // pool once per process.
    static bool pool = [] {
        ProcessState::self()->setThreadPoolMaxThreadCount(8);
        ProcessState::self()->startThreadPool();
        return true;
    }();
    (void)pool;
}

// The camera must be listening before its port can be mapped, and the mapping must be in the
// environment before the service starts, as its threads may read it.
void StreamingService::SetUp() {
    property_set("sys.zep.usb.status", "0");
    camera = std::make_unique<SimulatedCamera>();
    ASSERT_TRUE(camera->listening());
    camera->mapCameraEndpoint();
    startService();
}

// The service goes first, so that it no longer uses the camera or the environment when these are
// taken away.
void StreamingService::TearDown() {
    stopService();
    camera.reset();
    unsetenv("TVHOST_NET_MAP");
    RecordingListener::clearAll();
}

void StreamingService::startService() {
    ZStreamingService::Seams seams;
    // Events only from inject(), none here; no program is ever run.
    seams.detector.events = std::make_unique<tvhost::uevent::Channel>(0u);
    seams.detector.run = [](const std::vector<std::string>& argv) {
        ADD_FAILURE() << "the idle detector ran " << argv[0];
        return -1;
    };
    // The lambdas refer to the fixture and read its members at the time of the call, so a test can
    // change keepAlive or beforeReplyWait after the service has started. The service must
    // therefore be stopped before the fixture goes.
    seams.keepAlive = [this] { return keepAlive.load(); };
    seams.keepAliveClock = &keepAliveClock;
    seams.beforeReplyWait = [this](int cmdId) {
        if (beforeReplyWait) beforeReplyWait(cmdId);
    };
    service = sp<ZStreamingService>::make(std::move(seams));
    ASSERT_EQ(defaultServiceManager()->addService(String16("zstreamingservice"), service), OK);
}

void StreamingService::stopService() {
    // Dropping the fixture's reference would not end the service, as the service manager can still
    // hold one; destroy() is called first for that. After clear() the pointer is null, so a second
    // stopService() does nothing.
    if (service != nullptr) service->destroy();
    service.clear();
}

std::string StreamingService::call(const std::vector<std::string>& args) {
    ToolRun run = runProgram("zstreaming_client", args);
    EXPECT_EQ(run.exitStatus, 0) << args[0] << ": " << run.err;
    if (!run.out.empty() && run.out.back() == '\n') run.out.pop_back();
    return run.out;
}

// Each check runs the camera's tool again to fetch the journal. More commands than count are
// accepted too, so tests that need an exact number must check it themselves.
bool StreamingService::journalReaches(size_t count) {
    return tvhost::testing::waitFor([&] { return camera->journal().size() >= count; });
}

void StreamingService::cameraReplies(const std::string& text) {
    camera->request({"raw", messageHex(0, {}, &text)});
}

::android::binder::Status RecordingListener::onAiData(const std::string& data) {
    record("onAiData " + data);
    return ::android::binder::Status::ok();
}

::android::binder::Status RecordingListener::onProtoBuf(const std::vector<uint8_t>& data) {
    // The bytes are written as hex: 0A FF is noted as "onProtoBuf 0AFF".
    record("onProtoBuf " + hexOf(std::string(data.begin(), data.end())));
    return ::android::binder::Status::ok();
}

::android::binder::Status RecordingListener::onFrame(int32_t count, int32_t param, const std::vector<uint8_t>& data) {
    record("onFrame " + std::to_string(count) + " " + std::to_string(param) + " " +
           hexOf(std::string(data.begin(), data.end())));
    return ::android::binder::Status::ok();
}

// The two mutexes are taken one after the other, not nested, so no lock order has to be kept.
// Unnamed listeners stay out of the shared list.
void RecordingListener::record(const std::string& call) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(call);
    }
    if (mName.empty()) return;
    std::lock_guard<std::mutex> lock(gAllMutex);
    gAllCalls.push_back(mName + ": " + call);
}

std::vector<std::string> RecordingListener::calls() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

std::vector<std::string> RecordingListener::allCalls() {
    std::lock_guard<std::mutex> lock(gAllMutex);
    return gAllCalls;
}

// Empties the shared list alone; a listener that lives on keeps its own calls.
void RecordingListener::clearAll() {
    std::lock_guard<std::mutex> lock(gAllMutex);
    gAllCalls.clear();
}

}  // namespace android::zstreaming::testing
