// The forwarding operations of tvhalAgent that only forward: one row each.
//
//   TVHAL_AGENT_OP(trace, check, result, agent name, server operation, argument count, (types))
//
// trace: a form of agent_forward.h's Trace, logged on entry (None: nothing).
// check: None (no pointer arguments), or what a null pointer gives: Param ("param error", -1),
//        Zero ("param error", 0), Quiet0 (nothing logged, 0), ParamIsError ("param is error",
//        -1), ParamIsErrorLength (the same, also for a zero length).
// result: Int (the server's int32, -1 when not connected or on a failed transport), IntTested
//        (the same, a failed transport logged), Gpio (0 when not connected), Bool (the server's
//        bool, true when not connected), NonZero (true when the server's int32 is not 0, true
//        when not connected), Zero (always 0), ZeroOrDead (0 after a good call, -1 otherwise),
//        Void.
// The arguments go to the server operation in order, converted by type pair: the library's
// enums to the package enum of the same value, bool to 1/0, a C string to a HIDL string, three
// ints to source_input_param_s_hidl, seven to vpp_pq_para_t_hidl, a buffer and the length after
// it to a vector of that length (the length also goes on), a record of the library's own to the
// package struct as one block (its tail zero).
#pragma once

// System, environment, property, SPI and key data.
#define TVHAL_AGENT_SYSTEM_ROWS(OP)                                                                    \
    OP(Comma, None, Int, QVL_HAL_SYS_Init, sysInit, 0, ())                                             \
    OP(Comma, None, Int, QVL_HAL_GetWakeUpMode, getWakeUpMode, 0, ())                                  \
    OP(CommaNameValue, Param, Int, QVL_HAL_Write_Env, writeEnv, 2, (const char*, char*))               \
    OP(None, Zero, Int, writeProp, writeProp, 2, (const char*, char*))                                 \
    OP(CommaCondition, None, Int, QVL_HAL_SetWakeUpCondition, setWakeUpCondition, 1, (uint32_t))       \
    OP(CommaStart, None, Int, QVL_HAL_get_ffv_str_onoff_status, getffvStrOnoffStatus, 0, ())           \
    OP(None, None, Int, QVL_HAL_set_ffv_str_onoff_status, setffvStrOnoffStatus, 1, (int))              \
    OP(CommaStart, None, Int, QVL_HAL_SPI_Open, spiOpen, 0, ())                                        \
    OP(CommaStart, None, Int, QVL_HAL_SPI_Erase, spiErase, 3, (int, uint32_t, uint32_t))               \
    OP(CommaStart, Param, Int, QVL_HAL_SPI_Write, spiWrite, 4, (int, uint32_t, uint32_t, uint8_t*))    \
    OP(CommaStart, None, Int, QVL_HAL_SPI_Close, spiClose, 1, (int))                                   \
    OP(CommaMode, None, Int, QVL_HAL_SetPowermode, setPowermode, 1, (uint8_t))                         \
    OP(None, ParamIsError, Int, updateMacAddressToEnvInOrderBak, updateMacAddressToEnvInOrderBak, 1,  \
       (const char*))                                                                                  \
    OP(None, ParamIsError, Int, updateMacAddress, updateMacAddress, 1, (const char*))                  \
    OP(None, ParamIsErrorLength, Int, writeUKeyData, writeUKeyData, 3, (const char*, uint8_t*, int))

// UART, I2C and watchdog.
#define TVHAL_AGENT_PERIPHERAL_ROWS(OP)                                                               \
    OP(None, None, Int, QVL_HAL_Open_Uart, openUart, 0, ())                                           \
    OP(None, None, Int, QVL_HAL_Close_Uart, closeUart, 0, ())                                         \
    OP(None, Param, Int, QVL_HAL_UART_Write, uartWrite, 3, (uint32_t, char*, uint32_t))               \
    OP(None, None, Int, QVL_HAL_Set_Uart, setUart, 1, (int))                                          \
    OP(None, None, Int, QVL_HAL_Get_Uart, getUart, 0, ())                                             \
    OP(None, None, Int, QVL_HAL_I2C_Open, i2cOpen, 1, (uint32_t))                                     \
    OP(None, None, Int, QVL_HAL_I2C_Close, i2cClose, 1, (uint32_t))                                   \
    OP(None, None, Int, QVL_HAL_I2C_SetRate, i2cSetRate, 2, (uint32_t, uint32_t))                     \
    OP(None, None, Int, QVL_HAL_WDG_Init, wdgInit, 0, ())                                             \
    OP(None, None, Int, QVL_HAL_WDG_DeInit, wdgDeInit, 0, ())                                         \
    OP(CommaSpaceStart, None, Int, QVL_HAL_WDG_GET_ON_OFF, wdgGetOnOff, 0, ())                        \
    OP(CommaSpaceStart, None, Int, QVL_HAL_WDG_Clear, wdgClear, 0, ())                                \
    OP(CommaSpaceStart, None, Int, QVL_HAL_WDG_Enable, wdgEnable, 1, (bool))                          \
    OP(CommaSpaceStart, None, Int, QVL_HAL_WDG_SetTimeout, wdgSetTimeout, 1, (uint32_t))

