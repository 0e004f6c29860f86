// Offload decoders: an MP3 file frame by frame into a 16-bit WAV, and an AAC stream into raw PCM,
// with normal buffers or with shared blocks handed to the DSP by their DSP addresses.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <muvrel/Mp3Reader.h>
#include <muvrel/sndfile.h>
#include <vokarpc/qvl_acodec.h>
#include <vokarpc/qvl_mem.h>

#include "conventions.h"
#include "flows.h"

namespace {

// Decodes compressed audio through the DSP's decoders, one loop per format, and writes 16-bit
// samples to a file. Both loops take one input and one output buffer from CodecBuffers, either
// from malloc or as shared blocks, and the same choice decides which decoder call runs. With
// shared blocks the input is cleaned before the call and the output invalidated after it, so that
// each side sees what the other wrote. The decoder is created first and, on the normal way out,
// released last.
constexpr uint32_t kMp3InputBytes = 10240;
constexpr uint32_t kMp3OutputBytes = 9216;
// Counted in 16-bit samples: 9216 / 2 = 4608, the room offered to the decoder for each MP3 frame.
constexpr uint32_t kMp3OutputSamples = kMp3OutputBytes / 2;
constexpr uint32_t kAacInputBytes = 16384;
constexpr uint32_t kAacOutputBytes = 32768;

// The decoder's input and output: normal buffers, or shared blocks with their DSP addresses.
struct CodecBuffers {
    // Tells the destructor which release matches the pointers, so allocate sets it before it
    // obtains anything.
    bool shared = false;
    QVL_MEM_HANDLE inBlock = nullptr;
    QVL_MEM_HANDLE outBlock = nullptr;
    void* in = nullptr;
    void* out = nullptr;
    // The DSP addresses stay 0 with normal buffers, whose decoder calls take the process's own
    // pointers instead.
    uint32_t inAddress = 0;
    uint32_t outAddress = 0;

    // False when a buffer could not be had.
    bool allocate(bool useShared, uint32_t inBytes, uint32_t outBytes) {
        shared = useShared;
        if (!shared) {
            in = malloc(inBytes);
            out = malloc(outBytes);
            // After a partial failure the buffer that was obtained stays in its field, and the
            // destructor frees it.
            return in != nullptr && out != nullptr;
        }
        inBlock = QVL_MEM_Allocate(inBytes);
        outBlock = QVL_MEM_Allocate(outBytes);
        in = QVL_MEM_GetVirtAddr(inBlock);
        out = QVL_MEM_GetVirtAddr(outBlock);
        inAddress = QVL_MEM_GetPhyAddr(inBlock);
        outAddress = QVL_MEM_GetPhyAddr(outBlock);
        return in != nullptr && out != nullptr;
    }

    // Runs when the inner block of a flow ends, so the flows need no release of their own on any
    // path. free accepts null, which covers a malloc that failed.
    ~CodecBuffers() {
        if (shared) {
            QVL_MEM_Free(inBlock);
            QVL_MEM_Free(outBlock);
        } else {
            free(in);
            free(out);
        }
    }
};

// Serves the printed lines alone: the address is widened to pointer size for %p, and the result
// must not be dereferenced in this process.
void* dspAddress(uint32_t address) { return reinterpret_cast<void*>(uintptr_t(address)); }

}  // namespace

