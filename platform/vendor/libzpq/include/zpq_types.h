// Types of the picture-quality library (libzpq) shared by its managers: enumerations passed as
// ints, the records exchanged by value, and the event entry-point signature.
#pragma once

#include <stdint.h>

// Enumerations of the library. Callers pass the client's int through unchanged, so every one has
// int as its underlying type and accepts any value.
enum ZPQSDK_ACT_TYPE : int { ZPQSDK_ACT_NONE = 0, ZPQSDK_ACT_APPLY = 1, ZPQSDK_ACT_SAVE = 2 };
enum ZPQSDK_VIDEO_APPLY_T : int { ZPQSDK_VIDEO_APPLY_CURRENT = 0, ZPQSDK_VIDEO_APPLY_ALL = 1 };
enum ZPQSDK_PICTURE_MODE_PRIORITY_T : int { ZPQSDK_PICTURE_MODE_PRIORITY_USER = 0 };
enum ZPQSDK_RESET_FUNC_TYPE : int { ZPQSDK_RESET_FUNC_ALL = 0 };
enum ZPQSDK_PQ_COLOR_TMP_TYPE : int { ZPQSDK_PQ_COLOR_TMP_STANDARD = 0 };
enum ZPQSDK_VIDEO_MEMC_LEVEL : int { ZPQSDK_VIDEO_MEMC_OFF = 0 };
enum ZPQSDK_PQ_FIVE_POINT_TYPE : int { ZPQSDK_PQ_FIVE_POINT_GAMMA = 0 };
enum ZPQSDK_VIDEO_INPUT_COLORFORMAT_T : int { ZPQSDK_VIDEO_INPUT_COLORFORMAT_RGB = 0 };
enum ZPQSDK_VIDEO_INPUT_COLORRANGE_T : int { ZPQSDK_VIDEO_INPUT_COLORRANGE_AUTO = 0 };
enum ZPQSDK_PIC_MODE_PARAM_TYPE_T : int { ZPQSDK_PIC_MODE_PARAM_BRIGHTNESS = 0 };
enum ZPQSDK_FUNCTION_SUPPORT_TYPE_T : int { ZPQSDK_FUNCTION_SUPPORT_MEMC = 0 };
enum ZPQSDK_INPUT_SOURCE_TYPE_T : int { ZPQSDK_INPUT_SOURCE_HDMI = 0 };
enum ZPQSDK_SPECIAL_GAME_MODE_CONFIG_TYPE_T : int { ZPQSDK_SPECIAL_GAME_MODE_OFF = 0 };
enum ZPQSDK_VIDEO_STATUS_T : int { ZPQSDK_VIDEO_STATUS_SDR = 0 };

// Kinds under which event entry points are registered.
enum ZPQSDK_CALLBACK_EVENT_TYPE_T : int {
    ZPQSDK_CALLBACK_EVENT_PQ = 0,
    ZPQSDK_CALLBACK_EVENT_SOURCE = 1,
    ZPQSDK_CALLBACK_EVENT_HDR = 2,
    ZPQSDK_CALLBACK_EVENT_DISPLAY = 3,
};

// An event entry point: window id, event kind, payload and its length in bytes. The library calls
// it on a thread of its own; the payload is valid for the duration of the call only.
typedef void (*ZPQSDK_EVENT_CALLBACK)(int windowId, int eventKind, void* data, int length);

struct DisplayWindowRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
static_assert(sizeof(DisplayWindowRect) == 16, "DisplayWindowRect is four int32");

#pragma pack(push, 2)
struct ZPQSDK_GEOMETRY_SETTING_DATA_ST {
    uint8_t hPhase;
    uint8_t vPhase;
    uint16_t hPosition;
    uint16_t vPosition;
};
#pragma pack(pop)
static_assert(sizeof(ZPQSDK_GEOMETRY_SETTING_DATA_ST) == 6, "geometry record is 6 bytes");
static_assert(alignof(ZPQSDK_GEOMETRY_SETTING_DATA_ST) == 2, "geometry record is 2-byte aligned");

struct ZPQSDK_VIDEO_COLOR_INFO_ST {
    int32_t red;
    int32_t green;
    int32_t blue;
};
static_assert(sizeof(ZPQSDK_VIDEO_COLOR_INFO_ST) == 12, "colour record is three int32");

struct ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST {
    uint8_t point[5];
};
static_assert(sizeof(ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST) == 5, "five-point record is 5 bytes");

enum { ZPQSDK_GAMMA_TABLE_SIZE = 256 };
struct ZPQSDK_VIDEO_GAMMA_DATA_ST {
    uint16_t red[ZPQSDK_GAMMA_TABLE_SIZE];
    uint16_t green[ZPQSDK_GAMMA_TABLE_SIZE];
    uint16_t blue[ZPQSDK_GAMMA_TABLE_SIZE];
};
static_assert(sizeof(ZPQSDK_VIDEO_GAMMA_DATA_ST) == 1536, "gamma record is three 256-entry tables");

// Size of the text buffer getOption writes into.
enum { ZPQSDK_OPTION_BUFFER_SIZE = 1024 };
