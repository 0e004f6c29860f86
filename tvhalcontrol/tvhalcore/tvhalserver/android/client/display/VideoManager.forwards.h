// VideoManager's operations that hand a call to tvhalAgent, grouped by what they give without
// an agent (manager_pattern.h), and those that answer by themselves.
//
//   VIDEO_MANAGER_OP(pattern, entry trace, result type, name, agent operation, value, count, (types))
//   VIDEO_MANAGER_FIXED(result type, name, value, (types))
#pragma once

// Drives the generated VideoManager methods: the source file expands each row into a method that
// hands its arguments to the named tvhalAgent operation. The pattern column picks the way the call
// is guarded, and the value column matters most in the Or rows, which carry -1 down to
// setMuteVideo and 0 from isPCFmtForHDMI on. A caller therefore cannot apply one failure test to
// all of them. The count must match the parenthesised types. getGrayLevelhis goes to the agent's
// getGrayLevel, whereas VideoManager::getGrayLevel captures and computes in this process.
#define VIDEO_MANAGER_FORWARDS(OP)                                                                     \
    OP(Or, None, int, setVideoPattern, setVideoPattern, -1, 4, (bool, int, int, int))                 \
    OP(Or, None, int, setGameMode, setGameMode, -1, 1, (int))                                         \
    OP(Or, None, int, setVideoAxis, setVideoAxis, -1, 4, (int, int, int, int))                        \
    OP(Or, None, int, getVideoAxis, getVideoAxis, -1, 4, (int*, int*, int*, int*))                    \
    OP(Or, None, int, setVodVideoPosition, setVodVideoPosition, -1, 4, (int, int, int, int))          \
    OP(Or, None, int, setVodVideoControl, setVodVideoControl, -1, 1, (bool))                          \
    OP(Or, None, int, setVideoScreenMode, setVideoScreenMode, -1, 1, (Video_Screen_Mode_e))           \
    OP(Or, None, int, setTestPattern, setTestPattern, -1, 4, (int, int, int, int))                    \
    OP(Or, None, int, setGammaPattern, setGammaPattern, -1, 4, (int, int, int, int))                  \
    OP(Or, None, int, setMuteOsd, setMuteOsd, -1, 1, (int))                                           \
    OP(Or, None, int, setMuteVideo, setMuteVideo, -1, 1, (bool))                                      \
    OP(Or, None, int, isPCFmtForHDMI, isPCFmtForHDMI, 0, 0, ())                                       \
    OP(Or, None, int, setVideoFreeZe, setVideoFreeZe, 0, 1, (bool))                                   \
    OP(Or, None, int, setColorSysterm, setColorSysterm, 0, 1, (tvin_sig_fmt_e))                       \
    OP(Or, None, int, waitVfmNoActive, waitVfmNoActive, 0, 1, (int))                                  \
    OP(Or, None, int, isFilmModeEnable, isFilmModeEnable, 0, 1, (int))                                \
    OP(Or, None, int, getVodVideoControl, getVodVideoControl, 0, 0, ())                               \
    OP(Zero, None, int, setVideoColor, setVideoColor, 0, 3, (int, int, int))                          \
    OP(Zero, None, int, getPanelResolution, getPanelResolution, 0, 2, (int*, int*))                   \
    OP(Zero, None, int, setVRRMode, setVRRMode, 0, 1, (int))                                          \
    OP(Zero, None, int, setVideoCrop, setVideoCrop, 0, 4, (int, int, int, int))                       \
    OP(Zero, None, int, getVideoCrop, getVideoCrop, 0, 4, (int*, int*, int*, int*))                   \
    OP(Zero, None, int, setVideoEnable, setVideoEnable, 0, 1, (int))                                  \
    OP(Zero, None, int, display_set_mute, display_set_mute, 0, 2, (bool, bool))                       \
    OP(Zero, None, int, input_set_mute, input_set_mute, 0, 2, (bool, bool))                           \
    OP(Zero, None, int, setPcMode, setPcMode, 0, 1, (int))                                            \
    OP(Zero, None, int, getGrayLevelhis, getGrayLevel, 0, 3, (uint8_t, uint8_t, uint8_t*))            \
    OP(NoTest, None, int, getVRRMode, getVRRMode, 0, 0, ())                                           \
    OP(NoTest, None, int, getVideoFreeZe, getVideoFreeZe, 0, 0, ())                                   \
    OP(Connected, NameLine, int, getGameMode, getGameMode, 0, 0, ())                                  \
    OP(Connected, NameLine, bool, getBootFinished, getBootFinished, 0, 0, ())                         \
    OP(Connected, NameLine, bool, getHdrMode, getHdrMode, 0, 0, ())                                   \
    OP(Connected, NameLine, int, setColorRangeMode, setColorRangeMode, 0, 1, (tvin_color_range_e))    \
    OP(Connected, NameLine, int, getMatrixData, getMatrixData, 0, 6,                                  \
       (tv_qvvecm_matrix_set_type_e, uint32_t, uint32_t, uint8_t*, uint8_t*, uint8_t*))

