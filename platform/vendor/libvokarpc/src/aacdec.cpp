// Offload AAC decoder: reads ADTS, one frame per call; what follows the frame stays unconsumed.
#include <vokarpc/qvl_acodec.h>

#include <cstring>

#include "codec_output.h"
#include "dsp.h"
#include "memory.h"

namespace {

using namespace vokarpc::sim;

// An ADTS header takes 7 bytes, or 9 when its CRC is present. The fields read by parseAdts all lie
// in the first 7.
constexpr uint32_t kAdtsHeaderBytes = 7;
// Indexed by the 4-bit rate index of the header. Indexes 13 to 15 have no entry here and are
// turned away by parseAdts before the lookup.
constexpr int32_t kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
// Channels, front, side, back, low-frequency by channel configuration 1..7.
constexpr uint8_t kLayouts[8][5] = {
    {0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {2, 2, 0, 0, 0}, {3, 3, 0, 0, 0},
    {4, 3, 0, 1, 0}, {5, 3, 0, 2, 0}, {6, 3, 0, 2, 1}, {8, 3, 2, 2, 1},
};

// State kept between calls is only the frame count, so each frame is decoded without reference to
// the one before it.
struct AacDecoder {
    int32_t totalFrames = 0;
};

struct Adts {
    uint32_t frameBytes;
    int32_t profile;
    int32_t rateIndex;
    int32_t channelConfig;
    int32_t blocks;
};

// Reads in[0] to in[6], so the caller must have checked for 7 bytes first. For bytes 2 to 5 of
// 0x50, 0x80, 0x2E, 0x7F it gives profile 1, rate index 4 (44100 Hz), channel configuration 2 and
// a frame of 46 * 8 + 3 = 371 bytes, header included.
bool parseAdts(const uint8_t* in, Adts* adts) {
    // The mask leaves out the MPEG version bit and the CRC bit, so a second byte of 0xF0, 0xF1,
    // 0xF8 or 0xF9 passes.
    if (in[0] != 0xFF || (in[1] & 0xF6) != 0xF0) return false;  // sync word, layer 0
    adts->profile = in[2] >> 6;
    adts->rateIndex = (in[2] >> 2) & 0x0F;
    adts->channelConfig = ((in[2] & 1) << 2) | (in[3] >> 6);
    adts->frameBytes = (uint32_t(in[3] & 3) << 11) | (uint32_t(in[4]) << 3) | (in[5] >> 5);
    adts->blocks = (in[6] & 3) + 1;
    const uint32_t header = (in[1] & 1) != 0 ? kAdtsHeaderBytes : kAdtsHeaderBytes + 2;  // with CRC
    return adts->rateIndex < 13 && adts->channelConfig != 0 && adts->frameBytes >= header;
}

// A result of 0 does not by itself mean that a frame was decoded: with a frame still incomplete,
// bytesLeft equals inputBytes and info keeps its former content. The capacity is only read.
int decode(void* handle, const uint8_t* in, uint32_t inputBytes, uint32_t outAddress, int16_t* out,
           const uint32_t* capacity, uint32_t* bytesLeft, QVL_AACDEC_FRAMEINFO* info, std::string* why) {
    auto* decoder = static_cast<AacDecoder*>(handle);
    if (decoder == nullptr || in == nullptr || capacity == nullptr || bytesLeft == nullptr || info == nullptr) {
        return QVL_ACODEC_ERR_ARGS;
    }
    *bytesLeft = inputBytes;
    if (inputBytes < kAdtsHeaderBytes) return 0;  // not even a header yet: wait for more
    Adts adts;
    if (!parseAdts(in, &adts)) return QVL_ACODEC_ERR_SYNC;
    if (adts.frameBytes > inputBytes) return 0;  // the frame is not whole yet
    const uint8_t* layout = kLayouts[adts.channelConfig];
    const uint32_t frameSize = 1024u * uint32_t(adts.blocks);
    // One block in stereo gives 1024 * 2 * 2 = 4096 bytes; four blocks with configuration 7 (eight
    // channels) give 65536. The check below comes before any sample is written, and the input then
    // counts as not consumed.
    const uint32_t outBytes = frameSize * layout[0] * 2;
    if (outBytes > *capacity) return QVL_ACODEC_ERR_CAPACITY;
    // A null `out` means that the output was given as a DSP address. It is resolved only here
    // because the size of the view depends on the header.
    if (out == nullptr) out = reinterpret_cast<int16_t*>(dspView(outAddress, outBytes, false, why));
    if (out == nullptr) return QVL_ACODEC_ERR_ADDRESS;
    decodeFrameSamples(in, adts.frameBytes, out, outBytes / 2);
    memset(info, 0, sizeof *info);
    info->sampleRate = kRates[adts.rateIndex];
    info->objectType = adts.profile + 1;
    info->frameSize = int32_t(frameSize);
    info->channels = layout[0];
    info->channelConfig = uint8_t(adts.channelConfig);
    info->front = layout[1];
    info->side = layout[2];
    info->back = layout[3];
    info->lfe = layout[4];
    info->frameBytes = int32_t(adts.frameBytes);
    // Every early return lies above this line, so only frames really decoded are counted.
    info->totalFrames = ++decoder->totalFrames;
    *bytesLeft = inputBytes - adts.frameBytes;
    return 0;
}

int exec(void* handle, const uint8_t* in, uint32_t inputBytes, uint32_t outAddress, int16_t* out,
         uint32_t* capacity, uint32_t* bytesLeft, QVL_AACDEC_FRAMEINFO* info, const char* name, std::string why) {
    // Both exec entry points enter under this one name, so a script rule for it applies to either,
    // while the journal line carries the name of the call actually made.
    const Outcome outcome = enter("QvlACodecExec_AacDec");
    // A scripted failure skips decode altogether, leaving bytesLeft and info untouched. The
    // journal therefore reports 0 bytes consumed for any non-zero result instead of relying on
    // bytesLeft.
    const int result =
        outcome.fail ? QVL_ACODEC_ERR_FAILED : decode(handle, in, inputBytes, outAddress, out, capacity, bytesLeft, info, &why);
    const uint32_t left = bytesLeft != nullptr ? *bytesLeft : inputBytes;
    journal(std::string(name) + " bytes=" + std::to_string(inputBytes) +
            " consumed=" + std::to_string(result == 0 ? inputBytes - left : 0) +
            " frame=" + std::to_string(result == 0 && info != nullptr ? info->frameSize : 0) +
            " result=" + std::to_string(result) + (why.empty() ? "" : " (" + why + ")"));
    return result;
}

}  // namespace

extern "C" {

void* QvlACodecInit_AacDec(const QVL_AACDEC_INIT* init) {
    const Outcome outcome = enter("QvlACodecInit_AacDec");
    // Only ADTS gives a decoder. The caller owns it and releases it with QvlACodecDeInit_AacDec.
    AacDecoder* decoder =
        outcome.fail || init == nullptr || init->transportFormat != AAC_TT_ADTS ? nullptr : new AacDecoder;
    journal("QvlACodecInit_AacDec format=" + std::to_string(init != nullptr ? init->transportFormat : -1) +
            " handle=" + pointerText(decoder));
    return decoder;
}

int QvlACodecExec_AacDec(void* handle, uint8_t* input, uint32_t inputBytes, int16_t* output,
                         uint32_t* outputCapacity, uint32_t* bytesLeft, QVL_AACDEC_FRAMEINFO* info) {
    // Null must be stopped here, since decode would take it as a request to look up DSP address 0.
    if (output == nullptr) return QVL_ACODEC_ERR_ARGS;
    return exec(handle, input, inputBytes, 0, output, outputCapacity, bytesLeft, info, "QvlACodecExec_AacDec", "");
}

int QvlACodecExec_UserAllocIoShm_AacDec(void* handle, uint32_t input, uint32_t inputBytes, uint32_t output,
                                        uint32_t* outputCapacity, uint32_t* bytesLeft,
                                        QVL_AACDEC_FRAMEINFO* info) {
    std::string why;
    // The input view is resolved before exec because parsing needs it, whereas the output address
    // is passed on as it is. A failure here is journaled directly and never reaches exec.
    const uint8_t* in = dspView(input, inputBytes, true, &why);
    if (in == nullptr) {
        journal("QvlACodecExec_UserAllocIoShm_AacDec bytes=" + std::to_string(inputBytes) + " result=" +
                std::to_string(QVL_ACODEC_ERR_ADDRESS) + " (" + why + ")");
        return QVL_ACODEC_ERR_ADDRESS;
    }
    return exec(handle, in, inputBytes, output, nullptr, outputCapacity, bytesLeft, info,
                "QvlACodecExec_UserAllocIoShm_AacDec", "");
}

void QvlACodecDeInit_AacDec(void* handle) { delete static_cast<AacDecoder*>(handle); }

}  // extern "C"
