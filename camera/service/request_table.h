// The streaming service's 15 requests as data: each becomes one camera command, waits for the
// camera's reply to it and turns the reply into the call's result.
#pragma once

#include <cstddef>

namespace android::zstreaming {

// How a request's command text is made from its arguments (the camera's formats).
enum class TextForm {
    kPlain,      // {"cmd_id":C,"param":P}: param from the argument, or 0 without one
    kQuoted,     // {"cmd_id":C,"param":"S"}: S JSON-escaped
    kOption,     // {"cmd_id":C,"param":P,"option":V}: V must be one JSON value
    kGrab,       // {"cmd_id":C,"param_1":P,"param_2":"S"}: S JSON-escaped
    kValue,      // {"cmd_id":C,"param":V}: V must be one JSON value
    kParam,      // {"cmd_id":C,"param":P}
    kParamMode,  // {"cmd_id":C,"param":P,"mode":M}
};

// When a reply makes the call succeed, and what it returns.
enum class ResultRule {
    kTrueWhenParamIsOne,  // bool: own cmd, param 1, rval 0
    kTrueWhenOk,          // bool: own cmd, rval 0
    kParamWhenOk,         // int: the reply's param for own cmd and rval 0, else 0
    kReplyText,           // text: the reply text kept for it (empty without one)
};

// The fields the no-success line shows after the wait result and mCmd.
enum class NoSuccessLog { kParamAndRetVal, kRetVal, kNone };

// An extra line before the command is sent.
enum class SendLog { kNone, kDebugProcess, kInfoText };

// X(name, cmdId, slot, logName, form, textBuffer, rule, noSuccess, sendLog), in code order.
// logName begins the slot-busy and no-success lines; slot names the waiting request in them.
#define ZSTREAMING_REQUESTS(X)                                                                                     \
    X(setZoomSwitch, 14, mSignalSetZoomSwitch, "ZStreamingService::setZoomSwitch", kPlain, 50,                  \
      kTrueWhenParamIsOne, kParamAndRetVal, kNone)                                                               \
    X(getZoomSwitch, 15, mSignalGetZoomSwitch, "ZStreamingService::getZoomSwitch", kPlain, 50,                  \
      kTrueWhenParamIsOne, kParamAndRetVal, kNone)                                                               \
    X(getAiAlgoList, 16, mSignalGetAiAlgoList, "ZStreamingService::getAiAlgoList", kPlain, 50, kParamWhenOk,    \
      kParamAndRetVal, kNone)                                                                                    \
    X(setAiSubscribeType, 1, mSignalSetAiSubscribeType, "ZStreamingService::setAiSubscribeType", kPlain, 50,    \
      kTrueWhenOk, kParamAndRetVal, kDebugProcess)                                                               \
    X(getAiSubscribeStatus, 2, mSignalGetAiSubscribeStatus, "ZStreamingService::getAiSubscribeStatus", kPlain,  \
      50, kParamWhenOk, kParamAndRetVal, kNone)                                                                  \
    X(setAiProperty, 5, mSignalSetAiProperty, "ZStreamingService::setAiProperty", kQuoted, 200, kTrueWhenOk,    \
      kParamAndRetVal, kInfoText)                                                                                \
    X(getAiProperty, 6, mSignalGetAiProperty, "ZStreamingService::getAiProperty", kQuoted, 200, kReplyText,     \
      kParamAndRetVal, kInfoText)                                                                                \
    X(setAiSubscribe, 1, mSignalSetAiSubscribe, "ZStreamingService::mSignalSetAiSubscribe", kOption, 100,       \
      kTrueWhenOk, kParamAndRetVal, kNone)                                                                       \
    X(getAiSubscribe, 2, mSignalGetAiSubscribe, "ZStreamingService::getAiSubscribe", kPlain, 50, kReplyText,    \
      kNone, kNone)                                                                                              \
    X(grabFrame, 3, mSignalGrapFrame, "ZStreamingService::grabFrame", kGrab, 100, kTrueWhenOk, kRetVal, kNone)  \
    X(sendDoa, 4, mSignalSendDoa, "ZStreamingService::sendDoa", kValue, 200, kTrueWhenOk, kRetVal, kNone)       \
    X(setAutoFraming, 12, mSignalSetAutoFraming, "ZStreamingService::setAutoFraming", kParam, 100, kTrueWhenOk, \
      kRetVal, kNone)                                                                                            \
    X(getAutoFraming, 13, mSignalgetAutoFraming, "ZStreamingService::getAutoFraming", kPlain, 50,               \
      kTrueWhenParamIsOne, kParamAndRetVal, kNone)                                                               \
    X(setZoomMode, 14, mSignalSetZoomMode, "ZStreamingService::setZoomMode", kParamMode, 100, kTrueWhenOk,      \
      kParamAndRetVal, kInfoText)                                                                                \
    X(getZoomMode, 15, mSignalGetZoomMode, "ZStreamingService::getZoomMode", kPlain, 50, kReplyText,            \
      kParamAndRetVal, kNone)

enum Request : int {
#define ZSTREAMING_REQUEST_ID(name, ...) kRequest_##name,
    ZSTREAMING_REQUESTS(ZSTREAMING_REQUEST_ID)
#undef ZSTREAMING_REQUEST_ID
    kRequestCount
};

struct RequestRow {
    const char* name;
    int cmdId;
    const char* slot;
    const char* logName;
    TextForm form;
    size_t textBuffer;
    ResultRule rule;
    NoSuccessLog noSuccess;
    SendLog sendLog;
};

inline constexpr RequestRow kRequests[kRequestCount] = {
#define ZSTREAMING_REQUEST_SPEC(name, cmdId, slot, logName, form, textBuffer, rule, noSuccess, sendLog) \
    {#name, cmdId, #slot, logName, TextForm::form, textBuffer, ResultRule::rule, NoSuccessLog::noSuccess, SendLog::sendLog},
        ZSTREAMING_REQUESTS(ZSTREAMING_REQUEST_SPEC)
#undef ZSTREAMING_REQUEST_SPEC
};

// A reply wakes every waiting request of its command, the later one in the table first (the text
// getter of commands 2, 6 and 15 comes first: the reply text is kept for it before any wake-up).

}  // namespace android::zstreaming
