// Start-up of the display service and the library's event entry points.
#define LOG_TAG "ZepDisplayServer"

#include "TvDisplayManagerServer.h"

#include <android/binder_manager.h>
#include <log/log.h>
#include <unistd.h>

#include "TvDisplayManager.h"
#include "TvDumpManager.h"
#include "TvPqManager.h"
#include "display_event.h"
#include "zos_pq_display.h"

namespace ztv {

// Brings the display service up and passes the library's events on to its clients.
// initTvDisplayServer creates the server, publishes its binder and then registers the display and
// picture-quality entry points, so g_display_server is set before an event can reach them. An
// event enters through a free function, must pass the m_display_init_callback_flag gate, is
// decoded into plain integers and fans out over one of the server's client lists. The gate opens
// as the last step of initDisplayCallback.
std::shared_ptr<TvDisplayManagerServer> g_display_server;
bool m_display_init_flag = false;
// The release store of true pairs with the acquire loads in the entry points: an event thread that
// reads true also sees the set-up written before it.
std::atomic<bool> m_display_init_callback_flag{false};

namespace {
constexpr const char kServiceName[] = "zep_tv_display";
constexpr int kDisplayEventKind = ZPQSDK_CALLBACK_EVENT_DISPLAY;
}  // namespace

// Setting the flag here lets the wait loop in initDisplayCallback fall through, so an object must
// be constructed before that method runs.
TvDisplayManagerServer::TvDisplayManagerServer() {
    m_display_init_flag = true;
    ALOGI("display_init success");
}

TvDisplayManagerServer::~TvDisplayManagerServer() = default;

binder_status_t TvDisplayManagerServer::dump(int fd, const char** args, uint32_t numArgs) {
    ALOGI("pq service ondump");
    if (args != nullptr && numArgs != 0) {
        (void)TvDumpManager::GetInstance()->onDump(fd, args, numArgs);
    }
    return STATUS_OK;
}

binder_status_t TvDisplayManagerServer::handleShellCommand(int in, int out, int err,
                                                           const char** args, uint32_t numArgs) {
    return STATUS_OK;
}

void TvDisplayManagerServer::initDisplayCallback() {
    ALOGI("enter %s %d", "initDisplayCallback", __LINE__);
    while (!m_display_init_flag) {
        ALOGI("m_display_init_flag has not finished, so sleep");
        usleep(5000);
    }
    // The gate stays closed during registration: an event delivered between an addCallback below
    // and the final store is dropped.
    m_display_init_callback_flag.store(false, std::memory_order_release);
    TvDisplayManager* display = TvDisplayManager::getInstance();
    (void)display->init();
    (void)display->addCallback(ZPQSDK_CALLBACK_EVENT_DISPLAY, executeDisplayCallbackS);
    (void)zos_pq_init();
    // Both kinds share one entry point, which maps the kind to the clients' event type through
    // pqEventTypeOf.
    TvPqManager* pq = TvPqManager::GetInstance();
    (void)pq->addCallBack(ZPQSDK_CALLBACK_EVENT_PQ, executePqCallbackS);
    (void)pq->addCallBack(ZPQSDK_CALLBACK_EVENT_HDR, executePqCallbackS);
    m_display_init_callback_flag.store(true, std::memory_order_release);
    ALOGI("exit %s %d", "initDisplayCallback", __LINE__);
}

void TvDisplayManagerServer::executeDisplayCallback(int windowId, int eventKind, void* data,
                                                    int length) {
    bool ready = m_display_init_callback_flag.load(std::memory_order_acquire);
    ALOGI("executeDisplayCallback %s %d windowID =%d eventType=%d eventLength=%d "
          "m_display_init_callback_flag=%d",
          "executeDisplayCallback", __LINE__, windowId, eventKind, length, ready ? 1 : 0);
    if (eventKind != kDisplayEventKind || !ready) {
        ALOGI("[Tvpq]tv_pq: eventType is error or init flag is false\xEF\xBC\x8C" "please check!!!");
        return;
    }
    // The payload is copied into a zeroed 92-byte record, so whatever a short one lacks reads as
    // 0. Sub-event 5 takes its values from offsets 8 and 16; with a length of 12 the second value
    // is 0. Sub-event 24 is out of range and yields no event.
    std::optional<DisplayEvent> event = decodeDisplayEvent(data, length);
    if (!event) return;
    ::ztv::executeDisplayCallback(mDisplayCallbackList, windowId, event->subEvent, event->param1,
                           event->param2, "");
}

void executeDisplayCallbackS(int windowId, int eventKind, void* data, int length) {
    ALOGI("executeDisplayCallbackS %s %d windowID =%d eventType=%d eventLength=%d",
          "executeDisplayCallbackS", __LINE__, windowId, eventKind, length);
    g_display_server->executeDisplayCallback(windowId, eventKind, data, length);
}

void executePqCallbackS(int windowId, int eventKind, void* data, int length) {
    if (!m_display_init_callback_flag.load(std::memory_order_acquire)) {
        ALOGI("pq callback initflag is false,return!!!");
        return;
    }
    // A one-byte payload 0x32 decodes to 50, because the three absent bytes count as zero.
    executeCallback(g_display_server->mPqCallbackList, windowId, pqEventTypeOf(eventKind),
                    decodeEventValue(data, length));
}

void executeDDCCallbackS(int windowId, int eventKind, void* data, int length) {
    if (!m_display_init_callback_flag.load(std::memory_order_acquire)) {
        ALOGI("ddc callback initflag is false,return!!!");
        return;
    }
    executeCallback(g_display_server->mDdcCallbackList, windowId, eventKind,
                    decodeEventValue(data, length));
}

int initTvDisplayServer() {
    g_display_server = ::ndk::SharedRefBase::make<TvDisplayManagerServer>();
    {
        ::ndk::SpAIBinder binder = g_display_server->asBinder();
        // Clients can look the service up before the library is initialised, but their calls wait:
        // the main thread alone serves binder, and it joins the pool after this function returns.
        binder_exception_t registered = AServiceManager_addService(binder.get(), kServiceName);
        // Serving goes on either way: the object still answers clients that hold its binder.
        if (registered != EX_NONE) ALOGE("addService %s failed: %d", kServiceName, registered);
    }
    if (g_display_server) TvDisplayManagerServer::initDisplayCallback();
    return 0;
}

}  // namespace ztv
