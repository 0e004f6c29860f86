// The one routing table of ITvhalServer: every operation in transaction-code order.
//
//   TVHAL_OP(code, name, argument count, (argument atoms), result kind, result count, (result atoms))
//
// Result kinds: Void (two-way, nothing back), Int32 / Bool (one value as the Return value),
// Callback (two or more results through the result callback, in declaration order). Atoms are
// the tags of atoms.h. The interface class, proxy, stub, passthrough wrapper, the simulated
// server and the tests all expand from these rows; the counts are checked in operations.h.
#pragma once

// Lists the server interface's operations as an X-macro: the caller passes in a macro, and the
// table applies it once to each row, from code 1 to code 321. ITvhalServer passes
// TVHAL_DECLARE_PURE to turn the rows into its pure virtual methods, while BpHwTvhalServer hands
// the whole table to TVHAL_PROXY_CLASS. Row order therefore fixes the order in which the methods
// are declared, and the code column has to stay in step with it. Inserting, removing or swapping a
// row in the middle moves the methods behind it, so both sides of the transport must be built from
// the same rows.
#define TVHAL_SERVER_OPERATIONS(TVHAL_OP) \
    TVHAL_OP(  1, registerCallback, 1, (Callback), Void, 0, ()) \
    TVHAL_OP(  2, unRegisterCallback, 1, (Callback), Void, 0, ()) \
    TVHAL_OP(  3, gPIOSetDir, 2, (U32, U32), Int32, 0, ()) \
    TVHAL_OP(  4, openTv, 0, (), Int32, 0, ()) \
    TVHAL_OP(  5, closeTv, 0, (), Int32, 0, ()) \
    TVHAL_OP(  6, openwindowsSizeThread, 0, (), Int32, 0, ()) \
    TVHAL_OP(  7, getCurrentSignalInfo, 0, (), Callback, 2, (Res, Struct<tvin_info_t_hidl>)) \
    TVHAL_OP(  8, setSourceSwitchInput, 1, (Source), Int32, 0, ()) \
    TVHAL_OP(  9, closeSourceInput, 1, (Source), Int32, 0, ()) \
    TVHAL_OP( 10, getSourceConnectStatus, 1, (Source), Int32, 0, ()) \
    TVHAL_OP( 11, getHDMIFrameRate, 0, (), Int32, 0, ()) \
    TVHAL_OP( 12, getAllmMode, 0, (), Bool, 0, ()) \
    TVHAL_OP( 13, getCurrentSourceInputLock, 0, (), Callback, 2, (Res, Source)) \
    TVHAL_OP( 14, getInputSourceIsHdmi, 0, (), Bool, 0, ()) \
    TVHAL_OP( 15, getHdmiStableStatus, 0, (), Bool, 0, ()) \
    TVHAL_OP( 16, setHdmiStableStatus, 1, (Bool), Void, 0, ()) \
    TVHAL_OP( 17, updateHdrGameModeStatus, 1, (Bool), Void, 0, ()) \
    TVHAL_OP( 18, IsDVISignal, 0, (), Int32, 0, ()) \
    TVHAL_OP( 19, setSourceStrWakeUp, 1, (Bool), Void, 0, ()) \
    TVHAL_OP( 20, StopTvLock, 0, (), Int32, 0, ()) \
    TVHAL_OP( 21, KillMediaServerClient, 0, (), Int32, 0, ()) \
    TVHAL_OP( 22, signalPauseDetect, 0, (), Int32, 0, ()) \
    TVHAL_OP( 23, MediaServerClientIsExit, 0, (), Int32, 0, ()) \
    TVHAL_OP( 24, SetCurrentTransfSourceInputLock, 1, (Source), Void, 0, ()) \
    TVHAL_OP( 25, onDynamicRangeChangeCallback, 1, (I32), Void, 0, ()) \
    TVHAL_OP( 26, canSwitchDlgAfterSwitchSource, 0, (), Int32, 0, ()) \
    TVHAL_OP( 27, setVRRMode, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 28, getVRRMode, 0, (), Int32, 0, ()) \
    TVHAL_OP( 29, getColorSysterm, 0, (), Callback, 2, (Res, Enum<tvin_sig_fmt_e_hidl>)) \
    TVHAL_OP( 30, setColorSysterm, 1, (Enum<tvin_sig_fmt_e_hidl>), Int32, 0, ()) \
    TVHAL_OP( 31, getCVBSLockStatus, 0, (), Callback, 2, (I32, Enum<tvafe_cvbs_video_hidl>)) \
    TVHAL_OP( 32, isPCFmtForHDMI, 0, (), Int32, 0, ()) \
    TVHAL_OP( 33, getHDRType, 0, (), Int32, 0, ()) \
    TVHAL_OP( 34, setVideoFreeZe, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP( 35, getVideoFreeZe, 0, (), Int32, 0, ()) \
    TVHAL_OP( 36, setVideoEnable, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 37, display_set_mute, 2, (Bool, Bool), Int32, 0, ()) \
    TVHAL_OP( 38, input_set_mute, 2, (Bool, Bool), Int32, 0, ()) \
    TVHAL_OP( 39, getVideoSurfaceRect, 0, (), Callback, 2, (Res, Struct<tvin_rect_s_hidl>)) \
    TVHAL_OP( 40, setVideoCrop, 4, (I32, I32, I32, I32), Int32, 0, ()) \
    TVHAL_OP( 41, getVideoCrop, 0, (), Callback, 5, (Res, I32, I32, I32, I32)) \
    TVHAL_OP( 42, getPanelResolution, 0, (), Callback, 3, (Res, I32, I32)) \
    TVHAL_OP( 43, getPreSignalInfo, 0, (), Callback, 2, (I32, Struct<tvin_frontend_info_t_hidl>)) \
    TVHAL_OP( 44, getLatencyMode, 0, (), Callback, 2, (I32, Struct<tvin_latency_t_hidl>)) \
    TVHAL_OP( 45, getInputTiming, 0, (), Callback, 2, (I32, Struct<tvin_format_t_hidl>)) \
    TVHAL_OP( 46, setVideoColor, 3, (I32, I32, I32), Int32, 0, ()) \
    TVHAL_OP( 47, setVideoPattern, 4, (Bool, I32, I32, I32), Int32, 0, ()) \
    TVHAL_OP( 48, setColorRangeMode, 1, (Enum<tvin_color_range_t_hidl>), Int32, 0, ()) \
    TVHAL_OP( 49, getSignalInfo, 0, (), Callback, 2, (Res, Struct<tvin_info_t_hidl>)) \
    TVHAL_OP( 50, getGrayLevel, 2, (U8, U8), Callback, 2, (Res, ArrU8x2048)) \
    TVHAL_OP( 51, setMuteVideo, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 52, isMuteVideo, 0, (), Int32, 0, ()) \
    TVHAL_OP( 53, setMuteOsd, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 54, setGameMode, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 55, getGameMode, 0, (), Int32, 0, ()) \
    TVHAL_OP( 56, getBootFinished, 0, (), Int32, 0, ()) \
    TVHAL_OP( 57, getMatrixData, 3, (Enum<tv_qvvecm_matrix_set_type_t_hidl>, U32, U32), Callback, 4, (Res, U8, U8, U8)) \
    TVHAL_OP( 58, getHdrMode, 0, (), Int32, 0, ()) \
    TVHAL_OP( 59, setGammaPattern, 4, (I32, I32, I32, I32), Int32, 0, ()) \
    TVHAL_OP( 60, setTestPattern, 4, (I32, I32, I32, I32), Int32, 0, ()) \
    TVHAL_OP( 61, setVideoAxis, 4, (I32, I32, I32, I32), Int32, 0, ()) \
    TVHAL_OP( 62, getVideoAxis, 0, (), Callback, 5, (I32, I32, I32, I32, I32)) \
    TVHAL_OP( 63, setVideoScreenMode, 1, (Enum<Video_Screen_Mode_t_hidl>), Int32, 0, ()) \
    TVHAL_OP( 64, setVodVideoPosition, 4, (I32, I32, I32, I32), Int32, 0, ()) \
    TVHAL_OP( 65, setVodVideoControl, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP( 66, setEdidDataVersion, 2, (Source, I32), Int32, 0, ()) \
    TVHAL_OP( 67, getEdidDataVersion, 1, (Source), Int32, 0, ()) \
    TVHAL_OP( 68, getEdidData, 2, (Source, I32), Callback, 3, (Res, VecU8, U32)) \
    TVHAL_OP( 69, setEdidData, 4, (Source, I32, VecU8, U32), Int32, 0, ()) \
    TVHAL_OP( 70, getFeatureSupport, 1, (I32), Callback, 2, (Res, Enum<hdmi_feature_support_type_e_hidl>)) \
    TVHAL_OP( 71, UpdataEdidDataWithPort, 2, (I32, VecU8), Int32, 0, ()) \
    TVHAL_OP( 72, QVL_HAL_hdmirx_get_5vpinstatus, 0, (), Int32, 0, ()) \
    TVHAL_OP( 73, QVL_HAL_hdmirx_get_hdcpstatus, 0, (), Int32, 0, ()) \
    TVHAL_OP( 74, waitVfmNoActive, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 75, getVRRInfo, 0, (), Callback, 2, (Res, Struct<vdin_vrr_info_t_hidl>)) \
    TVHAL_OP( 76, isFilmModeEnable, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 77, cPQControlInit, 1, (Str), Int32, 0, ()) \
    TVHAL_OP( 78, cPQControlClose, 0, (), Int32, 0, ()) \
    TVHAL_OP( 79, loadPQSettings, 1, (Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP( 80, cpq_SetBrightness, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 81, cpq_SetBrightness1, 2, (I32, Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP( 82, cpq_SetContrast, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 83, cpq_SetContrast1, 2, (I32, Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP( 84, cpq_SetSaturation, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 85, cpq_SetSaturation1, 2, (I32, Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP( 86, cpq_SetHue, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 87, cpq_SetHue1, 2, (I32, Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP( 88, cpq_SetSharpness, 1, (I32), Int32, 0, ()) \
    TVHAL_OP( 89, cpq_SetSharpness1, 2, (I32, Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP( 90, cpq_SetNoiseReductionMode, 2, (Enum<vpp_noise_reduction_mode_e_hidl>, Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP( 91, factorySetRGBCMYFcolorParams, 3, (I32, I32, I32), Int32, 0, ()) \
    TVHAL_OP( 92, cpq_SetRGBOGO, 1, (Struct<tcon_rgb_ogo_s_hidl>), Int32, 0, ()) \
    TVHAL_OP( 93, setGammaValue, 1, (Enum<vpp_gamma_curve_e_hidl>), Int32, 0, ()) \
    TVHAL_OP( 94, cpq_SetGammaTbl_R, 2, (VecU16, I32), Int32, 0, ()) \
    TVHAL_OP( 95, cpq_SetGammaTbl_G, 2, (VecU16, I32), Int32, 0, ()) \
    TVHAL_OP( 96, cpq_SetGammaTbl_B, 2, (VecU16, I32), Int32, 0, ()) \
    TVHAL_OP( 97, setSmoothPlusMode, 2, (I32, I32), Int32, 0, ()) \
    TVHAL_OP( 98, setLocalContrastMode, 2, (Enum<local_contrast_mode_e_hidl>, I32), Int32, 0, ()) \
    TVHAL_OP( 99, setBaseColorMpegMode, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(100, cpq_SetBaseColorMode, 1, (Enum<vpp_color_baselevel_e_hidl>), Int32, 0, ()) \
    TVHAL_OP(101, cpq_SetBaseColorMode1, 2, (Enum<vpp_color_baselevel_e_hidl>, Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP(102, setXVYCCMode, 2, (Enum<vpp_xvycc_mode_e_hidl>, Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP(103, set3dLutTableIndex, 1, (Enum<vpp_3dlut_index_e_hidl>), Int32, 0, ()) \
    TVHAL_OP(104, set3dLutEnable, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP(105, set3dLutTableData, 1, (Mem), Int32, 0, ()) \
    TVHAL_OP(106, setHDRPlusLuma, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(107, setNetworkLiveFlag, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(108, setPictureMode, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(109, setDnlpMode, 2, (I32, I32), Int32, 0, ()) \
    TVHAL_OP(110, factorySetNoiseReductionParams, 4, (Struct<source_input_param_s_hidl>, Enum<vpp_noise_reduction_mode_e_hidl>, I32, I32), Int32, 0, ()) \
    TVHAL_OP(111, factorySetPQEnable, 2, (I32, I32), Int32, 0, ()) \
    TVHAL_OP(112, factorySetBlackStretchEnable, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(113, setCurrentSourceInputInfo, 1, (Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP(114, setHDRMode, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(115, setSdrToHDRMode, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(116, setColorGamutMode, 1, (Enum<Color_gamut_mode_e_hidl>), Int32, 0, ()) \
    TVHAL_OP(117, setDemoSquitoMode, 2, (Enum<di_demosquito_mode_e_hidl>, I32), Int32, 0, ()) \
    TVHAL_OP(118, setDeblockMode, 2, (Enum<di_deblock_mode_e_hidl>, I32), Int32, 0, ()) \
    TVHAL_OP(119, setNoiseReductionMode, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(120, getHistogram, 0, (), Callback, 2, (Res, Struct<vpp_hist_param_s_hidl>)) \
    TVHAL_OP(121, getHistogram_Video, 0, (), Int32, 0, ()) \
    TVHAL_OP(122, getHistParam_Blend, 0, (), Int32, 0, ()) \
    TVHAL_OP(123, getColorSpacemode, 0, (), Int32, 0, ()) \
    TVHAL_OP(124, cpq_SetDisplayCrop, 5, (I32, I32, I32, I32, Enum<ve_pq_timing_type_t_hidl>), Void, 0, ()) \
    TVHAL_OP(125, cpq_SetDisplayMode, 2, (Source, I32), Int32, 0, ()) \
    TVHAL_OP(126, cpq_GetCurPQParams, 0, (), Callback, 2, (Res, Struct<vpp_pq_para_t_hidl>)) \
    TVHAL_OP(127, cpq_SetCurPQParams, 1, (Struct<vpp_pq_para_t_hidl>), Int32, 0, ()) \
    TVHAL_OP(128, setPQDBPath, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(129, setBlackExtensionLevel, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(130, setBlueExtensionLevel, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(131, setBaseColorMode, 2, (Enum<vpp_color_baselevel_t_hidl>, I32), Int32, 0, ()) \
    TVHAL_OP(132, cpq_SetHDRTMLut, 1, (Struct<vpp_hdr_tone_mapping_t_hidl>), Int32, 0, ()) \
    TVHAL_OP(133, getHDRMetadata, 0, (), Callback, 2, (Res, Struct<hdr_metadata_info_t_hidl>)) \
    TVHAL_OP(134, cpq_SetTconGammaTbl_R, 2, (VecU16, I32), Int32, 0, ()) \
    TVHAL_OP(135, cpq_SetTconGammaTbl_G, 2, (VecU16, I32), Int32, 0, ()) \
    TVHAL_OP(136, cpq_SetTconGammaTbl_B, 2, (VecU16, I32), Int32, 0, ()) \
    TVHAL_OP(137, cpq_GetPQVersion, 0, (), Callback, 3, (Res, U8, U32)) \
    TVHAL_OP(138, Cpq_Zhal_GetPQVersion, 1, (I32), Callback, 2, (Res, Str)) \
    TVHAL_OP(139, setMemcMode, 2, (I32, I32), Int32, 0, ()) \
    TVHAL_OP(140, SetMemcDeBlurLevel, 2, (I32, I32), Int32, 0, ()) \
    TVHAL_OP(141, Memc_enable, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(142, cpq_LoadSR, 1, (Struct<source_input_param_s_hidl>), Int32, 0, ()) \
    TVHAL_OP(143, getVideoHistParam, 0, (), Callback, 2, (Res, Struct<ve_hist_t_hidl>)) \
    TVHAL_OP(144, setMemcDemoMode, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(145, getMemcMode, 0, (), Int32, 0, ()) \
    TVHAL_OP(146, setDolbyPictureMode, 2, (I32, I32), Int32, 0, ()) \
    TVHAL_OP(147, getCurrentSourceInputInfo, 0, (), Callback, 2, (Res, Struct<source_input_param_s_hidl>)) \
    TVHAL_OP(148, setDnlpMode1, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(149, getSourceHDRType, 0, (), Callback, 2, (Res, Enum<hdr_type_e_hidl>)) \
    TVHAL_OP(150, cpq_SetDNLPStatus, 1, (Enum<ve_dnlp_state_t_hidl>), Int32, 0, ()) \
    TVHAL_OP(151, setLocalContrastEnable, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(152, isFileExist, 1, (Str), Bool, 0, ()) \
    TVHAL_OP(153, enableGamutConv, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP(154, cpq_SetColorMtxCoef, 1, (Struct<vpp_mtx_info_s_hidl>), Int32, 0, ()) \
    TVHAL_OP(155, enableColorMtxEn, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP(156, cpq_SetColorMtxData, 1, (Struct<video_color_matrix_hidl>), Int32, 0, ()) \
    TVHAL_OP(157, cpq_GetColorMtxData, 0, (), Callback, 2, (Res, Struct<video_color_matrix_hidl>)) \
    TVHAL_OP(158, cpq_SetCustom_Value, 1, (Struct<color_tune_parm_s_hidl>), Int32, 0, ()) \
    TVHAL_OP(159, getVideoResolutionToFmt, 0, (), Callback, 2, (Res, Enum<tvin_sig_fmt_e_hidl>)) \
    TVHAL_OP(160, cpq_SetVideoScreenMode, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(161, Cpq_GetGamma, 2, (Enum<vpp_gamma_curve_e_hidl>, Str), Callback, 2, (Res, ArrU16x256)) \
    TVHAL_OP(162, cpq_LoadGamma, 1, (Enum<vpp_gamma_curve_e_hidl>), Int32, 0, ()) \
    TVHAL_OP(163, cpq_LoadAutoGamma, 2, (Enum<vpp_gamma_curve_e_hidl>, Enum<gamma_luminance_e_hidl>), Int32, 0, ()) \
    TVHAL_OP(164, cpq_SetEotfType, 1, (Enum<eotf_type_e_hidl>), Int32, 0, ()) \
    TVHAL_OP(165, setLocalDimming, 2, (I32, I32), Int32, 0, ()) \
    TVHAL_OP(166, colorMatrixType, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(167, SetMemc24PMode, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(168, updateMuteFlag, 1, (I32), Void, 0, ()) \
    TVHAL_OP(169, getMuteFlag, 0, (), Int32, 0, ()) \
    TVHAL_OP(170, setDLGDisplay, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP(171, getDlgStatus, 0, (), Int32, 0, ()) \
    TVHAL_OP(172, setDLGOnOff, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP(173, updateMemcBooting120hz, 1, (Bool), Void, 0, ()) \
    TVHAL_OP(174, checkDLGIs120hz, 0, (), Int32, 0, ()) \
    TVHAL_OP(175, updateDlgStatus, 1, (I32), Void, 0, ()) \
    TVHAL_OP(176, startAtvScan, 0, (), Int32, 0, ()) \
    TVHAL_OP(177, stopAtvScan, 0, (), Int32, 0, ()) \
    TVHAL_OP(178, signalPauseDetectAndStop, 0, (), Int32, 0, ()) \
    TVHAL_OP(179, signalResumeDetect, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(180, openAtvDev, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(181, closeAtvDev, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(182, getAtvSignalStatus, 0, (), Callback, 3, (I32, Enum<e_signal_status_t_hidl>, U32)) \
    TVHAL_OP(183, atvTune, 1, (Struct<v4l2_analog_parameters_hidl>), Int32, 0, ()) \
    TVHAL_OP(184, getAtvPara, 0, (), Callback, 2, (I32, Struct<v4l2_analog_parameters_hidl>)) \
    TVHAL_OP(185, getAtvSound, 0, (), Callback, 2, (I32, U32)) \
    TVHAL_OP(186, setAtvSound, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(187, getAtvLockStatus, 0, (), Callback, 2, (I32, Enum<v4l2_status_hidl>)) \
    TVHAL_OP(188, getAtvTuneStatus, 0, (), Callback, 2, (I32, Struct<v4l2_tune_status_hidl>)) \
    TVHAL_OP(189, detectAtvStandard, 0, (), Int32, 0, ()) \
    TVHAL_OP(190, setDtvDemodStatus, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP(191, setPvrPlayStatus, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP(192, decoderFirstFrame, 0, (), Int32, 0, ()) \
    TVHAL_OP(193, tvReadSysfs, 1, (Str), Callback, 2, (Res, Str)) \
    TVHAL_OP(194, tvWriteFile, 3, (Str, Str, I32), Int32, 0, ()) \
    TVHAL_OP(195, tvWriteSysfs, 2, (Str, Str), Int32, 0, ()) \
    TVHAL_OP(196, sysInit, 0, (), Int32, 0, ()) \
    TVHAL_OP(197, getWakeUpMode, 0, (), Int32, 0, ()) \
    TVHAL_OP(198, writeEnv, 2, (Str, Str), Int32, 0, ()) \
    TVHAL_OP(199, readEnv, 1, (Str), Callback, 2, (I32, Str)) \
    TVHAL_OP(200, writeProp, 2, (Str, Str), Int32, 0, ()) \
    TVHAL_OP(201, readProp, 2, (Str, Str), Callback, 2, (Res, Str)) \
    TVHAL_OP(202, getChipID, 0, (), Callback, 2, (I32, Str)) \
    TVHAL_OP(203, getWakeUpIrKey, 0, (), Callback, 2, (I32, U64)) \
    TVHAL_OP(204, getWakeUpCondition, 0, (), Callback, 2, (I32, I32)) \
    TVHAL_OP(205, setWakeUpCondition, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(206, getffvStrOnoffStatus, 0, (), Int32, 0, ()) \
    TVHAL_OP(207, setffvStrOnoffStatus, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(208, spiOpen, 0, (), Int32, 0, ()) \
    TVHAL_OP(209, spiRead, 3, (I32, U32, U32), Callback, 2, (I32, Str)) \
    TVHAL_OP(210, spiErase, 3, (I32, U32, U32), Int32, 0, ()) \
    TVHAL_OP(211, spiWrite, 4, (I32, U32, U32, Str), Int32, 0, ()) \
    TVHAL_OP(212, spiClose, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(213, setPowermode, 1, (U8), Int32, 0, ()) \
    TVHAL_OP(214, updateMacAddressToEnvInOrderBak, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(215, updateMacAddress, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(216, saveMacAddress, 1, (VecU8), Int32, 0, ()) \
    TVHAL_OP(217, writeUKeyData, 3, (Str, VecU8, I32), Int32, 0, ()) \
    TVHAL_OP(218, readUKeyData, 2, (Str, I32), Callback, 2, (Res, VecU8)) \
    TVHAL_OP(219, uARTInit, 0, (), Int32, 0, ()) \
    TVHAL_OP(220, uARTDeInit, 0, (), Int32, 0, ()) \
    TVHAL_OP(221, openUart, 0, (), Int32, 0, ()) \
    TVHAL_OP(222, closeUart, 0, (), Int32, 0, ()) \
    TVHAL_OP(223, uartRead, 1, (I32), Callback, 2, (VecU8, I32)) \
    TVHAL_OP(224, uartWrite, 3, (I32, VecU8, I32), Int32, 0, ()) \
    TVHAL_OP(225, setUart, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(226, getUart, 0, (), Int32, 0, ()) \
    TVHAL_OP(227, uartDebugOnoff, 2, (I32, I32), Int32, 0, ()) \
    TVHAL_OP(228, uartSetUartDebug, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(229, serialOpen, 0, (), Int32, 0, ()) \
    TVHAL_OP(230, i2cOpen, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(231, i2cClose, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(232, i2cSetRate, 2, (U32, U32), Int32, 0, ()) \
    TVHAL_OP(233, i2cWrite, 6, (U32, U8, VecU8, U32, VecU8, U32), Int32, 0, ()) \
    TVHAL_OP(234, i2cRead, 5, (U32, U8, VecU8, U32, U32), Callback, 2, (I32, VecU8)) \
    TVHAL_OP(235, wdgInit, 0, (), Int32, 0, ()) \
    TVHAL_OP(236, wdgDeInit, 0, (), Int32, 0, ()) \
    TVHAL_OP(237, wdgSetOnOff, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(238, wdgGetOnOff, 0, (), Int32, 0, ()) \
    TVHAL_OP(239, wdgClear, 0, (), Int32, 0, ()) \
    TVHAL_OP(240, wdgEnable, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP(241, wdgSetTimeout, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(242, vCOMDisplayVcomBmp, 2, (U8, I32), Int32, 0, ()) \
    TVHAL_OP(243, energySetAnalogBacklight, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(244, energySetPWMParameter, 5, (I32, U32, U32, U32, U32), Int32, 0, ()) \
    TVHAL_OP(245, energySetLocalDimmingEnable, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(246, energyGetLocalDimmingEnable, 0, (), Int32, 0, ()) \
    TVHAL_OP(247, energyGetPWMParameter, 1, (I32), Callback, 4, (Res, U32, U32, U32)) \
    TVHAL_OP(248, panelSetBacklight, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(249, panelGetInfo, 0, (), Callback, 2, (I32, Struct<ST_PANEL_INFO_T_hidl>)) \
    TVHAL_OP(250, panelSetTconBinPath, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(251, panelGetBacklight, 0, (), Int32, 0, ()) \
    TVHAL_OP(252, panelSetBacklightEnable, 2, (Bool, Enum<PANEL_BACKLIGHT_PANEL_INDEX_hidl>), Int32, 0, ()) \
    TVHAL_OP(253, panelSetBacklightPWM, 5, (Enum<PANEL_BACKLIGHT_MODE_hidl>, U32, Enum<PANEL_BACKLIGHT_DIMINGTYPE_hidl>, U32, Enum<PANEL_BACKLIGHT_PANEL_INDEX_hidl>), Int32, 0, ()) \
    TVHAL_OP(254, panelSetPanelPowerEnable, 2, (Bool, Enum<PANEL_LCD_PANEL_INDEX_hidl>), Int32, 0, ()) \
    TVHAL_OP(255, panelGetBacklightPowerEnable, 1, (Enum<PANEL_BACKLIGHT_PANEL_INDEX_hidl>), Int32, 0, ()) \
    TVHAL_OP(256, panelSetSSLevel_Q9, 2, (U32, Enum<PANEL_LCD_PANEL_INDEX_hidl>), Int32, 0, ()) \
    TVHAL_OP(257, panelSetSSFreq_Q9, 2, (U32, Enum<PANEL_LCD_PANEL_INDEX_hidl>), Int32, 0, ()) \
    TVHAL_OP(258, panelGetSSInfo, 2, (Str, Enum<PANEL_LCD_PANEL_INDEX_hidl>), Int32, 0, ()) \
    TVHAL_OP(259, panelGetBacklightPWM, 4, (Enum<PANEL_BACKLIGHT_MODE_hidl>, Enum<PANEL_BACKLIGHT_DIMINGTYPE_hidl>, U32, Enum<PANEL_BACKLIGHT_PANEL_INDEX_hidl>), Int32, 0, ()) \
    TVHAL_OP(260, panelRemoveTconlessBinFile, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(261, panelSetFilePath, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(262, panelSetBacklightOffPolicy, 1, (Enum<EN_BACKLIGHT_OFF_POLICY_hidl>), Int32, 0, ()) \
    TVHAL_OP(263, panelSetLocaldimingDuty, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(264, panelTconlessTypeChose, 0, (), Int32, 0, ()) \
    TVHAL_OP(265, panelGetBacklightType, 0, (), Int32, 0, ()) \
    TVHAL_OP(266, panelSetFreerunVfreq, 1, (Enum<PANEL_DISPLAY_FREERUN_VFREQ_hidl>), Int32, 0, ()) \
    TVHAL_OP(267, panelGetFreerunVfreq, 0, (), Callback, 2, (Res, Enum<PANEL_DISPLAY_FREERUN_VFREQ_hidl>)) \
    TVHAL_OP(268, panelSetPanelMode, 1, (Enum<PANEL_DISPLAY_PIXEL_CLOCK_MODE_hidl>), Int32, 0, ()) \
    TVHAL_OP(269, panelLocalDimmingGetMicroDimWH, 0, (), Callback, 3, (Res, I32, I32)) \
    TVHAL_OP(270, panelLocalDimmingGetMicroDimData, 2, (I32, I32), Callback, 2, (Res, VecU8)) \
    TVHAL_OP(271, panelSetDemuraEnable, 1, (Bool), Int32, 0, ()) \
    TVHAL_OP(272, panelOSDSetMirror, 1, (I32), Int32, 0, ()) \
    TVHAL_OP(273, panelOSDGetMirror, 0, (), Callback, 2, (Res, I32)) \
    TVHAL_OP(274, setSuspendMode, 3, (Enum<POWER_SUPPORT_MODE_T_hidl>, U32, U32), Int32, 0, ()) \
    TVHAL_OP(275, setPowerOnTime, 1, (Struct<POWER_TIME_T_hidl>), Int32, 0, ()) \
    TVHAL_OP(276, setPowerOff, 1, (Enum<POWER_OFF_TYPE_T_hidl>), Int32, 0, ()) \
    TVHAL_OP(277, setSuspend, 0, (), Int32, 0, ()) \
    TVHAL_OP(278, setLedLogoStatus, 3, (Enum<POWER_LED_PERIOD_hidl>, Enum<POWER_LED_STATUS_hidl>, U32), Int32, 0, ()) \
    TVHAL_OP(279, getSysNode, 1, (Enum<ConstCharforSysFsNodeIndex_hidl>), Callback, 2, (Res, Str)) \
    TVHAL_OP(280, getVrrFrameRate, 0, (), Int32, 0, ()) \
    TVHAL_OP(281, notifyDisplayStatusChange, 2, (Bool, I32), Void, 0, ()) \
    TVHAL_OP(282, setCallback, 1, (Callback), Void, 0, ()) \
    TVHAL_OP(283, dispatchAudioCmd, 2, (VecU32, VecStr), Callback, 3, (I32, VecU32, VecStr)) \
    TVHAL_OP(284, setAudioApiCallback, 2, (AudioCallback, U32), Void, 0, ()) \
    TVHAL_OP(285, gpioGetDir, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(286, gpioInit, 0, (), Int32, 0, ()) \
    TVHAL_OP(287, gpioDeInit, 0, (), Int32, 0, ()) \
    TVHAL_OP(288, gpioReadBit, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(289, gpioWriteBit, 2, (U32, U32), Int32, 0, ()) \
    TVHAL_OP(290, gpioSetGpioOutput, 2, (U32, U32), Int32, 0, ()) \
    TVHAL_OP(291, gpioGetGpioOutput, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(292, gpioGetGpioByName, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(293, gpioCreateGpioNum, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(294, gpioGetGpioIdBaseAddrType, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(295, gpioGetGpioIdBaseAddr, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(296, gpioInitGpioIdBaseAddr, 0, (), Int32, 0, ()) \
    TVHAL_OP(297, gpioBelong2WhichBank, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(298, gpiopStoreMessage, 1, (Str), Int32, 0, ()) \
    TVHAL_OP(299, gpioInitMessageList, 0, (), Int32, 0, ()) \
    TVHAL_OP(300, gpioDeInitMessageList, 0, (), Int32, 0, ()) \
    TVHAL_OP(301, gpioPrintMessageList, 0, (), Int32, 0, ()) \
    TVHAL_OP(302, lcdDeviceIOCtl, 2, (I32, Struct<lcd_optical_info_t_hidl>), Int32, 0, ()) \
    TVHAL_OP(303, notifyWindowSizeChanged, 1, (Struct<tvin_rect_s_hidl>), Void, 0, ()) \
    TVHAL_OP(304, notifyFrameStatusChanged, 3, (Bool, I32, I32), Int32, 0, ()) \
    TVHAL_OP(305, zhal_cam_get_dev, 1, (U32), Callback, 2, (I32, I32)) \
    TVHAL_OP(306, zhal_cam_drvinit, 1, (U32), Void, 0, ()) \
    TVHAL_OP(307, zhal_cam_is_card_insert, 1, (U32), Callback, 2, (Res, I32)) \
    TVHAL_OP(308, zhal_cam_hardware_reset, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(309, zhal_cam_is_ready, 1, (U32), Callback, 2, (Res, I32)) \
    TVHAL_OP(310, zhal_cam_set_bypass, 2, (U32, U32), Int32, 0, ()) \
    TVHAL_OP(311, zhal_cam_get_interrupt_mode, 0, (), Callback, 2, (I32, Enum<zhal_cam_interrupt_mode_hidl>)) \
    TVHAL_OP(312, zhal_cam_power_on, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(313, zhal_cam_power_off, 1, (U32), Int32, 0, ()) \
    TVHAL_OP(314, zhal_cam_read_attribute, 3, (U32, U16, U16), Callback, 3, (I32, VecU8, U16)) \
    TVHAL_OP(315, zhal_cam_write_attribute, 4, (U32, U16, VecU8, U16), Int32, 0, ()) \
    TVHAL_OP(316, zhal_cam_read_io, 2, (U32, U16), Callback, 2, (I32, U8)) \
    TVHAL_OP(317, zhal_cam_read_data, 2, (U32, U16), Callback, 3, (I32, VecU8, U16)) \
    TVHAL_OP(318, zhal_cam_write_io, 3, (U32, U16, U8), Int32, 0, ()) \
    TVHAL_OP(319, zhal_cam_write_data, 3, (U32, VecU8, U16), Int32, 0, ()) \
    TVHAL_OP(320, doTransactCmd, 2, (I32, VecU8), Callback, 2, (I32, VecU8)) \
    TVHAL_OP(321, FactorySetSsc, 4, (I32, I32, I32, I32), Int32, 0, ())
