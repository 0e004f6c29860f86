// Document conversion: which paragraphs become cues, the timing line with its settings from the
// region, the payload with span markup, line breaks and TTML's white-space handling, and
// documents that give no cues.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include "ttml_to_webvtt.h"
#include "vyottml_harness.h"

#include <tvhost/testing.h>

namespace vyottml_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Converts small TTML documents to WebVTT cue blocks and compares the exact text, down to spaces
// and blank lines. convertAll() runs a document through a cue list and copies the results into
// Converted; convert() keeps just the blocks. The two large tables wrap their bodies or whole
// documents around these helpers, one for documents that give cues and one for rejected input,
// while the single tests look at times, list reuse, prefixes, missing ids, external entities and
// parser output. GStreamer is initialised before each conversion.
struct Converted {
    std::vector<std::string> texts;
    std::vector<std::string> times;  // "begin|end" as the document wrote them, "-" when absent
};

Converted convertAll(const std::string& document) {
    TtmlCueList list;
    ttml_cue_list_init(&list);
    ttml_to_webvtt(document.data(), document.size(), &list);
    Converted out;
    // An absent time comes back as a null pointer, which std::string cannot be built from; the
    // dash also keeps it apart from an attribute that is present but empty.
    auto orDash = [](const char* s) { return std::string(s != nullptr ? s : "-"); };
    for (guint i = 0; i < list.cues->len; ++i) {
        const TtmlCue& cue = g_array_index(list.cues, TtmlCue, i);
        const char* text = ttml_cue_string(&list, cue.text);
        // The payload is counted and also terminated at that count, so it can be read either way;
        // DocumentsAppendToOneList reads it as a C string.
        EXPECT_EQ(text[cue.length], '\0');
        out.texts.emplace_back(text, cue.length);
        out.times.push_back(orDash(ttml_cue_string(&list, cue.begin)) + "|" +
                            orDash(ttml_cue_string(&list, cue.end)));
    }
    // By now the texts and times have been copied into std::string, so nothing returned points
    // into the released list.
    ttml_cue_list_release(&list);
    return out;
}

std::vector<std::string> convert(const std::string& document) {
    return convertAll(document).texts;
}

// Ids are written both as xml:id and as plain id, and both must be found. In "plain" the
// unprefixed bold is ignored and the tts value is normal, so no markup results. "again" is defined
// twice: the second definition replaces the first as a whole, so the italic is lost and just bold
// remains.
const std::string kStyles =
    "<styling>"
    "<style xml:id=\"bu\" tts:fontWeight=\"bold\" tts:textDecoration=\"underline\"/>"
    "<style id=\"all\" tts:fontStyle=\"italic\" tts:fontWeight=\"bold\" "
    "tts:textDecoration=\"underline\"/>"
    "<style id=\"plain\" fontWeight=\"bold\" tts:fontWeight=\"normal\"/>"
    "<style id=\"again\" tts:fontStyle=\"italic\"/><style id=\"again\" tts:fontWeight=\"bold\"/>"
    "</styling>";

// The second number of the origin becomes the line setting, so "10% 80%" gives line:80%. "left"
// has an origin without numbers and "half" has one number, so neither gets a line. "half" also has
// no alignment and still comes out as align:center, like the justified "centre".
const std::string kRegions =
    "<layout>"
    "<region id=\"bottomRight\" tts:origin=\"10% 80%\" tts:textAlign=\"right\"/>"
    "<region id=\"left\" tts:textAlign=\"left\" tts:origin=\"auto\"/>"
    "<region id=\"centre\" tts:textAlign=\"justify\"/>"
    "<region id=\"half\" tts:origin=\"10%\"/>"
    "</layout>";

// The space after the end time is written even when the settings are empty, so a cue without a
// region has a timing line ending in a space. The two line ends after the payload close the block
// with an empty line.
std::string cue(const std::string& settings, const std::string& payload) {
    return "00:00:01.000 --> 00:00:02.000 " + settings + "\n" + payload + "\n\n";
}

