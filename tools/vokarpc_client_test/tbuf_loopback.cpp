// T buffer loopback: one capture thread fills a T buffer, two writers forward it, each as one of
// its consumers, to "IOBUF_ARM2DSP" of HiFiA and HiFiB; each DSP loops it back through
// "IOBUF_DSP2ARM" to a reader that writes an output file.
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <tinyalsa/asoundlib.h>
#include <vokarpc/qvl_flatbuf.h>
#include <vokarpc/qvl_tbuf.h>
#include <vokarpc/xaudio_ipc.h>

#include "conventions.h"
#include "flows.h"
#include "stream_io.h"

namespace {

// Copies one captured stream through both DSPs and back into two files. The capture thread fills
// the ring in place, each writer moves bytes from its own read position to its DSP, and each
// reader counts the same total down while it writes its file. Two more threads send the loop
// requests that carry that total. Both consumers must be registered before the capture starts, and
// one that quits early has to leave, or the capture waits for it. The ring holds 491520 bytes, ten
// chunks of 49152.
constexpr uint32_t kRingBytes = 0x78000;
// With sleeps of 1000 microseconds this is about one report a second.
constexpr int kSleepsPerReport = 1000;
constexpr int kReadWaitMs = 16;
constexpr int kMsgLoopback = 86;

}  // namespace

// Apart from done, the fields that change belong to the capture thread while it runs; the writers
// see its progress through the ring.
struct CaptureContext {
    QVL_TBUF_HANDLE tbuf = nullptr;
    CaptureSource source;
    uint64_t remaining = 0;
    int chunks = 0;
    std::atomic<bool> done{false};  // the capture thread has written its last byte
};

// remaining falls by what the flat buffer accepted, and the handles are borrowed from TbufRun,
// which outlives the threads.
struct WriterContext {
    QVL_TBUF_HANDLE tbuf = nullptr;
    int consumer = 0;
    uint64_t remaining = 0;
    int chunks = 0;
    QVL_FLATBUF_HANDLE flat = nullptr;
    const char* name = "";
    const CaptureContext* capture = nullptr;
    int status = 0;
};

struct ReaderContext {
    FILE* out = nullptr;
    uint64_t remaining = 0;
    QVL_FLATBUF_HANDLE flat = nullptr;
    const char* name = "";
    int status = 0;
};

struct LoopbackContext {
    uint64_t total = 0;
    int handle = -1;
    const char* name = "";
};

int capturer_input(CaptureContext* context, void* buffer, size_t* length) {
    return capture_source_read(&context->source, buffer, length);
}

void thread_capture_pcm(CaptureContext* c) {
    while (c->remaining > 0) {
        size_t space = 0;
        // Waits for room for a whole chunk even when the last piece is smaller, because the source
        // writes straight into the ring.
        for (int sleeps = 0;;) {
            QVL_TBUF_GetSpace(c->tbuf, &space);
            if (space >= kLoopChunk) break;
            usleep(1000);
            if (++sleeps % kSleepsPerReport == 0) {
                printf("T buffer overrun:%zu %" PRIu64 " %d\n", space, c->remaining, c->chunks);
            }
        }
        void* address = nullptr;
        uint32_t ignored = 0;
        QVL_TBUF_GetWrPtr(c->tbuf, &ignored, &address);
        size_t length = c->remaining < kLoopChunk ? size_t(c->remaining) : kLoopChunk;
        const int result = capturer_input(c, address, &length);
        // Publishes just the bytes that arrived, after they are in place. This comes before the
        // result check, so the tail of a file that ends early still reaches the consumers.
        QVL_TBUF_UpdateWrOffset(c->tbuf, length);
        c->remaining -= length;
        ++c->chunks;
        if (result != 0) break;
    }
    printf("Exit capture thread:%" PRIu64 ",%d\n", c->remaining, c->chunks);
    // Set after the last UpdateWrOffset; set earlier, a writer could take a fullness as final
    // while bytes were still to come.
    c->done = true;
}

