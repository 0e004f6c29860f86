// The simulated QZ14 motor controller.
#include <tvhost/devices/sim/qz14_controller.h>

#include "le.h"

namespace tvhost::devices::sim {
namespace {

// Plays the controller's side of a firmware update: request, info, package and finish frames go to
// the even registers, and each is answered from the odd register after it. onWrite() checks a
// frame and stores the outcome; onRead() derives the acknowledgement from that state, together
// with the failures a test has asked for. The stages do not depend on each other, so an info frame
// is judged alike with or without a request before it. Both run under the mMutex that the base's
// write() and read() hold, while the public methods here lock for themselves.
constexpr uint8_t kRequest = 0xE0, kRequestAck = 0xE1, kInfo = 0xE2, kInfoAck = 0xE3,
                  kPackage = 0xE4, kPackageAck = 0xE5, kFinish = 0xE6, kFinishAck = 0xE7;
constexpr uint8_t kCommand[] = {0x01, 0x00, 0x51};

// Checks the length and the three fixed bytes; the four CRC bytes are left to the caller.
bool isCommandFrame(const std::vector<uint8_t>& data) {
    return data.size() == 7 && data[0] == kCommand[0] && data[1] == kCommand[1] &&
           data[2] == kCommand[2];
}

}  // namespace

// Also drops the failures a test configured, so those have to be set again after reset().
void Qz14Controller::onReset() {
    mAckRequestAfter = 1;
    mRefusedPackages.clear();
    mRefuseFinish = false;
    mRequests = 0;
    mPollsSinceRequest = 0;
    mRequestPolls = 0;
    mInfoValid = false;
    mInfoTotalSize = 0;
    mInfoTotalPackages = 0;
    mPackages.clear();
    mFinishValid = false;
    mFinishes = 0;
    mCrcErrors = 0;
}

bool Qz14Controller::onWrite(uint8_t reg, const std::vector<uint8_t>& data) {
    switch (reg) {
        case kRequest:
        case kFinish: {
            // The length check in isCommandFrame() has to come first, as crcFollows() reads all 7
            // bytes.
            bool valid = isCommandFrame(data) && crcFollows(data.data(), 3);
            if (data.size() == 7 && !crcFollows(data.data(), 3)) ++mCrcErrors;
            if (reg == kRequest && valid) {
                ++mRequests;
                mPollsSinceRequest = 0;
            }
            if (reg == kFinish) {
                // A later invalid finish frame withdraws the acknowledgement, while mFinishes
                // keeps its total.
                mFinishValid = valid;
                if (valid) ++mFinishes;
            }
            return true;
        }
        case kInfo:
            // The 14 bytes are a size field, two 4-byte totals and the CRC. The size field counts
            // just the totals, hence 8. After an invalid frame the totals keep their last valid
            // values.
            mInfoValid = data.size() == 14 && le16(data.data()) == 8 && crcFollows(data.data(), 10);
            if (data.size() == 14 && !crcFollows(data.data(), 10)) ++mCrcErrors;
            if (mInfoValid) {
                mInfoTotalSize = le32(data.data() + 2);
                mInfoTotalPackages = le32(data.data() + 6);
            }
            return true;
        case kPackage: {
            Package package;
            package.frameSize = data.size();
            // Twelve bytes is the 8-byte header plus the CRC; a shorter frame is stored with its
            // size alone and stays invalid.
            if (data.size() >= 12) {
                package.sizeField = le16(data.data());
                package.dataLength = le16(data.data() + 2);
                package.number = le32(data.data() + 4);
                // With 256 data bytes the write is 268 long, so n is 256, the second field must be
                // 256 and the first 262.
                size_t n = data.size() - 12;
                package.data.assign(data.begin() + 8, data.begin() + 8 + long(n));
                bool crcOk = crcFollows(data.data(), n + 8);
                if (!crcOk) ++mCrcErrors;
                package.valid = crcOk && package.dataLength == n && package.sizeField == n + 6 &&
                                n <= 256 && n > 0;
            }
            // Invalid frames are stored too, so a bad package is not answered with the
            // acknowledgement of the one before it.
            mPackages.push_back(std::move(package));
            return true;
        }
        default:
            return RegisterTarget::onWrite(reg, data);
    }
}

// Looks up the refusals at the time of the call, so refusePackage() also affects packages already
// received, both in replies and in image().
bool Qz14Controller::acknowledged(const Package& package) const {
    return package.valid && mRefusedPackages.count(package.number) == 0;
}

bool Qz14Controller::onRead(uint8_t reg, size_t length, std::vector<uint8_t>* bytes) {
    // Zeros mean "not acknowledged", and they remain the answer for a register that was never set.
    bytes->assign(length, 0);
    switch (reg) {
        case kRequestAck:
            ++mRequestPolls;
            if (mRequests > 0) ++mPollsSinceRequest;
            // With mAckRequestAfter at 3, two reads after a request give 0, and the third and
            // later ones give 'P' until a new valid request restarts the count.
            if (length > 0 && mRequests > 0 && mAckRequestAfter > 0 &&
                mPollsSinceRequest >= mAckRequestAfter) {
                (*bytes)[0] = kAck;
            }
            return true;
        case kInfoAck:
            if (length > 0 && mInfoValid) (*bytes)[0] = kAck;
            return true;
        case kPackageAck:
            // The package acknowledgement sits in the fifth byte, so a read of 4 bytes or fewer
            // cannot show it.
            if (length > 4 && !mPackages.empty() && acknowledged(mPackages.back())) (*bytes)[4] = kAck;
            return true;
        case kFinishAck:
            if (length > 0 && mFinishValid && !mRefuseFinish) (*bytes)[0] = kAck;
            return true;
        default:
            return RegisterTarget::onRead(reg, length, bytes);
    }
}

void Qz14Controller::ackRequestAfter(int reads) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAckRequestAfter = reads;
}

void Qz14Controller::refusePackage(uint32_t number) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRefusedPackages.insert(number);
}

void Qz14Controller::refuseFinish() {
    std::lock_guard<std::mutex> lock(mMutex);
    mRefuseFinish = true;
}

int Qz14Controller::requests() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

int Qz14Controller::requestPolls() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequestPolls;
}

bool Qz14Controller::infoValid() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mInfoValid;
}

uint32_t Qz14Controller::infoTotalSize() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mInfoTotalSize;
}

uint32_t Qz14Controller::infoTotalPackages() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mInfoTotalPackages;
}

std::vector<Qz14Controller::Package> Qz14Controller::packages() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPackages;
}

int Qz14Controller::finishes() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFinishes;
}

int Qz14Controller::crcErrors() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCrcErrors;
}

std::vector<uint8_t> Qz14Controller::image() const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> image;
    uint32_t expected = 1;
    for (const Package& package : mPackages) {
        // Packages count from 1 and only the next expected number is taken: arrivals 1, 3, 2, 2
        // give the data of 1 and 2, so a resent package is not added twice.
        if (!acknowledged(package) || package.number != expected) continue;
        image.insert(image.end(), package.data.begin(), package.data.end());
        ++expected;
    }
    return image;
}

}  // namespace tvhost::devices::sim
