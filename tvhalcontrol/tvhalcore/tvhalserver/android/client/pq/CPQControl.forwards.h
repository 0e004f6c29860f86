// CPQControl's operations that reach the server, by calling pattern (CPQControl.cpp), and those
// that answer by themselves. In the agent's arguments W(x) passes a value as the agent's type,
// SRC(x) the three fields of a source, PQP(x) the seven picture values.
//
//   CPQ_OP(pattern, value when not connected, result type, name, count, (types), agent op, (arguments))
//   CPQ_FIXED(result type, name, value, (types))
#pragma once

// One list of operations, expanded by whichever macro is passed in as OP. CPQControl.h turns each
// row into a member declaration from its result type, name, count and types, ignoring pattern,
// value and agent side. Overloads are separate rows: Cpq_SetHue with count 2 takes an int and a
// source, and hands the agent four values because SRC spreads the source into three. The count
// must match the type list, and the arguments refer to parameters as a1, a2 and so on. Gamma rows
// add a fixed length, 257 or 256, since callers pass only a pointer.
#define CPQ_FORWARDS(OP)                                                                               \
    OP(Guarded, -1, int, CPQControlInit, 2, (const char*, bool), cPQControlInit, (W(a1)))             \
    OP(Guarded, 0, int, CPQControlClose, 0, (), cPQControlClosed, ())                                 \
    OP(Guarded, -1, int, Cpq_SetBrightness, 1, (int), cpq_SetBrightness, (W(a1)))                     \
    OP(Guarded, -1, int, Cpq_SetBrightness, 2, (int, source_input_param_s), cpq_SetBrightness,        \
       (W(a1), SRC(a2)))                                                                              \
    OP(Guarded, -1, int, Cpq_SetContrast, 1, (int), cpq_SetContrast, (W(a1)))                         \
    OP(Guarded, -1, int, Cpq_SetContrast, 2, (int, source_input_param_s), cpq_SetContrast,            \
       (W(a1), SRC(a2)))                                                                              \
    OP(Guarded, -1, int, Cpq_SetSaturation, 1, (int), cpq_SetSaturation, (W(a1)))                     \
    OP(Guarded, -1, int, Cpq_SetSaturation, 2, (int, source_input_param_s), cpq_SetSaturation,        \
       (W(a1), SRC(a2)))                                                                              \
    OP(Guarded, -1, int, Cpq_SetHue, 1, (int), cpq_SetHue, (W(a1)))                                   \
    OP(Guarded, -1, int, Cpq_SetHue, 2, (int, source_input_param_s), cpq_SetHue, (W(a1), SRC(a2)))    \
    OP(Guarded, -1, int, Cpq_SetSharpness, 1, (int), cpq_SetSharpness, (W(a1)))                       \
    OP(Guarded, -1, int, Cpq_SetSharpness, 2, (int, source_input_param_s), cpq_SetSharpness,          \
       (W(a1), SRC(a2)))                                                                              \
    OP(Guarded, -1, int, SetPictureMode, 1, (int), setPictureMode, (W(a1)))                           \
    OP(Guarded, -1, int, SetHDRMode, 1, (int), setHDRMode, (W(a1)))                                   \
    OP(Guarded, -1, int, SetNoiseReductionMode, 1, (int), setNoiseReductionMode, (W(a1)))             \
    OP(Guarded, -1, int, Cpq_SetNoiseReductionMode, 2, (vpp_noise_reduction_mode_e, source_input_param_s), \
       cpq_SetNoiseReductionMode, (W(a1), SRC(a2)))                                                   \
    OP(Guarded, -1, int, FactorySetNoiseReductionParams, 4,                                           \
       (source_input_param_s, vpp_noise_reduction_mode_e, int, int), factorySetNoiseReductionParams,   \
       (SRC(a1), W(a2), W(a3), W(a4)))                                                                \
    OP(Guarded, -1, int, SetDemoSquitoMode, 2, (di_demosquito_mode_e, int), setDemoSquitoMode,        \
       (W(a1), W(a2)))                                                                                \
    OP(Guarded, -1, int, SetGammaValue, 1, (vpp_gamma_curve_e), setGammaValue, (W(a1)))               \
    OP(Guarded, -1, int, SetDnlpMode, 1, (int), setDnlpMode, (W(a1)))                                 \
    OP(Guarded, -1, int, SetDnlpMode, 2, (int, int), setDnlpMode, (W(a1), W(a2)))                     \
    OP(Quiet, 0, int, Cpq_SetDNLPStatus, 1, (ve_dnlp_state_e), cpq_SetDNLPStatus, (W(a1)))            \
    OP(Guarded, -1, int, SetSmoothPlusMode, 2, (int, int), setSmoothPlusMode, (W(a1), W(a2)))         \
    OP(Guarded, -1, int, SetLocalContrastMode, 2, (local_contrast_mode_e, int), setLocalContrastMode, \
       (W(a1), W(a2)))                                                                                \
    OP(Quiet, 0, int, SetLocalContrastEnable, 1, (int), setLocalContrastEnable, (W(a1)))              \
    OP(Quiet, 0, int, SetBlackExtensionLevel, 1, (int), setBlackExtensionLevel, (W(a1)))              \
    OP(Quiet, 0, int, SetBlueExtensionLevel, 1, (int), setBlueExtensionLevel, (W(a1)))                \
    OP(Guarded, -1, int, FactorySetBlackStretchEnable, 1, (bool), factorySetBlackStretchEnable, (W(a1))) \
    OP(Guarded, -1, int, FactorySetPQEnable, 2, (int, int), factorySetPQEnable, (W(a1), W(a2)))       \
    OP(Guarded, -1, int, FactorySetRGBCMYFcolorParams, 3, (int, int, int), factorySetRGBCMYFcolorParams, \
       (W(a1), W(a2), W(a3)))                                                                         \
    OP(Guarded, -1, int, SetNetworkLiveFlag, 1, (int), setNetworkLiveFlag, (W(a1)))                   \
    OP(Guarded, -1, int, SetColorGamutMode, 1, (Color_gamut_mode_e), setColorGamutMode, (W(a1)))      \
    OP(Guarded, -1, int, GetColorSpacemode, 0, (), getColorSpacemode, ())                             \
    OP(Guarded, -1, int, SetBaseColorMpegMode, 1, (int), setBaseColorMpegMode, (W(a1)))               \
    OP(Quiet, 0, int, SetBaseColorMode, 2, (vpp_color_baselevel_e, int), setBaseColorMode,            \
       (W(a1), W(a2)))                                                                                \
    OP(Guarded, -1, int, Cpq_SetBaseColorMode, 1, (vpp_color_baselevel_e), cpq_SetBaseColorMode, (W(a1))) \
    OP(Guarded, -1, int, Cpq_SetBaseColorMode, 2, (vpp_color_baselevel_e, source_input_param_s),      \
       cpq_SetBaseColorMode, (W(a1), SRC(a2)))                                                        \
    OP(Guarded, -1, int, Cpq_SetXVYCCMode, 2, (vpp_xvycc_mode_e, source_input_param_s), setXVYCCMode, \
       (W(a1), SRC(a2)))                                                                              \
    OP(Guarded, -1, int, Set3dLutTableIndex, 1, (vpp_3dlut_index_e), set3dLutTableIndex, (W(a1)))     \
    OP(Guarded, -1, int, Set3dLutEnable, 1, (bool), set3dLutEnable, (W(a1)))                          \
    OP(Direct, 0, int, Set3dLutTableData, 1, (unsigned int*), set3dLutTableData, (W(a1)))             \
    OP(Guarded, -1, int, Cpq_SetRGBOGO, 1, (const tcon_rgb_ogo_s*), cpq_SetRGBOGO, (W(a1)))           \
    OP(Quiet, 0, int, Cpq_SetColorMtxData, 1, (const video_color_matrix*), cpq_SetColorMtxData, (W(a1))) \
    OP(Quiet, 0, int, Cpq_SetColorMtxCoef, 1, (const vpp_mtx_info_s*), cpq_SetColorMtxCoef, (W(a1)))  \
    OP(Guarded, -1, int, enableColorMtxEn, 1, (bool), enableColorMtxEn, (W(a1)))                      \
    OP(Guarded, -1, int, enableGamutConv, 1, (bool), enableGamutConv, (W(a1)))                        \
    OP(Guarded, -1, int, Cpq_SetCustom_Value, 1, (const color_tune_parm_t*), cpq_SetCustom_Value, (W(a1))) \
    OP(Quiet, -1, int, ColorMatrixType, 1, (int), colorMatrixType, (W(a1)))                           \
    OP(Guarded, -1, int, Cpq_SetGammaTbl_R, 1, (unsigned short*), cpq_SetGammaTbl_R, (W(a1), 257))    \
    OP(Guarded, -1, int, Cpq_SetGammaTbl_G, 1, (unsigned short*), cpq_SetGammaTbl_G, (W(a1), 257))    \
    OP(Guarded, -1, int, Cpq_SetGammaTbl_B, 1, (unsigned short*), cpq_SetGammaTbl_B, (W(a1), 257))    \
    OP(Guarded, -1, int, Cpq_SetTconGammaTbl_R, 1, (unsigned short*), cpq_SetTconGammaTbl_R, (W(a1), 256)) \
    OP(Guarded, -1, int, Cpq_SetTconGammaTbl_G, 1, (unsigned short*), cpq_SetTconGammaTbl_G, (W(a1), 256)) \
    OP(Guarded, -1, int, Cpq_SetTconGammaTbl_B, 1, (unsigned short*), cpq_SetTconGammaTbl_B, (W(a1), 256)) \
    OP(Direct, 0, int, Cpq_LoadGamma, 1, (vpp_gamma_curve_e), Cpq_LoadGamma, (W(a1)))                 \
    OP(Direct, 0, int, Cpq_LoadGamma, 2, (vpp_gamma_curve_e, _GAMMA_LUMINANCE), Cpq_LoadGamma,        \
       (W(a1), W(a2)))                                                                                \
    OP(Direct, 0, int, Cpq_SetEotfType, 1, (eotf_type_e), Cpq_SetEotfType, (W(a1)))                   \
    OP(GuardedNoEntry, -1, int, GetHistogram, 1, (vpp_hist_param_s*), getHistogram, (W(a1)))          \
    OP(GuardedNoEntry, -1, int, GetHistogram_Video, 0, (), getHistogram_Video, ())                    \
    OP(Guarded, -1, int, GetHistParam_Blend, 0, (), getHistParam_Blend, ())                           \
    OP(GuardedNoEntry, -1, int, GetVideoHistParam, 1, (ve_hist_s*), getVideoHistParam, (W(a1)))       \
    OP(Guarded, -1, int, SetCurrentSourceInputInfo, 1, (source_input_param_s), setCurrentSourceInputInfo, \
       (SRC(a1)))                                                                                     \
    OP(Guarded, -1, int, LoadPQSettings, 1, (source_input_param_s), loadPQSettings, (SRC(a1)))        \
    OP(Quiet, 0, int, Cpq_LoadSR, 1, (source_input_param_s), cpq_LoadSR, (SRC(a1)))                   \
    OP(Guarded, -1, int, Cpq_SetCurPQParams, 1, (vpp_pq_para_s), cpq_SetCurPQParams, (PQP(a1)))       \
    OP(Direct, 0, int, SetPQDBPath, 1, (const char*), setPQDBPath, (W(a1)))                           \
    OP(QuietNoEntry, 0, int, isFileExist, 1, (const char*), isFileExist, (W(a1)))                     \
    OP(Direct, 0, int, Cpq_SetDisplayMode, 2, (tv_source_input_e, int), cpq_SetDisplayMode, (W(a1), W(a2))) \
    OP(Direct, 0, int, getVideoResolutionToFmt, 0, (), getVideoResolutionToFmt, ())                   \
    OP(Direct, 0, int, Cpq_GetPQVersion, 2, (unsigned char*, unsigned int*), cpq_GetPQVersion,        \
       (W(a1), W(a2)))                                                                                \
    OP(Direct, 0, int, Cpq_Zhal_GetPQVersion, 2, (unsigned char*, int), cpq_Zhal_GetPQVersion,        \
       (W(a1), W(a2)))                                                                                \
    OP(Direct, 0, int, GetSourceHDRType, 0, (), getSourceHDRType, ())                                 \
    OP(QuietNoEntry, 0, int, Cpq_SetHDRTMLut, 1, (hdr_tone_mapping_s*), cpq_SetHDRTMLut, (W(a1)))     \
    OP(Quiet, -1, int, SetHDR10PlusLuminMapping, 2, (unsigned int, unsigned char),                    \
       SetHDR10PlusLuminMapping, (W(a1), W(a2)))                                                      \
    OP(Guarded, -1, int, SetDolbyPictureMode, 2, (int, int), setDolbyPictureMode, (W(a1), W(a2)))     \
    OP(Guarded, -1, int, Memc_enable, 1, (int), Memc_enable, (W(a1)))                                 \
    OP(Guarded, -1, int, SetMemc24PMode, 1, (int), SetMemc24PMode, (W(a1)))                           \
    OP(Guarded, -1, int, SetMemcMode, 2, (int, int), setMemcMode, (W(a1), W(a2)))                     \
    OP(Guarded, -1, int, SetMemcDeBlurLevel, 2, (int, int), SetMemcDeBlurLevel, (W(a1), W(a2)))       \
    OP(Guarded, -1, int, GetMemcMode, 0, (), getMemcMode, ())                                         \
    OP(Guarded, -1, int, SetMemcDeJudderLevel, 2, (int, int), SetMemcDeJudderLevel, (W(a1), W(a2)))   \
    OP(Guarded, -1, int, SetMemcDemoMode, 1, (int), setMemcDemoMode, (W(a1)))                         \
    OP(Guarded, -1, int, GetMemcDemoMode, 1, (int), getMemcDemoMode, (W(a1)))                         \
    OP(Quiet, -1, int, SetLocalDimming, 2, (int, int), setLocalDimming, (W(a1), W(a2)))               \
    OP(Quiet, -1, int, FactorySetSsc, 4, (int, int, int, int), FactorySetSsc, (W(a1), W(a2), W(a3), W(a4)))
