// Offload MP3 decoder: one Layer III frame per call.
#include <vokarpc/qvl_acodec.h>

#include <muvrel/mp3_frame.h>

#include "codec_output.h"
#include "dsp.h"
#include "memory.h"

namespace {

// Decodes one MP3 frame per call into 16-bit samples. Two exec entry points share one path and
// differ in how the record's addresses are read: as plain process pointers, or as DSP addresses
// that dspView must resolve. Init hands out the decoder as an opaque handle, exec runs decode and
// journals the result, and DeInit frees the handle. The decoder remembers the format of the last
// good frame, and later frames must match it.
struct Mp3Decoder {
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    uint64_t frames = 0;
};

using namespace vokarpc::sim;

int decode(void* handle, QVL_MP3DEC_RECORD* record, bool dspAddresses, std::string* why) {
    auto* decoder = static_cast<Mp3Decoder*>(handle);
    // outputSamples carries the capacity in and the decoded count out, so a caller that reuses a
    // record must set it again before each call.
    if (decoder == nullptr || record == nullptr || record->outputSamples == 0) return QVL_ACODEC_ERR_ARGS;
    const uint8_t* frame = dspAddresses ? dspView(uint32_t(record->input), record->inputBytes, true, why)
                                        : reinterpret_cast<const uint8_t*>(record->input);
    if (frame == nullptr) return dspAddresses ? QVL_ACODEC_ERR_ADDRESS : QVL_ACODEC_ERR_ARGS;
    muvrel::Mp3FrameHeader header;
    // The length test comes first because the parser needs the four header bytes to be there.
    if (record->inputBytes < 4 || !muvrel::parseMp3FrameHeader(frame, &header)) return QVL_ACODEC_ERR_SYNC;
    if (header.frameBytes != record->inputBytes) return QVL_ACODEC_ERR_LENGTH;
    // The first good frame sets the stream's format, so there is nothing to compare while frames
    // is 0.
    if (decoder->frames > 0 && (header.sampleRate != decoder->sampleRate || header.channels != decoder->channels)) {
        return QVL_ACODEC_ERR_STREAM;
    }
    // Counts samples over all channels: 1152 per frame in stereo gives 2304, which needs 4608
    // bytes of output.
    const uint32_t samples = header.samplesPerFrame * header.channels;
    if (samples > record->outputSamples) return QVL_ACODEC_ERR_CAPACITY;
    int16_t* out = dspAddresses ? reinterpret_cast<int16_t*>(dspView(uint32_t(record->output), samples * 2, false, why))
                                : reinterpret_cast<int16_t*>(record->output);
    if (out == nullptr) return dspAddresses ? QVL_ACODEC_ERR_ADDRESS : QVL_ACODEC_ERR_ARGS;
    decodeFrameSamples(frame, record->inputBytes, out, samples);
    // State changes after the last check, so a rejected frame leaves the decoder and the record's
    // output fields as they were.
    decoder->sampleRate = header.sampleRate;
    decoder->channels = header.channels;
    ++decoder->frames;
    record->consumed = record->inputBytes;
    record->sampleRate = header.sampleRate;
    record->channels = header.channels;
    record->outputSamples = samples;
    return 0;
}

int exec(void* handle, QVL_MP3DEC_RECORD* record, bool dspAddresses) {
    // Both entry points pass this one name to enter; the journal line below tells them apart.
    const Outcome outcome = enter("QvlACodecExec_Mp3Dec");
    std::string why;
    const uint32_t bytes = record != nullptr ? record->inputBytes : 0;
    const int result = outcome.fail ? QVL_ACODEC_ERR_FAILED : decode(handle, record, dspAddresses, &why);
    // Status is written on failure alone; after a success it keeps whatever the caller left there.
    if (record != nullptr && result != 0) record->status = uint32_t(result);
    journal(std::string(dspAddresses ? "QvlACodecExec_UserAllocIoShm_Mp3Dec" : "QvlACodecExec_Mp3Dec") +
            " bytes=" + std::to_string(bytes) +
            " samples=" + std::to_string(result == 0 ? record->outputSamples : 0) + " result=" + std::to_string(result) +
            (why.empty() ? "" : " (" + why + ")"));
    return result;
}

}  // namespace

extern "C" {

void* QvlACodecInit_Mp3Dec(QVL_MP3DEC_RECORD* record, int flags, uintptr_t* outputAddress) {
    const Outcome outcome = enter("QvlACodecInit_Mp3Dec");
    Mp3Decoder* decoder = outcome.fail || record == nullptr ? nullptr : new Mp3Decoder;
    journal("QvlACodecInit_Mp3Dec flags=" + std::to_string(flags) + " handle=" + pointerText(decoder));
    (void)outputAddress;
    return decoder;
}

int QvlACodecExec_Mp3Dec(void* handle, QVL_MP3DEC_RECORD* record) { return exec(handle, record, false); }

int QvlACodecExec_UserAllocIoShm_Mp3Dec(void* handle, QVL_MP3DEC_RECORD* record) { return exec(handle, record, true); }

void QvlACodecDeInit_Mp3Dec(void* handle) { delete static_cast<Mp3Decoder*>(handle); }

}  // extern "C"
