// The VoIP receiver of the DSP-input wake test.
#include "voip_receiver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <tvhost/runtime.h>
#include <vokarpc/qvl_resampler.h>

#include "conventions.h"

namespace {

// Halves the rate of a 16-bit mono stream and appends the result to a file, driven by commands
// from a pipe. The outer function opens everything, then blocks on the command pipe and hands each
// command to the step function, which reads one chunk of audio per data command. The step's return
// value alone decides whether the loop goes on, and the cleanup at the end serves both the failed
// start and the normal end.
constexpr uint32_t kChunkBytes = 640;
constexpr int kChunkSamples = 320;
// 160 samples at 8 kHz last 20 ms, as do the 320 samples read at 16 kHz.
constexpr int kHalfSamples = 160;

}  // namespace

bool voip_receiver_step(VoipReceiver* r, int32_t command) {
    if (command == kVoipCommandData) {
        const ssize_t got = read(r->dataFd, r->in, kChunkBytes);
        if (got == ssize_t(kChunkBytes)) {
            QVL_SRCS16LE_Exec(r->resampler, r->half, kHalfSamples, r->in, kChunkSamples);
            fwrite(r->half, 1, kHalfSamples * 2, r->out);
            // The count covers short reads in a row, so one whole chunk clears it.
            r->shortReads = 0;
            return true;
        }
        // The chunk is dropped; a stream that keeps coming short has broken down.
        if (++r->shortReads > kVoipShortReadsTolerated) {
            // Reached at the 51st short read in a row, as 50 are tolerated.
            puts("Too much data fifo read error, exit voip receiver process");
            return false;
        }
        return true;
    }
    if (command == kVoipCommandEnd) {
        puts("Exit voip receiver process");
    } else {
        puts("Invalid voip command, exit voip receiver process");
    }
    return false;
}

int qvl_wake_engine_voip_data_receiver(const char* outVoip) {
    VoipReceiver r;
    int commandFd = -1;
    int result = -1;
    // With O_NONBLOCK the open does not wait for a writer, and a read on an empty pipe returns at
    // once and counts as short.
    r.dataFd = open(tvhost::mapPath("/data/voip_data_fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (r.dataFd < 0) {
        puts("Voip data fifo open failed in receiver side");
    } else if ((commandFd = open(tvhost::mapPath("/data/voip_cmd_fifo").c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
        puts("Voip command fifo open failed in receiver side");
    } else if ((r.out = fopen(outVoip, "ab")) == nullptr) {
        puts("Voip dump file open failed in receiver side");
    } else if ((r.resampler = QVL_SRCS16LE_Init(16000, 8000, 1)) == nullptr) {
        VK_FAIL("QVL_SRCS16LE_Init failed");
    } else if ((r.in = static_cast<int16_t*>(malloc(kChunkBytes))) == nullptr ||
               (r.half = static_cast<int16_t*>(malloc(kHalfSamples * 2))) == nullptr) {
        VK_FAIL("malloc failed");
    } else {
        // From here the result stays 0, however the loop ends.
        result = 0;
        for (;;) {
            int32_t command = 0;
            // This read waits for the next command; it also ends the loop when all writers have
            // closed the pipe.
            if (read(commandFd, &command, sizeof command) != ssize_t(sizeof command)) {
                VK_FAIL("read file failed");
                break;
            }
            if (!voip_receiver_step(&r, command)) break;
        }
    }
    free(r.in);
    free(r.half);
    if (r.resampler != nullptr) QVL_SRCS16LE_DeInit(r.resampler);
    if (r.out != nullptr) fclose(r.out);
    if (commandFd >= 0) close(commandFd);
    if (r.dataFd >= 0) close(r.dataFd);
    return result;
}
