// The vyottml element as a pipeline sees it: documents collected from pieces, cue buffers with
// their times, real indented documents read back by subparse, the events ahead of the cues,
// seeks, queries, end of stream and state changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vyottml_harness.h"

namespace vyottml_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using ::testing::StartsWith;

constexpr GstClockTime kMs = GST_MSECOND;

// Builds the block a half-second cue should give. The timing line ends in a space before its
// newline, because cue settings such as "line:80%" are written after that space when a region
// applies. A header and two further newlines belong to the first buffer alone, so the callers add
// those. The second must stay below 60 for the clock to be valid.
std::string cueText(int second, const std::string& text) {
    char times[64];
    snprintf(times, sizeof times, "00:00:%02d.000 --> 00:00:%02d.500 \n", second, second);
    return times + text + "\n\n";
}

// The input side of cueText: for the same second and plain text, the paragraph lasts from .000 to
// .500, so oneCue(3, "Two") is expected back as cueText(3, "Two"). Change the two together.
std::string oneCue(int second, const std::string& text) {
    char begin[16], end[16];
    snprintf(begin, sizeof begin, "00:00:%02d.000", second);
    snprintf(end, sizeof end, "00:00:%02d.500", second);
    return paragraph(begin, end, text);
}

const std::string kTwoCues = ttmlDocument(oneCue(1, "One") + oneCue(3, "Two"));

std::vector<std::string> texts(const std::vector<Cue>& cues) {
    std::vector<std::string> out;
    for (const auto& c : cues) out.push_back(c.text);
    return out;
}

// A first block ends in four newlines, two from the cue and two more that come with the header;
// later blocks end in two. Going down to READY and up again resets streaming data but not the
// record that the header went out, so the second round repeats the cues without it.
TEST(VyottmlElement, FirstBufferCarriesHeaderLaterOnesDoNot) {
    Harness h;
    ASSERT_EQ(h.push(kTwoCues), GST_FLOW_OK);
    EXPECT_THAT(texts(h.pullCues()),
                ElementsAre("WEBVTT\n\n" + cueText(1, "One") + "\n\n", cueText(3, "Two")));

    // The header belongs to the instance, not to the stream: READY and back sends none.
    ASSERT_EQ(gst_element_set_state(h.get()->element, GST_STATE_READY), GST_STATE_CHANGE_SUCCESS);
    ASSERT_EQ(gst_element_set_state(h.get()->element, GST_STATE_PLAYING),
              GST_STATE_CHANGE_SUCCESS);
    ASSERT_EQ(h.push(kTwoCues), GST_FLOW_OK);
    EXPECT_THAT(texts(h.pullCues()), ElementsAre(cueText(1, "One"), cueText(3, "Two")));
}

// Duration is end minus begin: 3250 - 1500 = 1750 ms. The second paragraph ends 1000 ms before it
// begins, and as the times are unsigned a plain subtraction would wrap, so zero is expected while
// the begin is kept.
TEST(VyottmlElement, CueTimesBecomePtsAndDuration) {
    Harness h;
    ASSERT_EQ(h.push(ttmlDocument(paragraph("00:00:01.5", "00:00:03.25", "x") +
                                  paragraph("00:00:05.0", "00:00:04.0", "ends before it begins"))),
              GST_FLOW_OK);
    auto cues = h.pullCues();
    ASSERT_THAT(cues, SizeIs(2));
    EXPECT_EQ(cues[0].pts, 1500 * kMs);
    EXPECT_EQ(cues[0].duration, 1750 * kMs);
    // No wrap to an almost endless cue.
    EXPECT_EQ(cues[1].pts, 5000 * kMs);
    EXPECT_EQ(cues[1].duration, 0u);
}

struct TimeCase {
    const char* begin;
    const char* end;
    const char* rootAttributes;
    // When false, the row expects no cue at all: pts, duration and timing are then unused, and
    // timing is null.
    bool read;
    GstClockTime pts;
    GstClockTime duration;
    const char* timing;  // the cue's timing line
};

// Names a failing row by its expressions instead of a dump of the struct's bytes. GoogleTest finds
// it by argument-dependent lookup, so it has to stay in the namespace of TimeCase.
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << "\"" << c.begin << "\" \"" << c.end << "\"" << c.rootAttributes;
}

const char kRate25[] = " ttp:frameRate=\"25\"";
const char kRate25Sub2[] = " ttp:frameRate=\"25\" ttp:subFrameRate=\"2\"";
// The multiplier scales the rate to 30 * 1000 / 1001, about 29.97 frames per second, so 300 frames
// last 300 * 1001 / 30000 = 10.01 s.
const char kNtsc[] = " ttp:frameRate=\"30\" ttp:frameRateMultiplier=\"1000 1001\"";
const char kTicks[] = " ttp:tickRate=\"10000000\"";

