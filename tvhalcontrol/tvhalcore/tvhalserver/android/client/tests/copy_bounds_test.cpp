// The copies into the caller's buffers stay within what the server sent and what the caller
// gave: scripted replies whose stated lengths exceed what arrived, caller buffers followed by
// guard bytes, and the bounded string forms that truncate and terminate.
#include <memory>

#include "agent_fixture.h"

namespace tvhal_agent_test {
namespace {

// Checks that the agent's read calls copy no more than what the server stated, what arrived and
// what the caller made room for. A test scripts the reply to one operation code, calls the agent
// with a Guarded buffer, then looks at the return value, at how far the fill was overwritten and
// at the guard bytes behind the buffer. The reply has to be scripted before the call, and it goes
// on answering until another replaces it, so several calls can share one.
constexpr uint8_t kFill = 0xee;
// An overrun of up to 16 bytes lands in memory the vector owns, where the test can see it.
constexpr size_t kGuard = 16;

// A caller's buffer of `size` bytes, then guard bytes, all prefilled.
class Guarded {
public:
    // A size of 0 is allowed: the vector then holds guard bytes alone, so even one changed byte
    // shows up in guardIntact.
    explicit Guarded(size_t size) : mSize(size), mBytes(size + kGuard, kFill) {}
    uint8_t* data() { return mBytes.data(); }
    char* chars() { return reinterpret_cast<char*>(mBytes.data()); }
    uint8_t operator[](size_t i) const { return mBytes[i]; }
    // The first `n` bytes as text.
    std::string text(size_t n) const { return std::string(mBytes.begin(), mBytes.begin() + n); }
    // How many bytes from the start differ from the fill.
    size_t written() const {
        // Gives the position after the last changed byte, not the number of changes: 1, fill, 3
        // counts as 3. A written byte that equals the fill looks unwritten, so a scripted reply
        // should not end in 0xee.
        size_t n = 0;
        for (size_t i = 0; i < mSize; ++i) n = mBytes[i] != kFill ? i + 1 : n;
        return n;
    }
    bool guardIntact() const {
        for (size_t i = mSize; i < mBytes.size(); ++i) {
            if (mBytes[i] != kFill) return false;
        }
        return true;
    }

private:
    size_t mSize;
    std::vector<uint8_t> mBytes;
};

// Builds a byte vector in the notation of the scripted replies: byteList(3, 7) gives "[7 7 7]".
// The value is an int, so 'A' comes out as 65 rather than as a letter.
std::string byteList(size_t count, int value) {
    std::string text = "[";
    for (size_t i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(value);
    return text + "]";
}

class CopyBounds : public AgentTest {};

TEST_F(CopyBounds, EdidCopiesWhatArrivedAndReportsThatCount) {
    // The reply states 200 bytes but carries 3. The copy stops at 3, and len, which came in as 77,
    // must report those 3 and not the stated 200.
    reply(68, "0, [1 2 3], 200");
    Guarded data(3);
    uint32_t len = 77;
    tvhost::log::Capture capture;
    EXPECT_EQ(agent->getEdidData(tv_source_input_t_hidl::SOURCE_HDMI1, 0, data.data(), &len), 0);
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(data.text(3), std::string("\x01\x02\x03", 3));
    EXPECT_TRUE(data.guardIntact());
    EXPECT_TRUE(capture.contains("[operator():", "tvhal_agent"));
    // The logged length is the caller's incoming value, so the line has to be made before len is
    // overwritten with 3.
    EXPECT_TRUE(capture.contains("] length:77", "tvhal_agent"));

    // The opposite case: 3 bytes arrive but only 2 are stated, so the stated length is the limit
    // and the third byte stays fill.
    reply(68, "0, [1 2 3], 2");
    Guarded fewer(3);
    EXPECT_EQ(agent->getEdidData(tv_source_input_t_hidl::SOURCE_HDMI1, 0, fewer.data(), &len), 0);
    EXPECT_EQ(len, 2u);
    EXPECT_EQ(fewer.written(), 2u);
}

TEST_F(CopyBounds, CamReadsCopyAtMostTheVectorAndReportTheCountCopied) {
    reply(314, "0, [1 2], 100");
    Guarded attribute(2);
    uint16_t read = 9;
    EXPECT_EQ(agent->zhal_cam_read_attribute(1, 2, 100, attribute.data(), &read), 0);
    EXPECT_EQ(read, 2);
    EXPECT_TRUE(attribute.guardIntact());

    // The stated count of 1 limits a vector of 3. The leading 5 of the reply does not reach the
    // caller, who still gets 0.
    reply(317, "5, [9 8 7], 1");
    Guarded data(3);
    EXPECT_EQ(agent->zhal_cam_read_data(1, 3, data.data(), &read), 0);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(data.written(), 1u);
    EXPECT_EQ(data[0], 9);
}

TEST_F(CopyBounds, GrayLevelsCopyWidthTimesHeightAndNeverMoreThanArrived) {
    // Eight bytes arrive, but 2 x 3 asks for 6, so bytes 7 and 8 must not reach the guard. The
    // return value is -1 even though the data was copied, so callers cannot tell success by it.
    reply(50, "0, 0102030405060708");
    Guarded six(6);
    EXPECT_EQ(agent->getGrayLevel(2, 3, six.data()), -1);
    EXPECT_EQ(six.text(6), std::string("\x01\x02\x03\x04\x05\x06"));
    EXPECT_TRUE(six.guardIntact());

    // 200 x 200 asks for 40000 bytes while the reply holds 2048: index 2047 is the last one
    // written and 2048 is still fill.
    reply(50, "0, " + hexOf(2048, "11"));
    Guarded large(200 * 200);
    EXPECT_EQ(agent->getGrayLevel(200, 200, large.data()), -1);
    EXPECT_EQ(large.written(), 2048u);
    EXPECT_EQ(large[2047], 0x11);
    EXPECT_EQ(large[2048], kFill);

    // A leading 1 in the reply suppresses the copy; the return value is the same -1 as when data
    // was copied.
    reply(50, "1, " + hexOf(2048, "11"));
    Guarded failed(4);
    EXPECT_EQ(agent->getGrayLevel(2, 2, failed.data()), -1);
    EXPECT_EQ(failed.written(), 0u);
}

TEST_F(CopyBounds, PqVersionTakesTheTextAndItsTerminatorAtMost) {
    reply(138, "0, \"ab\"");
    Guarded ten(10);
    EXPECT_EQ(agent->cpq_Zhal_GetPQVersion(ten.data(), 10), 0);
    // The terminator counts as written because 0 differs from the fill, which makes 3 bytes for a
    // text of 2.
    EXPECT_EQ(ten.text(3), std::string("ab\0", 3));
    EXPECT_EQ(ten.written(), 3u);
    // With room for 2 the text fills the buffer and no terminator follows, so a caller must not
    // treat the result as a C string without checking.
    Guarded two(2);
    EXPECT_EQ(agent->cpq_Zhal_GetPQVersion(two.data(), 2), 0);
    EXPECT_EQ(two.text(2), "ab");
    EXPECT_TRUE(two.guardIntact());
    // A size of -1 must not turn into a huge unsigned limit; nothing is copied, yet the call still
    // gives 0.
    Guarded none(4);
    EXPECT_EQ(agent->cpq_Zhal_GetPQVersion(none.data(), -1), 0);
    EXPECT_EQ(none.written(), 0u);
}

TEST_F(CopyBounds, MemcVersionCopiesWhatArrivedUpToTheSize) {
    // n = 40 and 40 bytes of text, into 32.
    transactReply(10, "0, [40 0 0 0 " + byteList(40, 'A').substr(1));
    // The reply begins with n as four little-endian bytes, and substr(1) drops the list's opening
    // bracket so that the text bytes join the same vector. Here n is 40 and the caller's size 32,
    // so 32 bytes are copied.
    Guarded buffer(32);
    EXPECT_EQ(agent->GetMemcVersion(buffer.data(), 32), 1);
    EXPECT_EQ(buffer.text(32), std::string(32, 'A'));
    EXPECT_TRUE(buffer.guardIntact());

    // n = 100, but 5 bytes arrived.
    transactReply(10, "0, [100 0 0 0 " + byteList(5, 'B').substr(1));
    Guarded short_(32);
    EXPECT_EQ(agent->GetMemcVersion(short_.data(), 32), 1);
    EXPECT_EQ(short_.written(), 5u);

    // A negative n, or a negative size: nothing.
    transactReply(10, "0, [255 255 255 255 67 67]");
    // Four bytes of 255 read as a signed n of -1. Two text bytes did arrive, so it is the sign of
    // n that stops the copy.
    Guarded negative(8);
    EXPECT_EQ(agent->GetMemcVersion(negative.data(), 8), 1);
    EXPECT_EQ(negative.written(), 0u);
    transactReply(10, "0, [2 0 0 0 67 67]");
    // Now n is a valid 2 and only the caller's size is negative. The same buffer serves again
    // because the call before left it all fill.
    EXPECT_EQ(agent->GetMemcVersion(negative.data(), -1), 1);
    EXPECT_EQ(negative.written(), 0u);
}

TEST_F(CopyBounds, UartReadsTheSmallestOfLengthCountAndVector) {
    // The copied count is also the return value. In the rows, 16 is the smallest of 16, 100 and
    // 100, then 4 of 16, 4 and 6, then 2 of 16, 100 and 2. A count of -1 becomes the largest
    // unsigned value, so the length of 16 decides.
    struct Case {
        std::string reply;
        uint32_t length;
        int copied;
    } cases[] = {
            {byteList(100, 7) + ", 100", 16, 16},
            {"[1 2 3 4 5 6], 4", 16, 4},
            {"[1 2], 100", 16, 2},
            {byteList(20, 7) + ", -1", 16, 16},  // the count taken as unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        reply(223, c.reply);
        Guarded buffer(c.length);
        EXPECT_EQ(agent->QVL_HAL_UART_Read(1, buffer.chars(), c.length), c.copied);
        EXPECT_EQ(buffer.written(), size_t(c.copied));
        EXPECT_TRUE(buffer.guardIntact());
    }
}

TEST_F(CopyBounds, ShortVectorsCopyOnlyTheirBytes) {
    uint8_t slave[2] = {0x50, 0x51};
    // The caller asks for 8 bytes and 3 arrive; the other 5 must keep their fill.
    reply(234, "0, [1 2 3]");
    Guarded i2c(8);
    EXPECT_EQ(agent->QVL_HAL_I2C_Read(1, 0, slave, 2, i2c.data(), 8), 0);
    EXPECT_EQ(i2c.written(), 3u);

    reply(218, "0, [1 2 3]");
    Guarded key(8);
    EXPECT_EQ(agent->readUKeyData("k", key.data(), 8), 0);
    EXPECT_EQ(key.written(), 3u);
    // A leading 1 means that the key bytes are not copied, although three arrived. The return
    // value stays 0, so only the buffer shows the difference.
    reply(218, "1, [1 2 3]");
    Guarded refused(8);
    EXPECT_EQ(agent->readUKeyData("k", refused.data(), 8), 0);
    EXPECT_EQ(refused.written(), 0u);
}

TEST_F(CopyBounds, MicroDimmingDataCopiesWidthTimesHeightWhenThatIsASize) {
    reply(270, "0, [1 2 3 4 5 6 7 8 9 10]");
    Guarded six(6);
    EXPECT_EQ(agent->QVL_HAL_PANEL_LocalDimmingGetMicroDimData(2, 3, six.data()), 0);
    EXPECT_EQ(six.written(), 6u);
    EXPECT_TRUE(six.guardIntact());
    // 3 x 5 asks for 15 bytes, but the vector still holds 10, so the copy ends there.
    Guarded fifteen(15);
    EXPECT_EQ(agent->QVL_HAL_PANEL_LocalDimmingGetMicroDimData(3, 5, fifteen.data()), 0);
    EXPECT_EQ(fifteen.written(), 10u);
    // The product alone is not enough to judge by: 65536 x 65536 is 2^32, which wraps to 0 in 32
    // bits, and -3 x -3 gives a plausible 9. These pairs, a negative width and a zero height must
    // all copy nothing.
    for (auto [w, h] : {std::pair{65536, 65536}, std::pair{-1, 5}, std::pair{4, 0}, std::pair{-3, -3}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Guarded none(4);
        EXPECT_EQ(agent->QVL_HAL_PANEL_LocalDimmingGetMicroDimData(w, h, none.data()), 0);
        EXPECT_EQ(none.written(), 0u);
    }
}

TEST_F(CopyBounds, AnEmptySysfsTextChangesNothing) {
    reply(193, "0, \"\"");
    Guarded unchanged(3);
    tvhost::log::Capture capture;
    EXPECT_EQ(agent->tvReadSysfs("/sys/x", unchanged.chars()), -1);
    EXPECT_EQ(unchanged.written(), 0u);
    EXPECT_TRUE(capture.contains("] read error", "tvhal_agent"));
}

// The forms with a size copy at most size - 1 bytes and terminate.
TEST_F(CopyBounds, BoundedStringFormsTruncateAndTerminate) {
    // The result column shows which calls pass on the reply's leading number: the chip id gives 7
    // and the SPI read 3, whatever the truncation.
    struct Case {
        const char* name;
        uint32_t code;
        const char* reply;
        std::function<int(tvhalAgent&, char*, size_t)> call;
        int result;
    } cases[] = {
            {"tvReadSysfs", 193, "0, \"abcdef\"", [](tvhalAgent& a, char* b, size_t n) { return a.tvReadSysfs("/p", b, n); }, 0},
            {"QVL_HAL_READ_Env", 199, "0, \"value\"", [](tvhalAgent& a, char* b, size_t n) { return a.QVL_HAL_READ_Env("k", b, n); }, 0},
            {"readProp", 201, "0, \"value\"", [](tvhalAgent& a, char* b, size_t n) { char d[] = "d"; return a.readProp("k", b, d, n); }, 0},
            {"QVL_HAL_Get_Chip_ID", 202, "7, \"value\"", [](tvhalAgent& a, char* b, size_t n) { return a.QVL_HAL_Get_Chip_ID(reinterpret_cast<uint8_t*>(b), n); }, 7},
            {"QVL_HAL_SPI_Read", 209, "3, \"value\"", [](tvhalAgent& a, char* b, size_t n) { return a.QVL_HAL_SPI_Read(1, 2, 3, reinterpret_cast<uint8_t*>(b), n); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply(c.code, c.reply);
        Guarded four(4);
        EXPECT_EQ(c.call(*agent, four.chars(), 4), c.result);
        // Takes the three characters after the opening quote and adds a zero byte: "abcdef" in a
        // buffer of 4 must become "abc" and a terminator.
        EXPECT_EQ(four.text(4), std::string(std::string(c.reply).substr(std::string(c.reply).find('"') + 1, 3) + '\0'));
        EXPECT_TRUE(four.guardIntact());
        Guarded one(1);
        EXPECT_EQ(c.call(*agent, one.chars(), 1), c.result);
        EXPECT_EQ(one[0], 0);
        EXPECT_TRUE(one.guardIntact());
        // With a size of 0, size - 1 would wrap to a huge limit, and there is no room even for the
        // terminator. The guard starts at index 0 here, so any write is caught.
        Guarded zero(0);
        c.call(*agent, zero.chars(), 0);
        EXPECT_TRUE(zero.guardIntact());
    }
}

// The forms without a size copy the text's bytes and no terminator.
TEST_F(CopyBounds, UnsizedStringFormsCopyTheTextOnly) {
    struct Case {
        const char* name;
        uint32_t code;
        std::function<int(tvhalAgent&, char*)> call;
    } cases[] = {
            {"tvReadSysfs", 193, [](tvhalAgent& a, char* b) { return a.tvReadSysfs("/p", b); }},
            {"QVL_HAL_READ_Env", 199, [](tvhalAgent& a, char* b) { return a.QVL_HAL_READ_Env("k", b); }},
            {"readProp", 201, [](tvhalAgent& a, char* b) { char d[] = "d"; return a.readProp("k", b, d); }},
            {"QVL_HAL_Get_Chip_ID", 202, [](tvhalAgent& a, char* b) { return a.QVL_HAL_Get_Chip_ID(reinterpret_cast<uint8_t*>(b)); }},
            {"QVL_HAL_SPI_Read", 209, [](tvhalAgent& a, char* b) { return a.QVL_HAL_SPI_Read(1, 2, 3, reinterpret_cast<uint8_t*>(b)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply(c.code, "0, \"abc\"");
        // The buffer is exactly as long as the text, so a terminator would land on the first guard
        // byte.
        Guarded three(3);
        EXPECT_EQ(c.call(*agent, three.chars()), 0);
        EXPECT_EQ(three.text(3), "abc");
        EXPECT_TRUE(three.guardIntact());
    }
}

TEST_F(CopyBounds, TheChipIdLineShowsWhatWasCopiedAndNoMore) {
    // A buffer of exactly the text's size, on the heap: the line must not read past it.
    reply(202, "0, \"chip-id-123\"");
    // Guarded would not do here, since its guard bytes can be read without harm. The text has 11
    // characters, and the full stop expected right after them shows that nothing more was logged.
    std::unique_ptr<uint8_t[]> id(new uint8_t[11]);
    tvhost::log::Capture capture;
    EXPECT_EQ(agent->QVL_HAL_Get_Chip_ID(id.get()), 0);
    EXPECT_TRUE(capture.contains("]: value: chip-id-123.", "tvhal_agent"));
}

TEST_F(CopyBounds, TheWakeUpKeyKeepsItsLow32Bits) {
    reply(203, "0, 0x1234567890");
    // Starting with all bits set shows that the whole variable is assigned: where unsigned long
    // has 64 bits, the upper half must become 0 and not keep its ones. The 0x12 above the low 32
    // bits is dropped.
    unsigned long key = ~0ul;
    EXPECT_EQ(agent->QVL_HAL_GetWakeUpIrKey(&key), 0);
    EXPECT_EQ(key, 0x34567890ul);
}

}  // namespace
}  // namespace tvhal_agent_test