// Each int row answers 0 and the void rows leave the value empty. For the getters, 0 is therefore
// no evidence that anything was read, and a caller should not rely on a pointer argument having
// been filled. The tvin open, start, stop and close rows put no order on their callers. Likewise
// getGrayLevel does not depend on grayLevelInit, since its capture client is made on first use. A
// row that gains real work has to leave this list and be defined elsewhere, or the method would be
// defined twice.
#define VIDEO_MANAGER_FIXED_ANSWERS(OP)                                                   \
    OP(int, getAspectRatio, 0, ())                                                       \
    OP(int, getVdinDeviceFd, 0, ())                                                      \
    OP(int, vdinStartDec, 0, (tvin_parm_s*))                                             \
    OP(int, vdinStopDec, 0, ())                                                          \
    OP(int, getSignalEventInfo, 0, (vdin_event_info_s*))                                 \
    OP(int, getAllmInfo, 0, (tvin_latency_s*))                                           \
    OP(int, tvinInit, 0, ())                                                             \
    OP(int, tvinUninit, 0, ())                                                           \
    OP(int, tvinOpenPort, 0, (tvin_port_e))                                              \
    OP(int, tvinClosePort, 0, ())                                                        \
    OP(int, tvinStartDecoder, 0, (tvin_port_e))                                          \
    OP(int, tvinStopDecoder, 0, ())                                                      \
    OP(int, tvinStartATVDecoder, 0, (tvin_port_e))                                       \
    OP(int, tvinStopATVDecoder, 0, ())                                                   \
    OP(int, getConnectStatus, 0, (tvin_port_e))                                          \
    OP(int, getPanelAspect, 0, (int*))                                                   \
    OP(int, setGameModeExt, 0, (int))                                                    \
    OP(int, isBootVideoStopped, 0, ())                                                   \
    OP(int, setVideoPath, 0, (Video_Path_Set_Cmd_e, Video_Path_Class_e))                 \
    OP(int, getCVBSLockStatus, 0, (tvafe_cvbs_video_e*))                                 \
    OP(int, getColorRangeMode, 0, (tvin_color_range_e*))                                 \
    OP(int, getColorformatMode, 0, (tvin_info_s*))                                       \
    OP(int, setDisableVideoEnable, 0, (int))                                             \
    OP(int, setVideoGlobalOutputEnable, 0, (int))                                        \
    OP(int, getDtvInfo, 0, (int*, int*, int*))                                           \
    OP(int, setBlackoutpolicy, 0, (bool))                                                \
    OP(int, getBlackoutpolicy, 0, ())                                                    \
    OP(int, waitPathInactive, 0, ())                                                     \
    OP(int, checkVideoPathComplete, 0, (tv_path_type_e))                                 \
    OP(int, setMpeg2Vdin, 0, (int))                                                      \
    OP(int, setLookupPtsForDtmb, 0, (int))                                               \
    OP(int, setFilmModeEnable, 0, (int))                                                 \
    OP(int, setVideoSurface, 0, (void*, tvin_rect_s*, void*))                            \
    OP(int, getFrameRateSupportList, 0, (std::vector<std::string>*))                     \
    OP(int, is50HzFrameRateFmt, 0, (tvin_sig_fmt_e))                                     \
    OP(int, openHDMIPinMuxOn, 0, (bool))                                                 \
    OP(int, killMediaServerClient, 0, ())                                                \
    OP(int, mediaServerClientIsExit, 0, ())                                              \
    OP(int, grayLevelInit, 0, ())                                                        \
    OP(int, grayLevelDeinit, 0, ())                                                      \
    OP(int, getGrayLevelX, 0, (uint8_t, uint8_t, char*))                                 \
    OP(void, setSourceInputInfo, , (int, tvin_info_s))                                   \
    OP(void, loadPQSettings, , (int, tvin_info_s))                                       \
    OP(void, startBootExitCheck, , ())
