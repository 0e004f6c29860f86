// The camera message reader over a scripted byte source: parts that arrive in pieces are joined,
// parts that cannot be read whole end the message with nothing partial delivered, and lengths
// above the limits end the connection before anything is allocated for them.
#include "link/CameraMessageReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "link_events.h"
#include "simulated_camera.h"

namespace android::zstreaming::testing {
namespace {

using Outcome = CameraMessageReader::Outcome;

// Feeds whole camera messages, built as hex and turned into bytes, to the reader through a source
// that decides how much each read returns and how the stream ends. The tests then compare three
// things: the outcome of readMessage, the lines in the sink and, in places, the number of reads. A
// source keeps its position between calls, so calling readMessage again on it continues with the
// next message.
std::string unhex(const std::string& hex) {
    std::string bytes;
    // Two digits make one byte, so "0A1F" gives 10 and 31. A single digit left at the end is
    // ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Hands out its pieces, each at most as far as the reader asks; then the end of the stream, or a
// failed read with `endErrno`.
class ScriptedSource : public ByteSource {
public:
    // With `endErrno` 0 the source ends like a closed stream; any other value makes the read after
    // the last piece fail with that errno.
    explicit ScriptedSource(std::vector<std::string> pieces, int endErrno = 0)
        : mPieces(pieces.begin(), pieces.end()), mEndErrno(endErrno) {}

    // Never joins two pieces in one call, so the reader sees short reads. A piece longer than
    // `size` keeps its rest at the front for the next call. Empty pieces are skipped, because
    // returning 0 for one would look like the end of the stream.
    ssize_t read(void* buffer, size_t size) override {
        // Reads that only find the end or the error are counted too.
        ++mReads;
        while (!mPieces.empty() && mPieces.front().empty()) mPieces.pop_front();
        if (mPieces.empty()) {
            if (mEndErrno == 0) return 0;
            errno = mEndErrno;
            return -1;
        }
        std::string& piece = mPieces.front();
        size_t n = std::min(size, piece.size());
        memcpy(buffer, piece.data(), n);
        piece.erase(0, n);
        return ssize_t(n);
    }

    bool drained() const {
        for (const std::string& piece : mPieces) {
            if (!piece.empty()) return false;
        }
        return true;
    }
    int reads() const { return mReads; }

private:
    std::deque<std::string> mPieces;
    int mEndErrno;
    int mReads = 0;
};

// Each byte of `bytes` as a piece of its own.
std::vector<std::string> oneByteEach(const std::string& bytes) {
    std::vector<std::string> pieces;
    for (char c : bytes) pieces.emplace_back(1, c);
    return pieces;
}

// The question the reader asks about the camera still being there, answered yes every time.
bool always() { return true; }

const std::string kReply = R"({"cmd_id":14,"param":1,"rval":0})";

TEST(CameraMessageReader, PartsThatArriveInPiecesAreJoined) {
    LinkSettings settings;
    CameraMessageReader reader(settings);
    LinkEvents sink;
    // This message is 24 bytes of header, 12 of block header and 10 of text. The pieces are
    // therefore 10, 14 and then 22 single bytes, which split the block header as well as the body.
    const std::string ai = unhex(messageHex(1, {{0, "{\"face\":1}"}}));
    // A header of 10 then 14 bytes, and the block in 1-byte reads.
    std::vector<std::string> pieces = {ai.substr(0, 10), ai.substr(10, 14)};
    for (const std::string& piece : oneByteEach(ai.substr(24))) pieces.push_back(piece);
    const std::string reply = unhex(messageHex(0, {}, &kReply));
    pieces.push_back(reply.substr(0, 24));
    pieces.push_back(reply.substr(24, 5));
    pieces.push_back(reply.substr(29));
    ScriptedSource source(pieces);
    EXPECT_EQ(reader.readMessage(source, &sink, always), Outcome::kMessage);
    EXPECT_EQ(reader.readMessage(source, &sink, always), Outcome::kMessage);
    EXPECT_TRUE(source.drained());
    EXPECT_EQ(sink.events(), (std::vector<std::string>{"ai 10 {\"face\":1}", "result 32 " + kReply}));
    // With both messages consumed, the next header read meets the end of the stream.
    EXPECT_EQ(reader.readMessage(source, &sink, always), Outcome::kDisconnected);
}

TEST(CameraMessageReader, BodiesAreReadInChunksOfAtMost1024Bytes) {
    LinkSettings settings;
    CameraMessageReader reader(settings);
    LinkEvents sink;
    const std::string body(3000, 'x');
    ScriptedSource source({unhex(messageHex(2, {{0, body}}))});
    // The whole message is one piece, so the number of reads shows how much the reader asked for
    // each time, not how the source cut it.
    EXPECT_EQ(reader.readMessage(source, &sink, always), Outcome::kMessage);
    // header, block header, 1024 + 1024 + 952
    EXPECT_EQ(source.reads(), 5);
    ASSERT_EQ(sink.events().size(), 1u);
    EXPECT_EQ(sink.events()[0], "protobuf 3000 " + hexOf(body));
}

struct CutCase {
    const char* name;
    std::string message;
    size_t keep;  // bytes that come before the stream ends
    std::vector<std::string> delivered;
};

TEST(CameraMessageReader, APartCutShortEndsTheMessageWithNothingPartialDelivered) {
    // Offsets in this message: header 0 to 23, first block header 24 to 35, "abcd" 36 to 39,
    // second block header 40 to 51, "efgh" 52 to 55. The last frames case keeps 24 + 16 + 12 + 3 =
    // 55 bytes, one short of the end.
    const std::string frames = unhex(messageHex(3, {{5, "abcd"}, {6, "efgh"}}));
    const std::string reply = unhex(messageHex(0, {}, &kReply));
    const std::vector<CutCase> cases = {
            {"header", frames, 23, {}},
            {"block header", frames, 24 + 11, {}},
            {"first body", frames, 24 + 12 + 3, {}},
            // The first block came whole and was delivered; the second did not.
            {"second body", frames, 24 + 16 + 12 + 3, {"frame 2 5 4 " + hexOf("abcd")}},
            {"reply text", reply, reply.size() - 1, {}},
    };
    for (const CutCase& c : cases) {
        // A closed stream and a reset connection must give the same outcome and the same
        // deliveries at every cut.
        for (int endErrno : {0, ECONNRESET}) {
            LinkSettings settings;
            CameraMessageReader reader(settings);
            LinkEvents sink;
            ScriptedSource source({c.message.substr(0, c.keep)}, endErrno);
            EXPECT_EQ(reader.readMessage(source, &sink, always), Outcome::kDisconnected) << c.name;
            EXPECT_EQ(sink.events(), c.delivered) << c.name << " errno " << endErrno;
        }
    }
}

TEST(CameraMessageReader, OnlyAnAbortedHeaderReadKeepsTheConnection) {
    LinkSettings settings;
    CameraMessageReader reader(settings);
    LinkEvents sink;
    ScriptedSource aborted({}, ECONNABORTED);
    EXPECT_EQ(reader.readMessage(aborted, &sink, always), Outcome::kReadAborted);
    // Five bytes of the header are already used up here, so a later read could not start at a
    // message boundary. The same errno now ends the connection, while with no byte read it only
    // reports an aborted read.
    ScriptedSource partlyThenAborted({std::string(5, '\xFF')}, ECONNABORTED);
    EXPECT_EQ(reader.readMessage(partlyThenAborted, &sink, always), Outcome::kDisconnected);
    ScriptedSource ended({});
    EXPECT_EQ(reader.readMessage(ended, &sink, always), Outcome::kDisconnected);
    EXPECT_TRUE(sink.events().empty());
}

struct LimitCase {
    const char* name;
    std::string message;
    Outcome outcome;
    size_t events;
};

TEST(CameraMessageReader, LengthsAboveTheLimitsEndTheConnection) {
    LinkSettings settings;
    // Small limits let each length be tried exactly at the limit and one above it: 16 and 17 for
    // bodies, 32 and 33 for replies.
    settings.maxBodyLength = 16;
    settings.maxReplyLength = 32;
    const std::string reply33(33, 'r');
    const std::string reply32(32, 'r');
    const std::vector<LimitCase> cases = {
            {"body at the limit", unhex(messageHex(1, {{0, std::string(16, 'a')}})), Outcome::kMessage, 1},
            {"body above it", unhex(messageHex(1, {{0, std::string(17, 'a')}})), Outcome::kDisconnected, 0},
            {"reply at the limit", unhex(messageHex(0, {}, &reply32)), Outcome::kMessage, 1},
            {"reply above it", unhex(messageHex(0, {}, &reply33)), Outcome::kDisconnected, 0},
            {"body length 0xFFFFFFFF", unhex(kHugeBodyHex), Outcome::kDisconnected, 0},
            {"reply length 0xFFFFFFFF", unhex(kHugeReplyHex), Outcome::kDisconnected, 0},
    };
    for (const LimitCase& c : cases) {
        // Each case gets its own reader and sink, so a refused length cannot affect the next case.
        CameraMessageReader reader(settings);
        LinkEvents sink;
        ScriptedSource source({c.message});
        EXPECT_EQ(reader.readMessage(source, &sink, always), c.outcome) << c.name;
        EXPECT_EQ(sink.events().size(), c.events) << c.name;
    }
}

TEST(CameraMessageReader, BlocksOfUnknownKindsAndEmptyBodiesAreReadAndNotDelivered) {
    LinkSettings settings;
    CameraMessageReader reader(settings);
    LinkEvents sink;
    // Four messages follow each other in one stream, so each result also shows that the message
    // before it was consumed to its last byte.
    ScriptedSource source({unhex(messageHex(7, {{0, "dropped"}})), unhex(messageHex(1, {{0, ""}, {0, "kept"}})),
                           unhex("FF0001A3" + std::string(40, '0')), unhex(messageHex(0, {}, &kReply))});
    EXPECT_EQ(reader.readMessage(source, &sink, always), Outcome::kMessage);
    EXPECT_EQ(reader.lastKind(), 7);
    EXPECT_EQ(reader.readMessage(source, &sink, always), Outcome::kMessage);
    // The empty block counts as a block although it leaves no event; only "kept" reaches the sink.
    EXPECT_EQ(reader.blockCount(), 2u);
    // The 8 digits and 40 zeros are 24 bytes, exactly one header. It is dropped alone, and the
    // reply behind it is still read correctly.
    EXPECT_EQ(reader.readMessage(source, &sink, always), Outcome::kDropped);
    EXPECT_EQ(reader.readMessage(source, &sink, always), Outcome::kMessage);
    EXPECT_EQ(sink.events(), (std::vector<std::string>{"ai 4 kept", "result 32 " + kReply}));
}

TEST(CameraMessageReader, ACameraThatLeavesInTheMiddleEndsTheMessage) {
    LinkSettings settings;
    CameraMessageReader reader(settings);
    LinkEvents sink;
    int asked = 0;
    ScriptedSource source({unhex(messageHex(3, {{1, "one"}, {1, "two"}}, &kReply))});
    // The answer is yes the first time and no from the second on. The first block is delivered;
    // the second block and the reply are not, though their bytes are ready in the source.
    EXPECT_EQ(reader.readMessage(source, &sink, [&] { return ++asked < 2; }), Outcome::kDisconnected);
    EXPECT_EQ(sink.events(), (std::vector<std::string>{"frame 2 1 3 " + hexOf("one")}));
}

}  // namespace
}  // namespace android::zstreaming::testing
