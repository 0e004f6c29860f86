/* PCM capture streams for programs written against tinyalsa: a thin layer over alsa-lib. When the
 * runtime directory holds a simulated capture source for the card and device (see
 * <tinyalsa/sim_source.h>), the stream reads that instead of a sound card. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define PCM_OUT 0x00000000u
#define PCM_IN 0x10000000u

enum pcm_format {
    PCM_FORMAT_INVALID = -1,
    PCM_FORMAT_S16_LE = 0,
    PCM_FORMAT_S32_LE,
    PCM_FORMAT_S8,
    PCM_FORMAT_S24_LE,
    PCM_FORMAT_S24_3LE,
};

struct pcm_config {
    unsigned int channels;
    unsigned int rate;
    unsigned int period_size;  /* frames */
    unsigned int period_count;
    enum pcm_format format;
    unsigned int start_threshold;  /* frames; 0 keeps the driver's default */
    unsigned int stop_threshold;
    unsigned int silence_threshold;
};

struct pcm;

/* Always gives a stream object (null only when memory runs out); pcm_is_ready() tells whether it
 * opened, pcm_get_error() why not. Capture streams only: flags must hold PCM_IN. */
struct pcm* pcm_open(unsigned int card, unsigned int device, unsigned int flags,
                     const struct pcm_config* config);
int pcm_is_ready(const struct pcm* pcm);
/* The last failure of the stream, with alsa-lib's own text; "" when there was none. */
const char* pcm_get_error(const struct pcm* pcm);
/* Reads exactly `count` bytes (whole frames); 0 on success, a negative errno on failure. */
int pcm_read(struct pcm* pcm, void* data, unsigned int count);
unsigned int pcm_frames_to_bytes(const struct pcm* pcm, unsigned int frames);
int pcm_close(struct pcm* pcm);

#ifdef __cplusplus
}
#endif