// Forwards whole chunks while it can and a smaller piece near the end. With a total of 100000, two
// chunks leave 1696 bytes, which are taken as they come. If the capture stops with 60000 bytes in
// the ring and more still expected, the writer takes 49152, then 10848, and then fails on the
// empty ring, provided the flat buffer accepts both pieces whole.
void thread_write_dsp(WriterContext* w) {
    int sleeps = 0;
    while (w->remaining > 0) {
        // Whether the capture has ended is read before the fullness: once it has, the fullness
        // holds everything this consumer will ever get.
        const bool captureEnded = w->capture->done;
        size_t fullness = 0;
        QVL_TBUF_GetFullness(w->tbuf, w->consumer, &fullness);
        size_t take = 0;
        if (fullness >= kLoopChunk) {
            take = kLoopChunk;
        } else if (fullness > 0 && (w->remaining < kLoopChunk || captureEnded)) {
            if (w->remaining < kLoopChunk) printf("Write thread reach EOF:%zu\n", fullness);
            take = fullness;
        } else if (captureEnded) {
            VK_FAIL_ARGS("%s: the capture ended, %" PRIu64 " bytes will not come", w->name, w->remaining);
            w->status = -1;
            break;
        } else {
            // Nothing to take yet, or less than a chunk while more is to come: an underrun.
            usleep(1000);
            if (++sleeps % kSleepsPerReport == 0) {
                printf("T buffer underrun %s :%zu %" PRIu64 " %d\n", w->name, fullness, w->remaining, w->chunks);
            }
            continue;
        }
        void* address = nullptr;
        uint32_t ignored = 0;
        QVL_TBUF_GetRdPtr(w->tbuf, w->consumer, &ignored, &address);
        const int written = QVL_FLATBUF_Write(w->flat, address, uint32_t(take), -1);
        if (written < 0) {
            w->status = -1;
            break;
        }
        // Moves on after the copy, since this hands the space back to the capture, and by the
        // accepted amount, so that the rest of a partial write is offered again.
        QVL_TBUF_UpdateRdOffset(w->tbuf, w->consumer, size_t(written));
        w->remaining -= uint64_t(written);
        if (written > 0) ++w->chunks;
    }
    // A writer that stops early lets go of its place in the ring, so the capture does not wait for it.
    if (w->remaining > 0) QVL_TBUF_RemoveConsumer(w->tbuf, w->consumer);
    printf("Exit write thread %s:%d\n", w->name, w->chunks);
}

void thread_read_dsp(ReaderContext* r) {
    r->status = receive_to_file(r->flat, r->out, &r->remaining, kReadWaitMs, r->name);
    printf("Exit read thread:%s\n", r->name);
}

void thread_loopback(LoopbackContext* l) {
    uint8_t request[24] = {};
    const int32_t total = int32_t(l->total);
    // The byte count sits at offset 16 and the other bytes stay zero. The narrowing loses nothing,
    // because hifi4_tbuf_test refuses totals above INT32_MAX.
    memcpy(request + 16, &total, sizeof total);
    xAIPC(l->handle, kMsgLoopback, request, sizeof request);
}

namespace {

// Everything the loopback holds; each member is released only when it was obtained.
struct TbufRun {
    CaptureContext capture;
    FILE* out[2] = {nullptr, nullptr};
    QVL_FLATBUF_HANDLE toDsp[2] = {nullptr, nullptr};
    QVL_FLATBUF_HANDLE fromDsp[2] = {nullptr, nullptr};
    int handle[2] = {-1, -1};

    // Runs on the early returns of hifi4_tbuf_test as well. Once threads exist it has to wait for
    // the joins, since they use these handles and files.
    ~TbufRun() {
        for (int i = 0; i < 2; ++i) {
            if (toDsp[i] != nullptr) QVL_FLATBUF_Destroy(toDsp[i]);
            if (fromDsp[i] != nullptr) QVL_FLATBUF_Destroy(fromDsp[i]);
            if (handle[i] >= 0) xAudio_Ipc_Deinit(handle[i]);
        }
        if (capture.source.file != nullptr) fclose(capture.source.file);
        if (capture.source.pcm != nullptr) pcm_close(capture.source.pcm);
        for (FILE* file : out) {
            if (file != nullptr) fclose(file);
        }
        if (capture.tbuf != nullptr) QVL_TBUF_Destroy(capture.tbuf);
    }
};

// Sets remaining, which becomes the total for all threads: the file's size, or seconds times the
// stream's byte rate. An unknown mode leaves it 0, so the thread loops end at once.
bool openSource(int n, char** args, TbufRun* run) {
    CaptureContext& c = run->capture;
    if (strcmp(args[0], "file") == 0) {
        c.source.kind = kCaptureFile;
        c.source.file = fopen(args[1], "rb");
        if (c.source.file == nullptr) {
            printf("Failed to open files:%s\n", args[1]);
            return false;
        }
        return file_size(c.source.file, &c.remaining);
    }
    if (strcmp(args[0], "pcm") == 0) {
        c.source.kind = kCapturePcm;
        print_capture_config();
        c.source.pcm = open_capture_stream();
        if (c.source.pcm == nullptr) return false;
        // One second is 3072000 bytes, so 699 seconds still fit the 32-bit limit checked by the
        // caller and 700 do not.
        c.remaining = uint64_t(strtoull(args[1], nullptr, 10)) * kCaptureBytesPerSecond;
        return true;
    }
    return true;  // any other mode moves nothing
}

}  // namespace