// Uses the same fixed times as cue(), so a table row needs to state just the content and the
// expected payload; change the two together.
std::string p(const std::string& content, const std::string& attributes = "") {
    return paragraph("00:00:01.000", "00:00:02.000", content, attributes);
}

struct ConvertCase {
    const char* name;
    std::string body;
    std::vector<std::string> cues;
};

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

// Each row lists the complete output, so an empty list means that no paragraph was visited. In the
// preserve row with blank lines, the input has the lines "  a", an empty one, one of three spaces
// and "  b"; the two without visible text vanish, while the indentation of the others stays.
const ConvertCase kConvertCases[] = {
    {"plain text", p("Hello"), {cue("", "Hello")}},
    {"line break", p("Hello<br/>World"), {cue("", "Hello\nWorld")}},
    {"bold and underline", p("<span style=\"bu\">Hi</span> there"),
     {cue("", "<b><u>Hi</u></b> there")}},
    {"all three flags nest in order", p("<span style=\"all\">x</span>"),
     {cue("", "<b><i><u>x</u></i></b>")}},
    {"only tts attributes count", p("<span style=\"plain\">x</span>"), {cue("", "x")}},
    {"a later style of the same id replaces", p("<span style=\"again\">x</span>"),
     {cue("", "<b>x</b>")}},
    {"unknown style gives no markup", p("<span style=\"nope\">x</span>"), {cue("", "x")}},
    {"span text includes nested elements", p("<span style=\"bu\">a<span>b</span><br/>c</span>"),
     {cue("", "<b><u>abc</u></b>")}},
    {"other elements give their text", p("<em>a<br/>b</em>"), {cue("", "ab")}},
    {"comments and CDATA give their content", p("a<!--note--><![CDATA[<x>]]>"),
     {cue("", "anote<x>")}},
    {"character references", p("&lt;&amp;&#65;"), {cue("", "<&A")}},
    {"region origin and right alignment", p("x", " region=\"bottomRight\""),
     {cue("line:80% align:right", "x")}},
    {"region left without line", p("x", " region=\"left\""), {cue("align:left", "x")}},
    {"other alignments centre", p("x", " region=\"centre\""), {cue("align:center", "x")}},
    {"origin needs both numbers", p("x", " region=\"half\""), {cue("align:center", "x")}},
    {"unknown region gives no settings", p("x", " region=\"nope\""), {cue("", "x")}},
    {"paragraphs in body and in div", p("a") + "<div>" + p("b") + p("c") + "</div>",
     {cue("", "a"), cue("", "b"), cue("", "c")}},
    {"paragraph in a div in a div is not visited", "<div><div>" + p("deep") + "</div></div>", {}},
    {"paragraph inside a span is not visited", "<div><span>" + p("deep") + "</span></div>", {}},
    {"missing times kept as empty", "<p>x</p>", {" -->  \nx\n\n"}},
    // White space: xml:space "default" unless the paragraph or an ancestor says "preserve".
    {"runs of white space are one space", p("\n    Hello \t\n  there  world\n  "),
     {cue("", "Hello there world")}},
    {"white space next to a line break goes", p("Hello  <br/>\n   world"),
     {cue("", "Hello\nworld")}},
    {"line breaks leave no empty line", p("<br/>a<br/> <br/>b<br/>"), {cue("", "a\nb")}},
    {"white space around markup is one run", p("a <span style=\"bu\"> b </span> c"),
     {cue("", "a <b><u>b</u></b> c")}},
    {"white space at the start of a styled span goes",
     p("\n  <span style=\"bu\">\n    b\n  </span>\n"), {cue("", "<b><u>b</u></b>")}},
    {"white space in nested elements", p("<span>a  <span> b</span></span>"), {cue("", "a b")}},
    {"preserve keeps spaces and tabs", p("  a \t b", " xml:space=\"preserve\""),
     {cue("", "  a \t b")}},
    {"preserve makes line ends breaks, still without empty lines",
     p("\n  a\n\n   \n  b\n", " xml:space=\"preserve\""), {cue("", "  a\n  b")}},
    {"preserve is inherited", "<div xml:space=\"preserve\">" + p("a  b") + "</div>",
     {cue("", "a  b")}},
    {"default inside preserve",
     p("a  <span xml:space=\"default\">b   c</span>", " xml:space=\"preserve\""),
     {cue("", "a  b c")}},
    {"a carriage return is a line end", p("a&#13;b") + p("a&#13;&#13;b", " xml:space=\"preserve\""),
     {cue("", "a b"), cue("", "a\nb")}},
};

