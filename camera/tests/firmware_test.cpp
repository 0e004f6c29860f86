// The controllers' firmware update on the simulated controllers with a fake clock: CRC-32, the
// QY310 frames, acknowledgements, retries and status polls, the QZ14 packages and 'P' answers,
// and the image checks made before anything is sent.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <random>

#include <log/log_capture.h>
#include <tvhost/testing.h>

#include "firmware/crc32.h"
#include "motor/MotorQY310.h"
#include "motor/MotorQZ14.h"
#include "motor/motor_codes.h"
#include "motor_fixture.h"

namespace android::zstreaming::testing {
namespace {

using namespace std::chrono_literals;
using tvhost::devices::sim::Qy310Controller;
using tvhost::devices::sim::Qz14Controller;

// Updates two kinds of motor controller from an image file and checks what reaches the simulated
// devices. writeImage puts the file below the test's root directory, the driver reads it and sends
// frames over the simulated I2C bus, and the controller records them while the fake clock records
// the pauses. Faults are set on the controller or the clock before the update starts, and the
// records are reset before a second run whose counts matter. The checksum is tested first, by
// itself, against zlib.
constexpr char kImage[] = "/firmware/motor.bin";

TEST(Crc32, IsTheIeeeChecksumZlibComputes) {
    const char check[] = "123456789";
    // The length 9 leaves out the string's terminating zero; 0xCBF43926 is the well-known CRC-32
    // of these nine digits.
    EXPECT_EQ(get_crc32(0, reinterpret_cast<const uint8_t*>(check), 9), 0xCBF43926u);
    EXPECT_EQ(get_crc32(0, nullptr, 0), 0u);
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(20240601);
    for (size_t length : {1u, 2u, 3u, 255u, 1024u, 1029u, 4099u}) {
        Bytes data(length);
        for (uint8_t& byte : data) byte = uint8_t(random());
        uint32_t expected = uint32_t(crc32(0, data.data(), uInt(length)));
        EXPECT_EQ(get_crc32(0, data.data(), length), expected) << length;
        // Continued over two pieces it is the checksum of the whole.
        uint32_t first = get_crc32(0, data.data(), length / 2);
        EXPECT_EQ(get_crc32(first, data.data() + length / 2, length - length / 2), expected) << length;
    }
}

class Qy310Update : public MotorTest {
protected:
    // Built after the MotorTest base, whose seams it takes, and destroyed before it.
    MotorQY310 motor{seams};
};

TEST_F(Qy310Update, SendsRequestInformationPackagesAndSendOver) {
    struct Case {
        size_t size;
        // A package carries up to 1024 bytes of image and 8 bytes of framing. 1500 is 1024 + 476,
        // so its frames are 1032 and 484 bytes.
        std::vector<size_t> frames;         // bytes of each package frame
        // The frame's size less 3: 1032 gives 1029, 484 gives 481 and 9 gives 6.
        std::vector<uint16_t> lengthFields;
    } cases[] = {
            {2048, {1032, 1032}, {1029, 1029}},
            {1500, {1032, 484}, {1029, 481}},
            {1, {9}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Frames, polls and pauses are counted per case, so both records start empty.
        qy310.reset();
        clock.clear();
        Bytes image = writeImage(kImage, c.size);
        EXPECT_EQ(motor.mcu_upgrade_gpio(kImage), 0);
        std::vector<Qy310Controller::Frame> frames = qy310.frames();
        // The three extra frames are the request, the information and the send-over, which is why
        // packages start at index 2.
        ASSERT_EQ(frames.size(), c.frames.size() + 3);
        EXPECT_EQ(frames.front().command, 1);
        EXPECT_EQ(frames.front().size, 8u);
        EXPECT_EQ(frames[1].command, 2);
        EXPECT_EQ(frames[1].size, 12u);
        EXPECT_EQ(qy310.infoTotalSize(), c.size);
        EXPECT_EQ(qy310.infoTotalPackages(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(frames[2 + i].command, 3);
            EXPECT_EQ(frames[2 + i].size, c.frames[i]);
            EXPECT_EQ(frames[2 + i].lengthField, c.lengthFields[i]);
        }
        EXPECT_EQ(frames.back().command, 4);
        EXPECT_EQ(frames.back().size, 8u);
        for (const Qy310Controller::Frame& frame : frames) EXPECT_TRUE(frame.valid);
        EXPECT_EQ(qy310.image(), image);
        EXPECT_EQ(qy310.statusPolls(), 1);
        // Before the information, after each package, before the send-over.
        EXPECT_EQ(clock.count(100ms), c.frames.size() + 2);
    }
    // Every frame is one block write to register 0x20 of 0x42.
    for (const auto& message : devices.bus("/dev/i2c-2").messages()) {
        EXPECT_EQ(message.address, 0x42);
        if (!message.read) {
            // A one-byte message only selects the register for a following read; a write that
            // carries data must go to 0x20.
            EXPECT_TRUE(message.bytes[0] == 0x20 || message.bytes.size() == 1);
        }
    }
}

TEST_F(Qy310Update, TheResultIsTheUpdateStatusTheControllerReports) {
    writeImage(kImage, 100);
    tvhost::log::Capture log;
    qy310.setUpdateStatus(3);
    EXPECT_EQ(motor.mcu_upgrade_gpio(kImage), kMotorFailure);
    EXPECT_EQ(qy310.statusPolls(), 50);
    EXPECT_EQ(log.find("func=upgrade_status_print,update crc err").size(), 50u);
    // wait_cnt runs down from 49 to 0, which makes the 50 polls.
    EXPECT_TRUE(log.contains("fun = check_upgrade_status, wait_cnt = 49"));
    EXPECT_TRUE(log.contains("fun = check_upgrade_status, wait_cnt = 0"));
    // An image of 100 bytes is one package, so there are three pauses around the frames and one
    // for each poll: 300 ms + 5000 ms.
    EXPECT_EQ(clock.elapsed(), 100ms * 3 + 100ms * 50);

    qy310.reset();
    qy310.setUpdateStatus(1);
    EXPECT_EQ(motor.mcu_upgrade_gpio(kImage), 0);
    EXPECT_EQ(qy310.statusPolls(), 1);
    EXPECT_TRUE(log.contains("func=upgrade_status_print,update success"));
}

TEST_F(Qy310Update, ARefusedPackageIsSentAgainFiveTimesInAll) {
    writeImage(kImage, 2048);
    // Four refusals and a fifth try that succeeds, then the second package at once: 5 + 1 = 6
    // package frames, with one 5 ms pause for each refusal.
    qy310.nakPackages(4);
    EXPECT_EQ(motor.mcu_upgrade_gpio(kImage), 0);
    EXPECT_EQ(qy310.frames(3).size(), 6u);
    EXPECT_EQ(clock.count(5ms), 4u);

    qy310.reset();
    tvhost::log::Capture log;
    // One refusal more uses up all five tries of the first package.
    qy310.nakPackages(5);
    EXPECT_EQ(motor.mcu_upgrade_gpio(kImage), kMotorFailure);
    std::vector<Qy310Controller::Frame> frames = qy310.frames();
    // Five tries of the first package, then the send-over; no second package, no status poll.
    ASSERT_EQ(frames.size(), 2u + 5u + 1u);
    EXPECT_EQ(frames.back().command, 4);
    EXPECT_EQ(qy310.statusPolls(), 0);
    EXPECT_TRUE(log.contains("fun = send_finish, iic_write stop_package ret = 0"));
    EXPECT_TRUE(log.contains("fun = mcu_upgrade_gpio, send_package fail"));
}

// Package frames NAK on the bus itself (the transfer fails, with -1).
class NakPackageWrites : public tvhost::devices::sim::I2cTarget {
public:
    explicit NakPackageWrites(Qy310Controller& controller) : mController(controller) {}
    bool write(const Bytes& bytes) override {
        // Byte 0 is the register and byte 4 the command, 3 for a package. The size is tested first
        // because the one-byte writes that select a register have no byte 4.
        if (bytes.size() > 4 && bytes[0] == 0x20 && bytes[4] == 3) return false;
        return mController.write(bytes);
    }
    bool read(size_t length, Bytes* bytes) override { return mController.read(length, bytes); }

private:
    Qy310Controller& mController;
};

TEST_F(Qy310Update, PackageWritesFailingWithATransferErrorEndTheUpdate) {
    writeImage(kImage, 2048);
    NakPackageWrites naks(qy310);
    // Takes the controller's place at its address; all but the package writes are passed on to it.
    devices.bus("/dev/i2c-2").attach(Qy310Controller::kAddress, &naks);
    tvhost::log::Capture log;
    EXPECT_EQ(motor.mcu_upgrade_gpio(kImage), kMotorFailure);
    EXPECT_EQ(log.find("fun = send_package, iic_write ret = -1").size(), 5u);
    std::vector<Qy310Controller::Frame> frames = qy310.frames();
    // The request, the information and the send-over. Unlike packages refused by acknowledgement,
    // those failing on the bus never reach the controller, so none is recorded.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames.back().command, 4);
    EXPECT_EQ(qy310.statusPolls(), 0);
}

TEST_F(Qy310Update, AnImageThatEndsEarlyEndsTheUpdate) {
    writeImage(kImage, 2048);
    // The file shrinks while the first package is acknowledged.
    clock.setHook([&](std::chrono::milliseconds) {
        // The hook runs at every pause. Once the first package is recorded it cuts the file to
        // 1500 bytes, so 476 are left where the second package needs 1024. Later pauses set the
        // same size again.
        if (qy310.frames(3).size() == 1) std::filesystem::resize_file(tvhost::testing::rootDir() + kImage, 1500);
    });
    tvhost::log::Capture log;
    EXPECT_EQ(motor.mcu_upgrade_gpio(kImage), kMotorFailure);
    EXPECT_EQ(qy310.frames(3).size(), 1u);
    EXPECT_EQ(qy310.frames().back().command, 4);
    EXPECT_TRUE(log.contains("func = send_package, fread file size with 0."));
}

TEST_F(Qy310Update, AnImageIsCheckedBeforeAnythingIsSent) {
    std::filesystem::create_directories(tvhost::testing::rootDir() + "/firmware/dir");
    writeImage("/firmware/empty.bin", 0);
    // One byte over the limit; 65535 bytes, tried below, is the largest image accepted.
    writeImage("/firmware/big.bin", 65536);
    for (const char* path : {"/firmware/missing.bin", "/firmware/dir", "/firmware/empty.bin", "/firmware/big.bin"}) {
        EXPECT_EQ(motor.mcu_upgrade_gpio(path), kMotorFailure) << path;
    }
    EXPECT_EQ(motor.mcu_upgrade_gpio(nullptr), kMotorFailure);
    // Not even the bus device is opened for a refused image, so a bad path cannot leave a
    // controller halfway into an update.
    EXPECT_TRUE(devices.opened().empty());
    EXPECT_TRUE(devices.bus("/dev/i2c-2").transfers().empty());
    writeImage("/firmware/largest.bin", 65535);
    EXPECT_EQ(motor.mcu_upgrade_gpio("/firmware/largest.bin"), 0);
    // 63 full packages hold 64512 bytes and the last one the remaining 1023.
    EXPECT_EQ(qy310.frames(3).size(), 64u);
}

TEST_F(Qy310Update, TheRequestMustBeAcknowledged) {
    writeImage(kImage, 100);
    // A single refusal is enough to end the update: the request is not repeated as packages are.
    qy310.nakWrites(0x20, 1);
    tvhost::log::Capture log;
    EXPECT_EQ(motor.mcu_upgrade_gpio(kImage), kMotorFailure);
    EXPECT_TRUE(log.contains("fun = mcu_upgrade_gpio, send_upgrade_request fail"));
    EXPECT_TRUE(qy310.frames().empty());
}

TEST_F(Qy310Update, VersionRecordGivesTheVersionText) {
    struct Case {
        uint16_t version;
        const char* text;
    } cases[] = {{7, "MOT-HR52K04-PW3C007"}, {123, "MOT-HR52K04-PW3C123"}, {40, "MOT-HR52K04-PW3C040"}};
    for (const Case& c : cases) {
        qy310.setVersion(c.version);
        EXPECT_STREQ(motor.get_mcu_version(), c.text);
    }
    tvhost::log::Capture log;
    // Nine bytes: 0x55, four bytes with the version among them, and a checksum with its lowest
    // byte first, so 1, 2, 3, 4 is logged as 4030201.
    qy310.setRegister(0x10, {0x55, 0, 0, 7, 0, 1, 2, 3, 4});
    // A failed read gives an empty text, not null, and not the version this same object returned
    // before.
    EXPECT_STREQ(motor.get_mcu_version(), "");
    EXPECT_TRUE(log.contains("fun = get_mcu_version, crc error, ori_crc = 4030201"));
    // A valid record is put back so that only the refused read can be the cause of the next
    // failure.
    qy310.setVersion(7);
    qy310.nakReads(0x10, 1);
    EXPECT_STREQ(motor.get_mcu_version(), "");
    EXPECT_TRUE(log.contains("fun = get_mcu_version, iic_read fail"));
    // The first byte must be 0x55; any other value is refused and logged.
    qy310.setRegister(0x10, {0x54, 0, 0, 7, 0});
    EXPECT_STREQ(motor.get_mcu_version(), "");
    EXPECT_TRUE(log.contains("fun = get_mcu_version, data[0] = 0x54"));
    std::vector<tvhost::devices::sim::I2cMessage> messages = devices.bus("/dev/i2c-2").messages();
    // One exchange is a write of the register number followed by a read of the whole 9-byte
    // record.
    EXPECT_EQ(messages[0].bytes, Bytes{0x10});
    EXPECT_EQ(messages[1].length, 9u);
}

class Qz14Update : public MotorTest {
protected:
    MotorQZ14 motor{seams};
};

TEST_F(Qz14Update, SendsPackagesOf256BytesEachAcknowledged) {
    // 300 bytes make one full package of 256 and a last one of 44.
    Bytes image = writeImage(kImage, 300);
    tvhost::log::Capture log;
    EXPECT_EQ(motor.mcu_upgrade_iic(kImage), 0);
    EXPECT_TRUE(log.contains("totalsize : 300, totalpackage : 2, lastpkgsize : 44"));
    EXPECT_EQ(qz14.requests(), 1);
    EXPECT_TRUE(qz14.infoValid());
    EXPECT_EQ(qz14.infoTotalSize(), 300u);
    EXPECT_EQ(qz14.infoTotalPackages(), 2u);
    std::vector<Qz14Controller::Package> packages = qz14.packages();
    ASSERT_EQ(packages.size(), 2u);
    EXPECT_EQ(packages[0].number, 1u);
    // A frame is the data and 12 bytes more, its size field the data and 6 more: 256 gives 268 and
    // 262, 44 gives 56 and 50.
    EXPECT_EQ(packages[0].frameSize, 268u);
    EXPECT_EQ(packages[0].sizeField, 262);
    EXPECT_EQ(packages[0].dataLength, 256);
    EXPECT_EQ(packages[1].number, 2u);
    EXPECT_EQ(packages[1].frameSize, 56u);
    EXPECT_EQ(packages[1].sizeField, 50);
    EXPECT_EQ(packages[1].dataLength, 44);
    EXPECT_TRUE(packages[0].valid && packages[1].valid);
    EXPECT_EQ(qz14.image(), image);
    EXPECT_EQ(qz14.finishes(), 1);
    EXPECT_EQ(qz14.crcErrors(), 0);
    // One 5-second pause goes with the single request poll, and one of 500 ms with each of the two
    // packages.
    EXPECT_EQ(clock.count(5000ms), 1u);
    EXPECT_EQ(clock.count(500ms), 2u);
    // Frames go to their registers as block writes of 0x28.
    std::vector<uint8_t> registers;
    for (const auto& message : devices.bus("/dev/i2c-2").messages()) {
        EXPECT_EQ(message.address, 0x28);
        if (!message.read) {
            registers.push_back(message.bytes[0]);
        }
    }
    // The full order of the writes, register selections for reads included. 0xE4 and 0xE5 come
    // once per package, the others once per update, so a retry would lengthen the list.
    EXPECT_EQ(registers, (Bytes{0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE4, 0xE5, 0xE6, 0xE7}));
}

TEST_F(Qz14Update, ARequestNeverAnsweredGivesUpAfter50Polls) {
    writeImage(kImage, 300);
    // 0 stands for never; a positive number is the poll that gets the acknowledgement, as the 3
    // below shows.
    qz14.ackRequestAfter(0);
    tvhost::log::Capture log;
    EXPECT_EQ(motor.mcu_upgrade_iic(kImage), kMotorFailure);
    EXPECT_EQ(qz14.requestPolls(), 50);
    // 50 polls of 5 seconds each, passed on the fake clock only.
    EXPECT_EQ(clock.elapsed(), 250s);
    EXPECT_FALSE(qz14.infoValid());
    EXPECT_TRUE(log.contains("fun = mcu_upgrade_iic, send_upgrade_request fail"));

    qz14.reset();
    clock.clear();
    qz14.ackRequestAfter(3);
    EXPECT_EQ(motor.mcu_upgrade_iic(kImage), 0);
    EXPECT_EQ(clock.count(5000ms), 3u);
}

TEST_F(Qz14Update, AnUnacknowledgedPackageFailsTheUpdate) {
    writeImage(kImage, 600);
    // 600 bytes are three packages of 256, 256 and 88; refusing the second shows that the third is
    // never sent.
    qz14.refusePackage(2);
    tvhost::log::Capture log;
    EXPECT_EQ(motor.mcu_upgrade_iic(kImage), kMotorFailure);
    std::vector<Qz14Controller::Package> packages = qz14.packages();
    // The first package once, then the second in all of its 50 tries.
    ASSERT_EQ(packages.size(), 1u + 50u);
    for (size_t i = 1; i < packages.size(); ++i) EXPECT_EQ(packages[i].number, 2u);
    // A failed package sends no finish here, whereas the QY310 update still closes with its
    // send-over.
    EXPECT_EQ(qz14.finishes(), 0);
    EXPECT_TRUE(log.contains("fun = mcu_upgrade_iic, send_package fail"));

    qz14.reset();
    qz14.refusePackage(1);
    EXPECT_EQ(motor.mcu_upgrade_iic(kImage), kMotorFailure);
    // No package 2 after a package 1 that never got through.
    for (const Qz14Controller::Package& package : qz14.packages()) EXPECT_EQ(package.number, 1u);
}

TEST_F(Qz14Update, AnUnacknowledgedFinishFailsTheUpdate) {
    // Ten bytes fit in one package, so the update gets as far as the finish, which is itself tried
    // 50 times.
    writeImage(kImage, 10);
    qz14.refuseFinish();
    tvhost::log::Capture log;
    EXPECT_EQ(motor.mcu_upgrade_iic(kImage), kMotorFailure);
    EXPECT_EQ(qz14.finishes(), 50);
    EXPECT_TRUE(log.contains("fun = mcu_upgrade_iic, send_finish fail"));
}

TEST_F(Qz14Update, AnImageIsCheckedBeforeAnythingIsSent) {
    std::filesystem::create_directories(tvhost::testing::rootDir() + "/firmware/dir");
    writeImage("/firmware/empty.bin", 0);
    for (const char* path : {"/firmware/missing.bin", "/firmware/dir", "/firmware/empty.bin"}) {
        EXPECT_EQ(motor.mcu_upgrade_iic(path), kMotorFailure) << path;
    }
    EXPECT_EQ(motor.mcu_upgrade_iic(nullptr), kMotorFailure);
    // As with the QY310, the checks come before the device is opened.
    EXPECT_TRUE(devices.opened().empty());
}

TEST_F(Qz14Update, AnImageThatEndsEarlyFailsTheUpdate) {
    writeImage(kImage, 600);
    clock.setHook([&](std::chrono::milliseconds pause) {
        // Only the 500 ms pauses of the package stage cut the file, so the request's 5-second
        // pause leaves it whole. After the cut 44 bytes are left where package 2 needs 256.
        if (pause == 500ms) std::filesystem::resize_file(tvhost::testing::rootDir() + kImage, 300);
    });
    EXPECT_EQ(motor.mcu_upgrade_iic(kImage), kMotorFailure);
    EXPECT_EQ(qz14.finishes(), 0);
}

}  // namespace
}  // namespace android::zstreaming::testing
