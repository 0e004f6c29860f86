// CPQControl's operations that answer by themselves, one list per answer; they touch nothing.
#pragma once

// Each row holds return type, name, answer and parenthesised parameter types; the parentheses keep
// the commas of a parameter list inside one macro argument. CPQControl.cpp expands OP(int,
// VPPDeviceIOCtl, -1, (int, ...)) to a member whose body is { return -1; }. The void rows leave
// the answer empty, which gives { return ; }. Parameters have no names, so nothing is stored or
// written: GetDeviceResolution answers 0 and leaves both ints as they were, and a Save row does
// not change what its Get row answers. Every row except the last needs its trailing backslash, or
// the list ends there.
#define CPQ_FIXED_ANSWERS(OP) \
    OP(int, SetWhiteBalanceGammaPosition, 0, (int)) \
    OP(int, SetBaseColorMode, 0, (vpp_color_baselevel_e, int, source_input_param_s)) \
    OP(int, SetNetworkPQTable, 0, (int)) \
    OP(int, CPQMemcInit, 0, ()) \
    OP(int, CPQDvInit, 0, ()) \
    OP(int, VPPOpenModule, 0, ()) \
    OP(int, VPPCloseModule, 0, ()) \
    OP(int, DIOpenModule, 0, ()) \
    OP(int, DICloseModule, 0, ()) \
    OP(int, DIDeviceIOCtl, 0, (int, ...)) \
    OP(int, VDIN1_OpenModule, 0, ()) \
    OP(int, VDIN1_CloseModule, 0, ()) \
    OP(int, Cpq_LoadRegs, 0, (qv_regs_s*)) \
    OP(int, Cpq_LoadDisplayModeRegs, 0, (ve_pq_load_s)) \
    OP(int, DI_LoadRegs, 0, (qv_pq_param_s)) \
    OP(int, LoadCpqLdimRegs, 0, ()) \
    OP(int, Cpq_LoadBasicRegs, 0, (source_input_param_s)) \
    OP(int, Cpq_GetScreenModeValue, 0, (vpp_display_mode_e)) \
    OP(int, Cpq_SetDtvDisplayMode, 0, (tv_source_input_e, vpp_display_mode_e)) \
    OP(int, resetLastSourceTypeSettings, 0, ()) \
    OP(int, setPQModeByTvService, 0, (pq_status_update_e, pq_status_update_e, int)) \
    OP(int, Cpq_SetVideoContrast, 0, (int)) \
    OP(int, GetSaturation, 0, ()) \
    OP(int, GetHue, 0, ()) \
    OP(int, Cpq_SetVideoSaturationHue, 0, (int, int)) \
    OP(int, Cpq_SetSharpness0VariableParam, 0, (source_input_param_s)) \
    OP(int, Cpq_SetSharpness1VariableParam, 0, (source_input_param_s)) \
    OP(int, SetCurrentAspectRatioInfo, 0, (tvin_aspect_ratio_e)) \
    OP(int, Cpq_SetDisplayModeScreenMode, 0, (tv_source_input_e, vpp_display_mode_e)) \
    OP(int, Cpq_SetDisplayModeOneTiming, 0, (tv_source_input_e, vpp_display_mode_e)) \
    OP(int, Cpq_SetDisplayModeAllTiming, 0, (tv_source_input_e, vpp_display_mode_e)) \
    OP(int, FactoryGetRGBCMYFcolorParams, 0, (source_input_param_s, int, int)) \
    OP(int, DBGammaBlend, 0, (unsigned int*, tcon_gamma_table_s*, unsigned short*)) \
    OP(int, GetHistParam, 0, (ve_hist_s*)) \
    OP(int, SetAipqEnable, 0, (bool)) \
    OP(int, GetAipqEnable, 0, ()) \
    OP(int, AiParamLoad, 0, ()) \
    OP(int, hasAisrFunc, 0, ()) \
    OP(int, SetAiSrEnable, 0, (bool)) \
    OP(int, GetAiSrEnable, 0, ()) \
    OP(int, SaveAiSrEnable, 0, (bool)) \
    OP(int, Cpq_SetAiSrEnable, 0, (bool)) \
    OP(int, GetSmoothPlusMode, 0, ()) \
    OP(int, SaveSmoothPlusMode, 0, (int)) \
    OP(int, Cpq_SetSmoothPlusMode, 0, (vpp_smooth_plus_mode_e, source_input_param_s)) \
    OP(int, GetLocalContrastMode, 0, ()) \
    OP(int, SaveLocalContrastMode, 0, (local_contrast_mode_e)) \
    OP(int, GetBlackExtensionLevel, 0, ()) \
    OP(int, SetBlackExtensionParam, 0, (source_input_param_s, int)) \
    OP(int, GetBlueExtensionLevel, 0, ()) \
    OP(int, SetBlueExtensionParam, 0, (source_input_param_s, int)) \
    OP(int, FactoryResetPQMode, 0, ()) \
    OP(int, FactoryResetColorTemp, 0, ()) \
    OP(int, FactoryResetNonlinear, 0, ()) \
    OP(int, FactorySetParamsDefault, 0, ()) \
    OP(int, FactorySetNolineParams, 0, (source_input_param_s, int, noline_params_s)) \
    OP(int, FactorySetHdrMode, 0, (int)) \
    OP(int, FactoryGetHdrMode, 0, ()) \
    OP(int, FactorySetGamma, 0, (int, int, int)) \
    OP(int, FcatorySSMRestore, 0, ()) \
    OP(int, GetBaseColorMode, 0, ()) \
    OP(int, Cpq_GetRGBOGO, 0, (const tcon_rgb_ogo_s*)) \
    OP(int, Cpq_SetGammaOnOff, 0, (int)) \
    OP(int, Cpq_SetVENewDNLP, 0, (const ve_dnlp_curve_param_s*)) \
    OP(int, FactorySetDNLPCurveParams, 0, (source_input_param_s, int, int)) \
    OP(int, FactoryGetDNLPCurveParams, 0, (source_input_param_s, int)) \
    OP(int, FactorySetBlackExtRegParams, 0, (source_input_param_s, int)) \
    OP(int, FactoryGetBlackExtRegParams, 0, (source_input_param_s)) \
    OP(int, FactoryGetBEValFromDB, 0, (source_input_param_s, int)) \
    OP(int, FactorySetBERegDBVal, 0, (source_input_param_s, int, unsigned int)) \
    OP(int, FactoryGetNoiseReductionParams, 0, (source_input_param_s, vpp_noise_reduction_mode_e, int)) \
    OP(int, SetCTIParamsCheckVal, 0, (int, int)) \
    OP(int, MatchCTIRegMask, 0, (int)) \
    OP(int, MatchCTIRegAddr, 0, (int)) \
    OP(int, FactorySetCTIParams, 0, (source_input_param_s, int, int)) \
    OP(int, FactoryGetCTIParams, 0, (source_input_param_s, int)) \
    OP(int, SetDecodeLumaParamsCheckVal, 0, (int, int)) \
    OP(int, FactorySetDecodeLumaParams, 0, (source_input_param_s, int, int)) \
    OP(int, FactoryGetDecodeLumaParams, 0, (source_input_param_s, int)) \
    OP(int, SetSharpnessParamsCheckVal, 0, (int, int)) \
    OP(int, MatchSharpnessRegAddr, 0, (int, int)) \
    OP(int, FactorySetSharpnessParams, 0, (source_input_param_s, Sharpness_timing_e, int, int)) \
    OP(int, FactoryGetSharpnessParams, 0, (source_input_param_s, Sharpness_timing_e, int)) \
    OP(int, SetEyeProtectionMode, 0, (tv_source_input_e, int, int)) \
    OP(int, SetFlagByCfg, 0, ()) \
    OP(int, SetPLLValues, 0, (source_input_param_s)) \
    OP(int, SetCVD2Values, 0, ()) \
    OP(int, SetCurrentHdrInfo, 0, (int)) \
    OP(int, GetRGBPattern, 0, ()) \
    OP(int, SetRGBPattern, 0, (int, int, int)) \
    OP(int, SetGrayPattern, 0, (int)) \
    OP(int, GetGrayPattern, 0, ()) \
    OP(int, GetHDRMode, 0, ()) \
    OP(int, Cpq_SetColorGamutMode, 0, (vpp_colorgamut_mode_e, source_input_param_s)) \
    OP(int, SetColorGamutModeParam, 0, (primary_s)) \
    OP(int, ColorGamutEnable, 0, (bool)) \
    OP(int, ColorGamutForceConvEnable, 0, (bool)) \
    OP(int, CPQ_SetColorGamutSrcVal, 0, (vpp_colorgamut_mode_e)) \
    OP(int, GetBlendHistParam, 0, (vdin_hist_s*)) \
    OP(int, GetBlendHist, 0, (vdin_hist_s*)) \
    OP(int, GetDeviceResolution, 0, (int*, int*)) \
    OP(int, isCurrentHDR, 0, ()) \
    OP(int, Cpq_SetHDRTMOParams, 0, (const hdr_tmo_sw_s*)) \
    OP(int, GetHDRTMOMode, 0, ()) \
    OP(int, hasMemcFunc, 0, ()) \
    OP(int, initMemc, 0, ()) \
    OP(int, SaveMemcMode, 0, (vpp_memc_mode_e)) \
    OP(int, Cpq_SetMemcMode, 0, (vpp_memc_mode_e, source_input_param_s)) \
    OP(int, GetMemcDeBlurLevel, 0, ()) \
    OP(int, SaveMemcDeBlurLevel, 0, (int)) \
    OP(int, Cpq_SetMemcDeBlurLevel, 0, (int, source_input_param_s)) \
    OP(int, GetMemcDeJudderLevel, 0, ()) \
    OP(int, SaveMemcDeJudderLevel, 0, (int)) \
    OP(int, Cpq_SetMemcDeJudderLevel, 0, (int, source_input_param_s)) \
    OP(int, SetMemcVendor, 0, (int)) \
    OP(int, GetDeblockMode, 0, ()) \
    OP(int, SaveDeblockMode, 0, (di_deblock_mode_e)) \
    OP(int, Cpq_SetDeblockMode, 0, (di_deblock_mode_e, source_input_param_s)) \
    OP(int, SetChromaCoring, 0, (int, int)) \
    OP(int, GetChromaCoring, 0, ()) \
    OP(int, SaveChromaCoring, 0, (int)) \
    OP(int, Cpq_ChromaCoring, 0, (int, source_input_param_s)) \
    OP(int, GetDemoSquitoMode, 0, ()) \
    OP(int, SaveDemoSquitoMode, 0, (di_demosquito_mode_e)) \
    OP(int, Cpq_SetDemoSquitoMode, 0, (di_demosquito_mode_e, source_input_param_s)) \
    OP(int, SetDisplayMode, 0, (vpp_display_mode_e, int)) \
    OP(int, GetDisplayMode, 0, ()) \
    OP(int, SaveDisplayMode, 0, (vpp_display_mode_e)) \
    OP(int, SetDolbyDarkDetail, 0, (int, int)) \
    OP(int, Cpq_SetHdrInfo, 0, (const lcd_optical_info_s*)) \
    OP(int, VPPDeviceIOCtl, -1, (int, ...)) \
    OP(int, VDIN1_DeviceIOCtl, -1, (int, ...)) \
    OP(int, AFEDeviceIOCtl, -1, (int, ...)) \
    OP(int, Cpq_SetBrightnessBasicParam, -1, (source_input_param_s)) \
    OP(int, Cpq_SetContrastBasicParam, -1, (source_input_param_s)) \
    OP(int, Cpq_SetSaturationBasicParam, -1, (source_input_param_s)) \
    OP(int, Cpq_SetHueBasicParam, -1, (source_input_param_s)) \
    OP(int, Cpq_SetSharpness0FixedParam, -1, (source_input_param_s)) \
    OP(int, Cpq_SetSharpness1FixedParam, -1, (source_input_param_s)) \
    OP(int, Cpq_SetVadjEnableStatus, -1, (int, int)) \
    OP(int, SetHDRTMOMode, -1, (hdr_tmo_e, int)) \
    OP(int, GetDolbyDarkDetail, -1, ()) \
    OP(int, Cpq_SetDolbyDarkDetail, -1, (int)) \
    OP(int, GetDolbyPictureMode, -1, ()) \
    OP(int, SaveDolbyPictureMode, -1, (int)) \
    OP(int, Cpq_SetDolbyPictureMode, -1, (int)) \
    OP(int, SetLCDhdrinfo, -1, ()) \
    OP(int, SetHDRPlusLuma, -1, (unsigned short)) \
    OP(void, changeWindowsSize, , ()) \
    OP(void, setMpegDisplaymode, , (int)) \
    OP(void, video_set_saturation_hue, , (signed char, signed char, long*)) \
    OP(void, video_get_saturation_hue, , (signed char*, signed char*, long*)) \
    OP(void, AipqInit, , ()) \
    OP(void, enableAipq, , (bool)) \
    OP(void, SetSourceHDRProp, , ()) \
    OP(void, setSourceHdrTypeNotifyListener, , (void (*)(int)))