// Some rows worked through. Frame 12 is 12/30 = 0.4 s by default but 12/25 = 0.48 s at rate 25;
// with two sub-frames, 12.1 is 12.5 frames, hence 0.5 s. Fifty ticks at 25 frames of two
// sub-frames are one second. Frame numbers may exceed the rate: 10:300 adds 10.01 s to 10 s. Where
// the end lies before the begin, as in 90f to 2t, the duration is zero yet the timing line still
// shows both times as read.
const TimeCase kTimeCases[] = {
    // Clock times, with and without a fraction; the fraction is cut to milliseconds.
    {"00:00:01", "00:00:02", "", true, 1000 * kMs, 1000 * kMs, "00:00:01.000 --> 00:00:02.000 "},
    {"00:00:01.5", "00:00:03.25", "", true, 1500 * kMs, 1750 * kMs,
     "00:00:01.500 --> 00:00:03.250 "},
    {"01:02:03.004", "01:02:04", "", true, 3723004 * kMs, 996 * kMs,
     "01:02:03.004 --> 01:02:04.000 "},
    {"00:00:01.2345", "00:00:01.9999", "", true, 1234 * kMs, 765 * kMs,
     "00:00:01.234 --> 00:00:01.999 "},
    {"100:00:00", "100:00:01", "", true, 360000000 * kMs, 1000 * kMs,
     "100:00:00.000 --> 100:00:01.000 "},
    {" 00:00:01 ", "\t00:00:02", "", true, 1000 * kMs, 1000 * kMs,
     "00:00:01.000 --> 00:00:02.000 "},
    // Clock times with frames: 30 per second by default, else the document's, with sub-frames
    // and the multiplier.
    {"00:00:01:12", "00:00:02:00", "", true, 1400 * kMs, 600 * kMs,
     "00:00:01.400 --> 00:00:02.000 "},
    {"00:00:01:12", "00:00:02:00", kRate25, true, 1480 * kMs, 520 * kMs,
     "00:00:01.480 --> 00:00:02.000 "},
    {"00:00:01:12.1", "00:00:01:13", kRate25Sub2, true, 1500 * kMs, 20 * kMs,
     "00:00:01.500 --> 00:00:01.520 "},
    {"00:00:10:00", "00:00:10:300", kNtsc, true, 10000 * kMs, 10010 * kMs,
     "00:00:10.000 --> 00:00:20.010 "},
    // Offset times in every metric.
    {"10s", "1.5m", "", true, 10000 * kMs, 80000 * kMs, "00:00:10.000 --> 00:01:30.000 "},
    {"0.5h", "1800001ms", "", true, 1800000 * kMs, 1 * kMs, "00:30:00.000 --> 00:30:00.001 "},
    {"1.005s", "1.5s", "", true, 1005 * kMs, 495 * kMs, "00:00:01.005 --> 00:00:01.500 "},
    {"90f", "105f", "", true, 3000 * kMs, 500 * kMs, "00:00:03.000 --> 00:00:03.500 "},
    {"90f", "105f", kRate25, true, 3600 * kMs, 600 * kMs, "00:00:03.600 --> 00:00:04.200 "},
    {"0f", "300f", kNtsc, true, 0, 10010 * kMs, "00:00:00.000 --> 00:00:10.010 "},
    // Ticks: one per second without parameters, sub-frames with a frame rate, else the tick rate.
    {"2t", "2000t", "", true, 2000 * kMs, 1998000 * kMs, "00:00:02.000 --> 00:33:20.000 "},
    {"50t", "75t", kRate25Sub2, true, 1000 * kMs, 500 * kMs, "00:00:01.000 --> 00:00:01.500 "},
    {"10000000t", "25000000t", kTicks, true, 1000 * kMs, 1500 * kMs,
     "00:00:01.000 --> 00:00:02.500 "},
    {"10000000t", "25000000t", " ttp:frameRate=\"25\" ttp:tickRate=\"10000000\"", true,
     1000 * kMs, 1500 * kMs, "00:00:01.000 --> 00:00:02.500 "},
    // Parameters that cannot be read leave the defaults.
    {"90f", "2t", " ttp:frameRate=\"0\" ttp:tickRate=\"x\"", true, 3000 * kMs, 0,
     "00:00:03.000 --> 00:00:02.000 "},
    // The older clock forms still read.
    {"02:03.5", "00:02:04,250", "", true, 123500 * kMs, 750 * kMs,
     "00:02:03.500 --> 00:02:04.250 "},
    // Unreadable: skipped with the warning.
    {"junk", "00:00:02", "", false, 0, 0, nullptr},
    {"1.5x", "00:00:02", "", false, 0, 0, nullptr},
    {"10", "00:00:02", "", false, 0, 0, nullptr},
    {"00:00", "00:00:02", "", false, 0, 0, nullptr},
    {"00:0:01", "00:00:02", "", false, 0, 0, nullptr},
    {"00:00:01:", "00:00:02", "", false, 0, 0, nullptr},
    {"00:00:01", "", "", false, 0, 0, nullptr},
    {"1e3s", "00:00:02", "", false, 0, 0, nullptr},
    {"99999999999999999999s", "00:00:02", "", false, 0, 0, nullptr},
};

class VyottmlTimes : public ::testing::TestWithParam<TimeCase> {};

