// PanelManager's operations that hand a call to tvhalAgent, by what they give without an agent
// (kNoTest: the call is made without asking), and those that answer by themselves.
//
//   PANEL_MANAGER_OP(value without an agent, name, agent operation, count, (types))
//   PANEL_MANAGER_FIXED(result type, name, value, count, (types))
#pragma once

// Lists the forwarded panel operations once as data, so that a macro passed as OP can turn each
// row into code; PanelManager.cpp uses it to define the methods. The first column decides what
// happens without an agent: kNoTest rows call regardless, and the others answer 0 or -1. Method
// and agent names can differ, as in the _TvServer rows, whose agent operations lack that suffix.
// The count must be a plain digit equal to the number of types, because it is pasted into a macro
// name. A // comment inside the table would swallow the rows after it, since lines are joined
// first.
#define PANEL_MANAGER_FORWARDS(OP)                                                                    \
    OP(kNoTest, QVL_HAL_PANEL_SetTconBinPath, QVL_HAL_PANEL_SetTconBinPath, 1, (const char*))        \
    OP(kNoTest, QVL_HAL_PANEL_GetBacklight, QVL_HAL_PANEL_GetBacklight, 0, ())                       \
    OP(kNoTest, QVL_HAL_PANEL_SetBacklight, QVL_HAL_PANEL_SetBacklight, 1, (int))                    \
    OP(kNoTest, QVL_HAL_PANEL_SetBacklightEnable, QVL_HAL_PANEL_SetBacklightEnable, 2,               \
       (bool, PANEL_BACKLIGHT_PANEL_INDEX))                                                          \
    OP(kNoTest, QVL_HAL_PANEL_SetBacklightPWM, QVL_HAL_PANEL_SetBacklightPWM, 5,                     \
       (PANEL_BACKLIGHT_MODE, uint32_t, PANEL_BACKLIGHT_DIMINGTYPE, uint32_t,                        \
        PANEL_BACKLIGHT_PANEL_INDEX))                                                                \
    OP(kNoTest, QVL_HAL_PANEL_SetFreerunVfreq, QVL_HAL_PANEL_SetFreerunVfreq, 1,                     \
       (DISPLAY_FreerunVfreq))                                                                       \
    OP(kNoTest, QVL_HAL_PANEL_SetPanelMode, QVL_HAL_PANEL_SetPanelMode, 1, (DISPLAY_PixelClockMode)) \
    OP(kNoTest, QVL_HAL_PANEL_LocalDimmingGetMicroDimWH, QVL_HAL_PANEL_LocalDimmingGetMicroDimWH, 2, \
       (int*, int*))                                                                                 \
    OP(kNoTest, QVL_HAL_PANEL_LocalDimmingGetMicroDimData,                                           \
       QVL_HAL_PANEL_LocalDimmingGetMicroDimData, 3, (int, int, uint8_t*))                           \
    OP(kNoTest, QVL_HAL_PANEL_DisplaySetMirror, QVL_HAL_PANEL_DisplaySetMirror, 1,                   \
       (PANEL_MIRROR_MODE))                                                                          \
    OP(kNoTest, QVL_HAL_PANEL_DisplayGetMirror, QVL_HAL_PANEL_DisplayGetMirror, 1,                   \
       (PANEL_MIRROR_MODE*))                                                                         \
    OP(0, QVL_HAL_PANEL_SetFilePath, QVL_HAL_PANEL_SetFilePath, 1, (const char*))                    \
    OP(0, QVL_HAL_GET_VRR_FREQ, getVrrFrameRate, 0, ())                                              \
    OP(0, QVL_HAL_PANEL_SetBacklightOffPolicy, QVL_HAL_PANEL_SetBacklightOffPolicy, 1,               \
       (EN_BACKLIGHT_OFF_POLICY))                                                                    \
    OP(0, QVL_HAL_PANEL_SetLocaldimingDuty, QVL_HAL_PANEL_SetLocaldimingDuty, 1, (uint32_t))         \
    OP(0, QVL_HAL_PANEL_GetBacklightType, QVL_HAL_PANEL_GetBacklightType, 0, ())                     \
    OP(0, QVL_HAL_LCD_Device_IOCtl, lcdDeviceIOCtl, 2, (int, const lcd_optical_info_s&))             \
    OP(0, QVL_HAL_PANEL_TconlessTypeChose, QVL_HAL_PANEL_TconlessTypeChose, 0, ())                   \
    OP(0, QVL_HAL_PANEL_Demura_enable, QVL_HAL_PANEL_Demura_enable, 1, (bool))                       \
    OP(0, QVL_HAL_PANEL_RemoveTconlessBinFile, QVL_HAL_PANEL_RemoveTconlessBinFile, 1, (int))        \
    OP(-1, QVL_HAL_PANEL_SetPanelPowerEnable_TvServer, QVL_HAL_PANEL_SetPanelPowerEnable, 2,         \
       (bool, PANEL_LCD_PANEL_INDEX))                                                                \
    OP(-1, QVL_HAL_PANEL_GetBacklightEnable_TvServer, QVL_HAL_PANEL_GetBacklightEnable, 1,           \
       (PANEL_BACKLIGHT_PANEL_INDEX))                                                                \
    OP(-1, QVL_HAL_PANEL_SetSSLevel_Q9_TvServer, QVL_HAL_PANEL_SetSSLevel_Q9, 2,                     \
       (uint32_t, PANEL_LCD_PANEL_INDEX))                                                            \
    OP(-1, QVL_HAL_PANEL_SetSSFreq_Q9_TvServer, QVL_HAL_PANEL_SetSSFreq_Q9, 2,                       \
       (uint32_t, PANEL_LCD_PANEL_INDEX))                                                            \
    OP(-1, QVL_HAL_PANEL_GetSSInfo_TvServer, QVL_HAL_PANEL_GetSSInfo, 2,                             \
       (const char*, PANEL_LCD_PANEL_INDEX))                                                         \
    OP(-1, QVL_HAL_PANEL_GetBacklightPWM_TvServer, QVL_HAL_PANEL_GetBacklightPWM, 5,                 \
       (PANEL_BACKLIGHT_MODE, PANEL_BACKLIGHT_DIMINGTYPE, uint32_t, uint32_t*,                       \
        PANEL_BACKLIGHT_PANEL_INDEX))

