// The streaming service's binder interface "zep.zstreaming.IZStreaming": listeners, and the
// requests that become camera commands (AI subscription and properties, zoom, auto framing,
// direction-of-arrival data, frame grabbing).
#pragma once

#include <cstdint>
#include <string>

#include <binder/IInterface.h>
#include <binder/Status.h>

#include <zep/zstreaming/IZStreamingCallback.h>
#include <zep/zstreaming/aidl_wire.h>

// X(code, name, parameters, arguments): one row per call, in transaction-code order.
#define ZEP_ZSTREAMING_LISTENER_CALLS(X)                                                                  \
    X(1, setCallback, (const ::android::sp<::zep::zstreaming::IZStreamingCallback>& cb, bool* _aidl_return), (cb, _aidl_return)) \
    X(2, removeCallback, (const ::android::sp<::zep::zstreaming::IZStreamingCallback>& cb, bool* _aidl_return), (cb, _aidl_return))

// Kept apart from the listener rows because zstreaming_client builds its shell commands from this
// table alone, and its helpers have no overload for a callback binder. A new parameter type here
// needs read and write in aidl_wire.h, and parse, print and kindOf in call_command.h. Inputs come
// first and the output pointer last: setAiSubscribe sends an int32 and a text, gets its bool back
// as an int32 after the status, and takes two words in the shell. Client and service must agree on
// each code, since the code selects the call.
#define ZEP_ZSTREAMING_REQUEST_CALLS(X)                                                                   \
    X(3, setZoomSwitch, (bool on, bool* _aidl_return), (on, _aidl_return))                               \
    X(4, getZoomSwitch, (bool* _aidl_return), (_aidl_return))                                            \
    X(5, getAiAlgoList, (int32_t * _aidl_return), (_aidl_return))                                        \
    X(6, setAiSubscribeType, (int32_t type, bool* _aidl_return), (type, _aidl_return))                   \
    X(7, getAiSubscribeStatus, (int32_t * _aidl_return), (_aidl_return))                                 \
    X(8, setAiProperty, (const std::string& param, bool* _aidl_return), (param, _aidl_return))           \
    X(9, getAiProperty, (const std::string& param, std::string* _aidl_return), (param, _aidl_return))    \
    X(10, setAiSubscribe, (int32_t param, const std::string& option, bool* _aidl_return),                \
      (param, option, _aidl_return))                                                                      \
    X(11, getAiSubscribe, (std::string * _aidl_return), (_aidl_return))                                  \
    X(12, grabFrame, (int32_t format, const std::string& resolution, bool* _aidl_return),                \
      (format, resolution, _aidl_return))                                                                 \
    X(13, sendDoa, (const std::string& data, bool* _aidl_return), (data, _aidl_return))                  \
    X(14, setAutoFraming, (int32_t param, bool* _aidl_return), (param, _aidl_return))                    \
    X(15, getAutoFraming, (bool* _aidl_return), (_aidl_return))                                          \
    X(16, setZoomMode, (int32_t param, int32_t mode, bool* _aidl_return), (param, mode, _aidl_return))   \
    X(17, getZoomMode, (std::string * _aidl_return), (_aidl_return))

// The whole interface: codes 1 and 2 from the listener rows, 3 to 17 from the request rows.
// ZSTREAMING_INTERFACE expands it four times, for the code enum, the pure virtuals, the proxy
// methods and the stub's switch, so a row added to either part reaches all four. A code used twice
// across the two parts does not compile, as the switch would get two equal case labels.
#define ZEP_ZSTREAMING_STREAMING_CALLS(X) \
    ZEP_ZSTREAMING_LISTENER_CALLS(X)      \
    ZEP_ZSTREAMING_REQUEST_CALLS(X)

namespace zep::zstreaming {

// A request whose callback binder is null fails with UNKNOWN_ERROR before the service.
ZSTREAMING_INTERFACE(ZStreaming, ZEP_ZSTREAMING_STREAMING_CALLS)

}  // namespace zep::zstreaming