// A row gets a harness of its own, so its cue is the first of the instance and carries the header.
// Rows that cannot be read must return before the text comparison, since appending their null
// timing to a string is undefined.
TEST_P(VyottmlTimes, GiveThePtsDurationAndTimingLine) {
    const TimeCase& c = GetParam();
    Harness h;
    LogCapture log("vyottml", GST_LEVEL_WARNING);
    ASSERT_EQ(h.push(ttmlDocument(paragraph(c.begin, c.end, "x"), "", c.rootAttributes)),
              GST_FLOW_OK);
    const auto cues = h.pullCues();
    if (!c.read) {
        EXPECT_TRUE(cues.empty());
        // Two warnings are expected, one for the skipped cue and one from parse_subrip_time. The
        // second count is exactly one because an unreadable row has just one bad expression; a new
        // row with both ends bad may need another count.
        EXPECT_EQ(log.count("skipping cue without usable times"), 1u);
        EXPECT_EQ(log.count("failed to parse subrip timestamp string"), 1u);
        return;
    }
    ASSERT_THAT(cues, SizeIs(1));
    EXPECT_EQ(cues[0].pts, c.pts);
    EXPECT_EQ(cues[0].duration, c.duration);
    // The timing string already ends in its space, so the newline follows directly. Of the four
    // closing newlines two end the cue and two come with the header.
    EXPECT_EQ(cues[0].text, std::string("WEBVTT\n\n") + c.timing + "\nx\n\n\n\n");
    EXPECT_EQ(log.count("skipping cue"), 0u);
}

// ValuesIn turns the rows into separate tests, so one failing expression does not hide the others.
INSTANTIATE_TEST_SUITE_P(Expressions, VyottmlTimes, ::testing::ValuesIn(kTimeCases));

// The three bad paragraphs fail in different ways: an attribute is missing, a metric is unknown,
// and the end is unreadable although the begin is fine. None of them may stop the document, so the
// good cue behind them still comes out.
TEST(VyottmlElement, CuesWithoutUsableTimesAreSkipped) {
    Harness h;
    LogCapture log("vyottml", GST_LEVEL_WARNING);
    ASSERT_EQ(h.push(ttmlDocument("<p end=\"00:00:02.000\">no begin</p>" +
                                  paragraph("1.5x", "00:00:02.000", "no such metric") +
                                  paragraph("00:00:01.000", "junk", "bad end") + oneCue(4, "ok"))),
              GST_FLOW_OK);
    // The header goes with the first cue actually sent.
    EXPECT_THAT(texts(h.pullCues()), ElementsAre("WEBVTT\n\n" + cueText(4, "ok") + "\n\n"));
    EXPECT_EQ(log.count("skipping cue without usable times"), 3u);
}

TEST(VyottmlElement, DocumentWithDeclarationInThreeBuffers) {
    Harness h;
    LogCapture log("vyottml", GST_LEVEL_WARNING);
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + ttmlDocument(oneCue(1, "Hello"));
    const size_t root = doc.find("<tt");
    const size_t close = doc.rfind("</tt>");
    // The first cut falls inside the root tag's name, leaving "<t", and the second right after the
    // "</" of the closing tag. Neither tag can be recognised until the next buffer is joined to
    // what was kept.
    const std::string pieces[] = {doc.substr(0, root + 2), doc.substr(root + 2, close + 2 - root - 2),
                                  doc.substr(close + 2)};
    // These counts are running totals. After the first buffer no root has been seen, so nothing is
    // reported; the second leaves an open document, which is reported once; the third completes it
    // and adds no line.
    const size_t logLines[] = {0, 1, 1};
    const size_t cueCount[] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(h.push(pieces[i]), GST_FLOW_OK);
        EXPECT_EQ(log.count("We need more data! Actual = "), logLines[i]) << "buffer " << i;
        EXPECT_THAT(h.pullCues(), SizeIs(cueCount[i])) << "buffer " << i;
    }
    // The report starts at the declaration, which shows that the bytes ahead of the root are kept
    // while its document is incomplete.
    EXPECT_THAT(log.lines()[0], StartsWith("We need more data! Actual = <?xml version"));
    EXPECT_EQ(h.collectedBytes(), 0u);  // the declaration went with the document
}

// The stream opens with the tail of a document whose start was never seen; it has to be dropped
// without harming the two documents after it. The result of a single push is the reference, and
// the small sizes move the cuts through tags, times and text.
TEST(VyottmlElement, SmallPiecesGiveTheSameCuesAsOneBuffer) {
    const std::string stream = "</p></div></body></tt>\n" + kTwoCues + "\n" +
                               ttmlDocument(oneCue(7, "Three"));
    std::vector<std::string> whole;
    {
        Harness h;
        ASSERT_EQ(h.push(stream), GST_FLOW_OK);
        whole = texts(h.pullCues());
        EXPECT_EQ(h.collectedBytes(), 0u);
    }
    ASSERT_THAT(whole, SizeIs(3));  // every document of the buffer, at once
    for (size_t size : {1u, 2u, 5u, 7u, 64u}) {
        Harness h;
        ASSERT_EQ(h.pushInPieces(stream, size), GST_FLOW_OK);
        EXPECT_EQ(texts(h.pullCues()), whole) << "pieces of " << size;
        EXPECT_EQ(h.collectedBytes(), 0u);
    }
}

