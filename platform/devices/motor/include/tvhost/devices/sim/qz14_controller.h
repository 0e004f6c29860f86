// The QZ14 motor controller (I2C address 0x28) as a register map: position in 0x21, rise time in
// 0x22, motor commands written to 0x23, version text in 0x16, and its firmware update registers
// 0xE0..0xE7, whose frames it checks (fields and CRC-32) and acknowledges with 'P'.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <tvhost/devices/sim/simulated_devices.h>

namespace tvhost::devices::sim {

class Qz14Controller : public RegisterTarget {
public:
    static constexpr uint16_t kAddress = 0x28;
    static constexpr uint8_t kAck = 'P';

    struct Package {
        uint16_t sizeField = 0;    // first field: data length + 6
        uint16_t dataLength = 0;   // second field
        uint32_t number = 0;
        std::vector<uint8_t> data;
        size_t frameSize = 0;      // bytes written after the register
        bool valid = false;        // fields and CRC agree
    };

    Qz14Controller() { onReset(); }

    // The request is acknowledged from the `reads`-th read of 0xE1 after it (1: the first);
    // 0: never.
    void ackRequestAfter(int reads);
    // Package `number` is never acknowledged.
    void refusePackage(uint32_t number);
    void refuseFinish();

    int requests() const;             // valid request frames
    int requestPolls() const;         // reads of 0xE1
    bool infoValid() const;
    uint32_t infoTotalSize() const;
    uint32_t infoTotalPackages() const;
    std::vector<Package> packages() const;  // every package frame, in order
    int finishes() const;                   // valid finish frames
    int crcErrors() const;
    // Data of the acknowledged packages in package order.
    std::vector<uint8_t> image() const;

protected:
    bool onWrite(uint8_t reg, const std::vector<uint8_t>& data) override;
    bool onRead(uint8_t reg, size_t length, std::vector<uint8_t>* bytes) override;
    void onReset() override;

private:
    bool acknowledged(const Package& package) const;

    int mAckRequestAfter = 1;
    std::set<uint32_t> mRefusedPackages;
    bool mRefuseFinish = false;

    int mRequests = 0;
    int mPollsSinceRequest = 0;
    int mRequestPolls = 0;
    bool mInfoValid = false;
    uint32_t mInfoTotalSize = 0;
    uint32_t mInfoTotalPackages = 0;
    std::vector<Package> mPackages;
    bool mFinishValid = false;
    int mFinishes = 0;
    int mCrcErrors = 0;
};

}  // namespace tvhost::devices::sim
