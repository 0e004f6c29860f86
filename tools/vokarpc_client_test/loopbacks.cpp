// Loopback through one DSP: a writer thread sends a file or the capture stream to "IOBUF_ARM2DSP",
// the DSP loops it back through "IOBUF_DSP2ARM", a reader thread writes it to the output.
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <tinyalsa/asoundlib.h>
#include <vokarpc/qvl_flatbuf.h>
#include <vokarpc/xaudio_ipc.h>

#include "conventions.h"
#include "flows.h"
#include "stream_io.h"

namespace {

// Sends audio to a DSP and records what comes back, to test the path in both directions.
// pcm_loopback_test opens source and output, works out the total in bytes, starts a reader and a
// writer thread and then sends the loop request with that total. Each thread has a context of its
// own with its own remaining count, so the two share no counters and need no lock. The files and
// the capture stream belong to pcm_loopback_test, which closes them after both threads have ended.
constexpr int kStamps = 256;
constexpr int kReadWaitMs = 16;
constexpr int kMsgLoopback = 86;

}  // namespace

// One per thread: the writer uses source, the reader uses out, and both count remaining down from
// the same total.
struct PcmLoopbackContext {
    int dsp = 0;
    uint64_t remaining = 0;
    CaptureSource source;
    FILE* out = nullptr;
    int chunks = 0;
    // Times of the first 256 chunks; later chunks are transferred without a stamp.
    aprofiler_timestamp stamps[kStamps] = {};
    int status = 0;
};

int read_wrapper(PcmLoopbackContext* context, void* buffer, size_t* length) {
    return capture_source_read(&context->source, buffer, length);
}

// Reads a chunk from the source, writes it to the flat buffer and repeats until remaining is 0 or
// either side stops. If the flat buffer could not be created the loop is skipped and just the
// chunk memory is freed.
void thread_write_pcm(PcmLoopbackContext* c) {
    char* buffer = static_cast<char*>(malloc(kLoopChunk));
    if (buffer == nullptr) {
        VK_FAIL("malloc failed");
        c->status = -1;
        return;
    }
    const QVL_FLATBUF_CONFIG config{c->dsp, kIoBufCapacity};
    QVL_FLATBUF_HANDLE flat = QVL_FLATBUF_Create("IOBUF_ARM2DSP", QVL_FLATBUF_ARM_WRITE, &config);
    printf("IOBUF_ARM2DSP hFlat=%p\n", flat);
    while (flat != nullptr && c->remaining > 0) {
        // Goes in as the size wanted, at most kLoopChunk. It is passed by address, and the value
        // after the read is what gets written.
        size_t length = c->remaining < kLoopChunk ? size_t(c->remaining) : kLoopChunk;
        const int source = read_wrapper(c, buffer, &length);
        const int written = QVL_FLATBUF_Write(flat, buffer, uint32_t(length), -1);
        if (written < 0) {
            c->status = -1;
            break;
        }
        if (c->chunks < kStamps) aprofiler_get_cur_timestamp(&c->stamps[c->chunks]);
        c->remaining -= uint64_t(written);
        ++c->chunks;
        // Tested after the write, so that what the final read delivered is still sent.
        if (source != 0) break;
    }
    if (flat != nullptr) QVL_FLATBUF_Destroy(flat);
    free(buffer);
}

void thread_read_pcm(PcmLoopbackContext* c) {
    const QVL_FLATBUF_CONFIG config{c->dsp, kIoBufCapacity};
    QVL_FLATBUF_HANDLE flat = QVL_FLATBUF_Create("IOBUF_DSP2ARM", QVL_FLATBUF_ARM_READ, &config);
    printf("IOBUF_DSP2ARM hFlat=%p\n", flat);
    if (flat == nullptr) {
        c->status = -1;
        return;
    }
    // Gets the address of remaining, so the count is kept in the context while data arrives.
    c->status = receive_to_file(flat, c->out, &c->remaining, kReadWaitMs, "IOBUF_DSP2ARM", c->stamps, kStamps);
    QVL_FLATBUF_Destroy(flat);
}

int pcm_loopback_test(int n, char** args) {
    if (n != 4) {
        printf("pcm_loopback_test: invalid parameter number %d\n", n);
        return -1;
    }
    const int dsp = str2hifiId(args[0]);
    uint64_t total = 0;
    CaptureSource source;
    if (strcmp(args[1], "file") == 0) {
        source.kind = kCaptureFile;
        source.file = fopen(args[2], "rb");
        if (source.file == nullptr) {
            printf("Failed to open files:%s\n", args[2]);
            return 0;
        }
        // closeSource does not exist yet at this point, so the file is closed directly.
        if (!file_size(source.file, &total)) {
            fclose(source.file);
            return 0;
        }
    } else if (strcmp(args[1], "pcm") == 0) {
        source.kind = kCapturePcm;
        source.pcm = open_capture_stream();
        if (source.pcm == nullptr) return 0;
        printf("pcm open:%p\n", static_cast<void*>(source.pcm));
        // For a capture the third word is a duration: the total is the seconds times the bytes per
        // second.
        total = uint64_t(strtoull(args[2], nullptr, 10)) * kCaptureBytesPerSecond;
    }
    // Closes whichever source was opened. The exits below call it, and the last call must wait for
    // the writer, which reads from the same handles.
    auto closeSource = [&] {
        if (source.file != nullptr) fclose(source.file);
        if (source.pcm != nullptr) pcm_close(source.pcm);
    };
    FILE* out = fopen(args[3], "wb");
    if (out == nullptr) {
        printf("Failed to open %s\n", args[3]);
        closeSource();
        return 0;
    }
    // The DSP must be reachable before anything is sent: without the loop request the reader
    // would wait for data that never comes.
    const int handle = xAudio_Ipc_Init(dsp);
    // The request carries the total as a signed 32-bit number, so 2147483647 bytes is the limit,
    // and a file of 3000000000 bytes is refused before a thread starts.
    if (handle < 0 || total > uint64_t(INT32_MAX)) {
        if (handle < 0) {
            VK_FAIL("xAudio_Ipc_Init failed");
        } else {
            VK_FAIL_ARGS("%" PRIu64 " bytes do not fit one loopback request", total);
            xAudio_Ipc_Deinit(handle);
        }
        fclose(out);
        closeSource();
        return 0;
    }
    PcmLoopbackContext writer;
    writer.dsp = dsp;
    writer.remaining = total;
    // Copies the handles, not what they refer to, so the writer's context must not close them as
    // well.
    writer.source = source;
    PcmLoopbackContext reader;
    reader.dsp = dsp;
    reader.remaining = total;
    reader.out = out;
    std::thread readThread(thread_read_pcm, &reader);
    std::thread writeThread(thread_write_pcm, &writer);
    uint8_t request[24] = {};
    const int32_t bytes = int32_t(total);
    // The total occupies bytes 16 to 19 of the request and the rest stays 0. memcpy avoids writing
    // an int32_t through a byte array that may not be aligned for it.
    memcpy(request + 16, &bytes, sizeof bytes);
    const int result = xAIPC(handle, kMsgLoopback, request, sizeof request);
    // The audio travels through the flat buffers, so the IPC handle can go while the threads are
    // still working.
    xAudio_Ipc_Deinit(handle);
    printf("iobuf demo r=%d\n", result);
    puts("Invoke loopback task done");
    // Both joins must come before the closes below, and before reader and writer go out of scope,
    // because the threads hold pointers to them.
    readThread.join();
    writeThread.join();
    fclose(out);
    closeSource();
    return 0;
}
