// The HAL trace section of one call: "HIDL::<interface>::<method>::<side>", side being "client",
// "server" or "passthrough". Begun when the HAL tag is enabled; the tag is read again at the end.
#pragma once

namespace vendor {
namespace quorvel {
namespace hardware {
namespace tvhalserver {
namespace V1_0 {

class TraceSection {
public:
    TraceSection(const char* interface, const char* method, const char* side);
    ~TraceSection() { end(); }
    TraceSection(const TraceSection&) = delete;
    TraceSection& operator=(const TraceSection&) = delete;

    // Ends the section once; later calls and the destructor do nothing.
    void end();

private:
    bool mEnded = false;
};

}  // namespace V1_0
}  // namespace tvhalserver
}  // namespace hardware
}  // namespace quorvel
}  // namespace vendor
