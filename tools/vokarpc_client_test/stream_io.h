// Pieces shared by the flows that move audio through flat buffers: the capture source (a file or
// the tinyalsa stream of card 0, device 8), the reading end that writes a file, and file sizes.
#pragma once

#include <cstdint>
#include <cstdio>

#include <vokarpc/aprofiler.h>
#include <vokarpc/qvl_flatbuf.h>

struct pcm;

constexpr uint32_t kLoopChunk = 0xC000;
constexpr uint32_t kIoBufCapacity = 0x18000;
// 16 channels of 32-bit samples at 48 kHz.
constexpr uint64_t kCaptureBytesPerSecond = 3072000;

enum CaptureKind { kCaptureNone = 0, kCaptureFile = 1, kCapturePcm = 2 };

struct CaptureSource {
    int kind = kCaptureNone;
    FILE* file = nullptr;
    struct pcm* pcm = nullptr;
};

// Fills `length` bytes from the source. The file's end gives -1 with `length` cut to what was
// read; a stream error gives the error with `length` 0.
int capture_source_read(CaptureSource* source, void* buffer, size_t* length);

// Prints the stream's configuration line.
void print_capture_config();
// The tinyalsa capture stream of card 0, device 8 (16 channels, 48000 Hz, 128-frame periods, 4 of
// them, 32-bit); null, with the failure line printed, when it is not ready.
struct pcm* open_capture_stream();

// Size of an open file, its position left at the start; false with a failure line.
bool file_size(FILE* file, uint64_t* bytes);

// Reads up to a chunk at a time from the flat buffer with `waitMs` and writes it to `out` until
// `remaining` reaches 0. Each of the first `stampCount` reads records a time stamp into `stamps`.
// Gives up, with a line, after kMaxFailedReads failed reads in a row: 0 or -1.
int receive_to_file(QVL_FLATBUF_HANDLE flat, FILE* out, uint64_t* remaining, int waitMs, const char* name,
                    aprofiler_timestamp* stamps = nullptr, int stampCount = 0);