// Energy and panel.
#define TVHAL_AGENT_PANEL_ROWS(OP)                                                                     \
    OP(None, None, Int, QVL_HAL_ENERGY_SetAnalogBacklight, energySetAnalogBacklight, 1, (uint32_t))    \
    OP(None, None, Int, QVL_HAL_ENERGY_SetPWMParameter, energySetPWMParameter, 5,                      \
       (int, uint32_t, uint32_t, uint32_t, uint32_t))                                                  \
    OP(None, None, Int, QVL_HAL_ENERGY_SetLocalDimmingEnable, energySetLocalDimmingEnable, 1,          \
       (uint32_t))                                                                                     \
    OP(None, None, Int, QVL_HAL_ENERGY_GetLocalDimmingEnable, energyGetLocalDimmingEnable, 0, ())      \
    OP(None, None, Int, QVL_HAL_PANEL_SetBacklight, panelSetBacklight, 1, (int))                       \
    OP(CommaSpaceStart, Param, Int, QVL_HAL_PANEL_SetTconBinPath, panelSetTconBinPath, 1,              \
       (const char*))                                                                                  \
    OP(CommaSpaceStart, None, Int, QVL_HAL_PANEL_GetBacklight, panelGetBacklight, 0, ())               \
    OP(None, None, Int, QVL_HAL_PANEL_SetBacklightEnable, panelSetBacklightEnable, 2,                  \
       (bool, PANEL_BACKLIGHT_PANEL_INDEX_hidl))                                                       \
    OP(None, None, Int, QVL_HAL_PANEL_SetBacklightPWM, panelSetBacklightPWM, 5,                        \
       (PANEL_BACKLIGHT_MODE_hidl, uint32_t, PANEL_BACKLIGHT_DIMINGTYPE_hidl, uint32_t,                \
        PANEL_BACKLIGHT_PANEL_INDEX_hidl))                                                             \
    OP(None, None, Int, QVL_HAL_PANEL_SetPanelPowerEnable, panelSetPanelPowerEnable, 2,                \
       (bool, PANEL_LCD_PANEL_INDEX_hidl))                                                             \
    OP(None, None, Int, QVL_HAL_PANEL_GetBacklightEnable, panelGetBacklightPowerEnable, 1,             \
       (PANEL_BACKLIGHT_PANEL_INDEX_hidl))                                                             \
    OP(None, None, Int, QVL_HAL_PANEL_SetSSLevel_Q9, panelSetSSLevel_Q9, 2,                            \
       (uint32_t, PANEL_LCD_PANEL_INDEX_hidl))                                                         \
    OP(None, None, Int, QVL_HAL_PANEL_SetSSFreq_Q9, panelSetSSFreq_Q9, 2,                              \
       (uint32_t, PANEL_LCD_PANEL_INDEX_hidl))                                                         \
    OP(None, Param, Int, QVL_HAL_PANEL_GetSSInfo, panelGetSSInfo, 2,                                   \
       (const char*, PANEL_LCD_PANEL_INDEX_hidl))                                                      \
    OP(None, None, Int, QVL_HAL_PANEL_RemoveTconlessBinFile, panelRemoveTconlessBinFile, 1, (int))     \
    OP(None, None, Int, QVL_HAL_PANEL_SetFilePath, panelSetFilePath, 1, (const hidl_string&))          \
    OP(None, None, Int, QVL_HAL_PANEL_SetBacklightOffPolicy, panelSetBacklightOffPolicy, 1,            \
       (EN_BACKLIGHT_OFF_POLICY_hidl))                                                                 \
    OP(None, None, Int, QVL_HAL_PANEL_SetLocaldimingDuty, panelSetLocaldimingDuty, 1, (uint32_t))      \
    OP(None, None, Int, QVL_HAL_PANEL_TconlessTypeChose, panelTconlessTypeChose, 0, ())                \
    OP(None, None, Int, QVL_HAL_PANEL_GetBacklightType, panelGetBacklightType, 0, ())                  \
    OP(None, None, Int, QVL_HAL_PANEL_SetFreerunVfreq, panelSetFreerunVfreq, 1,                        \
       (PANEL_DISPLAY_FREERUN_VFREQ_hidl))                                                             \
    OP(None, None, Int, QVL_HAL_PANEL_SetPanelMode, panelSetPanelMode, 1,                              \
       (PANEL_DISPLAY_PIXEL_CLOCK_MODE_hidl))                                                          \
    OP(None, None, Int, QVL_HAL_PANEL_Demura_enable, panelSetDemuraEnable, 1, (bool))                  \
    OP(None, None, Int, QVL_HAL_PANEL_DisplaySetMirror, panelOSDSetMirror, 1, (PANEL_MIRROR_MODE))

