// TvDisplayManagerServer: the one object of zep_tv_display, forwarding the 193 operations to the
// picture-quality library and owning the five client lists its events fan out to.
#pragma once

#include <atomic>
#include <memory>

#include <aidl/com/zep/tv/display/ITvDisplayManagerService.h>

#include "callback_lists.h"

namespace ztv {

class TvDisplayManagerServer : public ::aidl::com::zep::tv::display::BnTvDisplayManagerService {
public:
    TvDisplayManagerServer();
    ~TvDisplayManagerServer() override;

    binder_status_t dump(int fd, const char** args, uint32_t numArgs) override;
    binder_status_t handleShellCommand(int in, int out, int err, const char** args,
                                       uint32_t numArgs) override;

    ZTV_TV_DISPLAY_OPERATIONS(ZTV_DECLARE_OVERRIDE)

    // Starts the library's managers and registers the event entry points, once the object is
    // constructed; events that arrive before it finishes are dropped.
    static void initDisplayCallback();

    // Decodes a display event of the library and fans it out to the display list.
    void executeDisplayCallback(int windowId, int eventKind, void* data, int length);

    pq_callback_list mPqCallbackList;
    display_callback_list mDisplayCallbackList;
    ddc_callback_list mDdcCallbackList;
    backlight_constant_list mBacklightConstantList;
    mute_constant_list mMuteConstantList;
};

// Set once by initTvDisplayServer before any entry point is registered; read by the entry points
// and death handlers.
extern std::shared_ptr<TvDisplayManagerServer> g_display_server;
// Main thread only.
extern bool m_display_init_flag;
// Written on the main thread, read on the library's event threads.
extern std::atomic<bool> m_display_init_callback_flag;

// Creates the server, registers it as "zep_tv_display" and initialises the library; 0 always.
int initTvDisplayServer();

// Event entry points of the library: (windowId, eventKind, data, length).
void executeDisplayCallbackS(int windowId, int eventKind, void* data, int length);
void executePqCallbackS(int windowId, int eventKind, void* data, int length);
void executeDDCCallbackS(int windowId, int eventKind, void* data, int length);

}  // namespace ztv
