// Simulated device nodes: descriptor table, I2C adapters and register-map targets.
#include <tvhost/devices/sim/simulated_devices.h>

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cerrno>
#include <cstring>

namespace tvhost::devices::sim {
namespace {

// Limits of the kernel's I2C_RDWR.
constexpr uint32_t kMaxMessages = 42;
// In bytes and per message; exactly 8192 still passes.
constexpr uint16_t kMaxMessageLength = 8192;

}  // namespace

// The bus does not own the target, which has to outlive its use here. Attaching to an occupied
// address replaces the earlier target.
void SimulatedI2cBus::attach(uint16_t address, I2cTarget* target) {
    std::lock_guard<std::mutex> lock(mMutex);
    mTargets[address] = target;
}

int SimulatedI2cBus::ioctl(unsigned long request, void* arg) {
    if (request != I2C_RDWR) {
        errno = ENOTTY;
        return -1;
    }
    auto* data = static_cast<i2c_rdwr_ioctl_data*>(arg);
    // Requests refused up to this point leave no entry in the record.
    if (data == nullptr || data->msgs == nullptr || data->nmsgs == 0 || data->nmsgs > kMaxMessages) {
        errno = EINVAL;
        return -1;
    }
    // Held across the calls into the targets, so a target must not call back into this bus.
    std::lock_guard<std::mutex> lock(mMutex);
    I2cTransfer transfer;
    // Success reports the number of messages: 2 for a register write followed by its read.
    int result = int(data->nmsgs);
    for (uint32_t i = 0; i < data->nmsgs; ++i) {
        const i2c_msg& msg = data->msgs[i];
        I2cMessage seen;
        seen.address = msg.addr;
        seen.flags = msg.flags;
        seen.read = (msg.flags & I2C_M_RD) != 0;
        seen.length = msg.len;
        // Stops before this message is recorded; earlier messages have already reached their
        // targets and stay in the transfer.
        if (msg.len > kMaxMessageLength || (msg.len > 0 && msg.buf == nullptr)) {
            errno = EINVAL;
            result = -1;
            break;
        }
        auto target = mTargets.find(msg.addr);
        bool acked = target != mTargets.end();
        if (acked && seen.read) {
            std::vector<uint8_t> bytes;
            acked = target->second->read(msg.len, &bytes);
            if (acked) {
                // The copy below takes msg.len bytes, so a shorter reply must be padded first and
                // a longer one cut.
                bytes.resize(msg.len);
                std::memcpy(msg.buf, bytes.data(), msg.len);
                seen.bytes = bytes;
            }
        } else if (acked) {
            seen.bytes.assign(msg.buf, msg.buf + msg.len);
            acked = target->second->write(seen.bytes);
        } else if (!seen.read) {
            seen.bytes.assign(msg.buf, msg.buf + msg.len);
        }
        transfer.messages.push_back(std::move(seen));
        if (!acked) {
            // ENXIO tells an empty address from a target that refused, which gives EREMOTEIO. The
            // refused message is already in the record; the ones after it do not run.
            errno = target == mTargets.end() ? ENXIO : EREMOTEIO;
            result = -1;
            break;
        }
    }
    transfer.result = result;
    mTransfers.push_back(std::move(transfer));
    return result;
}

std::vector<I2cTransfer> SimulatedI2cBus::transfers() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mTransfers;
}

std::vector<I2cMessage> SimulatedI2cBus::messages() const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<I2cMessage> all;
    for (const I2cTransfer& transfer : mTransfers) {
        all.insert(all.end(), transfer.messages.begin(), transfer.messages.end());
    }
    return all;
}

// Forgets the transfers; the targets stay attached.
void SimulatedI2cBus::clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mTransfers.clear();
}

SimulatedI2cBus& SimulatedDevices::bus(const std::string& path) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::unique_ptr<SimulatedI2cBus>& bus = mBuses[path];
    if (!bus) bus = std::make_unique<SimulatedI2cBus>();
    // Set on each call, so bus() brings back a path that removeDevice() took away, with the same
    // bus and its targets, since mBuses still owns it.
    mDevices[path] = bus.get();
    return *bus;
}

// The device is not owned, and it must outlive the descriptors opened on it as well as its entry
// here.
void SimulatedDevices::addDevice(const std::string& path, IoctlDevice* device) {
    std::lock_guard<std::mutex> lock(mMutex);
    mDevices[path] = device;
}

// Later opens fail, but a descriptor that is already open holds its own pointer and goes on
// working.
void SimulatedDevices::removeDevice(const std::string& path) {
    std::lock_guard<std::mutex> lock(mMutex);
    mDevices.erase(path);
}