TEST(VyottmlElement, DocumentsSeparatedByZeroBytesAllConvert) {
    // Built by count and character, because a string made from the literal "\0" would be empty.
    const std::string zero(1, '\0');
    // Samples that end in zero bytes, and a document cut by one, which alone is lost.
    const std::string stream = ttmlDocument(oneCue(1, "One")) + zero + "\n" +
                               ttmlDocument(oneCue(2, "Two")) + zero + zero +
                               ttmlDocument(oneCue(3, "Three")) + zero + "<tt><body>" + zero +
                               ttmlDocument(oneCue(4, "Four")) + zero;
    // The whole stream in one buffer is the plain case. Pieces of one and three bytes also let a
    // zero byte arrive alone or at either end of a buffer, where the search has to resume
    // correctly.
    for (size_t size : {stream.size(), size_t{1}, size_t{3}, size_t{64}}) {
        Harness h;
        ASSERT_EQ(h.pushInPieces(stream, size), GST_FLOW_OK);
        EXPECT_THAT(texts(h.pullCues()),
                    ElementsAre("WEBVTT\n\n" + cueText(1, "One") + "\n\n", cueText(2, "Two"),
                                cueText(3, "Three"), cueText(4, "Four")))
            << "pieces of " << size;
    }
}

// A broadcast-style document as subtitle files have it: a prefixed root, styles, a region,
// spans and line breaks; indented, each element is on a line of its own, else nothing stands
// between them.
std::string broadcastDocument(bool indented) {
    // The number is the nesting depth and matters only for the indented form. The paragraphs cover
    // three uses of white space: between spans and a line break, inside mixed text where the
    // spaces must survive, and around two breaks in a row.
    const std::vector<std::pair<int, std::string>> lines = {
        {0, "<tt:tt xmlns:tt=\"http://www.w3.org/ns/ttml\" "
            "xmlns:tts=\"http://www.w3.org/ns/ttml#styling\" "
            "xmlns:ttp=\"http://www.w3.org/ns/ttml#parameter\" ttp:timeBase=\"media\" "
            "ttp:cellResolution=\"50 30\" xml:lang=\"en\">"},
        {1, "<tt:head>"},
        {2, "<tt:styling>"},
        {3, "<tt:style xml:id=\"bold\" tts:fontWeight=\"bold\"/>"},
        {3, "<tt:style xml:id=\"italic\" tts:fontStyle=\"italic\"/>"},
        {2, "</tt:styling>"},
        {2, "<tt:layout>"},
        {3, "<tt:region xml:id=\"bottom\" tts:origin=\"10% 80%\" tts:extent=\"80% 15%\" "
            "tts:textAlign=\"left\"/>"},
        {2, "</tt:layout>"},
        {1, "</tt:head>"},
        {1, "<tt:body>"},
        {2, "<tt:div>"},
        {3, "<tt:p xml:id=\"sub1\" begin=\"00:00:01.000\" end=\"00:00:02.500\" region=\"bottom\">"},
        {4, "<tt:span style=\"bold\">Good evening,</tt:span>"},
        {4, "<tt:br/>"},
        {4, "<tt:span>and welcome.</tt:span>"},
        {3, "</tt:p>"},
        {3, "<tt:p xml:id=\"sub2\" begin=\"00:00:03.000\" end=\"00:00:04.000\">"},
        {4, "Tonight: <tt:span style=\"italic\">the news</tt:span> and weather."},
        {3, "</tt:p>"},
        {3, "<tt:p xml:id=\"sub3\" begin=\"00:00:05.000\" end=\"00:00:06.000\" region=\"bottom\">"},
        {4, "<tt:span>One</tt:span>"},
        {4, "<tt:br/>"},
        {4, "<tt:br/>"},
        {4, "<tt:span style=\"bold\">Two</tt:span>"},
        {3, "</tt:p>"},
        {2, "</tt:div>"},
        {1, "</tt:body>"},
        {0, "</tt:tt>"},
    };
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (const auto& [depth, line] : lines) {
        // The declaration already ends in a newline, so the root gets none before it; the later
        // lines do. In the flat form this condition is false throughout and the elements are
        // joined directly.
        if (indented && doc.back() != '\n') doc += "\n";
        if (indented) doc += std::string(4 * depth, ' ');
        doc += line;
    }
    return doc + "\n";
}

// Styles referenced by id become tags, and a line break becomes a newline. In the third cue two
// breaks give one newline only, since an empty line would end a WebVTT cue and cut off "Two".
const std::vector<std::string> kBroadcastPayloads = {
    "<b>Good evening,</b>\nand welcome.",
    "Tonight: <i>the news</i> and weather.",
    "One\n<b>Two</b>",
};

// The payload of a cue block: the lines after the timing line, without the closing blank line.
std::string payloadOf(const std::string& block) {
    // Searching from the arrow skips the header of a first block, whose own newlines would
    // otherwise be taken for the end of the timing line.
    const size_t timing = block.find(" --> ");
    const size_t start = block.find('\n', timing) + 1;
    // Newlines are taken off in pairs, so a first block with four needs two rounds and a later one
    // a single round. The bound of start + 2 keeps the end from moving before the start when the
    // payload is empty.
    size_t end = block.size();
    while (end >= start + 2 && block.compare(end - 2, 2, "\n\n") == 0) end -= 2;
    return block.substr(start, end - start);
}

