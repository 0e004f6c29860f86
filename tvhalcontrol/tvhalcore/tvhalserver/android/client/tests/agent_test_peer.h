// Reaches inside the library's singletons from tests: the one tvhalAgent of the process made
// without connecting, with any ITvhalServer (a local one, a failing one, or none) in place of
// the proxy; its client mutex; SourceManager without an agent.
#pragma once

#include <mutex>

#include "SourceManager.h"
#include "tvhalAgent.h"

namespace tvhal_agent {

class TestPeer {
public:
    // The process's agent, made on first use without looking the server up, now with `server`
    // as its proxy (null: not connected). Later getInstance calls return it.
    static tvhalAgent* useServer(const ::android::sp<ITvhalServer>& server) {
        std::call_once(tvhalAgent::initInstanceFlag, [] { tvhalAgent::m_instance = new tvhalAgent(); });
        std::lock_guard<std::mutex> lock(tvhalAgent::gMutex);
        tvhalAgent::m_instance->setServer(server);
        return tvhalAgent::m_instance;
    }

    static std::mutex& clientMutex() { return tvhalAgent::gMutex; }

    // Sets startScreenCap's busy flag, as a capture in progress does.
    static void setCaptureBusy(tvhalAgent* agent, bool busy) {
        std::lock_guard<std::mutex> lock(agent->mCaptureMutex);
        agent->mCaptureBusy = busy;
    }

    // A SourceManager whose agent is `agent` (null: none), for its forwarding rows; not the
    // process's instance.
    static SourceManager* sourceManagerWith(tvhalAgent* agent) {
        SourceManager* manager = new SourceManager();
        manager->mAgent = agent;
        return manager;
    }
    static void destroy(SourceManager* manager) { delete manager; }
};

}  // namespace tvhal_agent