// Opens decoder, reader and WAV writer in that order, and a failure on the way releases what the
// earlier steps obtained before it returns 1. Once all three are open, failures are kept in result
// instead, so that one cleanup at the end serves every outcome.
int mp3_offload_dec(int n, char** args) {
    QVL_MP3DEC_RECORD record{};
    void* decoder = QvlACodecInit_Mp3Dec(&record, 0, &record.output);
    if (decoder == nullptr) {
        VK_FAIL("QvlACodecInit_Mp3Dec failed");
        return 1;
    }
    printf("Init mp3dec hdl=%p\n", decoder);
    Mp3Reader reader;
    printf("Read mp3 file:%s\n", args[0]);
    if (!reader.init(args[0])) {
        fprintf(stderr, "Encountered error reading %s\n", args[0]);
        QvlACodecDeInit_Mp3Dec(decoder);
        return 1;
    }
    puts("Init mp3reader");
    const uint32_t channels = reader.getNumChannels();
    // Rate and channel count come from the MP3 file, so the reader must be initialised before the
    // WAV is opened.
    SF_INFO info{0, int(reader.getSampleRate()), int(channels), SF_FORMAT_WAV_PCM_16};
    SNDFILE* wav = sf_open(args[1], SFM_WRITE, &info);
    if (wav == nullptr) {
        fprintf(stderr, "Encountered error writing %s\n", args[1]);
        reader.close();
        QvlACodecDeInit_Mp3Dec(decoder);
        return 1;
    }
    printf("Init outfile=%s\n", args[1]);
    int result = 0;
    {
        CodecBuffers buffers;
        // Shared blocks need a third word that atoi turns into a number other than 0; "0", plain
        // text or no third word selects normal buffers.
        const bool shared = n == 3 && atoi(args[2]) != 0;
        const bool allocated = buffers.allocate(shared, kMp3InputBytes, kMp3OutputBytes);
        if (shared) {
            printf("Init in vir:%p phy:%p,  out vir:%p phy:%p\n", buffers.in, dspAddress(buffers.inAddress),
                   buffers.out, dspAddress(buffers.outAddress));
        } else {
            printf("Init input %p, output buffer %p\n", buffers.in, buffers.out);
        }
        if (!allocated) {
            if (shared) {
                VK_FAIL("QVL_MEM_GetVirtAddr failed");
            } else {
                VK_FAIL("malloc failed");
            }
            result = 1;
        }
        uint32_t length = 0;
        // A failed allocation has already set result to 1, so the loop is not entered with a null
        // buffer.
        while (result == 0 && reader.getFrame(buffers.in, &length)) {
            // outputSamples goes in as the room available and is read afterwards as the number
            // decoded, so the record must be filled anew for each frame.
            record = QVL_MP3DEC_RECORD{};
            record.inputBytes = length;
            record.outputSamples = kMp3OutputSamples;
            int error = 0;
            if (shared) {
                record.input = buffers.inAddress;
                record.output = buffers.outAddress;
                // Has to stand between getFrame, which fills the block, and the call that lets the
                // DSP read it.
                QVL_MEM_Clean(buffers.inBlock, length);
                error = QvlACodecExec_UserAllocIoShm_Mp3Dec(decoder, &record);
                // The size in bytes of the samples read below, at two bytes each. After an error
                // the output is not used, so nothing is invalidated.
                if (error == 0) QVL_MEM_Invalidate(buffers.outBlock, record.outputSamples * 2);
            } else {
                record.input = reinterpret_cast<uintptr_t>(buffers.in);
                record.output = reinterpret_cast<uintptr_t>(buffers.out);
                error = QvlACodecExec_Mp3Dec(decoder, &record);
            }
            if (error != 0) {
                fprintf(stderr, "Decoder encountered error:0x%x\n", error);
                result = 1;
                break;
            }
            // libsndfile counts frames here, one sample for each channel: 2304 decoded samples of
            // a stereo file are 1152 frames.
            sf_writef_short(wav, static_cast<const short*>(buffers.out), record.outputSamples / channels);
        }
        if (result == 0) puts("EOF");
        puts("mp3 decoder done");
        reader.close();
        puts("reader close");
        // Closing also brings the WAV header up to date with the amount written.
        sf_close(wav);
        puts("writer close");
    }
    QvlACodecDeInit_Mp3Dec(decoder);
    return result;
}