TEST(VyottmlElement, IndentedDocumentGivesTheCuesOfItsFlatForm) {
    std::vector<std::string> flat;
    {
        Harness h;
        ASSERT_EQ(h.push(broadcastDocument(false)), GST_FLOW_OK);
        flat = texts(h.pullCues());
    }
    ASSERT_THAT(flat, SizeIs(3));
    std::vector<std::string> flatPayloads;
    for (const auto& block : flat) flatPayloads.push_back(payloadOf(block));
    EXPECT_EQ(flatPayloads, kBroadcastPayloads);
    // The region supplies the settings: its origin "10% 80%" gives the line position from the
    // second value, and its text alignment gives the align setting.
    EXPECT_THAT(flat[0], StartsWith("WEBVTT\n\n00:00:01.000 --> 00:00:02.500 line:80% align:left\n"));

    const std::string indented = broadcastDocument(true);
    for (size_t size : {indented.size(), size_t{1}, size_t{16}, size_t{100}}) {
        Harness h;
        ASSERT_EQ(h.pushInPieces(indented, size), GST_FLOW_OK);
        const auto cues = texts(h.pullCues());
        EXPECT_EQ(cues, flat) << "pieces of " << size;
        for (const auto& block : cues) {
            // An empty line inside the payload would close the cue early for any WebVTT reader, so
            // this is checked apart from the comparison with the flat form.
            EXPECT_EQ(payloadOf(block).find("\n\n"), std::string::npos) << block;
        }
    }
}

// Checks the output with an independent reader rather than with expected strings. If the blocks
// were badly separated or held empty lines, subparse would return cut or merged cues, even where
// the text looked right. The test needs the subparse plug-in to be installed.
TEST(VyottmlElement, SubparseReadsEveryCueOfAnIndentedDocumentBack) {
    ASSERT_TRUE(loadSystemPlugin("subparse"));
    const std::string indented = broadcastDocument(true);
    for (size_t size : {indented.size(), size_t{7}}) {
        GstHarness* h = gst_harness_new_parse("vyottml ! subparse");
        gst_harness_set_src_caps_str(h, "application/ttml+xml");
        for (size_t at = 0; at < indented.size(); at += size) {
            const std::string piece = indented.substr(at, size);
            ASSERT_EQ(gst_harness_push(h, gst_buffer_new_memdup(piece.data(), piece.size())),
                      GST_FLOW_OK);
        }
        // The end of stream makes subparse give out what it still holds, so the last cue does not
        // depend on more input following it.
        ASSERT_TRUE(gst_harness_push_event(h, gst_event_new_eos()));
        std::vector<std::string> read;
        std::vector<GstClockTime> starts;
        // No queue stands in this pipeline, so the pushes above ran on this thread and the buffers
        // are already waiting; a null result means that there are no more. The bytes are copied
        // into the vector before the buffer is unmapped and released.
        while (GstBuffer* buf = gst_harness_try_pull(h)) {
            GstMapInfo map;
            ASSERT_TRUE(gst_buffer_map(buf, &map, GST_MAP_READ));
            read.emplace_back(reinterpret_cast<const char*>(map.data), map.size);
            starts.push_back(GST_BUFFER_PTS(buf));
            gst_buffer_unmap(buf, &map);
            gst_buffer_unref(buf);
        }
        gst_harness_teardown(h);
        EXPECT_EQ(read, kBroadcastPayloads) << "pieces of " << size;
        EXPECT_THAT(starts, ElementsAre(1 * GST_SECOND, 3 * GST_SECOND, 5 * GST_SECOND));
    }
}

// The closing tag has to be matched with the root's prefix, as "</tt:tt>". Two copies back to back
// show that the first is closed where it ends and the second starts cleanly, with pieces of five
// bytes cutting through both tags.
TEST(VyottmlElement, PrefixedRootDocumentIsClosedAndFlushed) {
    Harness h;
    const std::string doc =
        "<tt:tt xmlns:tt=\"http://www.w3.org/ns/ttml\"><tt:body><tt:p begin=\"00:00:01.000\" "
        "end=\"00:00:01.500\">x</tt:p></tt:body></tt:tt>";
    ASSERT_EQ(h.pushInPieces(doc + doc, 5), GST_FLOW_OK);
    EXPECT_THAT(texts(h.pullCues()), ElementsAre(StartsWith("WEBVTT\n\n"), cueText(1, "x")));
    EXPECT_EQ(h.collectedBytes(), 0u);
}

