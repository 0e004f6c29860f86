// SourceManager: the library's source-state observer. It turns the server's events into TV
// events for the one TvIObserver the library's user registers.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "CTvEv.h"
#include "SourceManager.forwards.h"
#include "TvEvent.h"
#include "agent_types.h"
#include "tvhalAgent.h"

namespace tvhal_agent {
class TestPeer;
}  // namespace tvhal_agent

class SourceManager : public tvhalAgent::ISourceStateObserver {
public:
    // Implemented by the library's user; the event is valid only during the call.
    class TvIObserver {
    public:
        virtual ~TvIObserver() {}
        virtual void onTvEvent(const CTvEv& event) = 0;
    };

    // The first call reaches the server through tvhalAgent and may wait for it.
    static SourceManager* getInstance();
    static void exitInstance();

    void setTvObserver(TvIObserver* observer);
    void onStateChange(int type, std::vector<int> ints, std::vector<std::string> strings) override;
    // Hands an event of the library's own to the user's observer.
    void sendTvEvent(const CTvEv& event);

    // ---- Forwarding to tvhalAgent ----
    // Log the agent's result and return it.
    int OpenTv();
    int CloseTv();
    int OpenwindowsSizeThread();
    // 0 whatever the agent answers.
    int SetSourceSwitchInput(tv_source_input_e source);
    int CloseSourceInput(tv_source_input_e source);
#define SOURCE_MANAGER_DECLARE(type, name, agentName, noAgent, nargs, types) \
    type name(TVHAL_AGENT_PARAMS(nargs, types));
    SOURCE_MANAGER_FORWARDS(SOURCE_MANAGER_DECLARE)
#undef SOURCE_MANAGER_DECLARE
#define SOURCE_MANAGER_DECLARE_FIXED(type, name, value, nargs, types) \
    type name(TVHAL_AGENT_PARAMS(nargs, types));
    SOURCE_MANAGER_FIXED_ANSWERS(SOURCE_MANAGER_DECLARE_FIXED)
#undef SOURCE_MANAGER_DECLARE_FIXED

private:
    friend class ::tvhal_agent::TestPeer;

    SourceManager();
    ~SourceManager() override = default;
    SourceManager(const SourceManager&) = delete;
    SourceManager& operator=(const SourceManager&) = delete;

    TvIObserver* mTvObserver = nullptr;
    tvhalAgent* mAgent = nullptr;

    static std::atomic<SourceManager*> s_pInstance;
    static std::mutex s_mutex;
};
