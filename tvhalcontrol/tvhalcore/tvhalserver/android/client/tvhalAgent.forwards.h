// The forwarding operations of tvhalAgent that only forward: one row each.
//
//   TVHAL_AGENT_OP(start log, result, agent name, server operation, argument count, (types))
//
// Start log: None, S ("[file@function:line]: [function:line] start") or s ("[function:line]
// start"). Result: Int (the server's int32, -1 when not connected), IntTested (as Int, a failed
// transport logged), Bool (the server's bool, true when not connected), NonZero (true when the
// server's int32 is non-zero, true when not connected), Zero (always 0), Void. The arguments go
// to the server operation unchanged, in order.
#pragma once

#define TVHAL_AGENT_FORWARDS(TVHAL_AGENT_OP)                                                       \
    TVHAL_AGENT_OP(None, Int, OpenTv, openTv, 0, ())                                               \
    TVHAL_AGENT_OP(None, Int, CloseTv, closeTv, 0, ())                                             \
    TVHAL_AGENT_OP(S, Int, setSourceSwitchInput, setSourceSwitchInput, 1, (tv_source_input_t_hidl)) \
    TVHAL_AGENT_OP(S, Int, getSourceConnectStatus, getSourceConnectStatus, 1,                      \
                   (tv_source_input_t_hidl))                                                       \
    TVHAL_AGENT_OP(s, Int, getEdidDataVersion, getEdidDataVersion, 1, (tv_source_input_t_hidl))    \
    TVHAL_AGENT_OP(None, Int, setVideoPattern, setVideoPattern, 4, (bool, int, int, int))          \
    TVHAL_AGENT_OP(S, Bool, getAllmMode, getAllmMode, 0, ())                                       \
    TVHAL_AGENT_OP(S, NonZero, getBootFinished, getBootFinished, 0, ())                            \
    TVHAL_AGENT_OP(S, Void, setHdmiStableStatus, setHdmiStableStatus, 1, (bool))                   \
    TVHAL_AGENT_OP(None, Void, onDynamicRangeChangeCallback, onDynamicRangeChangeCallback, 1, (int)) \
    TVHAL_AGENT_OP(S, Zero, cpq_SetDisplayMode, cpq_SetDisplayMode, 2, (tv_source_input_t_hidl, int)) \
    TVHAL_AGENT_OP(S, IntTested, display_set_mute, display_set_mute, 2, (bool, bool))
