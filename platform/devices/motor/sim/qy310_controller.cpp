// The simulated QY310 motor controller.
#include <tvhost/devices/sim/qy310_controller.h>

#include "le.h"

namespace tvhost::devices::sim {
namespace {

// Turns each write to the command register into a Frame and builds the replies from the stored
// frames. The base's write() and read() call onWrite() and onRead() with mMutex held, so these
// take no lock, while the frame and counter accessors do. The acknowledgement describes the newest
// frame only, so a driver has to read it before it sends the next. Registers not handled here, the
// version record among them, go to the base's register map.
constexpr uint8_t kVersion = 0x10, kCommand = 0x20, kAck = 0x21, kStatus = 0x30;
constexpr uint8_t kHead = 0x55;
constexpr uint8_t kPackageInfo = 2, kPackage = 3;

// 55 00 00, the bytes, their CRC-32.
std::vector<uint8_t> record(const std::vector<uint8_t>& body) {
    // A body of the single byte 01 gives 8 bytes: 55 00 00 01 and the CRC, low byte first. The CRC
    // covers the body alone.
    std::vector<uint8_t> out(3 + body.size() + 4, 0);
    out[0] = kHead;
    for (size_t i = 0; i < body.size(); ++i) out[3 + i] = body[i];
    uint32_t value = crc(body.data(), body.size());
    for (size_t i = 0; i < 4; ++i) out[3 + body.size() + i] = uint8_t(value >> (8 * i));
    return out;
}

}  // namespace

// reset() calls this with mMutex held, so it must not lock.
void Qy310Controller::onReset() {
    mFrames.clear();
    mNakPackages = 0;
    mUpdateStatus = 1;
    mStatusPolls = 0;
    mInfoTotalSize = 0;
    mInfoTotalPackages = 0;
}

bool Qy310Controller::onWrite(uint8_t reg, const std::vector<uint8_t>& data) {
    if (reg != kCommand) return RegisterTarget::onWrite(reg, data);
    Frame frame;
    frame.size = data.size();
    // Eight bytes is a frame without payload: head, two length bytes, command, four CRC bytes.
    // Anything shorter or with another head is kept with command 0 and valid false.
    if (data.size() >= 8 && data[0] == kHead) {
        frame.lengthField = le16(data.data() + 1);
        frame.command = data[3];
        size_t payload = data.size() - 8;
        frame.payload.assign(data.begin() + 4, data.begin() + 4 + long(payload));
        // The length field counts command, payload and CRC: a 4-byte payload makes a 12-byte write
        // whose field must hold 9.
        frame.valid = frame.lengthField == payload + 5 && crcFollows(data.data() + 3, payload + 1);
    }
    frame.status = frame.valid ? 0 : 3;
    // An invalid package keeps status 3 and does not use up one of the requested refusals.
    if (frame.valid && frame.command == kPackage && mNakPackages > 0) {
        --mNakPackages;
        frame.status = 1;
    }
    if (frame.valid && frame.command == kPackageInfo && frame.payload.size() == 4) {
        mInfoTotalSize = le16(frame.payload.data());
        mInfoTotalPackages = le16(frame.payload.data() + 2);
    }
    mFrames.push_back(std::move(frame));
    // The bus write succeeds even for a bad frame; the driver learns of it from the status it
    // reads back.
    return true;
}

bool Qy310Controller::onRead(uint8_t reg, size_t length, std::vector<uint8_t>* bytes) {
    switch (reg) {
        case kAck:
            if (mFrames.empty()) {
                bytes->assign(length, 0);
            } else {
                *bytes = record({mFrames.back().command, mFrames.back().status});
            }
            return true;
        case kStatus:
            ++mStatusPolls;
            *bytes = record({mUpdateStatus});
            return true;
        default:
            return RegisterTarget::onRead(reg, length, bytes);
    }
}

void Qy310Controller::setVersion(uint16_t version) {
    // Low byte first, so 0x0102 is stored as 02 01. setRegister() locks mMutex itself; taking it
    // here as well would deadlock.
    setRegister(kVersion, record({uint8_t(version), uint8_t(version >> 8)}));
}

void Qy310Controller::nakPackages(int count) {
    std::lock_guard<std::mutex> lock(mMutex);
    mNakPackages = count;
}

void Qy310Controller::setUpdateStatus(uint8_t status) {
    std::lock_guard<std::mutex> lock(mMutex);
    mUpdateStatus = status;
}

std::vector<Qy310Controller::Frame> Qy310Controller::frames() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFrames;
}

std::vector<Qy310Controller::Frame> Qy310Controller::frames(uint8_t command) const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<Frame> matching;
    for (const Frame& frame : mFrames) {
        if (frame.command == command) matching.push_back(frame);
    }
    return matching;
}

int Qy310Controller::statusPolls() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mStatusPolls;
}

uint16_t Qy310Controller::infoTotalSize() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mInfoTotalSize;
}

uint16_t Qy310Controller::infoTotalPackages() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mInfoTotalPackages;
}

std::vector<uint8_t> Qy310Controller::image() const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> image;
    for (const Frame& frame : mFrames) {
        // A package refused with status 1 and then resent contributes its data once.
        if (frame.command == kPackage && frame.valid && frame.status == 0) {
            image.insert(image.end(), frame.payload.begin(), frame.payload.end());
        }
    }
    return image;
}

}  // namespace tvhost::devices::sim
