/* Types shared by the DSP's processing services. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Answer of a parameter query: a count, then that many values. */
typedef struct {
    int32_t count;
    int32_t values[15];
} QVL_PARAM_LIST;

#ifdef __cplusplus
}
#endif
