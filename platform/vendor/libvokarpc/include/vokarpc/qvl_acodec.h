/* Offload decoders on the DSP: MP3 (one frame per call) and AAC (one ADTS frame per call). The
 * "UserAllocIoShm" calls take DSP addresses of shared blocks, which must have been cleaned for
 * the bytes the decoder reads. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* MP3 decoder record, exchanged with the decoder on every call. Offsets are those of the 32-bit
 * target, where the two addresses are 32 bits wide. */
typedef struct {
    uintptr_t input;        /* 0: the frame */
    uint32_t inputBytes;    /* 4 */
    uint32_t consumed;      /* 8: set to 0 before a call; bytes used after it */
    uint32_t sampleRate;    /* 12: after a call */
    uint32_t channels;      /* 16: after a call */
    uint32_t status;        /* 20: set to 0 before a call; the decoder's detail code after it */
    uint32_t reserved[4];   /* 24 */
    uint32_t outputSamples; /* 40: capacity in 16-bit samples before a call, samples made after */
    uint32_t reserved2[2];  /* 44 */
    uintptr_t output;       /* 52 */
} QVL_MP3DEC_RECORD;

/* Decoder results besides 0. */
#define QVL_ACODEC_ERR_ARGS 0x1001      /* null handle or record, zero capacity */
#define QVL_ACODEC_ERR_ADDRESS 0x1002   /* a DSP address outside a block, or not cleaned */
#define QVL_ACODEC_ERR_SYNC 0x1003      /* the input does not start with a frame */
#define QVL_ACODEC_ERR_LENGTH 0x1004    /* an MP3 input that is not exactly one frame */
#define QVL_ACODEC_ERR_CAPACITY 0x1005  /* the frame's samples do not fit the output */
#define QVL_ACODEC_ERR_STREAM 0x1006    /* a frame of another rate or channel count than the first */
#define QVL_ACODEC_ERR_FAILED 0x10FF    /* the DSP refused the call */

/* Null on failure. `outputAddress` may be null. */
void* QvlACodecInit_Mp3Dec(QVL_MP3DEC_RECORD* record, int flags, uintptr_t* outputAddress);
int QvlACodecExec_Mp3Dec(void* handle, QVL_MP3DEC_RECORD* record);
int QvlACodecExec_UserAllocIoShm_Mp3Dec(void* handle, QVL_MP3DEC_RECORD* record);
void QvlACodecDeInit_Mp3Dec(void* handle);

/* AAC transport formats. */
#define AAC_TT_RAW 0
#define AAC_TT_ADIF 1
#define AAC_TT_ADTS 2
#define AAC_TT_LATM_MCP1 6
#define AAC_TT_LATM_MCP0 7
#define AAC_TT_LOAS 10

typedef struct {
    int32_t transportFormat;
    int32_t interleaved; /* 1: channels interleaved in the output */
} QVL_AACDEC_INIT;

/* Frame information, 52 bytes, filled by each call that decodes a frame. */
typedef struct {
    int32_t sampleRate;    /* 0 */
    int32_t objectType;    /* 4: AAC profile + 1 */
    int32_t frameSize;     /* 8: samples per channel */
    int32_t channels;      /* 12 */
    uint8_t channelConfig; /* 16 */
    uint8_t front;         /* 17: channel counts by position */
    uint8_t side;          /* 18 */
    uint8_t back;          /* 19 */
    uint8_t lfe;           /* 20 */
    uint8_t reserved[11];  /* 21 */
    uint8_t top[4];        /* 32 */
    int32_t frameBytes;    /* 36: bytes of the frame decoded */
    int32_t totalFrames;   /* 40: frames decoded so far */
    int32_t reserved2[2];  /* 44 */
} QVL_AACDEC_FRAMEINFO;

/* Null for a transport format the decoder does not read (it reads ADTS). */
void* QvlACodecInit_AacDec(const QVL_AACDEC_INIT* init);
/* Decodes the frame at the start of `input`; `bytesLeft` gets the bytes not consumed. A frame not
 * yet whole in the input consumes nothing and gives no samples. `outputCapacity` is in bytes. */
int QvlACodecExec_AacDec(void* handle, uint8_t* input, uint32_t inputBytes, int16_t* output,
                         uint32_t* outputCapacity, uint32_t* bytesLeft, QVL_AACDEC_FRAMEINFO* info);
int QvlACodecExec_UserAllocIoShm_AacDec(void* handle, uint32_t input, uint32_t inputBytes, uint32_t output,
                                        uint32_t* outputCapacity, uint32_t* bytesLeft,
                                        QVL_AACDEC_FRAMEINFO* info);
void QvlACodecDeInit_AacDec(void* handle);

#ifdef __cplusplus
}
#endif
