// DBC manager threads: the state words, the verbose-log switch and the locks they create.
#pragma once

#include <stdint.h>

#include <log/log.h>

#include "alg_shared.h"

extern "C" {

extern alg_shared<bool> g_dbc_print_flag;
extern alg_shared<int32_t> g_dbc_run_state;

bool alg_dbc_print_enable(int32_t value);

}  // extern "C"

// Lines that are written only while the DBC verbose-log switch is on.
#define DBC_VERBOSE(...) ALOGI_IF(g_dbc_print_flag, __VA_ARGS__)
