// Simulated device nodes behind the DeviceCalls seam: I2C buses with targets on their addresses,
// and plain ioctl devices. A path that has no node fails to open, as a missing device does.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <tvhost/devices/device_calls.h>

namespace tvhost::devices::sim {

// A node that answers ioctl requests: the result, or -1 with errno set.
class IoctlDevice {
public:
    virtual ~IoctlDevice() = default;
    virtual int ioctl(unsigned long request, void* arg) = 0;
};

// A device on an I2C bus. A false result is a NAK: the transfer stops there and fails.
class I2cTarget {
public:
    virtual ~I2cTarget() = default;
    virtual bool write(const std::vector<uint8_t>& bytes) = 0;
    virtual bool read(size_t length, std::vector<uint8_t>* bytes) = 0;
};

// One message of a combined transfer as the bus saw it: what was written, or what was read back.
struct I2cMessage {
    uint16_t address = 0;
    uint16_t flags = 0;
    bool read = false;
    size_t length = 0;
    std::vector<uint8_t> bytes;
};

struct I2cTransfer {
    std::vector<I2cMessage> messages;
    int result = 0;  // the ioctl's result: the message count, or -1
};

// An I2C adapter node ("/dev/i2c-N") taking I2C_RDWR requests. Transfers run one at a time, as
// the kernel's adapter lock runs them, and each one is recorded.
class SimulatedI2cBus : public IoctlDevice {
public:
    void attach(uint16_t address, I2cTarget* target);
    int ioctl(unsigned long request, void* arg) override;

    std::vector<I2cTransfer> transfers() const;
    // Messages of every transfer, in order.
    std::vector<I2cMessage> messages() const;
    void clear();

private:
    mutable std::mutex mMutex;
    std::map<uint16_t, I2cTarget*> mTargets;
    std::vector<I2cTransfer> mTransfers;
};

class SimulatedDevices : public DeviceCalls {
public:
    // The bus at `path`, made on first use.
    SimulatedI2cBus& bus(const std::string& path);
    void addDevice(const std::string& path, IoctlDevice* device);
    void removeDevice(const std::string& path);

    int open(const char* path, int flags) override;
    int ioctl(int fd, unsigned long request, void* arg) override;
    int close(int fd) override;

    // Descriptors opened and not closed yet.
    int openDescriptors() const;
    // Every path opened, in order, missing ones included.
    std::vector<std::string> opened() const;

private:
    mutable std::mutex mMutex;
    std::map<std::string, std::unique_ptr<SimulatedI2cBus>> mBuses;
    std::map<std::string, IoctlDevice*> mDevices;
    std::map<int, IoctlDevice*> mDescriptors;
    std::vector<std::string> mOpened;
    int mNextDescriptor = 1000;
};

// A target with a register map: a write of [register, data...] stores the data, a write of
// [register] followed by a read gives the register's bytes (zero-padded to the read's length).
// Reads and writes of one register can be made to NAK, and a register can answer a sequence of
// values in turn.
class RegisterTarget : public I2cTarget {
public:
    bool write(const std::vector<uint8_t>& bytes) override;
    bool read(size_t length, std::vector<uint8_t>* bytes) override;

    void setRegister(uint8_t reg, std::vector<uint8_t> bytes);
    // Each read of `reg` gives the next of `values`, starting over after the last.
    void setRegisterSequence(uint8_t reg, std::vector<std::vector<uint8_t>> values);
    // The next `count` writes to (reads from) `reg` NAK; a negative count: every one from now.
    void nakWrites(uint8_t reg, int count = -1);
    void nakReads(uint8_t reg, int count = -1);
    // Data written to `reg`, one element per write.
    std::vector<std::vector<uint8_t>> writes(uint8_t reg) const;
    void reset();

protected:
    // Under mMutex. The defaults keep and give back the register map.
    virtual bool onWrite(uint8_t reg, const std::vector<uint8_t>& data);
    virtual bool onRead(uint8_t reg, size_t length, std::vector<uint8_t>* bytes);
    virtual void onReset() {}

    mutable std::mutex mMutex;

private:
    static bool takeNak(std::map<uint8_t, int>& naks, uint8_t reg);

    uint8_t mPointer = 0;
    std::map<uint8_t, std::vector<std::vector<uint8_t>>> mRegisters;
    std::map<uint8_t, size_t> mNextValue;
    std::map<uint8_t, int> mWriteNaks;
    std::map<uint8_t, int> mReadNaks;
    std::map<uint8_t, std::vector<std::vector<uint8_t>>> mWrites;
};

}  // namespace tvhost::devices::sim
