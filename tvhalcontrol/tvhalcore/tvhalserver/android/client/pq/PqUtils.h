// PqUtils: the static picture-quality front end most callers use instead of CPQControl, and the
// library's built-in gamma curve, three exported tables of 257 values that SetAutoGamma sends
// as the red, green and blue gamma tables.
#pragma once

#include <cstdint>

#include "CPQControl.h"

extern "C" {
extern uint16_t Gamma_Red1[257];
extern uint16_t Gamma_Green1[257];
extern uint16_t Gamma_Blue1[257];
}

// The operations that only hand the call on.
//   PQ_UTILS_OP(name, count, (types), CPQControl operation, (its arguments))
#define PQ_UTILS_FORWARDS(OP)                                                                     \
    OP(DeInit, 0, (), CPQControlClose, ())                                                       \
    OP(SetBrightness, 1, (int), Cpq_SetBrightness, (a1))                                         \
    OP(SetBrightness, 2, (int, source_input_param_s), Cpq_SetBrightness, (a1, a2))              \
    OP(SetContrast, 1, (int), Cpq_SetContrast, (a1))                                             \
    OP(SetContrast, 2, (int, source_input_param_s), Cpq_SetContrast, (a1, a2))                   \
    OP(SetSaturation, 1, (int), Cpq_SetSaturation, (a1))                                         \
    OP(SetSaturation, 2, (int, source_input_param_s), Cpq_SetSaturation, (a1, a2))               \
    OP(SetHue, 1, (int), Cpq_SetHue, (a1))                                                       \
    OP(SetHue, 2, (int, source_input_param_s), Cpq_SetHue, (a1, a2))                             \
    OP(SetSharpness, 1, (int), Cpq_SetSharpness, (a1))                                           \
    OP(SetSharpness, 2, (int, source_input_param_s), Cpq_SetSharpness, (a1, a2))                 \
    OP(SetBlackStretch, 1, (bool), FactorySetBlackStretchEnable, (a1))                           \
    OP(SetNR, 1, (int), SetNoiseReductionMode, (a1))                                             \
    OP(SetColorSpaceMode, 1, (Color_gamut_mode_e), SetColorGamutMode, (a1))                      \
    OP(SetGammaValue, 1, (int), SetGammaValue, (static_cast<vpp_gamma_curve_e>(a1)))             \
    OP(SetDnlpMode, 1, (int), SetDnlpMode, (a1, 1))                                              \
    OP(SetSmoothPlusMode, 1, (int), SetSmoothPlusMode, (a1, 1))                                  \
    OP(SetColorTemp, 1, (tcon_rgb_ogo_s*), Cpq_SetRGBOGO, (a1))                                  \
    OP(SetPQModule, 2, (int, int), FactorySetPQEnable, (a1, a2))                                 \
    OP(SetPcModeBypass, 1, (int), FactorySetPQEnable, (0, a1))                                   \
    OP(SetColorBypass, 1, (int), FactorySetPQEnable, (1, a1))                                    \
    OP(SetGammaBypass, 1, (int), FactorySetPQEnable, (18, a1))                                   \
    OP(SetPQBypass, 1, (int), FactorySetPQEnable, (19, a1))                                      \
    OP(SetPQBriDemo, 1, (int), FactorySetPQEnable, (22, a1))                                     \
    OP(SetPQPeakingDemo, 1, (int), FactorySetPQEnable, (23, a1))                                 \
    OP(SetColorCorrection, 3, (int, int, int), FactorySetRGBCMYFcolorParams, (a1, a2, a3))       \
    OP(GetHistgram, 1, (vpp_hist_param_s*), GetHistogram, (a1))                                  \
    OP(GetInputwhetherOrNotBT2020, 0, (), GetColorSpacemode, ())                                 \
    OP(SetBaseColorMpegMode, 1, (int), SetBaseColorMpegMode, (a1))                               \
    OP(SetColorCurveIndex, 1, (int), SetBaseColorMode, (static_cast<vpp_color_baselevel_e>(a1), 1)) \
    OP(Set3DLut, 1, (vpp_3dlut_index_e), Set3dLutTableIndex, (a1))                               \
    OP(SetNetworkLiveFlag, 1, (int), SetNetworkLiveFlag, (a1))                                   \
    OP(GetAvrBrightness_video, 0, (), GetHistogram_Video, ())                                    \
    OP(GetAvrBrightness_video_osd, 0, (), GetHistParam_Blend, ())                                \
    OP(SetPicMode, 1, (int), SetPictureMode, (a1))                                               \
    OP(setHdrMode, 1, (int), SetHDRMode, (a1))                                                   \
    OP(setSigInfo, 1, (source_input_param_s), SetCurrentSourceInputInfo, (a1))                   \
    OP(LoadPQSettings, 1, (source_input_param_s), LoadPQSettings, (a1))

class PqUtils {
public:
#define PQ_UTILS_DECLARE(name, nargs, types, cpqName, arguments) \
    static int name(TVHAL_AGENT_PARAMS(nargs, types));
    PQ_UTILS_FORWARDS(PQ_UTILS_DECLARE)
#undef PQ_UTILS_DECLARE

    // tvhalAgent::cPQControlInit when connected, -1 otherwise; CPQControl is not made.
    static int Init(char* path);
    // De-mosquito, then deblock with the same value; -1 when the first fails.
    static int SetMpegNR(int mode);
    // Module 6 with 1 for any mode of 1 or more, else the mode itself.
    static int SetDynamicContrastMode(int mode);
    // Modes 0 to 4 only; -1 otherwise, before anything else.
    static int SetLocalContrastMode(int mode);
    // Sends the built-in red, green and blue tables; 0 whatever happened.
    static int SetAutoGamma(int value);
    static int SetWhiteBalanceGammaPosition(int value);
    static int SetNetworkPQTable(int value);
    static int SetColorCurveIndex(int value, source_input_param_s source);
    static int SetHDROnOff(int value);
    static int SetInputColorRange(int value);
    static int GetHdrType();
};