class Convert : public ::testing::TestWithParam<ConvertCase> {
protected:
    void SetUp() override { initGStreamer(); }
};

TEST_P(Convert, GivesTheCueBlocks) {
    const ConvertCase& c = GetParam();
    // Every row gets the same styles and regions in its head, so a row without a style or region
    // reference also shows that their mere presence changes nothing.
    EXPECT_THAT(convert(ttmlDocument(c.body, kStyles + kRegions)), ElementsAreArray(c.cues))
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Documents, Convert, ::testing::ValuesIn(kConvertCases));

TEST(ConvertDocument, ReadTimesAreWrittenTheWebVttWayOthersAsTheyStand) {
    initGStreamer();
    // 63.25 s is rewritten as 1 minute 3.25 s, 00:01:03.250. The other paragraphs hold times that
    // cannot be read as such: "9" and the decoded "a&b" are copied unchanged, and a missing time
    // leaves its side of the arrow empty.
    const std::string doc = ttmlDocument(paragraph("00:00:01.5", "63.25s", "x") +
                                         "<p end=\"9\">y</p><p begin=\"a&amp;b\">z</p>");
    EXPECT_THAT(convert(doc), ElementsAre("00:00:01.500 --> 00:01:03.250 \nx\n\n",
                                          " --> 9 \ny\n\n", "a&b -->  \nz\n\n"));
    // The list keeps the attribute text itself, so the first cue still says 63.25s here although
    // its timing line was rewritten.
    EXPECT_THAT(convertAll(doc).times, ElementsAre("00:00:01.5|63.25s", "-|9", "a&b|-"));
}

TEST(ConvertDocument, DocumentsAppendToOneList) {
    initGStreamer();
    TtmlCueList list;
    ttml_cue_list_init(&list);
    for (const char* text : {"one", "two"}) {
        const std::string doc = ttmlDocument(p(text));
        ttml_to_webvtt(doc.data(), doc.size(), &list);
    }
    // Stops the test on a wrong count, because g_array_index does no bounds check and the next
    // line reads element 1.
    ASSERT_EQ(list.cues->len, 2u);
    // The second document must add its cue after the first one, with its text still found through
    // the shared list.
    EXPECT_STREQ(ttml_cue_string(&list, g_array_index(list.cues, TtmlCue, 1).text),
                 cue("", "two").c_str());
    ttml_cue_list_clear(&list);
    EXPECT_EQ(list.cues->len, 0u);
    ttml_cue_list_release(&list);
}

// Elements carry a prefix here, unlike in ttmlDocument(), where the TTML namespace is the default
// one. Head, styling, body, div, p and span must all be recognised for the italic markup to
// appear.
TEST(ConvertDocument, PrefixedDocumentConverts) {
    initGStreamer();
    const std::string doc =
        "<tt:tt xmlns:tt=\"http://www.w3.org/ns/ttml\" "
        "xmlns:tts=\"http://www.w3.org/ns/ttml#styling\"><tt:head><tt:styling>"
        "<tt:style xml:id=\"s\" tts:fontStyle=\"italic\"/></tt:styling></tt:head><tt:body>"
        "<tt:div><tt:p begin=\"00:00:01.000\" end=\"00:00:02.000\"><tt:span style=\"s\">x</tt:span>"
        "</tt:p></tt:div></tt:body></tt:tt>";
    EXPECT_THAT(convert(doc), ElementsAre(cue("", "<i>x</i>")));
}

