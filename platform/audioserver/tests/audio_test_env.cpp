// Test processes of the simulated audio side.
#include "audio_test_env.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include <android/hidl/base/1.0/IBase.h>
#include <android/hidl/manager/1.0/IServiceManager.h>
#include <binder/IServiceManager.h>
#include <gtest/gtest.h>
#include <hidl/ServiceManagement.h>
#include <media/AudioSystem.h>
#include <tvhost/audio/service_names.h>
#include <tvhost/audio/test_hooks.h>
#include <tvhost/binder/service_manager.h>
#include <tvhost/control.h>
#include <tvhost/ipc/process.h>
#include <tvhost/runtime.h>
#include <tvhost/testing.h>

#include "control_words.h"

namespace audio_test {

namespace {

// Guards the three registries below. The start functions and atTestsEnd add to them, ~Child takes
// its own entry out, and EndOfTests works on copies made under the lock. The sets hold plain
// pointers and own nothing, so a Child has to leave them before its memory goes.
std::mutex gEndMutex;
std::vector<std::function<void()>> gEndHooks;
std::set<Child*> gServers;
std::set<Child*> gBridges;

// Keeps this process registered for the server's notices while it is there.
struct NoticeListener : android::AudioSystem::AudioPortCallback {
    void onAudioPortListUpdate() override {}
    void onAudioPatchListUpdate() override {}
    void onServiceDied() override {}
};

std::atomic<bool> gFlingerDied{false};
std::atomic<bool> gPolicyDied{false};

void noteFlingerDeath(android::status_t status) {
    // Error callbacks also run with NO_ERROR once a server is found again, so only DEAD_OBJECT
    // counts as a death.
    if (status == android::DEAD_OBJECT) gFlingerDied = true;
}

struct PolicyDeath : android::AudioSystem::AudioPortCallback {
    void onAudioPortListUpdate() override {}
    void onAudioPatchListUpdate() override {}
    void onServiceDied() override { gPolicyDied = true; }
};

// Stops a server and waits until this process's framework has handled its death.
void stopServerSeen(Child* server) {
    using android::AudioSystem;
    // Each wait below is done only if this process had something to be told about: without a
    // flinger, or without a registered port callback, no notice would come and waitFor would run
    // out.
    const bool flinger = AudioSystem::get_audio_flinger() != nullptr;
    AudioSystem::addErrorCallback(noteFlingerDeath);
    auto watch = android::sp<PolicyDeath>::make();
    const bool policy = AudioSystem::addAudioPortCallback(watch) == android::OK;
    // Cleared after both callbacks are registered and before the stop, so a death seen for an
    // earlier server in the set cannot satisfy the waits for this one.
    gFlingerDied = false;
    gPolicyDied = false;
    server->stop();
    if (flinger) {
        // EXPECT instead of ASSERT, so a timeout still reaches the removal of both callbacks
        // below.
        EXPECT_TRUE(tvhost::testing::waitFor([] { return gFlingerDied.load(); }));
    }
    if (policy) {
        EXPECT_TRUE(tvhost::testing::waitFor([] { return gPolicyDied.load(); }));
    }
    AudioSystem::removeErrorCallback(reinterpret_cast<uintptr_t>(noteFlingerDeath));
    AudioSystem::removeAudioPortCallback(watch);
}

class EndOfTests : public ::testing::Environment {
  public:
    void TearDown() override {
        std::vector<std::function<void()>> hooks;
        std::set<Child*> servers, bridges;
        {
            // Copied and released before the work starts: a hook may call atTestsEnd and stopping
            // a server takes time, and one thread cannot lock a std::mutex twice.
            std::lock_guard<std::mutex> lock(gEndMutex);
            hooks = gEndHooks;
            servers = gServers;
            bridges = gBridges;
        }
        // Hooks go first, while the servers still run, so callbacks can be removed before a death
        // notice is due.
        for (const auto& hook : hooks) hook();
        for (Child* server : servers) stopServerSeen(server);
        for (Child* bridge : bridges) bridge->stop();
    }
};

::testing::Environment* const gEndOfTests = ::testing::AddGlobalTestEnvironment(new EndOfTests());

}  // namespace

void atTestsEnd(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(gEndMutex);
    gEndHooks.push_back(std::move(hook));
}

// Stops without waiting for the framework's death notices, unlike stopServerSeen, and leaves the
// registries so that TearDown does not reach a destroyed object.
Child::~Child() {
    stop();
    std::lock_guard<std::mutex> lock(gEndMutex);
    gServers.erase(this);
    gBridges.erase(this);
}

void Child::start(const std::string& program, const std::vector<std::string>& args) {
    stop();
    mPid = tvhost::testing::spawn(program, args);
    ASSERT_GT(mPid, 0);
}

void Child::stop(int signal) {
    if (mPid > 0) tvhost::testing::killAndWait(mPid, signal);
    // -1 marks nothing running: a second stop does nothing, and the test suite's setup takes a
    // negative pid as the sign to start the server.
    mPid = -1;
}

void startServiceManagers() {
    static Child* managers = nullptr;
    if (managers != nullptr) return;
    // Set before the starts, so later calls return at once. The array is not deleted; the exit
    // handler stops both children, and can name the pointer without a capture because it is
    // static.
    managers = new Child[2];
    std::atexit([] {
        managers[0].stop();
        managers[1].stop();
    });
    managers[0].start("servicemanager");
    managers[1].start("hwservicemanager");
    ASSERT_TRUE(tvhost::testing::waitFor([] {
        return tvhost::ipc::Process::self().wellKnown(tvhost::binder::sm::kEndpoint) != nullptr &&
               android::hardware::defaultServiceManager() != nullptr;
    }));
}

bool audioServerRegistered() {
    return android::defaultServiceManager()->checkService(
                   android::String16(tvhost::audio::kAudioFlingerService)) != nullptr;
}

void startAudioServer(Child* server, const std::vector<std::string>& args) {
    startServiceManagers();
    server->start("audioserver_sim", args);
    {
        // Entered before the wait below, so a server that comes up too slowly for the test is
        // still stopped at the end.
        std::lock_guard<std::mutex> lock(gEndMutex);
        gServers.insert(server);
    }
    ASSERT_TRUE(tvhost::testing::waitFor([] {
        // The binder name serves the framework and the control process serves serverRequest; both
        // must be there before a test can use either.
        return audioServerRegistered() && tvhost::control::newestProcess("audioserver") > 0;
    }));
}

void startBridge(Child* bridge, const std::vector<std::string>& args, bool wait) {
    startServiceManagers();
    bridge->start("audiobridge_sim", args);
    {
        std::lock_guard<std::mutex> lock(gEndMutex);
        gBridges.insert(bridge);
    }
    if (!wait) return;
    ASSERT_TRUE(tvhost::testing::waitFor([] {
        return android::hardware::details::getRawServiceInternal(
                       "vendor.quorvel.hardware.droidvndaudio@1.0::IDroidVndAudioServer", "default", false,
                       false) != nullptr;
    }));
}

namespace {

std::string request(const std::string& area, const std::vector<std::string>& words) {
    int pid = tvhost::control::newestProcess(area);
    if (pid < 0) return "error: nothing serves " + area;
    std::string reply, error;
    if (!tvhost::control::request(tvhost::control::socketPath(area, pid), audio_sim::encodeWords(words), {},
                                  &reply, &error)) {
        return "error: " + error;
    }
    return reply;
}

}  // namespace

std::string serverRequest(const std::vector<std::string>& words) {
    return request("audioserver", words);
}

std::string supervisorRequest(const std::string& word) {
    return request("audioserver_supervisor", {word});
}

void drainServerNotices() {
    using android::AudioSystem;
    unsigned int count = 0, generation = 0;
    ASSERT_EQ(AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_DEVICE, &count, nullptr, &generation),
              android::OK);
    std::vector<audio_port_v7> ports(count);
    ASSERT_EQ(AudioSystem::listAudioPorts(AUDIO_PORT_ROLE_NONE, AUDIO_PORT_TYPE_DEVICE, &count, ports.data(),
                                          &generation),
              android::OK);
    // Only the first source and the first sink found are used: num_sources and num_sinks start at
    // 0 and double as taken flags.
    audio_patch patch = {};
    for (unsigned int i = 0; i < count && i < ports.size(); ++i) {
        audio_port_config& end = ports[i].role == AUDIO_PORT_ROLE_SOURCE ? patch.sources[0] : patch.sinks[0];
        unsigned int& ends = ports[i].role == AUDIO_PORT_ROLE_SOURCE ? patch.num_sources : patch.num_sinks;
        if (ends == 0) {
            end = ports[i].active_config;
            ends = 1;
        }
    }
    ASSERT_TRUE(patch.num_sources == 1 && patch.num_sinks == 1) << "no source and sink to patch";
    auto listener = android::sp<NoticeListener>::make();
    ASSERT_EQ(AudioSystem::addAudioPortCallback(listener), android::OK);
    audio_patch_handle_t handle = AUDIO_PATCH_HANDLE_NONE;
    ASSERT_EQ(AudioSystem::createAudioPatch(&patch, &handle), android::OK);
    ASSERT_EQ(AudioSystem::releaseAudioPatch(handle), android::OK);
    unsigned int patches = 0, made = 0;
    // Asked after the release, so the generation includes both patch changes; with a null buffer
    // only the count and the generation come back.
    ASSERT_EQ(AudioSystem::listAudioPatches(&patches, nullptr, &made), android::OK);
    EXPECT_TRUE(tvhost::testing::waitFor([&] { return tvhost::audio::lastToldPatchGeneration() == made; }));
    // What the notices before it handed to the callbacks has run too.
    tvhost::audio::waitForCallbacks();
    AudioSystem::removeAudioPortCallback(listener);
}

