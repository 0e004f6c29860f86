// The streaming service's event sink: what the camera link, the keep-alive timer and the USB
// detector report to it.
#pragma once

#include <cstdint>

namespace android::zstreaming {

class IZStreamingClient {
public:
    virtual ~IZStreamingClient() = default;
    // The camera was found and its network is up.
    virtual void processCameraAdd() = 0;
    // The camera was unplugged.
    virtual void processCameraRemove() = 0;
    // Time for a keep-alive.
    virtual int checkAlive() = 0;
    // The reply text of a command.
    virtual int processResult(uint8_t* text, int len) = 0;
    // A block of AI data as JSON text.
    virtual int processAiJson(uint8_t* data, int len) = 0;
    // A block of AI data as a protobuf message.
    virtual int processAiProtobuf(uint8_t* data, int len) = 0;
    // A picture frame: the message's block count, the block's param, its body.
    virtual int processFrame(int count, int param, uint8_t* data, int len) = 0;
    // Number of registered listeners.
    virtual int getCallbackSize() = 0;
};

}  // namespace android::zstreaming
