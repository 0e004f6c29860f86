// A stream of the DSP's PCM service, its configuration and the shared block its audio passes
// through, released in the right order whatever was obtained. The failure lines name the caller.
#pragma once

#include <cstdint>

#include <vokarpc/pcm_client.h>
#include <vokarpc/qvl_mem.h>

constexpr unsigned int kPcmCard = 0;
// Format codes of the command line's format index 0, 1 and 2.
constexpr uint32_t kFormatOfIndex[3] = {PCM_CLIENT_FORMAT_S32_LE, PCM_CLIENT_FORMAT_S16_LE, PCM_CLIENT_FORMAT_S24_3LE};

struct ClientStream {
    pcm_client_config* config = nullptr;  // in memory of its own, as the service's callers keep it
    pcm_client* stream = nullptr;
    QVL_MEM_HANDLE block = nullptr;
    void* address = nullptr;  // the block's, in this process

    ClientStream() = default;
    ClientStream(const ClientStream&) = delete;
    ClientStream& operator=(const ClientStream&) = delete;
    ~ClientStream();

    // Each false with the failure line "<caller>, <line>, ... failed".
    bool configure(const pcm_client_config& values, const char* caller, int line);
    bool open(unsigned int device, unsigned int flags, const char* caller, int line);
    bool allocateBlock(uint32_t frames, const char* caller, int line);

    uint32_t dspAddress() const { return QVL_MEM_GetPhyAddr(block); }
};
