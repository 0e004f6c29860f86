// Settings of the camera link: where the camera answers, how long a connect may take, how the
// read loop retries, and how much a camera message may make the reader hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace android::zstreaming {

struct LinkSettings {
    // The camera's fixed endpoint; the host run maps it (tvhost::mapInetEndpoint).
    const char* cameraAddress = "192.168.111.10";
    int cameraPort = 10001;
    // An absent camera must not hold a binder thread for the kernel's connect retries.
    int connectTimeoutMs = 3000;
    int reconnectPauseMs = 100;
    // The read loop gives up at the failure after this many.
    int reconnectFailuresAllowed = 10;
    int uninitWaitMs = 5000;
    // Above these a message is refused and the connection ended: nothing is allocated for it.
    uint32_t maxBodyLength = 8u * 1024 * 1024;
    uint32_t maxReplyLength = 64u * 1024;
};

// Camera message layout.
inline constexpr size_t LEN_AI_HEAD = 24;
inline constexpr size_t kBlockHeadLength = 12;
inline constexpr size_t kBodyReadChunk = 1024;

// Command frames: magic, big-endian text length, the JSON text.
inline constexpr uint8_t kFrameMagic[4] = {0xFF, 0x00, 0xAB, 0xBC};
inline constexpr size_t kFrameHeadLength = 8;

}  // namespace android::zstreaming
