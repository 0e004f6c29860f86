// libzhal_pq: picture registers, video statistics, backlight and panel of the TV HAL C API.
// Every call answers 0 on success.
#pragma once

#include <stdint.h>

#include <zhal/zhal_types.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares the writes that set picture, panel and backlight and the reads that report on the
// current video. Writes take numbers or whole records by value, except for an effect, which is a
// pointer with its size. Reads use the return value for the status and put their data in memory
// the caller supplies, so that data counts only after a 0.
int32_t zhal_video_set_brightness(uint32_t window, uint32_t flags, zhal_picture_value value);
int32_t zhal_video_set_contrast(uint32_t window, uint32_t flags, zhal_picture_value value);
int32_t zhal_video_set_saturation(uint32_t window, uint32_t flags, zhal_picture_value value);
int32_t zhal_video_set_sharpness(uint32_t window, uint32_t flags, zhal_picture_value value);
int32_t zhal_video_set_osd_info(uint32_t item, uint32_t flags, zhal_picture_value value);
int32_t zhal_video_set_pq_demo_mode(uint32_t mode);
int32_t zhal_video_set_effect(uint32_t id, uint32_t flags, const void *data, uint32_t size);
int32_t zhal_video_set_brightness_lut(uint32_t window, uint32_t flags, zhal_brightness_lut lut);
int32_t zhal_panel_set_panel_data(zhal_panel_data data);
int32_t zhal_backlight_set_dimming_duty(uint32_t mode, uint32_t flags, zhal_dimming_duty duty);

// 4: the distribution type is not implemented.
int32_t zhal_video_get_distribution(uint32_t a, uint32_t b, uint32_t type, zhal_distribution *out);
int32_t zhal_video_get_average_luma(uint32_t *luma);
int32_t zhal_video_get_osd_pixel_info(uint32_t *full, uint32_t *shown);
int32_t zhal_video_get_pq_feature_support(uint32_t feature, uint8_t *flag);
int32_t zhal_video_get_metadata(uint32_t window, zhal_hdr_static_metadata *out);
// *size must hold the room in out before the call.
int32_t zhal_backlight_get_effect(uint32_t a, uint32_t b, uint8_t *out, uint32_t *size);

// Lets a caller tell an unsupported distribution type from other failures.
#define ZHAL_DISTRIBUTION_NOT_IMPLEMENTED 4

#ifdef __cplusplus
}
#endif