// GPIO: the server's int32, 0 when not connected.
#define TVHAL_AGENT_GPIO_ROWS(OP)                                                                     \
    OP(Start, None, Gpio, gpioGetDir, gpioGetDir, 1, (uint32_t))                                      \
    OP(Start, None, Gpio, gpioInit, gpioInit, 0, ())                                                  \
    OP(Start, None, Gpio, gpioDeInit, gpioDeInit, 0, ())                                              \
    OP(Start, None, Gpio, gpioReadBit, gpioReadBit, 1, (uint32_t))                                    \
    OP(Start, None, Gpio, gpioWriteBit, gpioWriteBit, 2, (uint32_t, uint32_t))                        \
    OP(Start, None, Gpio, gpioSetGpioOutput, gpioSetGpioOutput, 2, (uint32_t, uint32_t))              \
    OP(Start, None, Gpio, gpioGetGpioOutput, gpioGetGpioOutput, 1, (uint32_t))                        \
    OP(Start, Param, Gpio, gpioGetGpioByName, gpioGetGpioByName, 1, (const char*))                    \
    OP(Start, None, Gpio, gpioCreateGpioNum, gpioCreateGpioNum, 1, (uint32_t))                        \
    OP(Start, Param, Gpio, gpioGetGpioIdBaseAddrType, gpioGetGpioIdBaseAddrType, 1, (const char*))    \
    OP(Start, Param, Gpio, gpioGetGpioIdBaseAddr, gpioGetGpioIdBaseAddr, 1, (const char*))            \
    OP(Start, None, Gpio, gpioInitGpioIdBaseAddr, gpioInitGpioIdBaseAddr, 0, ())                      \
    OP(Start, Param, Gpio, gpioBelong2WhichBank, gpioBelong2WhichBank, 1, (const char*))              \
    OP(Start, Param, Gpio, gpiopStoreMessage, gpiopStoreMessage, 1, (const char*))                    \
    OP(Start, None, Gpio, gpioInitMessageList, gpioInitMessageList, 0, ())                            \
    OP(Start, None, Gpio, gpioDeInitMessageList, gpioDeInitMessageList, 0, ())                        \
    OP(Start, None, Gpio, gpioPrintMessageList, gpioPrintMessageList, 0, ())

