// Audio framework pipelines: file or capture audio into "QVL.XAF.CAPTURE", a pipeline request
// (message 96), and the dump of "QVL.XAF.RENDER".
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <tinyalsa/asoundlib.h>
#include <vokarpc/qvl_flatbuf.h>
#include <vokarpc/xaudio_ipc.h>

#include "conventions.h"
#include "flows.h"
#include "stream_io.h"

namespace {

// Four test commands that drive an audio DSP, each taking the DSP's id as its first argument. Two
// are producers: one loops a file, the other reads a capture stream, and both write chunks into
// the buffer that createCaptureBuffer makes. A third sends the pipeline request, and the last
// drains the render buffer into a file until a read fails. The commands share no variables, and
// each releases what it opened on every path out.
constexpr uint32_t kCaptureCapacity = 0x24000;
constexpr uint32_t kRenderCapacity = 0x18000;
constexpr int kChunks = 1280;  // 16 ms each
constexpr long kChunkMicros = 16000;
// Goes only into the log line; the size of a write comes from kLoopChunk. 768 frames in 16 ms is
// 48000 a second.
constexpr int kChunkFrames = 768;
constexpr int kWriteTries = 10;
constexpr int kMsgXaf = 96;

// The nanosecond part may be negative and the sum still holds: from 1.999999 s to 2.000001 s is
// 1000000 - 999998 = 2 microseconds.
long micros(const timespec& from, const timespec& to) {
    return (to.tv_sec - from.tv_sec) * 1000000L + (to.tv_nsec - from.tv_nsec) / 1000;
}

// Both producers come through here, so name, capacity and write direction agree. Null means
// failure; otherwise the caller must destroy the handle.
QVL_FLATBUF_HANDLE createCaptureBuffer(int dsp) {
    const QVL_FLATBUF_CONFIG config{dsp, kCaptureCapacity};
    return QVL_FLATBUF_Create("QVL.XAF.CAPTURE", QVL_FLATBUF_ARM_WRITE, &config);
}

}  // namespace

int bcm_file_test(int n, char** args) {
    if (n != 2) {
        printf("Invalid argc:%d\n", n);
        return -1;
    }
    puts("all arg begin");
    for (int i = 0; i < n; ++i) printf("arg[%d]=%s\n", i, args[i]);
    puts("all arg end");
    const int dsp = str2hifiId(args[0]);
    printf("Invoke Hifi%d\n", dsp);
    FILE* file = fopen(args[1], "rb");
    if (file == nullptr) {
        puts("failed to open played pcm file");
        return -1;
    }
    QVL_FLATBUF_HANDLE flat = createCaptureBuffer(dsp);
    if (flat == nullptr) {
        VK_FAIL("QVL_FLATBUF_Create failed");
        fclose(file);
        return -1;
    }
    char* buffer = static_cast<char*>(malloc(kLoopChunk));
    if (buffer == nullptr) {
        VK_FAIL("malloc failed");
        QVL_FLATBUF_Destroy(flat);
        fclose(file);
        return -1;
    }
    for (int i = 0; i < kChunks; ++i) {
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC_RAW, &start);
        size_t got = fread(buffer, 1, kLoopChunk, file);
        // A short read is taken as the end of the file: the first chunk overwrites the partial
        // tail, so the file loops. A file smaller than one chunk goes out whole on each pass.
        if (got < kLoopChunk) {
            rewind(file);
            got = fread(buffer, 1, kLoopChunk, file);
        }
        int written = 0;
        // The first positive result ends the tries. After ten without one, a negative last result
        // stops the run, while a zero lets it go on to the next chunk.
        for (int tries = 0; tries < kWriteTries; ++tries) {
            written = QVL_FLATBUF_Write(flat, buffer, uint32_t(got), -1);
            if (written > 0) break;
        }
        if (written < 0) {
            printf("try to write data in %d times, still fail, break\n", kWriteTries);
            break;
        }
        timespec end{};
        clock_gettime(CLOCK_MONOTONIC_RAW, &end);
        // Time spent reading and writing is taken off the sleep: 5000 used leaves 11000
        // microseconds. A chunk that took longer gets no sleep, and the delay is not made up
        // later.
        const long elapsed = micros(start, end);
        // One chunk every 16 ms, as the capturer would deliver it.
        if (elapsed < kChunkMicros) usleep(useconds_t(kChunkMicros - elapsed));
        printf("%dms flatbuf_write hFlat=%p buf=%p in_fr=%d -> size=%d dd=%ld e=%ld\n", int(kChunkMicros / 1000), flat,
               static_cast<void*>(buffer), kChunkFrames, written, elapsed, kChunkMicros - elapsed);
    }
    fclose(file);
    free(buffer);
    QVL_FLATBUF_Destroy(flat);
    return 0;
}

