// Reaches inside the library's singletons from tests: the one tvhalAgent of the process made
// without connecting, with any ITvhalServer (a local one, a failing one, or none: then it stands
// not connected and runs no reconnect loop) in place of the proxy; its client mutex; managers
// made with another agent or none.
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

    // A manager that keeps the agent pointer (SourceManager, and any class that befriends this
    // one and has mAgent), made with `agent` (null: none); not the process's instance.
    template <class Manager>
    static Manager* managerWith(tvhalAgent* agent) {
        Manager* manager = new Manager();
        manager->mAgent = agent;
        return manager;
    }
    template <class Manager>
    static void destroy(Manager* manager) {
        delete manager;
    }
    static SourceManager* sourceManagerWith(tvhalAgent* agent) { return managerWith<SourceManager>(agent); }
};

}  // namespace tvhal_agent
