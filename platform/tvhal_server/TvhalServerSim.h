// The simulated TV HAL: an ITvhalServer that answers all 321 operations from the operation
// table. Every call is journaled (code, name, arguments, answer). Operations without state answer
// with values made from their code and arguments (sim_values.h); the operations whose state the
// client library depends on keep it here: callbacks, boot-loader environment and properties,
// sysfs nodes and files, wake-up mode, watchdog, the transact commands and the audio commands.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalServer.h>

namespace tvhal_sim {

using namespace ::vendor::quorvel::hardware::tvhalserver::V1_0;
using ::android::sp;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;

struct JournalEntry {
    uint32_t code;
    std::string name;
    std::string arguments;
    std::string answer;
};

// The sysfs node getSysNode(58) names, and what it holds at start.
constexpr const char* kDisplayModeNode = "/sys/class/display/mode";
constexpr const char* kDisplayModeAtStart = "1080p60hz";
// getWakeUpMode's answer at start; 3 would be a wake-up by the real-time clock.
constexpr int32_t kWakeUpModeAtStart = 1;

class TvhalServerSim : public ITvhalServer {
public:
    TvhalServerSim();

    TVHAL_SERVER_OPERATIONS(TVHAL_DECLARE_OVERRIDE)

    // ---- Control surface ----
    std::vector<JournalEntry> journal() const;
    void clearJournal();
    // Replaces the answer of an operation: the value of an int32 or bool operation, or the first
    // result of a callback-style operation (Result_hidl or int32).
    void script(uint32_t code, int32_t answer);
    // Replaces every result of an operation, given in the journal's text form (sim_parse.h);
    // false with the reason in `error` when the text does not fit the operation's results.
    bool scriptReply(uint32_t code, const std::string& results, std::string* error);
    // The same for one transact command (code 320): its int32 result and reply bytes.
    bool scriptTransactReply(int32_t command, const std::string& results, std::string* error);
    void clearScripts();
    void setWakeUpMode(int32_t mode);
    // Calls of the operation `code` wait in the server until release(): a call in flight for as
    // long as a test needs one.
    void hold(uint32_t code);
    void release();
    // How many calls wait now.
    int held() const;
    // A node of the sysfs map that tvReadSysfs and tvWriteSysfs reach; false when it is not set.
    bool sysfs(const std::string& path, std::string* value) const;
    void setSysfs(const std::string& path, const std::string& value);
    // Sends an event to the callback given by setCallback and to every registered one.
    // Returns how many callbacks took it.
    size_t emitEvent(int32_t type, const hidl_vec<int32_t>& ints, const hidl_vec<hidl_string>& strings);

    // ---- For the table-driven answers (sim_answers.h) ----
    void record(uint32_t code, const char* name, std::string arguments, std::string answer);
    // Waits while calls of `code` are held.
    void enter(uint32_t code);
    bool scripted(uint32_t code, int32_t* answer) const;
    void keepReply(uint32_t code, const std::string& results);
    bool scriptedReply(uint32_t code, std::string* results) const;
    bool scriptedTransactReply(int32_t command, std::string* results) const;

    // State, under mMutex.
    mutable std::mutex mMutex;
    sp<ITvhalCallback> mCallback;
    std::vector<sp<ITvhalCallback>> mRegistered;
    sp<ITvhalAudioCallback> mAudioCallback;
    uint32_t mAudioCallbackParam = 0;
    std::map<std::string, std::string> mEnv;
    std::map<std::string, std::string> mProps;
    std::map<std::string, std::string> mSysfs;
    int32_t mWakeUpMode = kWakeUpModeAtStart;
    bool mWatchdogOn = false;
    bool mWatchdogEnabled = false;
    uint32_t mWatchdogTimeout = 0;
    uint32_t mWatchdogClears = 0;
    bool mVodVideoControl = false;
    int32_t mMemcDemoMode = 0;
    std::map<int32_t, std::vector<int32_t>> mTransactState;

private:
    std::condition_variable mReleased;
    uint32_t mHeldCode = 0;
    int mHeldCalls = 0;
    std::deque<JournalEntry> mJournal;
    std::map<uint32_t, int32_t> mScripts;
    std::map<uint32_t, std::string> mReplies;
    std::map<int32_t, std::string> mTransactReplies;
};

}  // namespace tvhal_sim
