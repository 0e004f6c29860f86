// Dark-enhance gamma (the VAC parameter offset by the library, sent back as gamma data) and the
// colour volume of the dynamic HDR mapping.
#pragma once

#include <stdint.h>

#include "alg_hdr.h"

#define ALG_HDR_GAMMA_VALUES (3 * 256)

struct alg_hdr_vac_param {
    uint16_t gamma[ALG_HDR_GAMMA_VALUES];
    uint32_t view_angle;
    uint32_t dark_enhance;
};
static_assert(sizeof(alg_hdr_vac_param) == ALG_HDR_VAC_PARAM_BYTES, "VAC parameter record");

struct alg_hdr_mapping_input;

extern "C" {

// Copies a received VAC parameter in whole, never while a refresh uses the previous one.
void alg_hdr_vac_store(const void *record);
alg_hdr_vac_param alg_hdr_vac_copy(void);

void alg_dark_enhance_refresh(void);
int32_t alg_hdr_engine_gamma_offset(const uint16_t *in, uint16_t *out, const uint16_t *vac, uint16_t view_angle,
                                    uint8_t dark_enhance);
void alg_hdr_update_colour_volume(const alg_hdr_mapping_input *input, const uint16_t *metadata);
void alg_hdr_set_colour_volume(uint8_t contrast, uint8_t saturation);

}  // extern "C"
