// The simulated TV HAL's 321 operations, expanded from the operation table, and its control
// surface.
#define LOG_TAG "tvhal_server"

#include "TvhalServerSim.h"

#include <log/log.h>

#include "sim_state.h"

namespace tvhal_sim {

namespace {
// The journal keeps the most recent calls; older ones are dropped.
constexpr size_t kJournalLimit = 100000;
}  // namespace

// Generates one method per row of the operation table, each handing its call to the Answer
// template for its code, and holds the state and scripts that steer those answers. Tests use the
// control methods to replace answers, hold calls in flight, read the journal and send events. The
// maps, journal and hold state are shared between threads under mMutex, which is not recursive, so
// a method that locks it must not be called with it held.
TvhalServerSim::TvhalServerSim() {
    mSysfs[kDisplayModeNode] = kDisplayModeAtStart;
}

// Void, int32 and bool operations return their answer directly; callback operations also pass
// _hidl_cb on, because their results go through it. The kind column of the table picks the macro
// by name.
#define TVHAL_SIM_BODY_Void(code, nargs) Answer<code>::value(*this TVHAL_COMMA_NAMES_##nargs)
#define TVHAL_SIM_BODY_Int32 TVHAL_SIM_BODY_Void
#define TVHAL_SIM_BODY_Bool TVHAL_SIM_BODY_Void
#define TVHAL_SIM_BODY_Callback(code, nargs) \
    Answer<code>::results(*this, _hidl_cb TVHAL_COMMA_NAMES_##nargs)
#define TVHAL_SIM_DEFINE(code, name, nargs, args, kind, nres, results)               \
    TVHAL_RETURN(kind) TvhalServerSim::name(TVHAL_SIGNATURE(name, nargs, args, kind)) { \
        return TVHAL_SIM_BODY_##kind(code, nargs);                                    \
    }
TVHAL_SERVER_OPERATIONS(TVHAL_SIM_DEFINE)
#undef TVHAL_SIM_DEFINE

void TvhalServerSim::record(uint32_t code, const char* name, std::string arguments,
                            std::string answer) {
    // Logged before the strings are moved into the journal, and outside the lock.
    ALOGV("%u %s(%s) -> %s", code, name, arguments.c_str(), answer.c_str());
    std::lock_guard<std::mutex> lock(mMutex);
    // At the limit the oldest entry makes room, so the size never passes kJournalLimit.
    if (mJournal.size() == kJournalLimit) mJournal.pop_front();
    mJournal.push_back({code, name, std::move(arguments), std::move(answer)});
}

// Returns a copy, so the caller can walk it while further calls are recorded.
std::vector<JournalEntry> TvhalServerSim::journal() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return {mJournal.begin(), mJournal.end()};
}

void TvhalServerSim::clearJournal() {
    std::lock_guard<std::mutex> lock(mMutex);
    mJournal.clear();
}

// A later script for the same code replaces the earlier one, and it stays until clearScripts().
void TvhalServerSim::script(uint32_t code, int32_t answer) {
    std::lock_guard<std::mutex> lock(mMutex);
    mScripts[code] = answer;
}

namespace {
using ReplyScript = bool (*)(TvhalServerSim&, const std::string&, std::string*);
#define TVHAL_SIM_REPLY_SCRIPT(code, ...) &Answer<code>::script,
// Indexed by code - 1, so the table's rows must run from code 1 upwards without gaps or
// reordering.
constexpr ReplyScript kReplyScripts[] = {TVHAL_SERVER_OPERATIONS(TVHAL_SIM_REPLY_SCRIPT)};
#undef TVHAL_SIM_REPLY_SCRIPT
}  // namespace

bool TvhalServerSim::scriptReply(uint32_t code, const std::string& results, std::string* error) {
    if (code < 1 || code > sizeof(kReplyScripts) / sizeof(kReplyScripts[0])) {
        *error = "no operation has the code " + std::to_string(code);
        return false;
    }
    // mMutex is not held here, which leaves the called function free to store the text through
    // keepReply(), which locks it.
    return kReplyScripts[code - 1](*this, results, error);
}

void TvhalServerSim::keepReply(uint32_t code, const std::string& results) {
    std::lock_guard<std::mutex> lock(mMutex);
    mReplies[code] = results;
}

bool TvhalServerSim::scriptedReply(uint32_t code, std::string* results) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mReplies.find(code);
    if (it == mReplies.end()) return false;
    *results = it->second;
    return true;
}

