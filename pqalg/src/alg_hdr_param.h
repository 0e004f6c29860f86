// HDR parameters: what the DBC inputs ask of the HDR side.
#pragma once

extern "C" {

bool alg_hdr_auto_mapping_smart_q_enable(void);

}  // extern "C"
