// The receiver of the DSP-input wake test's VoIP stream, run in the forked child: commands from
// "/data/voip_cmd_fifo", 640-byte chunks of 16 kHz audio from "/data/voip_data_fifo", appended to
// out_voip at 8 kHz.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t kVoipCommandData = 1;
constexpr int32_t kVoipCommandEnd = -1;
constexpr int kVoipShortReadsTolerated = 50;

struct VoipReceiver {
    int dataFd = -1;
    FILE* out = nullptr;
    void* resampler = nullptr;
    int16_t* in = nullptr;    // 320 samples
    int16_t* half = nullptr;  // 160 samples
    int shortReads = 0;       // in a row
};

// Acts on one command; false when the receiver ends.
bool voip_receiver_step(VoipReceiver* receiver, int32_t command);

// The whole receiver; 0, or -1 when it could not start.
int qvl_wake_engine_voip_data_receiver(const char* outVoip);