int addPort(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"add-port"};
    words.insert(words.end(), args.begin(), args.end());
    const std::string reply = serverRequest(words);
    // An accepted reply is digits and one newline. For "12\n" the first non-digit is at index 2,
    // which is size - 1; an "error: ..." text has it at index 0 and fails.
    if (reply.size() < 2 || reply.find_first_not_of("0123456789") != reply.size() - 1) {
        ADD_FAILURE() << "add-port: " << reply;
        return -1;
    }
    return std::stoi(reply);
}

ToolRun runTool(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
    // The input waits in a file of its own, so the child reads it at its pace.
    const int in = memfd_create("tool-input", MFD_CLOEXEC);
    if (in < 0) return {-1, "", "input"};
    // The child inherits the file offset with the descriptor, so without the rewind it would start
    // at the end and read no input.
    if (write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size()) || lseek(in, 0, SEEK_SET) != 0) {
        close(in);
        return {-1, "", "input"};
    }
    int out[2], err[2];
    // Close-on-exec drops the child's original ends; the copies dup2 makes at 0, 1 and 2 do not
    // carry the flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        close(in);
        return {-1, "", "pipe"};
    }
    std::string path = tvhost::testing::binDir() + "/" + program;
    std::vector<char*> argv = {path.data()};
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execv(path.c_str(), argv.data());
        // _exit skips the exit handlers copied from the parent, one of which would stop the
        // parent's service managers. 127 reports that the program could not be run.
        _exit(127);
    }
    close(in);
    // The parent's write ends must go, or read would not report the end after the child exits and
    // the loop would not finish.
    close(out[1]);
    close(err[1]);
    // Both pipes are drained together, so a chatty child cannot block on the other one.
    ToolRun run{-1, "", ""};
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up can set revents without POLLIN; read then returns 0 and the pipe is closed
            // below.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> logLines(pid_t pid) {
    std::ifstream in(tvhost::runtimePath("log/main.log"));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (pid > 0) {
            // threadtime: "MM-DD hh:mm:ss.mmm  PID  TID P TAG: text"
            std::istringstream fields(line);
            std::string date, time;
            long linePid = 0;
            // Extraction skips the padding blanks, so the third field is the PID. With a filter,
            // lines of another shape are dropped; without one they are kept.
            if (!(fields >> date >> time >> linePid) || linePid != pid) continue;
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> logLinesWith(pid_t pid, const std::string& needle) {
    std::vector<std::string> found;
    for (const std::string& line : logLines(pid)) {
        if (line.find(needle) != std::string::npos) found.push_back(line);
    }
    return found;
}

bool waitForLog(pid_t pid, const std::string& needle, std::chrono::milliseconds timeout) {
    // Each poll reads the whole log again, so a line written before the call counts too.
    return tvhost::testing::waitFor([&] { return !logLinesWith(pid, needle).empty(); }, timeout);
}

}  // namespace audio_test
