// Value types shared by the player, the payloads and the JNI bridge.
#pragma once

#include <stdint.h>

struct sMediaTimeRef {
    uint32_t begin;
    uint32_t now;
    uint32_t end;
};

enum eMediaType : int32_t {
    MEDIA_TYPE_VIDEO = 0,
    MEDIA_TYPE_AUDIO = 1,
    MEDIA_TYPE_SUBTITLE = 2,
};

struct sMediaTrackInfo {
    eMediaType type;
    int32_t index;  // 1-based
    char name[32];
};

// Placement of a cue, each byte a percentage.
struct sSubtitleBox {
    uint8_t position;
    uint8_t line;
    uint8_t size;
    uint8_t fourth;
};

enum eSubtitleAlignment : int32_t {
    SUBTITLE_ALIGN_LEFT = 0,
    SUBTITLE_ALIGN_CENTER = 1,
    SUBTITLE_ALIGN_RIGHT = 2,
};

enum eMediaEvent : int32_t {
    MEDIA_EVENT_BUFFERING = 0,           // percent, not yet prepared
    MEDIA_EVENT_PREPARED = 1,            // 100
    MEDIA_EVENT_PREPARE_FAILED = 2,      // 0
    MEDIA_EVENT_PLAYING = 3,             // 100, or 0 when recovered from a stall
    MEDIA_EVENT_ERROR = 4,               // 0, after prepared
    MEDIA_EVENT_STALLED = 5,             // 0, also when a seek starts
    MEDIA_EVENT_BUFFERING_PREPARED = 6,  // percent, after prepared
    MEDIA_EVENT_END_OF_STREAM = 7,       // 0
    MEDIA_EVENT_SURFACE_NEEDED = 1001,   // 0
};
