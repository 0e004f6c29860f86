// The simulated CEC device: what its driver does with a write.
#include <tvhost/oscalls/sim/cec_device.h>

#include <errno.h>

namespace tvhost::os::sim {

std::vector<std::vector<uint8_t>> CecDevice::messages() const {
    std::vector<std::vector<uint8_t>> sent;
    for (const Call& call : calls(Call::Write)) {
        if (call.result > 0) sent.push_back(call.bytes);
    }
    return sent;
}

ssize_t CecDevice::onWrite(const std::vector<uint8_t>& bytes, int* error) {
    // A CEC frame holds a header block and at most 15 data blocks.
    if (bytes.empty() || bytes.size() > kMaxMessage) {
        *error = EINVAL;
        return -1;
    }
    return static_cast<ssize_t>(bytes.size());
}

std::string CecDevice::describeState() const {
    std::string text;
    for (const Call& call : callsLocked()) {
        if (call.kind == Call::Write && call.result > 0) text += "sent " + hex(call.bytes) + "\n";
    }
    return text;
}

}  // namespace tvhost::os::sim
