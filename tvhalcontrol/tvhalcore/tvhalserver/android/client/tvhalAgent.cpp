// tvhalAgent: creation, the connection sequence, the death handling and the forwarding
// operations expanded from the rows of tvhalAgent.forwards.h.
#define LOG_TAG "tvhal_agent"

#include "tvhalAgent.h"

#include <unistd.h>

#include <log/log.h>

#include "agent_log.h"

using ::android::sp;
using ::android::hardware::Return;

// Both statics serve getInstance(): the pointer is assigned once, inside the call_once on the
// flag, and nothing in this file deletes the object or resets the pointer.
tvhalAgent* tvhalAgent::m_instance = nullptr;
std::once_flag tvhalAgent::initInstanceFlag;
// Held for the whole of init() and while serviceDied() drops the server, so connecting and
// disconnecting never overlap. A std::mutex is not recursive: code that already holds it must not
// call init().
std::mutex tvhalAgent::gMutex;

namespace {
// In microseconds, so half a second between attempts. Keep it below 1000000, since POSIX allows
// usleep() to refuse a full second or more.
constexpr useconds_t kReconnectPauseUs = 500000;
}  // namespace

// The first call connects before it returns: init() loops until a server is found, and call_once
// makes other first callers wait with it. A caller that must not block has to look for the server
// beforehand. The pointer is set before init() runs, but threads coming through here see it only
// once init() has finished.
tvhalAgent* tvhalAgent::getInstance() {
    std::call_once(initInstanceFlag, [] {
        m_instance = new tvhalAgent();
        m_instance->init();
    });
    return m_instance;
}

// Reads only the flag that setServer() keeps, without gMutex, so it answers at once even while
// init() holds the lock waiting for a server. The answer is a snapshot and does not ask the server
// anything.
bool tvhalAgent::isConnected() {
    return mConnected.load();
}

// The one place here that changes mServer, so that the flag follows the pointer: a server gives
// true, null gives false. Both callers in this file hold gMutex; this method does not take it.
void tvhalAgent::setServer(const sp<ITvhalServer>& server) {
    mServer = server;
    mConnected.store(server != nullptr);
}

// Runs on first use and again after each server death. The order is fixed: get a proxy, hand it
// the callback, then link the death notice, as the last two are calls on the proxy. The callback
// and the death recipient are made once and reused for later servers. When mServer is already set,
// the loop is skipped and only the two registrations are repeated.
void tvhalAgent::init() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (mCallback == nullptr) mCallback = new TvhalCallback(this);

    while (mServer == nullptr) {
        TVHAL_LOGD("%s %d connecting server.... \n", __func__, __LINE__);
        // The false asks for the registered service rather than a passthrough implementation
        // loaded into this process. A null result stores null and leaves the flag false, so the
        // loop pauses and tries again.
        setServer(ITvhalServer::getService("default", false));
        if (mServer != nullptr) {
            TVHAL_LOGD("%s %d server connected,pid:%d !!!!\n", __func__, __LINE__, getpid());
            break;
        }
        usleep(kReconnectPauseUs);
        if (mServer != nullptr) break;
        TVHAL_LOGD("%s %d reconnecting server....\n", __func__, __LINE__);
    }

    TVHAL_LOGD("connect server success!!,pid:%d , setCallback:%p", getpid(), mCallback.get());
    // Needed on every connection, because a restarted server knows nothing of the callback given
    // to its predecessor. The result has to be looked at: a HIDL Return that carries a transport
    // error aborts the process if it is destroyed unchecked. A failure is only logged, and the
    // connection stays in use.
    Return<void> registered = mServer->setCallback(mCallback);
    if (!registered.isOk()) TVHAL_LOGE("%s: fail set callback", __func__);

    if (mDeathRecipient == nullptr) mDeathRecipient = new server_detah(this);
    TVHAL_LOGD("linkToDeath with cookie:%d", 0);
    // The link belongs to this one proxy, so each new server needs its own. The cookie is 0
    // because serviceDied() ignores it and finds the agent through mClient.
    Return<bool> linked = mServer->linkToDeath(mDeathRecipient, 0);
    const bool transportOk = linked.isOk();
    // The transport is tested first because reading the bool out of a failed Return aborts the
    // process; the && keeps that read from happening. A transport error gives transportOk false
    // and success false; a server side refusal gives transportOk true and success false.
    const bool success = transportOk && static_cast<bool>(linked);
    if (!success) {
        // Without the link no death notice comes, and nothing here reconnects: the library keeps
        // the proxy, whose calls then fail in transport.
        if (!transportOk) {
            TVHAL_LOGE("%s: Transaction error in linking to ", __func__);
        } else {
            TVHAL_LOGE("%s: Unable to linkToDeath", __func__);
        }
        // The number tells the two failures apart: 0 for a transport error, 1 when the call went
        // through but the link was refused.
        TVHAL_LOGE("can't linkToDeath: %d, description: %s", transportOk ? 1 : 0,
                   linked.description().c_str());
    }
    TVHAL_LOGD("linkToDeath status: %s ,pid:%d ,death_recipient:%p ,%s",
               success ? "success" : "failed", getpid(), mDeathRecipient.get(),
               linked.description().c_str());
}

// Drops the dead proxy under the lock, then connects again through init(). It does not return
// until a new server is found, so the thread delivering the notice is occupied for that time.
void tvhalAgent::server_detah::serviceDied(uint64_t /*cookie*/,
                                           const ::android::wp<::android::hidl::base::V1_0::IBase>& /*who*/) {
    TVHAL_LOGD("handle detach of death_recipient");
    {
        // The inner block releases gMutex before init() is called. init() takes the same mutex, so
        // holding it any longer would deadlock this thread.
        std::lock_guard<std::mutex> lock(gMutex);
        // With no server set there is nothing to unlink or clear, and the method goes straight on
        // to init().
        if (mClient->mServer != nullptr) {
            TVHAL_LOGD("server died,connect disconnected");
            // Must come before setServer(nullptr), which gives up the reference the unlink is
            // called through.
            mClient->mServer->unlinkToDeath(this);
            mClient->setServer(nullptr);
        }
    }
    TVHAL_LOGD("reinit client .....");
    // Gets the new proxy, then gives it the same callback and links this same recipient again, so
    // a later death is handled in the same way.
    mClient->init();
}

// The operations that only forward: one definition per row.
TVHAL_AGENT_FORWARDS(TVHAL_AGENT_DEFINE)