// Video axis, panel control and single operations.
#define TVHAL_AGENT_VIDEO_CONTROL_ROWS(OP)                                                            \
    OP(None, None, Int, canSwitchDlgAfterSwitchSource, canSwitchDlgAfterSwitchSource, 0, ())          \
    OP(None, None, Int, setGammaPattern, setGammaPattern, 4, (int, int, int, int))                    \
    OP(None, None, Int, setTestPattern, setTestPattern, 4, (int, int, int, int))                      \
    OP(None, None, IntTested, setVideoAxis, setVideoAxis, 4, (int, int, int, int))                    \
    OP(None, None, IntTested, setVideoScreenMode, setVideoScreenMode, 1, (Video_Screen_Mode_t_hidl))  \
    OP(None, None, IntTested, setVodVideoPosition, setVodVideoPosition, 4, (int, int, int, int))      \
    OP(None, None, IntTested, setVodVideoControl, setVodVideoControl, 1, (bool))                      \
    OP(None, None, Int, waitVfmNoActive, waitVfmNoActive, 1, (int))                                   \
    OP(None, None, Int, isFilmModeEnable, isFilmModeEnable, 1, (int))                                 \
    OP(None, Param, Int, cpq_SetColorMtxCoef, cpq_SetColorMtxCoef, 1, (const vpp_mtx_info_s*))        \
    OP(None, None, Int, lcdDeviceIOCtl, lcdDeviceIOCtl, 2, (int, const lcd_optical_info_s&))          \
    OP(NameLine, None, Int, FactorySetSsc, FactorySetSsc, 4, (int, int, int, int))

