// The simulated CEC device: what a write may hold, the messages sent and received, its state.
#include <errno.h>
#include <fcntl.h>

#include <gtest/gtest.h>
#include <tvhost/oscalls.h>
#include <tvhost/oscalls/sim/cec_device.h>
#include <tvhost/oscalls/sim/simulated_os.h>

namespace {

using tvhost::os::sim::CecDevice;

// Checks the simulated CEC node through the same open, write, poll and read calls that a program
// would use. SetUp plugs the device in at its path before opening it, so that the path leads to
// the simulated node, and the tests then compare the calls' results with what the device object
// recorded or was given to deliver.
class CecDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        os.plug(CecDevice::kPath, cec);
        fd = tvhost::os::open(CecDevice::kPath, O_RDWR);
        ASSERT_GE(fd, 0);
    }

    tvhost::os::sim::SimulatedOs os;
    std::shared_ptr<CecDevice> cec = std::make_shared<CecDevice>();
    int fd = -1;
};

TEST_F(CecDeviceTest, AWriteIsOneMessageOfOneToSixteenBytes) {
    // One byte more than a message may hold, so the oversized case still reads within the vector.
    std::vector<uint8_t> message(17, 0x40);
    struct Case {
        size_t size;
        ssize_t result;
    };
    for (const Case& c : {Case{1, 1}, Case{16, 16}, Case{17, -1}, Case{0, -1}}) {
        errno = 0;
        EXPECT_EQ(tvhost::os::write(fd, message.data(), c.size), c.result) << c.size;
        if (c.result < 0) {
            EXPECT_EQ(errno, EINVAL) << c.size;
        }
    }
    // The two refused writes leave no trace: only the 1-byte and 16-byte messages are kept, in the
    // order written.
    const auto sent = cec->messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), 1u);
    EXPECT_EQ(sent[1].size(), 16u);
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += "40";
    EXPECT_EQ(cec->state(), "sent 40\nsent " + sixteen + "\n");
}

TEST_F(CecDeviceTest, AQueuedMessageIsReadWhole) {
    ASSERT_TRUE(cec->queueMessage({0x0f, 0x87, 0x00, 0x0c, 0x03}));
    struct pollfd pfd = {fd, POLLIN | POLLRDNORM, 0};
    ASSERT_EQ(tvhost::os::poll(&pfd, 1, 10000), 1);
    uint8_t buffer[16];
    // The result is the message's 5 bytes, although the buffer has room for 16.
    EXPECT_EQ(tvhost::os::read(fd, buffer, sizeof buffer), 5);
    EXPECT_EQ(buffer[1], 0x87);
}

}  // namespace
