// OSD contrast: selection on picture-mode and video-status changes, and its mode word.
#pragma once

#include <stdint.h>

#include "alg_shared.h"

extern "C" {

extern alg_shared<int32_t> g_osd_contrast_mode;

void alg_osd_contrast_handle(void);

}  // extern "C"