int hifi4_tbuf_test(int n, char** args) {
    if (n != 4) {
        printf("Invalid parameter:%d\n", n);
        return -1;
    }
    TbufRun run;
    if (!openSource(n, args, &run)) return 0;
    // The loop request carries the byte count in 32 bits.
    if (run.capture.remaining > uint64_t(INT32_MAX)) {
        VK_FAIL_ARGS("%" PRIu64 " bytes do not fit one loopback request", run.capture.remaining);
        return 0;
    }
    run.out[0] = fopen(args[2], "wb");
    run.out[1] = fopen(args[3], "wb");
    if (run.out[0] == nullptr || run.out[1] == nullptr) {
        printf("Failed to open files:%s or %s\n", args[2], args[3]);
        return 0;
    }
    run.capture.tbuf = QVL_TBUF_Create(kRingBytes);
    if (run.capture.tbuf == nullptr) {
        puts("Failed create T buf");
        return 0;
    }
    for (int dsp = 0; dsp < 2; ++dsp) {
        const QVL_FLATBUF_CONFIG config{dsp, kIoBufCapacity};
        run.toDsp[dsp] = QVL_FLATBUF_Create("IOBUF_ARM2DSP", QVL_FLATBUF_ARM_WRITE, &config);
        run.fromDsp[dsp] = QVL_FLATBUF_Create("IOBUF_DSP2ARM", QVL_FLATBUF_ARM_READ, &config);
        if (run.toDsp[dsp] == nullptr || run.fromDsp[dsp] == nullptr) {
            VK_FAIL("QVL_FLATBUF_Create failed");
            return 0;
        }
    }
    // The numbers 1 and 2 must match the consumer fields of the writers below.
    QVL_TBUF_AddConsumer(run.capture.tbuf, 1);
    QVL_TBUF_AddConsumer(run.capture.tbuf, 2);
    run.handle[0] = xAudio_Ipc_Init(HIFI_ID_A);
    run.handle[1] = xAudio_Ipc_Init(HIFI_ID_B);
    if (run.handle[0] == -1 || run.handle[1] == -1) {
        printf("Failed to init IPC handle:%d %d\n", run.handle[0], run.handle[1]);
        return 0;
    }

    // Copied before the capture thread starts, because that thread counts remaining down.
    const uint64_t total = run.capture.remaining;
    WriterContext writerA{run.capture.tbuf, 1, total, 0, run.toDsp[0], "WriterA", &run.capture, 0};
    WriterContext writerB{run.capture.tbuf, 2, total, 0, run.toDsp[1], "WriterB", &run.capture, 0};
    ReaderContext readerA{run.out[0], total, run.fromDsp[0], "ReaderA", 0};
    ReaderContext readerB{run.out[1], total, run.fromDsp[1], "ReaderB", 0};
    LoopbackContext loopA{total, run.handle[0], "LoopbackA"};
    LoopbackContext loopB{total, run.handle[1], "LoopbackB"};
    std::thread capture(thread_capture_pcm, &run.capture);
    std::thread writeA(thread_write_dsp, &writerA);
    std::thread writeB(thread_write_dsp, &writerB);
    std::thread readB(thread_read_dsp, &readerB);
    std::thread readA(thread_read_dsp, &readerA);
    std::thread loopbackA(thread_loopback, &loopA);
    std::thread loopbackB(thread_loopback, &loopB);
    capture.join();
    writeA.join();
    writeB.join();
    readA.join();
    readB.join();
    loopbackA.join();
    loopbackB.join();
    QVL_TBUF_RemoveConsumer(run.capture.tbuf, 1);
    QVL_TBUF_RemoveConsumer(run.capture.tbuf, 2);
    return 0;
}
