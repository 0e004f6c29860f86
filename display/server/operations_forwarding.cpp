// The operations whose shape is regular, expanded from the table: forward to the library and log,
// or only log.
#define LOG_TAG "ZepDisplayServer"

#include <log/log.h>

#include "TvDisplayManagerServer.h"
#include "library_records.h"

namespace ztv {

#define ZTV_SERVER_FWD(name, sig, library, method)                                \
    ::ndk::ScopedAStatus TvDisplayManagerServer::name(ZTV_PARAMS(sig)) {           \
        forward(&library::method, _aidl_return ZTV_ARGS(sig));                     \
        ALOGI("exit %s %d", #name, __LINE__);                                      \
        return ::ndk::ScopedAStatus::ok();                                         \
    }
#define ZTV_SERVER_QUIET(name, sig, library, method)                              \
    ::ndk::ScopedAStatus TvDisplayManagerServer::name(ZTV_PARAMS(sig)) {           \
        forward(&library::method, _aidl_return ZTV_ARGS(sig));                     \
        return ::ndk::ScopedAStatus::ok();                                         \
    }
// The result keeps its initial value; the arguments are not used.
#define ZTV_SERVER_NONE(name, sig, library, method)                               \
    ::ndk::ScopedAStatus TvDisplayManagerServer::name(ZTV_PARAMS(sig)) {           \
        ALOGI("exit %s %d", #name, __LINE__);                                      \
        return ::ndk::ScopedAStatus::ok();                                         \
    }
#define ZTV_SERVER_HAND(name, sig, library, method)
#define ZTV_SERVER_DEFINE(name, sig, kind, library, method) \
    ZTV_SERVER_##kind(name, sig, library, method)

ZTV_TV_DISPLAY_OPERATIONS(ZTV_SERVER_DEFINE)

}  // namespace ztv