int SimulatedDevices::open(const char* path, int flags) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Noted before the lookup so that failed opens are listed; a null path is listed as an empty
    // string.
    mOpened.push_back(path != nullptr ? path : "");
    auto device = path != nullptr ? mDevices.find(path) : mDevices.end();
    if (device == mDevices.end()) {
        errno = ENOENT;
        return -1;
    }
    // Numbers only go up, so a closed descriptor is not handed out again and its further use fails
    // with EBADF.
    int fd = mNextDescriptor++;
    mDescriptors[fd] = device->second;
    return fd;
}

int SimulatedDevices::ioctl(int fd, unsigned long request, void* arg) {
    IoctlDevice* device = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mDescriptors.find(fd);
        if (found == mDescriptors.end()) {
            errno = EBADF;
            return -1;
        }
        device = found->second;
    }
    // Called with the table unlocked, so a device that blocks does not hold up opens, closes or
    // requests on other nodes.
    return device->ioctl(request, arg);
}

int SimulatedDevices::close(int fd) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mDescriptors.erase(fd) == 0) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

int SimulatedDevices::openDescriptors() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return int(mDescriptors.size());
}

std::vector<std::string> SimulatedDevices::opened() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mOpened;
}

// Needs mMutex held. A count of 2 gives true twice and then false; a negative count is never used
// up.
bool RegisterTarget::takeNak(std::map<uint8_t, int>& naks, uint8_t reg) {
    auto found = naks.find(reg);
    if (found == naks.end() || found->second == 0) return false;
    if (found->second > 0) --found->second;
    return true;
}

bool RegisterTarget::write(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (bytes.empty()) return true;
    uint8_t reg = bytes[0];
    // A refused write changes nothing: the register pointer stays where it was and the data is not
    // recorded.
    if (takeNak(mWriteNaks, reg)) return false;
    mPointer = reg;
    // A lone register byte just selects the register for the next read.
    if (bytes.size() == 1) return true;
    std::vector<uint8_t> data(bytes.begin() + 1, bytes.end());
    // Recorded before onWrite(), so writes() also lists data that a derived controller handles
    // itself.
    mWrites[reg].push_back(data);
    return onWrite(reg, data);
}

bool RegisterTarget::read(size_t length, std::vector<uint8_t>* bytes) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (takeNak(mReadNaks, mPointer)) return false;
    bytes->clear();
    bool acked = onRead(mPointer, length, bytes);
    // Guarantees the requested length whatever onRead() produced. The pointer does not advance, so
    // a repeated read addresses the same register.
    bytes->resize(length);
    return acked;
}

bool RegisterTarget::onWrite(uint8_t reg, const std::vector<uint8_t>& data) {
    // Replaces a whole sequence set by a test with this one value.
    mRegisters[reg] = {data};
    mNextValue[reg] = 0;
    return true;
}

bool RegisterTarget::onRead(uint8_t reg, size_t length, std::vector<uint8_t>* bytes) {
    auto found = mRegisters.find(reg);
    // An unset register is still acknowledged; read() pads the empty result with zeros.
    if (found == mRegisters.end() || found->second.empty()) return true;
    // A sequence of A and B is read as A, B, A and so on.
    size_t& next = mNextValue[reg];
    *bytes = found->second[next % found->second.size()];
    next = (next + 1) % found->second.size();
    return true;
}

void RegisterTarget::setRegister(uint8_t reg, std::vector<uint8_t> bytes) {
    setRegisterSequence(reg, {std::move(bytes)});
}

void RegisterTarget::setRegisterSequence(uint8_t reg, std::vector<std::vector<uint8_t>> values) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRegisters[reg] = std::move(values);
    mNextValue[reg] = 0;
}

// Replaces any count still pending, so 0 ends the refusals.
void RegisterTarget::nakWrites(uint8_t reg, int count) {
    std::lock_guard<std::mutex> lock(mMutex);
    mWriteNaks[reg] = count;
}

void RegisterTarget::nakReads(uint8_t reg, int count) {
    std::lock_guard<std::mutex> lock(mMutex);
    mReadNaks[reg] = count;
}

std::vector<std::vector<uint8_t>> RegisterTarget::writes(uint8_t reg) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mWrites.find(reg);
    return found == mWrites.end() ? std::vector<std::vector<uint8_t>>{} : found->second;
}

void RegisterTarget::reset() {
    std::lock_guard<std::mutex> lock(mMutex);
    mPointer = 0;
    mRegisters.clear();
    mNextValue.clear();
    mWriteNaks.clear();
    mReadNaks.clear();
    mWrites.clear();
    // Last, with mMutex still held, so a derived controller clears its own state in the same step
    // and must not lock.
    onReset();
}

}  // namespace tvhost::devices::sim
