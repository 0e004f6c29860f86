// The part of libzutils that the display service uses: the picture-quality service client's
// start-up.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Connects this process to the platform's picture-quality service; 0 on success.
int zos_pq_init(void);

#ifdef __cplusplus
}
#endif