// Sources, signal, video, HDMI input, tuner and power.
#define TVHAL_AGENT_SOURCE_ROWS(OP)                                                                   \
    OP(None, None, Int, OpenTv, openTv, 0, ())                                                        \
    OP(None, None, Int, CloseTv, closeTv, 0, ())                                                      \
    OP(None, None, Int, OpenwindowsSizeThread, openwindowsSizeThread, 0, ())                          \
    OP(None, None, Int, setVRRMode, setVRRMode, 1, (int))                                             \
    OP(None, None, Int, getVRRMode, getVRRMode, 0, ())                                                \
    OP(None, None, Int, setVideoColor, setVideoColor, 3, (int, int, int))                             \
    OP(None, None, Int, setVideoPattern, setVideoPattern, 4, (bool, int, int, int))                   \
    OP(None, None, Int, setMuteVideo, setMuteVideo, 1, (int))                                         \
    OP(None, None, Int, isMuteVideo, isMuteVideo, 0, ())                                              \
    OP(None, None, Int, setMuteOsd, setMuteOsd, 1, (int))                                             \
    OP(None, None, Int, setGameMode, setGameMode, 1, (int))                                           \
    OP(None, None, Int, QVL_HAL_hdmirx_get_5vpinstatus, QVL_HAL_hdmirx_get_5vpinstatus, 0, ())        \
    OP(None, None, Int, QVL_HAL_hdmirx_get_hdcpstatus, QVL_HAL_hdmirx_get_hdcpstatus, 0, ())          \
    OP(None, None, Int, setDLGDisplay, setDLGDisplay, 1, (bool))                                      \
    OP(None, None, Int, checkDLGIs120hz, checkDLGIs120hz, 0, ())                                      \
    OP(None, None, Int, setDtvDemodStatus, setDtvDemodStatus, 1, (bool))                              \
    OP(None, None, Int, setPvrPlayStatus, setPvrPlayStatus, 1, (bool))                                \
    OP(None, None, Int, decoderFirstFrame, decoderFirstFrame, 0, ())                                  \
    OP(None, None, Int, setSuspendMode, setSuspendMode, 3, (POWER_SUPPORT_MODE_T_hidl, uint32_t, uint32_t)) \
    OP(None, None, Int, setPowerOnTime, setPowerOnTime, 1, (POWER_TIME_T_hidl))                       \
    OP(None, None, Int, setPowerOff, setPowerOff, 1, (POWER_OFF_TYPE_T_hidl))                         \
    OP(None, None, Int, setSuspend, setSuspend, 0, ())                                                \
    OP(None, None, Int, setLedLogoStatus, setLedLogoStatus, 3,                                        \
       (POWER_LED_PERIOD_hidl, POWER_LED_STATUS_hidl, uint32_t))                                      \
    OP(None, None, Int, getVrrFrameRate, getVrrFrameRate, 0, ())                                      \
    OP(S, None, Int, setSourceSwitchInput, setSourceSwitchInput, 1, (tv_source_input_t_hidl))         \
    OP(S, None, Int, closeSourceInput, closeSourceInput, 1, (tv_source_input_t_hidl))                 \
    OP(S, None, Int, getSourceConnectStatus, getSourceConnectStatus, 1, (tv_source_input_t_hidl))     \
    OP(S, None, Int, getHDMIFrameRate, getHDMIFrameRate, 0, ())                                       \
    OP(S, None, Int, IsDVISignal, IsDVISignal, 0, ())                                                 \
    OP(S, None, Int, StopTvLock, StopTvLock, 0, ())                                                   \
    OP(S, None, Int, KillMediaServerClient, KillMediaServerClient, 0, ())                             \
    OP(S, None, Int, signalPauseDetect, signalPauseDetect, 0, ())                                     \
    OP(S, None, Int, MediaServerClientIsExit, MediaServerClientIsExit, 0, ())                         \
    OP(S, None, Int, setColorSysterm, setColorSysterm, 1, (tvin_sig_fmt_e_hidl))                      \
    OP(S, None, Int, isPCFmtForHDMI, isPCFmtForHDMI, 0, ())                                           \
    OP(S, None, Int, getHDRType, getHDRType, 0, ())                                                   \
    OP(S, None, Int, setVideoFreeZe, setVideoFreeZe, 1, (bool))                                       \
    OP(S, None, Int, getVideoFreeZe, getVideoFreeZe, 0, ())                                           \
    OP(S, None, Int, setVideoEnable, setVideoEnable, 1, (int))                                        \
    OP(S, None, Int, setColorRangeMode, setColorRangeMode, 1, (tvin_color_range_t_hidl))              \
    OP(S, None, Int, getGameMode, getGameMode, 0, ())                                                 \
    OP(S, None, Int, setEdidDataVersion, setEdidDataVersion, 2, (tv_source_input_t_hidl, int))        \
    OP(S, None, Int, getMuteFlag, getMuteFlag, 0, ())                                                 \
    OP(S, None, Int, startAtvScan, startAtvScan, 0, ())                                               \
    OP(S, None, Int, stopAtvScan, stopAtvScan, 0, ())                                                 \
    OP(S, None, Int, signalPauseDetectAndStop, signalPauseDetectAndStop, 0, ())                       \
    OP(S, None, Int, signalResumeDetect, signalResumeDetect, 1, (int))                                \
    OP(S, None, Int, openAtvDev, openAtvDev, 1, (int))                                                \
    OP(S, None, Int, closeAtvDev, closeAtvDev, 1, (int))                                              \
    OP(S, None, Int, atvTune, atvTune, 1, (v4l2_analog_parameters_hidl))                              \
    OP(S, None, Int, setAtvSound, setAtvSound, 1, (uint32_t))                                         \
    OP(S, None, Int, detectAtvStandard, detectAtvStandard, 0, ())                                     \
    OP(s, None, Int, getEdidDataVersion, getEdidDataVersion, 1, (tv_source_input_t_hidl))             \
    OP(s, Zero, Int, setEdidData, setEdidData, 4, (tv_source_input_t_hidl, int, uint8_t*, uint32_t))  \
    OP(S, None, Bool, getAllmMode, getAllmMode, 0, ())                                                \
    OP(S, None, Bool, getInputSourceIsHdmi, getInputSourceIsHdmi, 0, ())                              \
    OP(S, None, Bool, getHdmiStableStatus, getHdmiStableStatus, 0, ())                                \
    OP(S, None, NonZero, getBootFinished, getBootFinished, 0, ())                                     \
    OP(S, None, NonZero, getHdrMode, getHdrMode, 0, ())                                               \
    OP(S, None, Void, setHdmiStableStatus, setHdmiStableStatus, 1, (bool))                            \
    OP(S, None, Void, updateHdrGameModeStatus, updateHdrGameModeStatus, 1, (bool))                    \
    OP(S, None, Void, setSourceStrWakeUp, setSourceStrWakeUp, 1, (bool))                              \
    OP(S, None, Void, SetCurrentTransfSourceInputLock, SetCurrentTransfSourceInputLock, 1,            \
       (tv_source_input_t_hidl))                                                                      \
    OP(None, None, Void, onDynamicRangeChangeCallback, onDynamicRangeChangeCallback, 1, (int))        \
    OP(None, None, Void, notifyDisplayStatusChange, notifyDisplayStatusChange, 2, (bool, int))        \
    OP(S, None, IntTested, display_set_mute, display_set_mute, 2, (bool, bool))                       \
    OP(S, None, IntTested, input_set_mute, input_set_mute, 2, (bool, bool))                           \
    OP(S, None, IntTested, setVideoCrop, setVideoCrop, 4, (int, int, int, int))

