// Audio HAL key=value parameters: the write and read helpers every command uses, and the
// commands that are nothing but parameter traffic (setters, getters, the TS player).
#pragma once

#include <cstdint>

#include "SysAudioBridge.h"

// Both return 0, or -1 when the key is missing or the HAL refused the write.
int AudioSystem_setParameters(const char* key, int32_t value);
// Also -1 for a value holding ";" (it would write further pairs).
int AudioSystem_setParameters_string(const char* key, const char* value);
// Copies the value of `key` into `value` (1024 bytes); -1 when the HAL has no answer for it.
int AudioSystem_getParameters_string(const char* key, char* value);
// The number a value text's leading decimal digits give (0 when none), held to int32.
int32_t halValueNumber(const char* text);

// The setter commands, one row each: id, handler, key, the value sent (Flag: 1 when in[0] is not
// 0; AsIs: in[0] as a signed number; Text: inStr[0]), the name in the handler's log line (none:
// the row's step logs), and a step run before the write (none: nullptr).
#define AUDIO_HAL_SETTERS(X)                                                                              \
    X(0x1007, droidSetAudioHalAudioSourceMute, "SOURCE_MUTE", Flag, "mute", nullptr)                      \
    X(0x1008, droidSetAudioHalArcMute, "cmd_arc_mute", Flag, "mute", nullptr)                             \
    X(0x1009, droidSetAudioHalSpdifMute, "cmd_spdif_mute", Flag, "mute", nullptr)                         \
    X(0x100b, droidSetAudioHalAedMasterVolume, "cmd_aed_master_volume_mute", Flag, "volume",             \
      setSystemMuteFlags)                                                                                 \
    X(0x100d, droidSetAudioHalSpdifVolume, "spdif_volume", AsIs, "volume", nullptr)                       \
    X(0x100f, droidSetAudioHalParEQData, "qvl_par_eq_data", Text, "str", nullptr)                         \
    X(0x1010, droidSetAudioHalMBDRCData, "qvl_mb_drc_data", Text, "str", nullptr)                         \
    X(0x1011, droidSetAudioHalFBDRCData, "qvl_fb_drc_data", Text, "str", nullptr)                         \
    X(0x1012, droidSetAudioHalParEQEnable, "qvl_par_eq_enable", Flag, "enable", nullptr)                  \
    X(0x1013, droidSetAudioHalMultiBandEnable, "qvl_mb_drc_enable", Flag, "enable", nullptr)              \
    X(0x1014, droidSetAudioHalFullBandEnable, "qvl_fb_drc_enable", Flag, "enable", nullptr)               \
    X(0x1015, droidSetAudioHalShortAudioDescriptor, "set_ARC_format", Text, "str", nullptr)               \
    X(0x1016, droidSetAudioHalAudioDelay, "hal_param_out_dev_delay_time_ms", AsIs, nullptr,               \
      logAudioDelay)                                                                                      \
    X(0x1017, droidSetAudioHalSpdifMode, "hdmi_format", AsIs, "mode", nullptr)                            \
    X(0x1109, droidSetAudioHalSpdifProtectionMode, "hal_param_dtv_spdif_protection_mode", AsIs, "mode",   \
      nullptr)                                                                                            \
    X(0x1019, droidSetAudioHalSourceGain, "SOURCE_GAIN", AsIs, "gain", nullptr)                           \
    X(0x101a, droidSetAudioHalDTSCheckFlag, "qvl_dts_check", Flag, "enable", nullptr)                     \
    X(0x104f, droidSetAudioHalBypassAudioEffect, "qvl_bypass_audio_effect", Flag, "bypass", nullptr)      \
    X(0x1050, droidSetAudioHalBtMute, "a2dp_mute", Flag, "mute", nullptr)                                 \
    X(0x1100, droidSetEarcStatus, "hal_param_earctx_earc_mode", AsIs, "value", nullptr)                   \
    X(0x1108, droidSetAdVolume_level, "dual_decoder_advol_level", AsIs, "value", nullptr)                 \
    X(0x1101, droidSetAdVolume_Mix_level, "hal_param_dual_dec_mix_level", AsIs, "value", nullptr)         \
    X(0x1102, droidSetAtmosUiIndex, "qvl_atmos_ui_index", AsIs, "value", nullptr)                         \
    X(0x1103, droidSetPreselection, "hal_param_dtv_media_presentation_id", AsIs, "value", nullptr)

// The getter commands: id, handler, key read, and whether the command takes the delay type.
#define AUDIO_HAL_GETTERS(X)                                                                   \
    X(0x9001, droidGetAudioHalParEQEnable, "qvl_par_eq_enable", false)                         \
    X(0x9002, droidGetAudioHalMultiBandEnable, "qvl_mb_drc_enable", false)                     \
    X(0x9003, droidGetAudioHalFullBandEnable, "qvl_fb_drc_enable", false)                      \
    X(0x9004, droidGetAudioHalAudioDelay, "hal_param_out_dev_delay_time_ms", true)             \
    X(0x9006, droidGetAudioHalHdmiinAudioType, "HDMIIN Audio Type", false)                     \
    X(0x9007, droidGetAudioHalHdmiinAudioStable, "cmd_hdmiin_audio_stable", false)

#define AUDIO_HAL_DECLARE_HANDLER(id, name, ...) int32_t name(AUDIO_CMD_PARAMS);
AUDIO_HAL_SETTERS(AUDIO_HAL_DECLARE_HANDLER)
AUDIO_HAL_GETTERS(AUDIO_HAL_DECLARE_HANDLER)
#undef AUDIO_HAL_DECLARE_HANDLER

// 0x101b: the TS player's decoder keys, by sub-command.
int32_t droidSetTsPlayerAudioParams(AUDIO_CMD_PARAMS);

// The TS player as the last sub-commands 1 and 4 left it (read by the decoder restart); written
// under gAudioRoutingLock.
extern bool gTsPlayerStarted;
extern int32_t gTsPlayerFmt;
extern int32_t gTsPlayerHasDtvVideo;
