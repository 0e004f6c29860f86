// SourceManager's operations that hand a call to tvhalAgent, and those that answer by themselves.
//
//   SOURCE_MANAGER_OP(result type, name, agent operation, value without an agent, count, (types))
//   SOURCE_MANAGER_FIXED(result type, name, value, count, (types))
//
// The library's source values go to the agent as the package's of the same number.
#pragma once

// SourceManager's header expands these rows into declarations and its .cpp expands them into
// definitions, so one edit here changes both and they can't drift apart. The fourth field is what
// the caller gets while there is no agent: -1 for GetCurrentSourceInputLock, an empty-braced
// tvin_info_t_hidl for GetCurrentSignalInfo, nothing for void rows. The count has to equal the
// number of types, because it is pasted into the name of the macro that passes the arguments on.
// The parentheses keep a list of types together as one macro argument.
#define SOURCE_MANAGER_FORWARDS(OP)                                                            \
    OP(int, StopTvLock, StopTvLock, 0, 0, ())                                                  \
    OP(int, IsDVISignal, IsDVISignal, 0, 0, ())                                                \
    OP(int, signalResumeDetect, signalResumeDetect, 0, 1, (int))                               \
    OP(int, signalPauseDetect, signalPauseDetect, 0, 0, ())                                    \
    OP(int, signalPauseDetectAndStop, signalPauseDetectAndStop, 0, 0, ())                      \
    OP(int, KillMediaServerClient, KillMediaServerClient, 0, 0, ())                            \
    OP(int, MediaServerClientIsExit, MediaServerClientIsExit, 0, 0, ())                        \
    OP(int, getHDMIFrameRate, getHDMIFrameRate, 0, 0, ())                                      \
    OP(bool, getAllmMode, getAllmMode, 0, 0, ())                                               \
    OP(bool, getInputSourceIsHdmi, getInputSourceIsHdmi, 0, 0, ())                             \
    OP(bool, getHdmiStableStatus, getHdmiStableStatus, 0, 0, ())                               \
    OP(int, canSwitchDlgAfterSwitchSource, canSwitchDlgAfterSwitchSource, 0, 0, ())            \
    OP(int, setDtvPlayingStatus, setDtvPlayingStatus, 0, 1, (uint32_t))                        \
    OP(int, getDtvPlayingStatus, getDtvPlayingStatus, 0, 0, ())                                \
    OP(int, GetSourceConnectStatus, getSourceConnectStatus, 0, 1, (tv_source_input_e))         \
    OP(int, GetCurrentSourceInputLock, getCurrentSourceInputLock, -1, 0, ())                   \
    OP(tvin_info_t_hidl, GetCurrentSignalInfo, getCurrentSignalInfo, tvin_info_t_hidl{}, 0, ()) \
    OP(void, SetCurrentTransfSourceInputLock, SetCurrentTransfSourceInputLock, , 1,            \
       (tv_source_input_e))                                                                    \
    OP(void, setSourceStrWakeUp, setSourceStrWakeUp, , 1, (bool))                              \
    OP(void, setHdmiStableStatus, setHdmiStableStatus, , 1, (bool))                            \
    OP(void, updateHdrGameModeStatus, updateHdrGameModeStatus, , 1, (bool))                    \
    OP(void, onDynamicRangeChangeCallback, onDynamicRangeChangeCallback, , 1, (int))

// The value field becomes the method's whole answer, with the arguments ignored and the agent
// never asked. For example, the SwitchPort row expands to a method that takes a tvin_port_e and
// does nothing but return 0, so a 0 from these rows doesn't show that something was done.
// GetCurrentTransfSourceInputLock likewise answers -1 whatever was passed to
// SetCurrentTransfSourceInputLock, which does go to the agent. Moving a row to the forwarding list
// means adding the agent operation's name before the value, which then becomes the answer without
// an agent.
#define SOURCE_MANAGER_FIXED_ANSWERS(OP)                                                       \
    OP(int, GetCurrentWindowSource, -1, 0, ())                                                 \
    OP(int, GetCurrentTransfSourceInputLock, -1, 0, ())                                        \
    OP(int, getCurrentSourceStsInfo, 0, 1, (tv_source_input_e))                                \
    OP(int, SwitchPort, 0, 1, (tvin_port_e))                                                   \
    OP(int, Audio_DisConnectSource, 0, 1, (tv_source_input_e))                                 \
    OP(int, InitAudioDefaultValue, 0, 0, ())                                                   \
    OP(int, isSourceSwitching, 0, 0, ())                                                       \
    OP(int, SetSource, 0, 1, (tv_source_input_e))                                              \
    OP(int, getVideoDisplayStatus, 0, 0, ())                                                   \
    OP(void, check_dvi_signal, , 1, (tv_source_input_e))                                       \
    OP(void, SetHdmiEdidPath, , 2, (tv_source_input_e, const char*))
