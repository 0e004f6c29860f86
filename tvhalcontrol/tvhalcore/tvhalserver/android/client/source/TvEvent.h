// The TV event classes, one per TV event code the server sends. Fields follow mType in the order
// the events carry them; every field starts at zero. The observer gets a reference valid only
// during its call and copies what it keeps.
#pragma once

#include <cstdint>

#include "CTvEv.h"

namespace TvEvent {

// The event codes, as the server sends them.
enum Code : int32_t {
    SIGNAL_INFO = 4,
    SOURCE_CONNECT = 10,
    HDMIRX_CEC = 11,
    SIGNAL = 26,
    DYNAMIC_RANGE_CHANGE = 27,
    AUDIO_FORMAT_CHANGE = 28,
    VRR_STATUS_CHANGE = 29,
    ALLM_STATUS_CHANGE = 30,
    COLOR_MATRIX_TYPE_CHANGE = 31,
    HDMITX_CHANGE = 33,
    START_PLAY = 34,
    WSS_CHANGE = 35,
    COLOR_SYSTEM_CHANGE = 36,
    COLOR_FORMAT_CHANGE = 37,
    COLOR_RANGE_CHANGE = 38,
    DISPLAY_STATUS_CHANGE = 39,
    AIAQ_MODE_CHANGE = 40,
    EARC_CHANGE = 41,
    SIGNAL_FORMAT_CHANGE = 43,
    SIGNAL_MUTE_CHANGE = 44,
    BLS_STATUS_CHANGE = 45,
    MEDIA_FORMAT_CHANGE = 46,
};

class SignalInfoEvent : public CTvEv {
public:
    SignalInfoEvent() : CTvEv(SIGNAL_INFO) {}
    int32_t mReserved0 = 0;
    int32_t mReserved1 = 0;
    int32_t mValue0 = 0;
    int32_t mValue1 = 0;
    int32_t mSourceInput = 0;  // the current source, read back from the server
};

class HDMIRxCECEvent : public CTvEv {
public:
    static constexpr int kMaxCount = 32;
    HDMIRxCECEvent() : CTvEv(HDMIRX_CEC) {}
    int32_t mCount = 0;
    int32_t mData[kMaxCount] = {};
};

class SignalEvent : public CTvEv {
public:
    SignalEvent() : CTvEv(SIGNAL) {}
    uint8_t mValue0 = 0;
    int32_t mValue1 = 0;
    int32_t mValue2 = 0;
    int32_t mValue3 = 0;
    int32_t mValue4 = 0;
};

class DynamicRangeChangeEvent : public CTvEv {
public:
    DynamicRangeChangeEvent() : CTvEv(DYNAMIC_RANGE_CHANGE) {}
    int32_t mReserved0 = 0;
    int32_t mValue0 = 0;
};

class VrrStatusChangeEvent : public CTvEv {
public:
    VrrStatusChangeEvent() : CTvEv(VRR_STATUS_CHANGE) {}
    int32_t mValue0 = 0;
    uint8_t mValue1 = 0;
    uint8_t mValue2 = 0;
    uint8_t mValue3 = 0;
};

class AllmStatusChangeEvent : public CTvEv {
public:
    AllmStatusChangeEvent() : CTvEv(ALLM_STATUS_CHANGE) {}
    uint8_t mValue0 = 0;
};

class StartPlayEvent : public CTvEv {
public:
    StartPlayEvent() : CTvEv(START_PLAY) {}
    int32_t mValue0 = 0;
    int32_t mValue1 = 0;
    int32_t mValue2 = 0;
    int32_t mValue3 = 0;
};

class DisplayStatusChangeEvent : public CTvEv {
public:
    DisplayStatusChangeEvent() : CTvEv(DISPLAY_STATUS_CHANGE) {}
    bool mStatus = false;
    int32_t mValue1 = 0;
};

class EarcChangeEvent : public CTvEv {
public:
    static constexpr int kMaxCount = 256;
    EarcChangeEvent() : CTvEv(EARC_CHANGE) {}
    int32_t mValue0 = -1;
    uint8_t mData[kMaxCount] = {};
    int32_t mCount = 0;
};

// Events of one int32 value.
template <int32_t Code>
class ValueEvent : public CTvEv {
public:
    ValueEvent() : CTvEv(Code) {}
    int32_t mValue0 = 0;
};
using AudioFormatChangeEvent = ValueEvent<AUDIO_FORMAT_CHANGE>;
using ColorMatrixTypeChangeEvent = ValueEvent<COLOR_MATRIX_TYPE_CHANGE>;
using HDMITXChangeEvent = ValueEvent<HDMITX_CHANGE>;
using WSSChangeEvent = ValueEvent<WSS_CHANGE>;
using ColorSystemChangeEvent = ValueEvent<COLOR_SYSTEM_CHANGE>;
using ColorFormatChangeEvent = ValueEvent<COLOR_FORMAT_CHANGE>;
using ColorRangeChangeEvent = ValueEvent<COLOR_RANGE_CHANGE>;
using AiaqModeChangeEvent = ValueEvent<AIAQ_MODE_CHANGE>;
using SignalFormatChangeEvent = ValueEvent<SIGNAL_FORMAT_CHANGE>;

// Events of two int32 values.
template <int32_t Code>
class TwoValueEvent : public CTvEv {
public:
    TwoValueEvent() : CTvEv(Code) {}
    int32_t mValue0 = 0;
    int32_t mValue1 = 0;
};
using SourceConnectEvent = TwoValueEvent<SOURCE_CONNECT>;
using MediaFormatChangeEvent = TwoValueEvent<MEDIA_FORMAT_CHANGE>;

// Events of one flag.
template <int32_t Code>
class StatusEvent : public CTvEv {
public:
    StatusEvent() : CTvEv(Code) {}
    bool mStatus = false;
};
using SignalMuteChangeEvent = StatusEvent<SIGNAL_MUTE_CHANGE>;
using BlsStatusChangeEvent = StatusEvent<BLS_STATUS_CHANGE>;

}  // namespace TvEvent
