// SourceManager: its singleton, and the path of a server event to the user's TvIObserver.
#define LOG_TAG "zhalclient_SourceManager"

#include "SourceManager.h"

#include <log/log.h>

#include "TvEventMap.h"
#include "agent_log.h"
#include "manager_common.h"

// Server events enter through onStateChange, become typed TV events in deliverTvEvent and leave
// through sendTvEvent to the one registered observer. In the other direction, calls from the
// library's user go to tvhalAgent, through methods written out here or expanded from the row
// lists, while some answer with a constant. s_pInstance changes only under s_mutex, but
// getInstance first reads it without the lock.
std::atomic<SourceManager*> SourceManager::s_pInstance{nullptr};
std::mutex SourceManager::s_mutex;

SourceManager::SourceManager() : mAgent(tvhalAgent::getInstance()) {}

SourceManager* SourceManager::getInstance() {
    SourceManager* instance = s_pInstance.load(std::memory_order_acquire);
    // The acquire load pairs with the release store below, so a thread that skips the lock still
    // sees a fully constructed manager.
    if (instance != nullptr) return instance;
    std::lock_guard<std::mutex> lock(s_mutex);
    // Checked again because another thread may have created the manager while this one waited; the
    // mutex already orders the read, so relaxed is enough.
    instance = s_pInstance.load(std::memory_order_relaxed);
    if (instance == nullptr) {
        instance = new SourceManager();
        // From here until setTvObserver is called, events find no observer and sendTvEvent drops
        // them.
        if (instance->mAgent != nullptr) instance->mAgent->setSourceStateObserver(instance);
        s_pInstance.store(instance, std::memory_order_release);
    }
    return instance;
}

void SourceManager::exitInstance() {
    std::lock_guard<std::mutex> lock(s_mutex);
    SourceManager* instance = s_pInstance.load(std::memory_order_relaxed);
    if (instance == nullptr) return;
    // The agent would otherwise keep handing events to the destroyed manager.
    if (instance->mAgent != nullptr) instance->mAgent->setSourceStateObserver(nullptr);
    // A pointer obtained from getInstance earlier must not be used after this; the next
    // getInstance builds a new manager, without an observer.
    s_pInstance.store(nullptr, std::memory_order_release);
    delete instance;
}

void SourceManager::setTvObserver(TvIObserver* observer) {
    // The observer is borrowed, never deleted here, so it must outlive its registration; null
    // turns delivery off.
    mTvObserver = observer;
    ALOGE("[%s:%d] consctruct, this:%p", "setTvObserver", __LINE__, this);
}

void SourceManager::onStateChange(int type, std::vector<int> ints,
                                  std::vector<std::string> /*strings*/) {
    TVHAL_LOGD("handle callback event msg_type %d", type);
    // The source is passed as a callable so that the agent is asked only for an event that needs
    // it. The result is ignored: an unknown type or a wrong number of values leaves no event.
    tvhal_agent::deliverTvEvent(
            type, ints,
            [this] { return mAgent != nullptr ? mAgent->getCurrentSourceInputLock() : -1; },
            [this](const CTvEv& event) { sendTvEvent(event); });
}

void SourceManager::sendTvEvent(const CTvEv& event) {
    if (mTvObserver != nullptr) mTvObserver->onTvEvent(event);
}

using tvhal_agent::callAgent;

#define SOURCE_MANAGER_LOGGED(name)                                                  \
    int SourceManager::name() {                                                      \
        const int ret = mAgent->name();                                              \
        TVHAL_LOGD("[%s,%d], ret: %d.", __func__, __LINE__, ret);                    \
        return ret;                                                                  \
    }
SOURCE_MANAGER_LOGGED(OpenTv)
SOURCE_MANAGER_LOGGED(CloseTv)
SOURCE_MANAGER_LOGGED(OpenwindowsSizeThread)
#undef SOURCE_MANAGER_LOGGED

int SourceManager::SetSourceSwitchInput(tv_source_input_e source) {
    if (mAgent != nullptr) mAgent->setSourceSwitchInput(static_cast<tv_source_input_t_hidl>(source));
    return 0;
}

int SourceManager::CloseSourceInput(tv_source_input_e source) {
    if (mAgent != nullptr) mAgent->closeSourceInput(static_cast<tv_source_input_t_hidl>(source));
    return 0;
}

// An empty noAgent, as in the void rows, leaves a plain return. No comma precedes the pasted
// TVHAL_AGENT_NAMES_ macro, so that macro has to supply its own when there are arguments.
#define SOURCE_MANAGER_DEFINE(type, name, agentName, noAgent, nargs, types)                    \
    type SourceManager::name(TVHAL_AGENT_PARAMS(nargs, types)) {                              \
        if (mAgent == nullptr) return noAgent;                                                \
        return callAgent(mAgent, &tvhalAgent::agentName TVHAL_AGENT_NAMES_##nargs);           \
    }
SOURCE_MANAGER_FORWARDS(SOURCE_MANAGER_DEFINE)
#undef SOURCE_MANAGER_DEFINE

#define SOURCE_MANAGER_DEFINE_FIXED(type, name, value, nargs, types) \
    type SourceManager::name(TVHAL_AGENT_PARAMS(nargs, types)) { return value; }
SOURCE_MANAGER_FIXED_ANSWERS(SOURCE_MANAGER_DEFINE_FIXED)
#undef SOURCE_MANAGER_DEFINE_FIXED