TEST(ConvertDocument, StylesAndRegionsWithoutIdAreSkipped) {
    initGStreamer();
    // These messages are logged under the category "default", not under "vyottml" as the time
    // parser's are, so the capture has to name that one.
    LogCapture log("default", GST_LEVEL_ERROR);
    const std::string head =
        "<styling><style tts:fontWeight=\"bold\"/></styling>"
        "<layout><region tts:textAlign=\"left\"/></layout>";
    EXPECT_THAT(convert(ttmlDocument(p("x"), head)), ElementsAre(cue("", "x")));
    EXPECT_EQ(log.count("Style without ID"), 1u);
    EXPECT_EQ(log.count("Region without ID"), 1u);
}

struct RejectCase {
    const char* name;
    std::string document;
    const char* line;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

// The entity row grows tenfold at each level: a is 10 characters, b 100, c 1000, d 10000 and e
// 100000, so the ten references in the paragraph would expand to a million characters from a few
// hundred bytes. The parse has to fail instead of producing that text.
const RejectCase kRejectCases[] = {
    {"not well formed", "<tt><body><p begin=\"1\">x</body></tt>", "Failed to parse document."},
    {"root is not tt", "<ttx><body>" + p("x") + "</body></ttx>",
     "Root element of document is not tt:tt."},
    {"entity expansion bomb",
     "<?xml version=\"1.0\"?><!DOCTYPE tt [<!ENTITY a \"aaaaaaaaaa\">"
     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
     "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
     "]><tt><body>" + p("&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;") + "</body></tt>",
     "Failed to parse document."},
};

class Reject : public ::testing::TestWithParam<RejectCase> {
protected:
    void SetUp() override { initGStreamer(); }
};

TEST_P(Reject, GivesNoCuesAndLogsWhy) {
    const RejectCase& c = GetParam();
    LogCapture log("default", GST_LEVEL_ERROR);
    EXPECT_TRUE(convert(c.document).empty()) << c.name;
    // Exactly one matching line is expected, so a document rejected for another reason, or
    // reported twice, fails too.
    EXPECT_EQ(log.count(c.line), 1u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Documents, Reject, ::testing::ValuesIn(kRejectCases));

TEST(ConvertDocument, ExternalEntitiesAreNotRead) {
    initGStreamer();
    const std::string path = tvhost::testing::runtimeDir() + "/secret.txt";
    // The file must really exist with text in it; otherwise an empty expansion would prove
    // nothing.
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("SECRET", f);
    fclose(f);
    const std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE tt [<!ENTITY x SYSTEM \"file://" +
                            path + "\">]><tt><body>" + p("[&x;]<span>&x;</span>") + "</body></tt>";
    // The entity is referenced once directly in the paragraph and once inside a span, as the two
    // take their text in different ways; both must add nothing between or after the brackets.
    EXPECT_THAT(convert(doc), ElementsAre(cue("", "[]")));
}

TEST(ConvertDocument, ParserDiagnosticsStayOffStderr) {
    initGStreamer();
    const std::string path = tvhost::testing::runtimeDir() + "/stderr.txt";
    // Flushed before the switch so that text already buffered goes to the real stderr, and again
    // before the switch back so that buffered output of the conversions lands in the file.
    fflush(stderr);
    // Keeps the real stderr open under another descriptor. The redirect works on descriptor 2
    // itself, so it also catches output that bypasses the C++ streams.
    const int saved = dup(2);
    const int file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(file, 0);
    dup2(file, 2);
    close(file);
    // Duplicate and malformed ids are validity errors that libxml2 would print.
    const std::vector<std::string> cues = convert(ttmlDocument(
        p("x"), "<styling><style xml:id=\"a\"/><style xml:id=\"a\"/><style xml:id=\"1\"/>"
                "</styling>"));
    // An unfinished document adds a well-formedness error to the validity errors above.
    const std::vector<std::string> none = convert("<tt><body>");
    fflush(stderr);
    // Restored before the expectations run, so a failing one cannot write into the file being
    // checked.
    dup2(saved, 2);
    close(saved);
    EXPECT_THAT(cues, ElementsAre(cue("", "x")));
    EXPECT_TRUE(none.empty());
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
}

}  // namespace
}  // namespace vyottml_test