TEST(VyottmlElement, CapsSegmentAndCodecTagComeBeforeTheBuffers) {
    Harness h;
    ASSERT_EQ(h.push(kTwoCues), GST_FLOW_OK);
    EXPECT_THAT(h.pullEventTypes(), ElementsAre(GST_EVENT_STREAM_START, GST_EVENT_CAPS,
                                                GST_EVENT_SEGMENT, GST_EVENT_TAG));
    GstCaps* caps = gst_pad_get_current_caps(h.get()->sinkpad);
    ASSERT_NE(caps, nullptr);
    EXPECT_STREQ(gst_structure_get_name(gst_caps_get_structure(caps, 0)),
                 "application/x-subtitle-vtt");
    gst_caps_unref(caps);

    // The sticky event is a new reference. The tag list read from it still belongs to the event
    // and is valid only until the unref below, while the codec string is a copy that has to be
    // freed.
    GstEvent* tag = gst_pad_get_sticky_event(h.get()->sinkpad, GST_EVENT_TAG, 0);
    ASSERT_NE(tag, nullptr);
    GstTagList* list = nullptr;
    gst_event_parse_tag(tag, &list);
    gchar* codec = nullptr;
    ASSERT_TRUE(gst_tag_list_get_string(list, GST_TAG_SUBTITLE_CODEC, &codec));
    EXPECT_STREQ(codec, "TTML");
    g_free(codec);
    gst_event_unref(tag);

    // Every input buffer negotiates again; the segment only follows a new one from upstream.
    ASSERT_EQ(h.push("\n"), GST_FLOW_OK);
    EXPECT_THAT(h.pullEventTypes(), ElementsAre(GST_EVENT_CAPS, GST_EVENT_TAG));
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_TIME);
    ASSERT_TRUE(h.pushEvent(gst_event_new_segment(&segment)));
    // A gap is serialized with the data, so it must not overtake the caps, segment and tag. It
    // makes the element send them first, although no buffer has arrived since the new segment.
    ASSERT_TRUE(h.pushEvent(gst_event_new_gap(0, GST_SECOND)));
    EXPECT_THAT(h.pullEventTypes(),
                ElementsAre(GST_EVENT_CAPS, GST_EVENT_SEGMENT, GST_EVENT_TAG, GST_EVENT_GAP));
}

// The peer's caps are narrowed before the first push, so there is no earlier agreement to fall
// back on. The gap fails as well, because it also needs negotiated caps before it can go
// downstream.
TEST(VyottmlElement, UnacceptableDownstreamCapsAreNotNegotiated) {
    Harness h;
    gst_harness_set_sink_caps_str(h.get(), "text/x-raw");
    EXPECT_EQ(h.push(kTwoCues), GST_FLOW_NOT_NEGOTIATED);
    EXPECT_TRUE(h.pullCues().empty());
    EXPECT_FALSE(h.pushEvent(gst_event_new_gap(0, GST_SECOND)));
}

TEST(VyottmlElement, DownstreamIsAskedAgainAfterReconfigure) {
    Harness h;
    ASSERT_EQ(h.push(kTwoCues), GST_FLOW_OK);
    EXPECT_THAT(h.pullCues(), SizeIs(2));
    // The first push has already succeeded with the old caps. The second must ask again instead of
    // relying on that result, or it would send cues the peer no longer accepts.
    gst_harness_set_sink_caps_str(h.get(), "text/x-raw");  // sends a reconfigure upstream
    EXPECT_EQ(h.push(kTwoCues), GST_FLOW_NOT_NEGOTIATED);
    EXPECT_TRUE(h.pullCues().empty());
}

TEST(VyottmlElement, EndOfStreamSendsPendingCuesFirst) {
    Harness h;
    LogCapture log("vyottml", GST_LEVEL_WARNING);
    ASSERT_EQ(h.push(kTwoCues + ttmlDocument(oneCue(9, "Last")) + "<tt><body>"), GST_FLOW_OK);
    // Clears what the push itself logged and, below, the events it sent, so the checks after the
    // end of stream see only what that event caused.
    log.clear();
    h.pullEventTypes();
    ASSERT_TRUE(h.pushEvent(gst_event_new_eos()));
    EXPECT_THAT(h.pullCues(), SizeIs(3));
    // The end of stream negotiates once more, hence caps and tag ahead of it. No segment is
    // repeated, as none has come from upstream since the last one was sent.
    EXPECT_THAT(h.pullEventTypes(), ElementsAre(GST_EVENT_CAPS, GST_EVENT_TAG, GST_EVENT_EOS));
    // The unfinished document at the end is reported, then stays behind.
    EXPECT_EQ(log.count("We need more data! Actual = <tt><body>\n\n"), 1u);
}

TEST(VyottmlElement, DiscontinuityDropsCollectedBytes) {
    const size_t half = kTwoCues.size() / 2;
    const std::string first = kTwoCues.substr(0, half), rest = kTwoCues.substr(half);
    // The first half is pushed at offset 0, so the next buffer is expected at offset half. A
    // missing offset cannot contradict that and counts as continuous, whereas a jump or the
    // discont flag drops the first half and with it both cues.
    struct Cut {
        const char* name;
        guint64 restOffset;
        bool discont;
        size_t cues;
    } const cuts[] = {
        {"offsets follow on", half, false, 2},
        {"no offsets", GST_BUFFER_OFFSET_NONE, false, 2},
        {"offset jumps", half + 100, false, 0},
        {"discont flag", GST_BUFFER_OFFSET_NONE, true, 0},
    };
    for (const Cut& cut : cuts) {
        Harness h;
        ASSERT_EQ(h.push(first, 0), GST_FLOW_OK);
        GstBuffer* buf = gst_buffer_new_memdup(rest.data(), rest.size());
        GST_BUFFER_OFFSET(buf) = cut.restOffset;
        if (cut.discont) GST_BUFFER_FLAG_SET(buf, GST_BUFFER_FLAG_DISCONT);
        ASSERT_EQ(gst_harness_push(h.get(), buf), GST_FLOW_OK);
        EXPECT_THAT(h.pullCues(), SizeIs(cut.cues)) << cut.name;
        // Without its start the rest is a tail that is dropped as well.
        EXPECT_EQ(h.collectedBytes(), 0u) << cut.name;
    }
}

