// File access of libzutils for the system's fixed paths ("/userdata/...", "/zepconfig/...").
#pragma once

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

int zos_file_access(const char *path, int mode);
FILE *zos_file_fopen(const char *path, const char *mode);

#ifdef __cplusplus
}
#endif