// Picture quality, gamma, memc, dimming and DLG.
#define TVHAL_AGENT_PICTURE_ROWS(OP)                                                                  \
    OP(None, Zero, Int, cPQControlInit, cPQControlInit, 1, (const char*))                             \
    OP(sInitStart, None, Int, cPQControlClosed, cPQControlClose, 0, ())                               \
    OP(s, None, Int, loadPQSettings, loadPQSettings, 3, (int, int, int))                              \
    OP(s, None, Int, cpq_SetBrightness, cpq_SetBrightness, 1, (int))                                  \
    OP(s, None, Int, cpq_SetBrightness, cpq_SetBrightness1, 4, (int, int, int, int))                  \
    OP(s, None, Int, cpq_SetContrast, cpq_SetContrast, 1, (int))                                      \
    OP(s, None, Int, cpq_SetContrast, cpq_SetContrast1, 4, (int, int, int, int))                      \
    OP(s, None, Int, cpq_SetSaturation, cpq_SetSaturation, 1, (int))                                  \
    OP(s, None, Int, cpq_SetSaturation, cpq_SetSaturation1, 4, (int, int, int, int))                  \
    OP(s, None, Int, cpq_SetHue, cpq_SetHue, 1, (int))                                                \
    OP(s, None, Int, cpq_SetHue, cpq_SetHue1, 4, (int, int, int, int))                                \
    OP(s, None, Int, cpq_SetSharpness, cpq_SetSharpness, 1, (int))                                    \
    OP(s, None, Int, cpq_SetSharpness, cpq_SetSharpness1, 4, (int, int, int, int))                    \
    OP(s, None, Int, cpq_SetNoiseReductionMode, cpq_SetNoiseReductionMode, 4, (int, int, int, int))   \
    OP(s, None, Int, factorySetRGBCMYFcolorParams, factorySetRGBCMYFcolorParams, 3, (int, int, int))  \
    OP(s, Param, Int, cpq_SetRGBOGO, cpq_SetRGBOGO, 1, (const tcon_rgb_ogo_s*))                       \
    OP(s, None, Int, setGammaValue, setGammaValue, 1, (int))                                          \
    OP(s, Zero, Int, cpq_SetGammaTbl_R, cpq_SetGammaTbl_R, 2, (uint16_t*, int))                       \
    OP(s, Zero, Int, cpq_SetGammaTbl_G, cpq_SetGammaTbl_G, 2, (uint16_t*, int))                       \
    OP(s, Zero, Int, cpq_SetGammaTbl_B, cpq_SetGammaTbl_B, 2, (uint16_t*, int))                       \
    OP(s, None, Int, setSmoothPlusMode, setSmoothPlusMode, 2, (int, int))                             \
    OP(s, None, Int, setLocalContrastMode, setLocalContrastMode, 2, (int, int))                       \
    OP(s, None, Int, setBaseColorMpegMode, setBaseColorMpegMode, 1, (int))                            \
    OP(s, None, Int, cpq_SetBaseColorMode, cpq_SetBaseColorMode, 1, (int))                            \
    OP(s, None, Int, cpq_SetBaseColorMode, cpq_SetBaseColorMode1, 4, (int, int, int, int))            \
    OP(s, None, Int, setXVYCCMode, setXVYCCMode, 4, (vpp_xvycc_mode_e_hidl, int, int, int))           \
    OP(s, None, Int, set3dLutTableIndex, set3dLutTableIndex, 1, (int))                                \
    OP(s, None, Int, set3dLutEnable, set3dLutEnable, 1, (bool))                                       \
    OP(s, None, Int, setNetworkLiveFlag, setNetworkLiveFlag, 1, (int))                                \
    OP(s, None, Int, setPictureMode, setPictureMode, 1, (int))                                        \
    OP(s, None, Int, setDnlpMode, setDnlpMode, 2, (int, int))                                         \
    OP(s, None, Int, factorySetNoiseReductionParams, factorySetNoiseReductionParams, 6,               \
       (int, int, int, int, int, int))                                                                \
    OP(s, None, Int, factorySetPQEnable, factorySetPQEnable, 2, (int, int))                           \
    OP(s, None, Int, factorySetBlackStretchEnable, factorySetBlackStretchEnable, 1, (bool))           \
    OP(s, None, Int, setCurrentSourceInputInfo, setCurrentSourceInputInfo, 3, (int, int, int))        \
    OP(s, None, Int, setHDRMode, setHDRMode, 1, (int))                                                \
    OP(s, Param, Int, setSdrtoHDRMode, setSdrToHDRMode, 1, (const char*))                             \
    OP(s, None, Int, setColorGamutMode, setColorGamutMode, 1, (int))                                  \
    OP(s, None, Int, setDemoSquitoMode, setDemoSquitoMode, 2, (int, int))                             \
    OP(s, None, Int, setDeblockMode, setDeblockMode, 2, (di_deblock_mode_e_hidl, int))                \
    OP(s, None, Int, setNoiseReductionMode, setNoiseReductionMode, 1, (int))                          \
    OP(s, None, Int, getHistogram_Video, getHistogram_Video, 0, ())                                   \
    OP(s, None, Int, getHistParam_Blend, getHistParam_Blend, 0, ())                                   \
    OP(s, None, Int, getColorSpacemode, getColorSpacemode, 0, ())                                     \
    OP(S, None, Void, cpq_SetDisplayCrop, cpq_SetDisplayCrop, 5,                                      \
       (int, int, int, int, ve_pq_timing_type_t_hidl))                                                \
    OP(S, None, Zero, cpq_SetDisplayMode, cpq_SetDisplayMode, 2, (tv_source_input_t_hidl, int))       \
    OP(None, None, Int, cpq_SetCurPQParams, cpq_SetCurPQParams, 7, (int, int, int, int, int, int, int)) \
    OP(None, Quiet0, Int, setPQDBPath, setPQDBPath, 1, (const char*))                                 \
    OP(S, None, Int, setBlackExtensionLevel, setBlackExtensionLevel, 1, (int))                        \
    OP(S, None, Int, setBlueExtensionLevel, setBlueExtensionLevel, 1, (int))                          \
    OP(s, None, Int, setBaseColorMode, setBaseColorMode, 2, (vpp_color_baselevel_t_hidl, int))        \
    OP(s, Zero, Int, cpq_SetTconGammaTbl_R, cpq_SetTconGammaTbl_R, 2, (uint16_t*, int))               \
    OP(s, Zero, Int, cpq_SetTconGammaTbl_G, cpq_SetTconGammaTbl_G, 2, (uint16_t*, int))               \
    OP(s, Zero, Int, cpq_SetTconGammaTbl_B, cpq_SetTconGammaTbl_B, 2, (uint16_t*, int))               \
    OP(s, None, Int, setMemcMode, setMemcMode, 2, (int, int))                                         \
    OP(s, None, Int, SetMemcDeBlurLevel, SetMemcDeBlurLevel, 2, (int, int))                           \
    OP(s, None, Int, Memc_enable, Memc_enable, 1, (int))                                              \
    OP(s, None, Int, cpq_LoadSR, cpq_LoadSR, 3, (int, int, int))                                      \
    OP(S, None, Zero, setMemcDemoMode, setMemcDemoMode, 1, (int))                                     \
    OP(s, None, Int, getMemcMode, getMemcMode, 0, ())                                                 \
    OP(s, None, Int, setDolbyPictureMode, setDolbyPictureMode, 2, (int, int))                         \
    OP(S, None, Int, setDnlpMode, setDnlpMode1, 1, (int))                                             \
    OP(s, None, Int, cpq_SetDNLPStatus, cpq_SetDNLPStatus, 1, (ve_dnlp_state_t_hidl))                 \
    OP(s, None, Int, setLocalContrastEnable, setLocalContrastEnable, 1, (int))                        \
    OP(None, None, Bool, isFileExist, isFileExist, 1, (hidl_string))                                  \
    OP(S, None, Zero, enableGamutConv, enableGamutConv, 1, (bool))                                    \
    OP(S, None, Zero, enableColorMtxEn, enableColorMtxEn, 1, (bool))                                  \
    OP(sGammaCurve, None, Int, Cpq_LoadGamma, cpq_LoadGamma, 1, (vpp_gamma_curve_e))                  \
    OP(sGammaCurveLuminance, None, Int, Cpq_LoadGamma, cpq_LoadAutoGamma, 2,                          \
       (vpp_gamma_curve_e, _GAMMA_LUMINANCE))                                                         \
    OP(sEotfType, None, Int, Cpq_SetEotfType, cpq_SetEotfType, 1, (eotf_type_e))                      \
    OP(S, None, Int, setLocalDimming, setLocalDimming, 2, (int, int))                                 \
    OP(S, None, ZeroOrDead, colorMatrixType, colorMatrixType, 1, (int))                               \
    OP(s, None, Int, SetMemc24PMode, SetMemc24PMode, 1, (int))                                        \
    OP(S, None, Void, updateMuteFlag, updateMuteFlag, 1, (int))                                       \
    OP(S, None, Zero, getDlgStatus, getDlgStatus, 0, ())                                              \
    OP(S, None, Zero, setDLGOnOff, setDLGOnOff, 1, (bool))                                            \
    OP(S, None, Void, updateMemcBooting120hz, updateMemcBooting120hz, 1, (bool))                      \
    OP(S, None, Void, updateDlgStatus, updateDlgStatus, 1, (int))

