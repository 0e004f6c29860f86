// SourceManager: the library's source-state observer. It turns the server's events into TV
// events for the one TvIObserver the library's user registers.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "CTvEv.h"
#include "TvEvent.h"
#include "tvhalAgent.h"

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

private:
    SourceManager();
    ~SourceManager() override = default;
    SourceManager(const SourceManager&) = delete;
    SourceManager& operator=(const SourceManager&) = delete;

    TvIObserver* mTvObserver = nullptr;
    tvhalAgent* mAgent = nullptr;

    static std::atomic<SourceManager*> s_pInstance;
    static std::mutex s_mutex;
};