TEST(VyottmlElement, ReadyToPausedDropsCollectedBytes) {
    Harness h;
    // Forty bytes leave the document unfinished and so held by the element. Were they to survive
    // the state change, they would be joined to data of a new stream.
    ASSERT_EQ(h.push(kTwoCues.substr(0, 40)), GST_FLOW_OK);
    ASSERT_EQ(gst_element_set_state(h.get()->element, GST_STATE_READY), GST_STATE_CHANGE_SUCCESS);
    ASSERT_EQ(gst_element_set_state(h.get()->element, GST_STATE_PLAYING),
              GST_STATE_CHANGE_SUCCESS);
    EXPECT_EQ(h.collectedBytes(), 0u);
    ASSERT_EQ(h.push(kTwoCues.substr(40), 40), GST_FLOW_OK);  // offset 40 is now a jump
    EXPECT_TRUE(h.pullCues().empty());
}

// Stands in for a downstream element that fails once. As the probe returns HANDLED, it owns the
// buffer: it has to release it, clear the pointer and set the flow value that the pushing side
// will get.
GstPadProbeReturn failFirstBuffer(GstPad*, GstPadProbeInfo* info, gpointer seen) {
    if (++*static_cast<int*>(seen) > 1) return GST_PAD_PROBE_OK;
    gst_buffer_unref(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = nullptr;
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_ERROR;
    return GST_PAD_PROBE_HANDLED;
}

TEST(VyottmlElement, FailedPushStopsTheDocumentAndIsReturned) {
    Harness h;
    int seen = 0;
    gst_pad_add_probe(h.element()->srcpad, GST_PAD_PROBE_TYPE_BUFFER, failFirstBuffer, &seen,
                      nullptr);
    EXPECT_EQ(h.push(ttmlDocument(oneCue(1, "a") + oneCue(2, "b") + oneCue(3, "c"))),
              GST_FLOW_ERROR);
    // One buffer reached the pad, so the cues "b" and "c" were not tried after the error. The
    // error itself must be what the push returns, because upstream stops on it.
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(h.pullCues().empty());
}

// Cue times say nothing about byte positions, so a seek to 5 s is turned into a byte seek to 0
// with the same rate and flags, and the documents are read again from the start. The requested
// time reaches downstream in the segment instead.
TEST(VyottmlElement, TimeSeekRestartsUpstreamAtByteZero) {
    Harness h;
    ASSERT_EQ(h.push(kTwoCues), GST_FLOW_OK);
    h.pullEventTypes();
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    GstEvent* seek = gst_event_new_seek(1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                        5 * GST_SECOND, GST_SEEK_TYPE_NONE, -1);
    ASSERT_TRUE(gst_harness_push_upstream_event(h.get(), seek));

    GstEvent* upstream;
    // Other upstream events, such as a reconfigure, may be queued ahead of the seek. Pulled events
    // are owned here, so the skipped ones are released; the loop leaves either the seek or null.
    while ((upstream = gst_harness_try_pull_upstream_event(h.get())) != nullptr &&
           GST_EVENT_TYPE(upstream) != GST_EVENT_SEEK) {
        gst_event_unref(upstream);
    }
    ASSERT_NE(upstream, nullptr);
    ASSERT_EQ(GST_EVENT_TYPE(upstream), GST_EVENT_SEEK);
    gdouble rate;
    GstFormat format;
    GstSeekFlags seekFlags;
    GstSeekType startType, stopType;
    gint64 start, stop;
    gst_event_parse_seek(upstream, &rate, &format, &seekFlags, &startType, &start, &stopType,
                         &stop);
    gst_event_unref(upstream);
    EXPECT_EQ(rate, 1.0);
    EXPECT_EQ(format, GST_FORMAT_BYTES);
    EXPECT_EQ(seekFlags, flags);
    EXPECT_EQ(startType, GST_SEEK_TYPE_SET);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(stopType, GST_SEEK_TYPE_NONE);

    // Upstream starts over with a segment of its own; downstream gets the requested position.
    GstSegment bytes;
    // This segment is in bytes and must not go downstream as it is. The one found there afterwards
    // is in time and starts at 5 s, the position the seek asked for.
    gst_segment_init(&bytes, GST_FORMAT_BYTES);
    ASSERT_TRUE(h.pushEvent(gst_event_new_segment(&bytes)));
    ASSERT_EQ(h.push(kTwoCues, 0), GST_FLOW_OK);
    GstEvent* segmentEvent = gst_pad_get_sticky_event(h.get()->sinkpad, GST_EVENT_SEGMENT, 0);
    ASSERT_NE(segmentEvent, nullptr);
    const GstSegment* segment;
    gst_event_parse_segment(segmentEvent, &segment);
    EXPECT_EQ(segment->format, GST_FORMAT_TIME);
    EXPECT_EQ(segment->start, 5 * GST_SECOND);
    // The parsed segment points into the event, so the event is released only after the last look
    // at it.
    gst_event_unref(segmentEvent);
}

TEST(VyottmlElement, SeeksInOtherFormatsOrRefusedUpstreamFail) {
    Harness h;
    LogCapture log("vyottml", GST_LEVEL_WARNING);
    EXPECT_FALSE(gst_harness_push_upstream_event(
        h.get(), gst_event_new_seek(1.0, GST_FORMAT_BYTES, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET,
                                    0, GST_SEEK_TYPE_NONE, -1)));
    // The refusal has to happen in the element itself: no seek may have been passed upstream.
    for (GstEvent* e; (e = gst_harness_try_pull_upstream_event(h.get())) != nullptr;) {
        EXPECT_NE(GST_EVENT_TYPE(e), GST_EVENT_SEEK);
        gst_event_unref(e);
    }
    EXPECT_EQ(log.count("we only support seeking in TIME format"), 1u);

    // Nothing upstream to restart.
    GstElement* alone = gst_element_factory_make("vyottml", nullptr);
    ASSERT_NE(alone, nullptr);
    // Pads are active from PAUSED on; in a lower state the source pad would refuse the event
    // before the element's own handling ran. With no peer on its sink pad the byte seek cannot be
    // delivered, and the failure is passed back.
    ASSERT_EQ(gst_element_set_state(alone, GST_STATE_PAUSED), GST_STATE_CHANGE_SUCCESS);
    GstPad* src = gst_element_get_static_pad(alone, "src");
    EXPECT_FALSE(gst_pad_send_event(
        src, gst_event_new_seek(1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, 0,
                                GST_SEEK_TYPE_NONE, -1)));
    EXPECT_EQ(log.count("seek to 0 bytes failed"), 1u);
    gst_object_unref(src);
    // An element must be back in NULL before its last reference goes, or GStreamer complains and
    // its resources are not released properly.
    gst_element_set_state(alone, GST_STATE_NULL);
    gst_object_unref(alone);
}

// The second cue runs from 3 s to 3.5 s, so the expected position is its begin and not its end.
TEST(VyottmlElement, PositionIsTheLastCueBegin) {
    Harness h;
    ASSERT_EQ(h.push(kTwoCues), GST_FLOW_OK);
    gint64 position = -1;
    ASSERT_TRUE(gst_element_query_position(h.get()->element, GST_FORMAT_TIME, &position));
    EXPECT_EQ(position, static_cast<gint64>(3 * GST_SECOND));
}

// Plays an upstream that can seek in bytes only. Other queries go to the default handler, since
// caps queries also pass through this pad and negotiation depends on their answers.
gboolean answerByteSeeking(GstPad* pad, GstObject* parent, GstQuery* query) {
    if (GST_QUERY_TYPE(query) != GST_QUERY_SEEKING) return gst_pad_query_default(pad, parent, query);
    GstFormat format;
    gst_query_parse_seeking(query, &format, nullptr, nullptr, nullptr);
    if (format != GST_FORMAT_BYTES) return FALSE;
    gst_query_set_seeking(query, GST_FORMAT_BYTES, TRUE, 0, 1000);
    return TRUE;
}

// The element can seek in time exactly when upstream can seek in bytes, as it restarts from byte
// 0. The query itself succeeds in all three rows and keeps the format asked for; a refusal shows
// as seekable FALSE with start -1. The end stays -1 even when seekable, because upstream's 1000 is
// a byte count and no duration.
TEST(VyottmlElement, SeekingFollowsUpstreamByteSeeking) {
    struct Ask {
        const char* name;
        bool upstreamSeeks;
        GstFormat format;
        gboolean seekable;
        gint64 start;
    } const asks[] = {
        {"upstream seeks bytes", true, GST_FORMAT_TIME, TRUE, 0},
        {"upstream does not answer", false, GST_FORMAT_TIME, FALSE, -1},
        {"not asked in time", true, GST_FORMAT_BYTES, FALSE, -1},
    };
    for (const Ask& ask : asks) {
        Harness h;
        if (ask.upstreamSeeks) gst_pad_set_query_function(h.get()->srcpad, answerByteSeeking);
        GstQuery* query = gst_query_new_seeking(ask.format);
        ASSERT_TRUE(gst_pad_peer_query(h.get()->sinkpad, query)) << ask.name;
        GstFormat format;
        gboolean seekable;
        gint64 start, end;
        gst_query_parse_seeking(query, &format, &seekable, &start, &end);
        gst_query_unref(query);
        EXPECT_EQ(format, ask.format) << ask.name;
        EXPECT_EQ(seekable, ask.seekable) << ask.name;
        EXPECT_EQ(start, ask.start) << ask.name;
        EXPECT_EQ(end, -1) << ask.name;
    }
}

}  // namespace
}  // namespace vyottml_test