// Files and sysfs nodes on the server's side.
#define TVHAL_AGENT_FILE_ROWS(OP)                                                                     \
    OP(None, Zero, ZeroOrDead, tvWriteFile, tvWriteFile, 3, (const char*, char*, int))                \
    OP(None, Zero, ZeroOrDead, tvWriteSysfs, tvWriteSysfs, 2, (const char*, const char*))

// The transact commands that send their arguments as 4-byte words and give the command's int32
// result (-1 when not connected or without a reply):
//
//   TVHAL_AGENT_TRANSACT(traces, status, command, agent name, argument count, (types))
//
// traces: Traced ("%s, %d." on entry, "%s, ret = %d." before returning) or Quiet (only the
// not-connected line); status: Tested ("[%s:%d] failed" and -1 on a failed transport) or
// Untested.
#define TVHAL_AGENT_TRANSACT_ROWS(OP)                                                                \
    OP(Traced, Untested, 1, setEmittingLightStatus, 5,                                              \
       (POWER_EMITTING_LIGHT_DEVICE_hidl, POWER_EMITTING_LIGHT_PERIOD_hidl,                         \
        POWER_EMITTING_LIGHT_STATUS_hidl, uint32_t, uint32_t))                                      \
    OP(Traced, Untested, 2, tvin_afd_Snow_Ctrl, 1, (uint32_t))                                      \
    OP(Traced, Untested, 3, setShopMode_state, 1, (int))                                            \
    OP(Traced, Untested, 4, setPcMode, 1, (int))                                                    \
    OP(Traced, Untested, 5, setPvrEncSwitch, 1, (uint32_t))                                         \
    OP(Traced, Untested, 7, getAtvScanStatus, 0, ())                                                \
    OP(Quiet, Tested, 8, getDtvPlayingStatus, 0, ())                                                \
    OP(Traced, Tested, 9, setDtvPlayingStatus, 1, (uint32_t))                                       \
    OP(Traced, Untested, 13, SetHDR10PlusLuminMapping, 2, (int, int))                               \
    OP(Traced, Untested, 14, SetMemcDeJudderLevel, 2, (int, int))

// Applies OP to each row of the eight groups, in this order; tvhalAgent.cpp passes
// TVHAL_AGENT_DEFINE to get one method definition per row. A new group must be listed here, or its
// rows define nothing there. Rows have no separator between them, so OP must supply any it needs.
// The types stand in parentheses so that their commas stay within one macro argument. An agent
// name may repeat with other types: setDnlpMode goes to setDnlpMode with two ints and to
// setDnlpMode1 with one. TVHAL_AGENT_TRANSACT_ROWS stays out because its rows have six columns,
// not seven.
#define TVHAL_AGENT_FORWARDS(OP)        \
    TVHAL_AGENT_SYSTEM_ROWS(OP)         \
    TVHAL_AGENT_PERIPHERAL_ROWS(OP)     \
    TVHAL_AGENT_PANEL_ROWS(OP)          \
    TVHAL_AGENT_GPIO_ROWS(OP)           \
    TVHAL_AGENT_VIDEO_CONTROL_ROWS(OP)  \
    TVHAL_AGENT_SOURCE_ROWS(OP)         \
    TVHAL_AGENT_PICTURE_ROWS(OP)        \
    TVHAL_AGENT_FILE_ROWS(OP)