bool TvhalServerSim::scriptTransactReply(int32_t command, const std::string& results,
                                         std::string* error) {
    using TransactResults = ListFromText<OpDesc<ServerTag, 320>::Results>;
    // Parsed only to check that the text fits the results of operation 320; the text itself is
    // stored. A bad text leaves an earlier reply for the command in place.
    TransactResults::Values values;
    if (!TransactResults::parse(results, &values, error)) return false;
    std::lock_guard<std::mutex> lock(mMutex);
    mTransactReplies[command] = results;
    return true;
}

bool TvhalServerSim::scriptedTransactReply(int32_t command, std::string* results) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mTransactReplies.find(command);
    if (it == mTransactReplies.end()) return false;
    *results = it->second;
    return true;
}

void TvhalServerSim::clearScripts() {
    std::lock_guard<std::mutex> lock(mMutex);
    mScripts.clear();
    mReplies.clear();
    mTransactReplies.clear();
}

bool TvhalServerSim::scripted(uint32_t code, int32_t* answer) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mScripts.find(code);
    if (it == mScripts.end()) return false;
    *answer = it->second;
    return true;
}

// There is one held code at a time, and 0 means none, as codes start at 1.
void TvhalServerSim::hold(uint32_t code) {
    std::lock_guard<std::mutex> lock(mMutex);
    mHeldCode = code;
}

void TvhalServerSim::release() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHeldCode = 0;
    }
    // Several calls may be waiting, so all are woken. The code was changed under the mutex, so a
    // call about to wait cannot miss it.
    mReleased.notify_all();
}

int TvhalServerSim::held() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mHeldCalls;
}

bool TvhalServerSim::sysfs(const std::string& path, std::string* value) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mSysfs.find(path);
    if (it == mSysfs.end()) return false;
    *value = it->second;
    return true;
}

void TvhalServerSim::setSysfs(const std::string& path, const std::string& value) {
    std::lock_guard<std::mutex> lock(mMutex);
    mSysfs[path] = value;
}

// Must be entered without mMutex. The wait gives the lock up, so release(), held() and other calls
// go on meanwhile. The count rises under the same lock before the wait, so once held() returns 1
// the call is inside the server.
void TvhalServerSim::enter(uint32_t code) {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mHeldCode != code) return;
    ++mHeldCalls;
    mReleased.wait(lock, [&] { return mHeldCode != code; });
    --mHeldCalls;
}

void TvhalServerSim::setWakeUpMode(int32_t mode) {
    std::lock_guard<std::mutex> lock(mMutex);
    mWakeUpMode = mode;
}

size_t TvhalServerSim::emitEvent(int32_t type, const hidl_vec<int32_t>& ints,
                                 const hidl_vec<hidl_string>& strings) {
    // The strong pointers are copied and the lock dropped before notifying, so a callback may call
    // back into this object without deadlock, and stays alive even if it is unregistered
    // meanwhile.
    std::vector<sp<ITvhalCallback>> targets;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mCallback != nullptr) targets.push_back(mCallback);
        // A callback that was both set and registered is listed twice and gets the event twice.
        targets.insert(targets.end(), mRegistered.begin(), mRegistered.end());
    }
    size_t delivered = 0;
    for (const auto& target : targets) {
        auto ret = target->notifyCallback(type, ints, strings);
        // A failed target is logged and skipped: with three targets and one failure, the result is
        // 2.
        if (ret.isOk()) {
            ++delivered;
        } else {
            ALOGW("notifyCallback(%d) failed: %s", type, ret.description().c_str());
        }
    }
    return delivered;
}

}  // namespace tvhal_sim
