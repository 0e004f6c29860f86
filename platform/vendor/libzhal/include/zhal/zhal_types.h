// Records the TV HAL C API passes by value or fills, laid out byte for byte as the HAL expects.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Picture-register write: the value and the five curve points of the item (UI 0, 25, 50, 75, 100).
typedef struct zhal_picture_value {
    uint8_t value;
    uint8_t points[5];
    uint8_t reserved[20];
} zhal_picture_value;

// Backlight duty write; `kind` is 2 for every write of the daemon.
typedef struct zhal_dimming_duty {
    uint8_t duty;
    uint8_t points[5];
    uint8_t kind;
    uint8_t reserved[19];
} zhal_dimming_duty;

typedef struct zhal_distribution_entry {
    float range;
    uint32_t count;
} zhal_distribution_entry;

// Luma (type 0) or maxRGB (type 3) distribution of the current frame.
typedef struct zhal_distribution {
    zhal_distribution_entry entries[256];
    uint32_t bin_number;
} zhal_distribution;

// Static HDR metadata: primaries, white point, luminances and light levels.
typedef struct zhal_hdr_static_metadata {
    uint16_t values[12];
} zhal_hdr_static_metadata;

typedef struct zhal_panel_data {
    uint16_t values[10];
} zhal_panel_data;

typedef struct zhal_brightness_lut {
    int32_t signal_type;
    uint8_t reserved0;
    uint8_t enable;
    uint16_t reserved1;
    float lut[256];
} zhal_brightness_lut;

#ifdef __cplusplus
static_assert(sizeof(zhal_picture_value) == 26, "picture value record");
static_assert(sizeof(zhal_dimming_duty) == 26, "dimming duty record");
static_assert(sizeof(zhal_distribution) == 2052, "distribution record");
static_assert(sizeof(zhal_hdr_static_metadata) == 24, "HDR static metadata");
static_assert(sizeof(zhal_panel_data) == 20, "panel data");
static_assert(sizeof(zhal_brightness_lut) == 1032, "brightness LUT record");
}
#endif
