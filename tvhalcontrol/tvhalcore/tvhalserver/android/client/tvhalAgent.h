// tvhalAgent: the process-wide connection to the TV HAL server. It finds the server, registers
// the library's one event callback, watches the server for death and reconnects; every server
// call of the library goes through its forwarding operations, one at a time under gMutex.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <utils/StrongPointer.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalServer.h>

#include "agent_forward.h"
#include "tvhalAgent.forwards.h"

using namespace ::vendor::quorvel::hardware::tvhalserver::V1_0;

class tvhalAgent {
public:
    // Receives the server's events (SourceManager is the one the library installs).
    class ISourceStateObserver {
    public:
        virtual ~ISourceStateObserver() {}
        virtual void onStateChange(int type, std::vector<int> ints,
                                   std::vector<std::string> strings) = 0;
    };

    // The library's event callback object, registered again after every reconnect.
    class TvhalCallback : public ITvhalCallback {
    public:
        explicit TvhalCallback(tvhalAgent* client);
        ~TvhalCallback() override;
        ::android::hardware::Return<void> onHandleCallback() override;
        ::android::hardware::Return<void> notifyCallback(
                int32_t type, const ::android::hardware::hidl_vec<int32_t>& ints,
                const ::android::hardware::hidl_vec<::android::hardware::hidl_string>& strings)
                override;

    private:
        tvhalAgent* mClient;
    };

    // Drops the dead proxy and runs the connection sequence again.
    class server_detah : public ::android::hardware::hidl_death_recipient {
    public:
        explicit server_detah(tvhalAgent* client) : mClient(client) {}
        void serviceDied(uint64_t cookie,
                         const ::android::wp<::android::hidl::base::V1_0::IBase>& who) override;

    private:
        tvhalAgent* mClient;
    };

    // The one instance; the first call connects and returns only once the server is reached.
    static tvhalAgent* getInstance();

    bool isConnected();

    void setSourceStateObserver(ISourceStateObserver* observer);
    void handleSourceStateChange(int type, std::vector<int> ints, std::vector<std::string> strings);

    // The current source; -1 when not connected or when no answer arrives.
    int getCurrentSourceInputLock();

    TVHAL_AGENT_FORWARDS(TVHAL_AGENT_DECLARE)

private:
    tvhalAgent() = default;
    tvhalAgent(const tvhalAgent&) = delete;
    tvhalAgent& operator=(const tvhalAgent&) = delete;

    // The connection sequence: look the server up until it is there, register the callback and
    // link the death recipient, all under gMutex.
    void init();

    // Sets mServer and the flag isConnected reads; gMutex held.
    void setServer(const ::android::sp<ITvhalServer>& server);

    ::android::sp<ITvhalServer> mServer;
    ::android::sp<TvhalCallback> mCallback;
    // Read by the event path on binder threads while a setter may change it.
    std::atomic<ISourceStateObserver*> mObserver{nullptr};
    ::android::sp<server_detah> mDeathRecipient;
    // Whether mServer is set, readable without gMutex.
    std::atomic<bool> mConnected{false};

    static tvhalAgent* m_instance;
    static std::once_flag initInstanceFlag;
    static std::mutex gMutex;
};
