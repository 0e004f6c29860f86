/* The DSP's PCM service: playback and capture streams whose audio passes through a shared block
 * (<vokarpc/qvl_mem.h>) named by its DSP address. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PCM_CLIENT_OUT 0x00000000u
#define PCM_CLIENT_IN 0x10000000u
#define PCM_CLIENT_NONBLOCK 0x00000010u

/* Sample format codes of the service. */
#define PCM_CLIENT_FORMAT_S16_LE 0
#define PCM_CLIENT_FORMAT_S16_BE 2
#define PCM_CLIENT_FORMAT_S24_LE 3  /* 24 bits in 32-bit containers */
#define PCM_CLIENT_FORMAT_S24_BE 4
#define PCM_CLIENT_FORMAT_S24_3LE 5 /* packed, 3 bytes */
#define PCM_CLIENT_FORMAT_S24_3BE 6
#define PCM_CLIENT_FORMAT_S32_LE 7
#define PCM_CLIENT_FORMAT_S32_BE 8

struct pcm_client_config {
    uint32_t channels;
    uint32_t rate;
    uint32_t period_size; /* frames */
    uint32_t period_count;
    uint32_t format;
    uint32_t start_threshold;
    uint32_t stop_threshold;
    uint32_t silence_threshold;
};

struct pcm_client;

/* Null when the configuration, flags or device are not served. */
struct pcm_client* pcm_client_open(unsigned int card, unsigned int device, unsigned int flags,
                                   const struct pcm_client_config* config);
/* Frames written from the block at `dspAddress`, or a negative errno. */
int pcm_client_writei(struct pcm_client* stream, uint32_t dspAddress, unsigned int frames);
/* Frames read into the block at `dspAddress` (whole requests unless the service says otherwise),
 * or a negative errno. */
int pcm_client_readi(struct pcm_client* stream, uint32_t dspAddress, unsigned int frames);
unsigned int pcm_client_frame_to_bytes(const struct pcm_client* stream, unsigned int frames);
unsigned int pcm_client_bytes_to_frame(const struct pcm_client* stream, unsigned int bytes);
int pcm_client_close(struct pcm_client* stream);

#ifdef __cplusplus
}
#endif
