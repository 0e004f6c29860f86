// The listener interface "zep.zstreaming.IZStreamingCallback", implemented by apps: the camera's
// AI data, protobuf messages and frames. All three calls are two-way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <binder/IInterface.h>
#include <binder/Status.h>

#include <zep/zstreaming/aidl_wire.h>

// X(code, name, parameters, arguments): one row per call, in transaction-code order.
#define ZEP_ZSTREAMING_CALLBACK_CALLS(X)                                                          \
    X(1, onAiData, (const std::string& data), (data))                                            \
    X(2, onProtoBuf, (const std::vector<uint8_t>& data), (data))                                 \
    X(3, onFrame, (int32_t count, int32_t param, const std::vector<uint8_t>& data), (count, param, data))

namespace zep::zstreaming {

// All three calls are two-way: the service waits for each listener's reply status.
ZSTREAMING_INTERFACE(ZStreamingCallback, ZEP_ZSTREAMING_CALLBACK_CALLS)

}  // namespace zep::zstreaming
