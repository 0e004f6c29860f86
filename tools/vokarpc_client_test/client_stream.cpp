// PCM service streams of the playback and capture flows.
#include "client_stream.h"

#include <cstdio>
#include <cstdlib>

// Obtains a PCM stream in three steps that build on one another: configure copies the values, open
// passes that copy on, and allocateBlock sizes the block through the open stream. The destructor
// gives back block, stream and configuration in the reverse order, passing over a block or stream
// that was not obtained.
ClientStream::~ClientStream() {
    if (block != nullptr) QVL_MEM_Free(block);
    if (stream != nullptr) pcm_client_close(stream);
    free(config);
}

bool ClientStream::configure(const pcm_client_config& values, const char* caller, int line) {
    config = static_cast<pcm_client_config*>(malloc(sizeof(pcm_client_config)));
    if (config == nullptr) {
        printf("%s, %d, malloc failed\n", caller, line);
        return false;
    }
    *config = values;
    return true;
}

bool ClientStream::open(unsigned int device, unsigned int flags, const char* caller, int line) {
    stream = pcm_client_open(kPcmCard, device, flags, config);
    if (stream == nullptr) {
        printf("%s, %d, pcm_client_open failed\n", caller, line);
        return false;
    }
    return true;
}

bool ClientStream::allocateBlock(uint32_t frames, const char* caller, int line) {
    // Needs a successful open first, since the stream converts the frames to bytes.
    block = QVL_MEM_Allocate(pcm_client_frame_to_bytes(stream, frames));
    address = QVL_MEM_GetVirtAddr(block);
    if (address == nullptr) {
        printf("%s, %d, QVL_MEM_GetVirtAddr failed\n", caller, line);
        return false;
    }
    return true;
}
