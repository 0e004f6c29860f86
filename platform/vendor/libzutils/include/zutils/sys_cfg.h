// System configuration of libzutils: the set's project id.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Non-zero when the project id is known and stored in *out.
int sys_cfg_get_project_id_u32(uint32_t *out);

#ifdef __cplusplus
}
#endif