// These operations never reach the agent, so their answer is the same with or without a server.
// QVL_HAL_PANEL_GetIniPath gives -1 and the other rows give 0. Arguments are ignored and output
// pointers are not written: QVL_HAL_PANEL_GetBacklightOffPolicy returns 0 and leaves the caller's
// policy variable as it was, so a 0 here does not mean that data was delivered. To make a row do
// real work, move it to the table above or write the method by hand, and remove it here, or the
// method would be defined twice.
#define PANEL_MANAGER_FIXED_ANSWERS(OP)                                                               \
    OP(int, QVL_HAL_PANEL_GetIniPath, -1, 1, (char*))                                                \
    OP(int, QVL_HAL_PANEL_Init, 0, 0, ())                                                            \
    OP(int, QVL_HAL_PANEL_DeInit, 0, 0, ())                                                          \
    OP(int, QVL_HAL_PANEL_SetPowerOn, 0, 1, (int))                                                   \
    OP(int, QVL_HAL_PANEL_GetBacklightOffPolicy, 0, 1, (EN_BACKLIGHT_OFF_POLICY*))                   \
    OP(int, QVL_HAL_PANEL_GetQvlFreqByAssignFreq, 0, 1, (uint32_t))                                  \
    OP(int, QVL_HAL_PANEL_SetLvdsSpreadEnable, 0, 1, (uint32_t))                                     \
    OP(int, QVL_HAL_PANEL_GetLvdsSpreadEnable, 0, 0, ())                                             \
    OP(int, QVL_HAL_PANEL_SetLvdsSpreadRatio, 0, 1, (uint32_t))                                      \
    OP(int, QVL_HAL_PANEL_GetLvdsSpreadRatio, 0, 0, ())                                              \
    OP(int, QVL_HAL_PANEL_SetLvdsSpreadFreq, 0, 1, (uint32_t))                                       \
    OP(int, QVL_HAL_PANEL_GetLvdsSpreadFreq, 0, 0, ())                                               \
    OP(int, QVL_HAL_PANEL_SetVboSpreadRatio, 0, 1, (uint32_t))                                       \
    OP(int, QVL_HAL_PANEL_GetVboSpreadRatio, 0, 0, ())                                               \
    OP(int, QVL_HAL_PANEL_SetVboSpread, 0, 2, (uint32_t, uint32_t))                                  \
    OP(int, QVL_HAL_PANEL_SetVboDisable, 0, 0, ())                                                   \
    OP(int, QVL_HAL_PANEL_SetSwingLevel, 0, 1, (uint32_t))                                           \
    OP(int, QVL_HAL_PANEL_GetSwingLevel, 0, 0, ())                                                   \
    OP(int, QVL_HAL_PANEL_OD_enable, 0, 1, (bool))                                                   \
    OP(int, QVL_HAL_PANEL_DemuraFormat, 0, 4, (uint8_t*, int, uint8_t*, int))                        \
    OP(int, QVL_HAL_PANEL_DemuraFormatCrc, 0, 3, (uint32_t, const uint8_t*, int))                    \
    OP(int, QVL_HAL_PANEL_Demura3PlaneToLut, 0, 4, (uint32_t*, uint32_t*, uint32_t*, uint8_t*))      \
    OP(int, QVL_HAL_PANEL_AutoAccFormat, 0, 8,                                                       \
       (uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint8_t*, uint32_t))       \
    OP(int, QVL_HAL_PANEL_AutoAcc_RGBram, 0, 5, (const char*, uint32_t, uint32_t, uint8_t*, int))    \
    OP(int, QVL_HAL_PANEL_AutoAcc_RGBlut, 0, 5, (const char*, uint32_t, uint32_t*, uint8_t*, int))   \
    OP(int, QVL_HAL_PANEL_AutoAccFormat_DLGmultiLut, 0, 8,                                           \
       (uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint32_t*, uint8_t*, uint32_t))       \
    OP(int, QVL_HAL_PANEL_AutoAccBody_Type0, 0, 11,                                                  \
       (int, uint8_t*, const char*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,      \
        uint32_t, uint32_t))                                                                         \
    OP(int, QVL_HAL_PANEL_AutoAccBody_Type1, 0, 11,                                                  \
       (int, uint8_t*, const char*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,      \
        uint32_t, uint32_t))                                                                         \
    OP(int, QVL_HAL_PANEL_SpiRead, 0, 3, (uint32_t, uint32_t, uint8_t*))                             \
    OP(int, QVL_HAL_PANEL_Demura_Info, 0, 1, (int))                                                  \
    OP(int, QVL_HAL_PANEL_Pgamma_Info, 0, 1, (int))                                                  \
    OP(int, QVL_HAL_PANEL_AutoAcc_Info, 0, 1, (int))                                                 \
    OP(int, QVL_HAL_PANEL_DemuraFileCheck, 0, 1, (uint32_t))                                         \
    OP(int, QVL_HAL_PANEL_AutoAccFileCheck, 0, 2, (uint32_t, int))                                   \
    OP(int, QVL_HAL_PANEL_CRCType0, 0, 2, (uint8_t*, uint32_t))                                      \
    OP(int, QVL_HAL_PANEL_CRCType2, 0, 2, (uint8_t*, int))                                           \
    OP(int, QVL_HAL_PANEL_DemuraType0, 0, 0, ())                                                     \
    OP(int, QVL_HAL_PANEL_DemuraType1, 0, 0, ())                                                     \
    OP(int, QVL_HAL_PANEL_PGammaType0, 0, 0, ())                                                     \
    OP(int, QVL_HAL_PANEL_PGammaType1, 0, 0, ())                                                     \
    OP(int, QVL_HAL_PANEL_PGammaType2, 0, 0, ())                                                     \
    OP(int, QVL_HAL_PANEL_PGammaType3, 0, 0, ())                                                     \
    OP(int, QVL_HAL_PANEL_PGammaType4, 0, 0, ())                                                     \
    OP(int, QVL_HAL_PANEL_AutoAccType0, 0, 1, (int))