// Feeds the file to the decoder in chunks of up to 16384 bytes and steps back over whatever it did
// not take. The output file is opened at the first decoded frame, so input that yields none leaves
// no file behind.
int aac_offload_dec(int n, char** args) {
    const QVL_AACDEC_INIT init{atoi(args[0]), 1};
    void* decoder = QvlACodecInit_AacDec(&init);
    if (decoder == nullptr) {
        puts("Failed to allocate aac handler");
        return -1;
    }
    printf("Init aacdec hdl=%p\n", decoder);
    FILE* in = fopen(args[1], "rb");
    if (in == nullptr) {
        fprintf(stderr, "Encountered error reading %s\n", args[1]);
        QvlACodecDeInit_AacDec(decoder);
        return 1;
    }
    puts("Open aac file");
    int result = 0;
    {
        CodecBuffers buffers;
        const bool shared = n == 4 && atoi(args[3]) != 0;
        const bool allocated = buffers.allocate(shared, kAacInputBytes, kAacOutputBytes);
        if (shared) {
            printf("hShmInput:%p\n", buffers.inBlock);
            printf("hShmOutput:%p\n", buffers.outBlock);
            printf("===Init in vir:%p phy:%p,  out vir:%p phy:%p====\n", buffers.in, dspAddress(buffers.inAddress),
                   buffers.out, dspAddress(buffers.outAddress));
            if (!allocated) VK_FAIL("QVL_MEM_GetVirtAddr failed");
        } else {
            printf("Init input %p, output buffer %p\n", buffers.in, buffers.out);
            if (!allocated) fprintf(stderr, "Encountered memory allocation issue\n");
        }
        // This return leaves the inner block, so the destructor of buffers still runs, after the
        // file and the decoder are closed.
        if (!allocated) {
            fclose(in);
            QvlACodecDeInit_AacDec(decoder);
            return 1;
        }
        FILE* out = nullptr;
        for (;;) {
            QVL_AACDEC_FRAMEINFO info{};
            const size_t got = fread(buffers.in, 1, kAacInputBytes, in);
            if (got == 0) {
                puts("EOF");
                break;
            }
            // The decoder gets the addresses of capacity and left and can change both, so they are
            // set again in each round.
            uint32_t capacity = kAacOutputBytes;
            // With 16384 bytes read and 15000 left, the seek below goes back 15000 bytes, and the
            // next chunk starts 1384 bytes after the start of this one.
            uint32_t left = 0;
            int error = 0;
            if (shared) {
                QVL_MEM_Clean(buffers.inBlock, uint32_t(got));
                error = QvlACodecExec_UserAllocIoShm_AacDec(decoder, buffers.inAddress, uint32_t(got),
                                                            buffers.outAddress, &capacity, &left, &info);
                QVL_MEM_Invalidate(buffers.outBlock, capacity);
            } else {
                error = QvlACodecExec_AacDec(decoder, static_cast<uint8_t*>(buffers.in), uint32_t(got),
                                             static_cast<int16_t*>(buffers.out), &capacity, &left, &info);
            }
            // What the decoder left is read again with the next chunk.
            if (fseek(in, -long(left), SEEK_CUR) != 0) {
                fprintf(stderr, "stream pointer error\n");
                break;
            }
            if (error != 0) {
                fprintf(stderr, "Decoder encountered error:0x%x\n", error);
                result = 1;
                break;
            }
            if (left == got) {
                // The same bytes would come back to a decoder that took none of them.
                VK_FAIL_ARGS("the decoder consumed none of %zu bytes", got);
                result = -1;
                break;
            }
            // Size of the decoded frame at 16 bits a sample: 1024 samples in each of two channels
            // give 1024 * 2 * 2 = 4096 bytes. At 0 no file is opened and nothing is written.
            const uint32_t bytes = uint32_t(info.frameSize) * uint32_t(info.channels) * 2;
            if (bytes != 0 && out == nullptr) {
                puts("=======Decode first aac frame:======");
                printf("channels: %d, sampleRate:%d, frameSize:%d\nchannel mask - front:%d side:%d back:%d lfe:%d top:%d\n",
                       info.channels, info.sampleRate, info.frameSize, info.front, info.side, info.back, info.lfe,
                       info.top[0] + info.top[1] + info.top[2] + info.top[3]);
                printf("Init outfile=%s\n", args[2]);
                out = fopen(args[2], "wb");
                if (out == nullptr) {
                    fprintf(stderr, "Encountered error writing %s\n", args[2]);
                    break;
                }
            }
            if (bytes != 0 && bytes < capacity && fwrite(buffers.out, 1, bytes, out) != bytes) break;
        }
        puts("aac decoder done");
        fclose(in);
        puts("aac file close");
        // Still null when no frame was decoded, and fclose must not be given null.
        if (out != nullptr) fclose(out);
    }
    QvlACodecDeInit_AacDec(decoder);
    return result;
}
