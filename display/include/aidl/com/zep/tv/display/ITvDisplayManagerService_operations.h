// The operations of ITvDisplayManagerService, one row each, in declaration order: the transaction
// code of a row is 1 + its index. Every other shape of the interface (the interface class, the
// dispatcher, the client proxy, the forwarding bodies of the server) expands from this table.
//
// Row: ZTV_OP(name, (Result, Arg1, Arg2, ...), kind, Library, libraryMethod)
//   FWD    the server calls Library's singleton method with the arguments in order and logs
//   QUIET  as FWD without the log line
//   NONE   the server leaves the result at its initial value and logs
//   HAND   the server's body is written by hand beside the table
// Value types: Int, Bool, Float, Str, the parcelables, VciList, IntList, StrList, DisplayCb, PqCb.
#pragma once

// Lists the operations of the display service once, as data, and hands each row to a macro X
// chosen by the user of the table. X decides what a row turns into, such as an enumerator, a
// method declaration or an entry in the client's command map, and picks the columns it needs. A
// change to a row thus reaches all these places at the next build. The helper for pairs feeds its
// two rows to the same X, so users of the table cannot tell them from rows written out in full.
#define ZTV_PQ_PAIR(X, name, library)                                            \
    X(set##name, (Bool, Int, Int, Int, Int), FWD, TvPqManager, set##library)    \
    X(get##name, (Int, Int), FWD, TvPqManager, get##library)

// Position fixes the code: 28 rows precede the Brightness pair, so setBrightness is 29 and
// getBrightness 30. A row inserted or moved shifts all codes behind it; new ones belong at the
// end. X must take five arguments and bring its own separator, as rows have none between them. The
// parentheses keep a signature's commas within one argument, and `_` fills the library columns
// where nothing is forwarded. Every line but the last needs its backslash, and a // comment within
// the table would swallow the rows after it, because lines are joined before comments are removed.
#define ZTV_TV_DISPLAY_OPERATIONS(X)                                                        \
    X(getTvInputVideoInfo, (TvInputVideoInfo, Int), NONE, _, _)                             \
    X(getWindowID, (Int, Int), FWD, TvDisplayManager, getWindowID)                          \
    X(getWindowRect, (WindowRect, Int), FWD, TvDisplayManager, getWindowRect)               \
    X(setAspectRatio, (Bool, Int, Int, Int), FWD, TvDisplayManager, setAspectRatio)         \
    X(getAspectRatio, (Int, Int), FWD, TvDisplayManager, getAspectRatio)                    \
    X(setWindowMute, (Bool, Int, Int, Int, Bool), FWD, TvDisplayManager, setMute)           \
    X(getWindowMute, (Bool, Int, Int), FWD, TvDisplayManager, getMute)                      \
    X(getWindowMuteLevel, (Int, Int, Int), FWD, TvDisplayManager, getMuteLevel)             \
    X(setOverScanEnable, (Bool, Int, Bool, Int), FWD, TvDisplayManager, setOverScanEnable)  \
    X(getOverScanEnable, (Bool, Int), FWD, TvDisplayManager, getOverScanEnable)             \
    X(setOverScanValue, (Bool, Int, WindowRect, Int), HAND, _, _)                           \
    X(getOverScanValue, (WindowRect, Int), HAND, _, _)                                      \
    X(setAutoAFDEnable, (Bool, Int, Bool, Int), FWD, TvDisplayManager, setAutoAFDEnable)    \
    X(getAutoAFDEnable, (Bool, Int), FWD, TvDisplayManager, getAutoAFDEnable)               \
    X(setVgaParameter, (Bool, Int, VgaParameter, Int), FWD, TvDisplayManager, setVgaParameter) \
    X(getVgaParameter, (VgaParameter, Int), FWD, TvDisplayManager, getVgaParameter)         \
    X(autoPcAdjust, (Int, Int, Int), NONE, _, _)                                            \
    X(setCallback, (Bool, DisplayCb), HAND, _, _)                                           \
    X(setMethod, (Bool, Int, Str, Str), NONE, _, _)                                         \
    X(getMethod, (Str, Int, Str), NONE, _, _)                                               \
    X(getSignalInfo, (Int, Int), NONE, _, _)                                                \
    X(setDisplayWindow, (Bool, Int, WindowRect), FWD, TvDisplayManager, setOutputRegion)    \
    X(getTvVideoInfo, (TvVideoInfo, Int), NONE, _, _)                                       \
    X(addCallback, (Bool, PqCb), HAND, _, _)                                                \
    X(removeCallback, (Bool, PqCb), HAND, _, _)                                             \
    X(setPictureMode, (Bool, Int, Int, Int, Int), HAND, _, _)                               \
    X(getPictureMode, (Int), FWD, TvPqManager, getPictureMode)                              \
    X(resetPQFunction, (Bool, Int), FWD, TvPqManager, resetPQFunction)                      \
    ZTV_PQ_PAIR(X, Brightness, Brightness)                                                  \
    ZTV_PQ_PAIR(X, Contrast, Contrast)                                                      \
    ZTV_PQ_PAIR(X, Hue, Hue)                                                                \
    ZTV_PQ_PAIR(X, Sharpness, Sharpness)                                                    \
    ZTV_PQ_PAIR(X, Saturation, Saturation)                                                  \
    ZTV_PQ_PAIR(X, BlackStretch, BlackStretch)                                              \
    ZTV_PQ_PAIR(X, BlueStretch, BlueStretch)                                                \
    ZTV_PQ_PAIR(X, NR, NR)                                                                  \
    ZTV_PQ_PAIR(X, MpegNR, MpegNR)                                                          \
    ZTV_PQ_PAIR(X, DynamicContrast, DynamicContrast)                                        \
    ZTV_PQ_PAIR(X, DeContour, DeContour)                                                    \
    X(setGammaLevel, (Bool, Int, Int, Int), FWD, TvPqManager, setGammaLevel)                \
    X(getGammaLevel, (Int), FWD, TvPqManager, getGammaLevel)                                \
    ZTV_PQ_PAIR(X, ColorTemperature, ColorTemperature)                                      \
    ZTV_PQ_PAIR(X, CustWhiteBalanceEnable, CustWhiteBalanceEnable)                          \
    X(setWhiteBalanceGain, (Bool, Int, Int, VideoColorInfo, Int), FWD, TvPqManager, setWhiteBalanceGain) \
    X(getWhiteBalanceGain, (VideoColorInfo, Int), FWD, TvPqManager, getWhiteBalanceGain)    \
    X(setWhiteBalanceOffset, (Bool, Int, Int, VideoColorInfo, Int), FWD, TvPqManager, setWhiteBalanceOffset) \
    X(getWhiteBalanceOffset, (VideoColorInfo, Int), FWD, TvPqManager, getWhiteBalanceOffset) \
    X(setCustGammaCurveEnable, (Bool, Int, Int, Int), FWD, TvPqManager, setCustGammaCurveEnable) \
    X(getCustGammaCurveEnable, (Int), FWD, TvPqManager, getCustGammaCurveEnable)            \
    X(getCustGammaPoints, (Int), FWD, TvPqManager, getCustGammaPoints)                      \
    X(setCustGammaCurveData, (Bool, Int, VciList, Int, Int), HAND, _, _)                    \
    X(getCustGammaCurveData, (VciList), HAND, _, _)                                         \
    X(setIpqCustGammaCurveData, (Bool, VciList, Int, Int), HAND, _, _)                      \
    X(getIpqCustGammaCurveData, (VciList), HAND, _, _)                                      \
    ZTV_PQ_PAIR(X, RGBMode, RGBMode)                                                        \
    ZTV_PQ_PAIR(X, ColorEnhance, ColorEnhance)                                              \
    ZTV_PQ_PAIR(X, ColorSpaceMode, ColorSpaceMode)                                          \
    X(setColorSpaceData, (Bool, Int, Int, Int, VideoColorInfo, Int, Int), FWD, TvPqManager, setColorSpaceData) \
    X(getColorSpaceData, (VideoColorInfo, Int, Int, Int), FWD, TvPqManager, getColorSpaceData) \
    ZTV_PQ_PAIR(X, MotionClarity, MotionClarity)                                            \
    ZTV_PQ_PAIR(X, MemcConfig, MemcConfig)                                                  \
    ZTV_PQ_PAIR(X, MemcBlur, MemcBlur)                                                      \
    ZTV_PQ_PAIR(X, MemcJudder, MemcJudder)                                                  \
    ZTV_PQ_PAIR(X, LedMotionClarity, LedMotionClarity)                                      \
    ZTV_PQ_PAIR(X, AipqEnable, AipqEnable)                                                  \
    ZTV_PQ_PAIR(X, DolbyApoEnable, DolbyApoEnable)                                          \
    ZTV_PQ_PAIR(X, DynamicToneMapping, DynamicToneMapping)                                  \
    ZTV_PQ_PAIR(X, Sdr2Hdr, SdrToHdr)                                                       \
    X(setPQ5PointCurve, (Bool, Int, VideoAdjustment), FWD, TvPqManager, setPqFivePointCurve) \
    X(getPQ5PointCurve, (VideoAdjustment, Int), FWD, TvPqManager, getPqFivePointCurve)      \
    X(setLocalDimming, (Bool, Int, Int, Int), FWD, TvPanelManager, setLocalDimming)         \
    X(getLocalDimming, (Int), FWD, TvPanelManager, getLocalDimming)                         \
    X(setMicroDimming, (Bool, Int, Int, Int), FWD, TvPanelManager, setMicroDimming)         \
    X(getMicroDimming, (Int), FWD, TvPanelManager, getMicroDimming)                         \
    X(setBacklight, (Bool, Int, Int, Int), FWD, TvBacklightManager, setBacklight)           \
    X(getBacklight, (Int), FWD, TvBacklightManager, getBacklight)                           \
    X(setDBCLevel, (Bool, Int, Int, Int), FWD, TvBacklightManager, setDBCLevel)             \
    X(getDBCLevel, (Int), FWD, TvBacklightManager, getDBCLevel)                             \
    X(setMixDimming, (Bool, Int, Int, Int), FWD, TvBacklightManager, setMixDimming)         \
    X(getMixDimming, (Int), FWD, TvBacklightManager, getMixDimming)                         \
    X(setLightSensorOnoff, (Bool, Int, Int), FWD, TvBacklightManager, setLightSensorOnoff)  \
    X(getLightSensorOnoff, (Int), FWD, TvBacklightManager, getLightSensorOnoff)             \
    X(setLowBlueRay, (Bool, Int, Int, Int), FWD, TvPqManager, setLowBlueRay)                \
    X(getLowBlueRay, (Int, Int), FWD, TvPqManager, getLowBlueRay)                           \
    ZTV_PQ_PAIR(X, 24p, 24p)                                                                \
    ZTV_PQ_PAIR(X, PictureType, HdmiType)                                                   \
    ZTV_PQ_PAIR(X, VideoReferenceStandard, VideoReferenceStandard)                          \
    ZTV_PQ_PAIR(X, VideoEOTFMode, VideoEOTFMode)                                            \
    X(setInputColorFormat, (Bool, Int, Int, Int), FWD, TvPqManager, setInputColorFormat)    \
    X(getInputColorFormat, (Int, Int), FWD, TvPqManager, getInputColorFormat)               \
    X(setInputColorRange, (Bool, Int, Int, Int), FWD, TvPqManager, setInputColorRange)      \
    X(getInputColorRange, (Int, Int), FWD, TvPqManager, getInputColorRange)                 \
    X(setPQDemoMode, (Bool, Int, Int), FWD, TvPqManager, setPqDemoMode)                     \
    X(getPQDemoMode, (Int, Int), FWD, TvPqManager, getPqDemoMode)                           \
    X(setVRRMode, (Bool, Int, Int, Int), FWD, TvPqManager, setVrrMode)                      \
    X(getVRRMode, (Int, Int), FWD, TvPqManager, getVrrMode)                                 \
    X(setALLMMode, (Bool, Int, Int, Int), FWD, TvPqManager, setAllmMode)                    \
    X(getALLMMode, (Int, Int), FWD, TvPqManager, getAllmMode)                               \
    X(setDLGMode, (Bool, Int, Int, Int), FWD, TvPqManager, setDLGMode)                      \
    X(getDLGMode, (Int, Int), FWD, TvPqManager, getDLGMode)                                 \
    X(setDDMMode, (Bool, Int, Int, Int), FWD, TvPqManager, setDDMMode)                      \
    X(getDDMMode, (Int, Int), FWD, TvPqManager, getDDMMode)                                 \
    X(getLocalDimmingRow, (Int), FWD, TvPanelManager, getLocalDimmingRow)                   \
    X(getLocalDimmingCol, (Int), FWD, TvPanelManager, getLocalDimmingCol)                   \
    X(getLocalDimmingData, (IntList), HAND, _, _)                                           \
    X(getDefaultData, (Int, Int, Int, Int), FWD, TvPqManager, getDefaultData)               \
    ZTV_PQ_PAIR(X, RgbSensor, RgbSensor)                                                    \
    ZTV_PQ_PAIR(X, RgbContentAdpt, RgbContentAdpt)                                          \
    X(getPanelFrameRate, (Int), FWD, TvPqManager, getPanelFrameRate)                        \
    ZTV_PQ_PAIR(X, Lowlantency, Lowlantency)                                                \
    ZTV_PQ_PAIR(X, DarkEnhance, DarkEnhance)                                                \
    ZTV_PQ_PAIR(X, HDRToneMappingAdjust, ToneMappingAdjust)                                 \
    X(getVrrRefreshRate, (Float), FWD, TvPqManager, getVrrRefreshRate)                      \
    X(setBypassStatus, (Bool, Int, Int), FWD, TvPqManager, setBypassStatus)                 \
    X(getBypassStatus, (Int, Int), FWD, TvPqManager, getBypassStatus)                       \
    X(dumpZhalParam, (Bool, Int), FWD, TvPqManager, dumpZhalParam)                          \
    X(setViewAngle, (Bool, Int), FWD, TvPqManager, setViewAngle)                            \
    X(getViewAngle, (Int), FWD, TvPqManager, getViewAngle)                                  \
    X(setFacPMode, (Bool, Int), FWD, TvPqManager, setFacPMode)                              \
    X(setFacWarmMode, (Bool, Int), FWD, TvPqManager, setFacWarmMode)                        \
    X(reinitGamma, (Bool), FWD, TvPqManager, reinitGamma)                                   \
    X(getFunctionIsSupport, (Bool, Int), FWD, TvPqManager, getFunctionIsSupport)            \
    X(setGamePictureModeType, (Bool, Int, Int, Int), FWD, TvPqManager, setGamePictureModeType) \
    X(getGamePicutreModeType, (Int, Int), FWD, TvPqManager, getGamePictureModeType)         \
    X(setGameModeConfig, (Bool, Int, Int, Int), FWD, TvPqManager, setGameModeConfig)        \
    X(getGameModeConfig, (Int, Int), FWD, TvPqManager, getGameModeConfig)                   \
    X(getDolbyGameStatus, (Int, Int), FWD, TvPqManager, getDolbyGameStatus)                 \
    X(addDDCCallback, (Int, PqCb), HAND, _, _)                                              \
    X(removeDDCCallback, (Int, PqCb), HAND, _, _)                                           \
    X(setPairing, (Int, Int), FWD, TvDDCManager, setPairing)                                \
    X(getPairingStatus, (Int), FWD, TvDDCManager, getPairingStatus)                         \
    X(getCalStatus, (Int), FWD, TvDDCManager, getCalStatus)                                 \
    X(getCalDate, (Str), FWD, TvDDCManager, getCalDate)                                     \
    X(importCalFile, (Int, Int, Str), HAND, _, _)                                           \
    X(exportCalFile, (Int, Int, Str), HAND, _, _)                                           \
    X(deleteCalFile, (Int, Int), FWD, TvDDCManager, deleteCalFile)                          \
    X(getCalFileList, (StrList), HAND, _, _)                                                \
    X(getHdrMode, (Int), FWD, TvDDCManager, getHdrMode)                                     \
    X(setHdrMode, (Int, Int), FWD, TvDDCManager, setHdrMode)                                \
    X(getEotfPeak, (Int), FWD, TvDDCManager, getEotfPeak)                                   \
    X(setEotfPeak, (Int, Int), FWD, TvDDCManager, setEotfPeak)                              \
    X(setStrOnoff, (Bool, Bool), FWD, TvPqManager, setStrOnOff)                             \
    X(setCountry, (Bool, Str), FWD, TvPqManager, setCountry)                                \
    X(setGammaData, (Bool, Int, VciList, Int), HAND, _, _)                                  \
    X(setWhiteBalancePattern, (Bool, Int, Bool, Int, Int, Int), FWD, TvDisplayManager, setWhiteBalancePattern) \
    X(set3DlutRGB, (Bool, Int, Int, Int, VciList), HAND, _, _)                              \
    X(getOutputRect, (WindowRect, Int), FWD, TvDisplayManager, getOutputRegion)             \
    X(setPictureModeByType, (Bool, Int, Int, Int, Int, Int), HAND, _, _)                    \
    X(setApplyAll, (Bool, Int), FWD, TvPqManager, setApplyAll)                              \
    X(setHotLoad, (Bool, Int, Int), FWD, TvPqManager, setHotLoad)                           \
    X(setOption, (Bool, Int, Int, Str), FWD, TvPqManager, setOption)                        \
    X(getOption, (Str, Int, Int, Str), HAND, _, _)                                          \
    X(setDolbyCfgPath, (Bool, Int, Str), HAND, _, _)                                        \
    X(setCustGammaCurvePoint, (Bool, Int), FWD, TvPqManager, setCustGammaCurvePoint)        \
    X(getCustGammaCurvePoint, (Int), QUIET, TvPqManager, getCustGammaCurvePoint)            \
    X(setBacklightConstantCallback, (Bool, Bool, PqCb), HAND, _, _)                         \
    X(setBacklightConstant, (Bool, Bool), HAND, _, _)                                       \
    X(setMuteConstantCallback, (Bool, Bool, PqCb), HAND, _, _)                              \
    X(setMuteConstant, (Bool, Bool), HAND, _, _)
