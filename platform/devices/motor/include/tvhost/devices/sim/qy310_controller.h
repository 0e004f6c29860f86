// The QY310 motor controller (I2C address 0x42): version record in 0x10, framed commands written
// to 0x20 (checked: head 0x55, length field, CRC-32 of command and payload), acknowledgements read
// from 0x21 and the update status from 0x30, each with its CRC-32.
#pragma once

#include <cstdint>
#include <vector>

#include <tvhost/devices/sim/simulated_devices.h>

namespace tvhost::devices::sim {

class Qy310Controller : public RegisterTarget {
public:
    static constexpr uint16_t kAddress = 0x42;

    struct Frame {
        uint8_t command = 0;
        uint16_t lengthField = 0;
        std::vector<uint8_t> payload;
        size_t size = 0;      // bytes written after the register
        bool valid = false;   // head, length and CRC agree
        uint8_t status = 0;   // status of its acknowledgement
    };

    Qy310Controller() { onReset(); }

    // The version record answers v (with a correct CRC).
    void setVersion(uint16_t version);
    // The next `count` package frames are answered with status 1.
    void nakPackages(int count);
    // What each read of the update status reports.
    void setUpdateStatus(uint8_t status);

    std::vector<Frame> frames() const;
    std::vector<Frame> frames(uint8_t command) const;
    int statusPolls() const;
    uint16_t infoTotalSize() const;
    uint16_t infoTotalPackages() const;
    // Payloads of the accepted package frames, in order.
    std::vector<uint8_t> image() const;

protected:
    bool onWrite(uint8_t reg, const std::vector<uint8_t>& data) override;
    bool onRead(uint8_t reg, size_t length, std::vector<uint8_t>* bytes) override;
    void onReset() override;

private:
    std::vector<Frame> mFrames;
    int mNakPackages = 0;
    uint8_t mUpdateStatus = 1;
    int mStatusPolls = 0;
    uint16_t mInfoTotalSize = 0;
    uint16_t mInfoTotalPackages = 0;
};

}  // namespace tvhost::devices::sim