int bcm_pcm_test(int n, char** args) {
    if (n != 1) {
        printf("Invalid argc:%d\n", n);
        return -1;
    }
    printf("arg[%d]=%s\n", 0, args[0]);
    const int dsp = str2hifiId(args[0]);
    printf("Invoke Hifi%d\n", dsp);
    print_capture_config();
    struct pcm* stream = open_capture_stream();
    if (stream == nullptr) return -1;
    printf("pcm=%p\n", static_cast<void*>(stream));
    QVL_FLATBUF_HANDLE flat = createCaptureBuffer(dsp);
    if (flat == nullptr) {
        VK_FAIL("QVL_FLATBUF_Create failed");
        pcm_close(stream);
        return -1;
    }
    char* buffer = static_cast<char*>(malloc(kLoopChunk));
    if (buffer == nullptr) {
        VK_FAIL("malloc failed");
        QVL_FLATBUF_Destroy(flat);
        pcm_close(stream);
        return -1;
    }
    printf("capture pcm data, and send it to dsp side in %d seconds\n", 10);
    int chunks = 0;
    // There is no sleep here, unlike in the file test: the read and write calls set the pace. One
    // failure of either ends the run.
    for (; chunks < kChunks; ++chunks) {
        const int error = pcm_read(stream, buffer, kLoopChunk);
        if (error != 0) {
            printf("expect size=%u, but get r=%u, quit\n", kLoopChunk, unsigned(error));
            break;
        }
        if (QVL_FLATBUF_Write(flat, buffer, kLoopChunk, -1) < 0) {
            VK_FAIL("QVL_FLATBUF_Write failed");
            break;
        }
    }
    printf("i=%d loop=%d\n", chunks, kChunks);
    pcm_close(stream);
    free(buffer);
    QVL_FLATBUF_Destroy(flat);
    return 0;
}

int xaf_test(int n, char** args) {
    if (n < 2) {
        printf("Invalid argc:%d\n", n);
        return -1;
    }
    const int dsp = str2hifiId(args[0]);
    if (dsp < 0) {
        printf("Invalid arg: id=%s\n", args[0]);
        return -1;
    }
    printf("Invoke HiFi%d case=%s\n", dsp, args[1]);
    show_arg(n - 1, args + 1);
    // Zeroed first, so bytes that from_arg does not set are sent as zero.
    uint8_t block[XAUDIO_ARG_BLOCK_BYTES] = {};
    from_arg(n - 1, args + 1, block);
    const int handle = xAudio_Ipc_Init(dsp);
    if (handle < 0) return -1;
    xAIPC(handle, kMsgXaf, block, sizeof block);
    xAudio_Ipc_Deinit(handle);
    return 0;
}

int xaf_dump(int n, char** args) {
    if (n != 2) {
        printf("Invalid argc:%d\n", n);
        return -1;
    }
    const int dsp = str2hifiId(args[0]);
    printf("Invoke HiFi%d\n", dsp);
    FILE* out = fopen(args[1], "wb");
    if (out == nullptr) return -1;
    const QVL_FLATBUF_CONFIG config{dsp, kRenderCapacity};
    QVL_FLATBUF_HANDLE flat = QVL_FLATBUF_Create("QVL.XAF.RENDER", QVL_FLATBUF_ARM_READ, &config);
    if (flat == nullptr) {
        VK_FAIL("QVL_FLATBUF_Create failed");
        fclose(out);
        return -1;
    }
    char* buffer = static_cast<char*>(malloc(kLoopChunk));
    if (buffer == nullptr) {
        VK_FAIL("malloc failed");
        QVL_FLATBUF_Destroy(flat);
        fclose(out);
        return -1;
    }
    int blocks = 0;
    long long total = 0;
    // A negative read is the only way out of the loop. A read of 0 writes nothing but still counts
    // as a block in the log.
    for (;;) {
        const int got = QVL_FLATBUF_Read(flat, buffer, kLoopChunk, -1);
        if (got < 0) break;
        fwrite(buffer, 1, size_t(got), out);
        total += got;
        printf("recv %d data acc=%lld size=%d ret=%d\n", ++blocks, total, int(kLoopChunk), got);
    }
    QVL_FLATBUF_Destroy(flat);
    free(buffer);
    fclose(out);
    return 0;
}
