// The simulated HDMI-CEC device node "/dev/cec": requests of type 0x43 (write requests by value,
// read requests by pointer, answered from the script), each write one message of 1 to 16 bytes,
// received messages queued from any thread and read one per read.
#pragma once

#include <cstdint>
#include <vector>

#include <tvhost/oscalls/sim/simulated_node.h>

namespace tvhost::os::sim {

class CecDevice : public SimulatedNode {
public:
    static constexpr const char* kPath = "/dev/cec";
    static constexpr size_t kMaxMessage = 16;

    // A message from the bus, for every open descriptor; false when none is open.
    bool queueMessage(const std::vector<uint8_t>& message) { return queueInput(message); }
    // The messages sent, in order (writes the device took).
    std::vector<std::vector<uint8_t>> messages() const;

protected:
    ssize_t onWrite(const std::vector<uint8_t>& bytes, int* error) override;
    std::string describeState() const override;
};

}  // namespace tvhost::os::sim
