/* Writes 16-bit PCM WAV files: sf_open(path, SFM_WRITE, info) with info->format
 * SF_FORMAT_WAV_PCM_16, then frames of interleaved samples, then sf_close, which fills in the sizes. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SFM_WRITE 2
#define SF_FORMAT_WAV_PCM_16 3

typedef struct {
    int64_t frames; /* ignored when writing */
    int samplerate;
    int channels;
    int format;
} SF_INFO;

typedef struct SNDFILE_s SNDFILE;

/* Null when the mode or format is not one of the above, the rate or channel count is not positive,
 * or the file cannot be created. */
SNDFILE* sf_open(const char* path, int mode, SF_INFO* info);
/* Frames written (each `channels` samples), fewer when the file cannot take them. */
int64_t sf_writef_short(SNDFILE* file, const short* samples, int64_t frames);
/* 0 once the header holds the final sizes and the file is closed. */
int sf_close(SNDFILE* file);

#ifdef __cplusplus
}
#endif
