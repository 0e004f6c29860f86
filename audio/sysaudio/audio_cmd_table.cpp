// The command table: each command id with its handler. Ids not listed are unknown.
#define LOG_TAG "SysAudioBridge"

#include "SysAudioBridge.h"
#include "audio_effect.h"
#include "audio_effect_params.h"
#include "audio_fade.h"
#include "audio_event_listener.h"
#include "audio_hal_params.h"
#include "audio_routing.h"

// Turns one entry of a command list into a table row. The variadic part swallows the extra columns
// some lists carry, such as the function name, and the trailing comma lets the lists follow one
// another without separators.
#define AUDIO_CMD_ROW(id, name, ...) {id, name},

const AudioCmdFuncEntry AudioCmdFuncTable[] = {
    {0x1001, droidAudioInit},
    {0x1002, droidAudioDeInit},
    AUDIO_ROUTING_COMMANDS(AUDIO_CMD_ROW)
    AUDIO_LISTENER_COMMANDS(AUDIO_CMD_ROW)
    AUDIO_HAL_SETTERS(AUDIO_CMD_ROW)
    {0x101b, droidSetTsPlayerAudioParams},
    AUDIO_HAL_GETTERS(AUDIO_CMD_ROW)
    AUDIO_FADE_COMMANDS(AUDIO_CMD_ROW)
    AUDIO_EFFECT_COMMANDS(AUDIO_CMD_ROW)
    AUDIO_EFFECT_VALUE_COMMANDS(AUDIO_CMD_ROW)
    AUDIO_EFFECT_ENABLE_COMMANDS(AUDIO_CMD_ROW)
    AUDIO_EFFECT_LIST_COMMANDS(AUDIO_CMD_ROW)
};

#undef AUDIO_CMD_ROW

// The header declares the array without a bound, so its size can be computed only here.
const size_t AudioCmdFuncTableSize = sizeof AudioCmdFuncTable / sizeof AudioCmdFuncTable[0];

namespace {

// emplace keeps the first entry for an id: a second row with the same id would be ignored without
// a message.
std::map<uint32_t, AudioCmdFunc> makeAudioCmdFuncMap() {
    std::map<uint32_t, AudioCmdFunc> map;
    for (size_t i = 0; i < AudioCmdFuncTableSize; ++i) {
        map.emplace(AudioCmdFuncTable[i].id, AudioCmdFuncTable[i].handler);
    }
    return map;
}

}  // namespace

// Must stay below the table and its size, which it reads while it is initialized.
const std::map<uint32_t, AudioCmdFunc> AudioCmdFuncMap = makeAudioCmdFuncMap();
