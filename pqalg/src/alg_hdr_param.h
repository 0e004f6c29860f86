// HDR parameters: what the DBC engine asks of the HDR side.
#pragma once

#include <stdint.h>

extern "C" {

bool alg_hdr_auto_mapping_smart_q_enable(void);
int32_t alg_hdr_get_localdimming_level(void);
uint8_t alg_hdr_get_dim_step(void);
void alg_hdr_mapping_set_boost_support(bool support);
bool alg_video_is_support_yq5730(void);
int32_t alg_video_pq_set_yq5730_data(void);

}  // extern "C"
