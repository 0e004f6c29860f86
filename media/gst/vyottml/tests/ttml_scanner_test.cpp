// Finding whole documents in a byte stream: the markers are found wherever the stream is cut,
// a tail before the first "<tt" is told apart, prefixed roots close, zero bytes between
// documents are passed over and one inside a document cuts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ttml_scanner.h"

namespace vyottml_test {
namespace {

// Runs a TtmlScanner over byte streams and checks which results it reports and at which offsets.
// Found holds one result in whole-stream offsets; scan() collects them by feeding the stream piece
// by piece and dropping each finished part, and TtmlScan compares that list with a table for
// several piece sizes. The expected offsets therefore hold however a marker is split between
// feeds. The last test covers a reset in the middle of a document.
struct Found {
    TtmlScanResult result;
    size_t start;  // document start (DOCUMENT only)
    size_t end;
    bool operator==(const Found& o) const {
        return result == o.result && start == o.start && end == o.end;
    }
};

std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << "{" << f.result << ", " << f.start << ", " << f.end << "}";
}

// Feeds `stream` in pieces of `piece` bytes and drops every result as the element does; lists
// the results in stream coordinates.
std::vector<Found> scan(const std::string& stream, size_t piece) {
    TtmlScanner scanner;
    ttml_scanner_reset(&scanner);
    std::vector<Found> found;
    size_t dropped = 0;
    // The piece size must be positive, since 0 would never advance. The table has no empty stream,
    // so its full size can serve as a piece.
    for (size_t at = 0; at < stream.size(); at += piece) {
        const auto* data = reinterpret_cast<const guint8*>(stream.data() + at);
        size_t size = std::min(piece, stream.size() - at);
        // One piece can finish several documents, so what is left of it, possibly nothing, is fed
        // again until the scanner asks for more.
        while (true) {
            gsize used = 0;
            TtmlScanResult r = ttml_scanner_feed(&scanner, data, size, &used);
            data += used;
            size -= used;
            if (r == TTML_SCAN_MORE) {
                break;
            }
            // Scanner offsets count from the last drop, so the bytes dropped earlier are added: in
            // kDoc + kDoc the second document is 0 to 16 for the scanner and 16 to 32 here.
            found.push_back({r, r == TTML_SCAN_DOCUMENT ? dropped + scanner.document_start : 0,
                             dropped + scanner.end});
            dropped += scanner.end;
            ttml_scanner_drop(&scanner, scanner.end);
        }
    }
    return found;
}

struct ScanCase {
    const char* name;
    std::string stream;
    std::vector<Found> expected;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

// Must stay above kScanCases, which copies it during static initialisation in file order.
const std::string kDoc = "<tt><body/></tt>";  // 16 bytes

// Strings with zero bytes carry an explicit length, as a plain literal would end at the first
// zero. A cut ends just past the zero: four bytes of root tag, then the zero, give 5, and the
// leftover end tag is a stray end at 10.
const ScanCase kScanCases[] = {
    {"one document", kDoc, {{TTML_SCAN_DOCUMENT, 0, 16}}},
    {"declaration before the root", "<?xml version=\"1.0\"?>" + kDoc,
     {{TTML_SCAN_DOCUMENT, 21, 37}}},
    {"two documents back to back", kDoc + kDoc,
     {{TTML_SCAN_DOCUMENT, 0, 16}, {TTML_SCAN_DOCUMENT, 16, 32}}},
    {"tail of an earlier document first", "</p></tt>\n" + kDoc,
     {{TTML_SCAN_STRAY_END, 0, 9}, {TTML_SCAN_DOCUMENT, 10, 26}}},
    {"prefixed root", "<tt:tt><tt:body><tt:p>x</tt:p></tt:body></tt:tt>",
     {{TTML_SCAN_DOCUMENT, 0, 48}}},
    {"any prefix of the root's end tag", "<tt><a:tt>x</a:tt>y</tt>",
     {{TTML_SCAN_DOCUMENT, 0, 18}, {TTML_SCAN_STRAY_END, 0, 24}}},
    {"other end tags are not the root's", "<tt></xtt></tts></t></tt >",
     {}},
    {"incomplete document", "<tt><body>", {}},
    {"zero bytes between documents", kDoc + std::string("\0", 1) + kDoc + std::string("\0\0\n", 3),
     {{TTML_SCAN_DOCUMENT, 0, 16}, {TTML_SCAN_DOCUMENT, 17, 33}}},
    {"zero bytes before the first document", std::string("\0\0\n", 3) + kDoc,
     {{TTML_SCAN_DOCUMENT, 3, 19}}},
    {"zero byte inside a document cuts it", std::string("<tt>\0</tt>", 10) + kDoc,
     {{TTML_SCAN_CUT, 0, 5}, {TTML_SCAN_STRAY_END, 0, 10}, {TTML_SCAN_DOCUMENT, 10, 26}}},
    {"zero byte inside a tag", std::string("<t\0t>", 5) + kDoc, {{TTML_SCAN_DOCUMENT, 5, 21}}},
};

class TtmlScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(TtmlScan, FindsTheSameDocumentsWhereverTheStreamIsCut) {
    const ScanCase& c = GetParam();
    for (size_t piece : {c.stream.size(), size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
        EXPECT_EQ(scan(c.stream, piece), c.expected) << c.name << ", pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, TtmlScan, ::testing::ValuesIn(kScanCases));

TEST(TtmlScanState, ResetForgetsAHalfSeenDocument) {
    TtmlScanner scanner;
    ttml_scanner_reset(&scanner);
    gsize used = 0;
    const std::string start = "<tt><body>";
    ttml_scanner_feed(&scanner, reinterpret_cast<const guint8*>(start.data()), start.size(), &used);
    EXPECT_TRUE(scanner.has_start);
    // Without this reset the end tag below would close the document begun above and give
    // TTML_SCAN_DOCUMENT.
    ttml_scanner_reset(&scanner);
    const std::string end = "</tt>";
    EXPECT_EQ(ttml_scanner_feed(&scanner, reinterpret_cast<const guint8*>(end.data()), end.size(),
                                &used),
              TTML_SCAN_STRAY_END);
}

}  // namespace
}  // namespace vyottml_test
