// The vyottml element as a pipeline sees it: documents collected from pieces, cue buffers with
// their times, the events ahead of them, seeks, queries, end of stream and state changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vyottml_harness.h"

namespace vyottml_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using ::testing::StartsWith;

constexpr GstClockTime kMs = GST_MSECOND;

std::string cueText(int second, const std::string& text) {
    char times[64];
    snprintf(times, sizeof times, "00:00:%02d.000 --> 00:00:%02d.500 \n", second, second);
    return times + text + "\n\n";
}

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

TEST(VyottmlElement, CuesWithoutUsableTimesAreSkipped) {
    Harness h;
    LogCapture log("vyottml", GST_LEVEL_WARNING);
    ASSERT_EQ(h.push(ttmlDocument("<p end=\"00:00:02.000\">no begin</p>" +
                                  paragraph("1.5s", "00:00:02.000", "offset time") +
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
    const std::string pieces[] = {doc.substr(0, root + 2), doc.substr(root + 2, close + 2 - root - 2),
                                  doc.substr(close + 2)};
    const size_t logLines[] = {0, 1, 1};
    const size_t cueCount[] = {0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(h.push(pieces[i]), GST_FLOW_OK);
        EXPECT_EQ(log.count("We need more data! Actual = "), logLines[i]) << "buffer " << i;
        EXPECT_THAT(h.pullCues(), SizeIs(cueCount[i])) << "buffer " << i;
    }
    EXPECT_THAT(log.lines()[0], StartsWith("We need more data! Actual = <?xml version"));
    EXPECT_EQ(h.collectedBytes(), 0u);  // the declaration went with the document
}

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
    ASSERT_TRUE(h.pushEvent(gst_event_new_gap(0, GST_SECOND)));
    EXPECT_THAT(h.pullEventTypes(),
                ElementsAre(GST_EVENT_CAPS, GST_EVENT_SEGMENT, GST_EVENT_TAG, GST_EVENT_GAP));
}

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
    gst_harness_set_sink_caps_str(h.get(), "text/x-raw");  // sends a reconfigure upstream
    EXPECT_EQ(h.push(kTwoCues), GST_FLOW_NOT_NEGOTIATED);
    EXPECT_TRUE(h.pullCues().empty());
}

TEST(VyottmlElement, EndOfStreamSendsPendingCuesFirst) {
    Harness h;
    LogCapture log("vyottml", GST_LEVEL_WARNING);
    ASSERT_EQ(h.push(kTwoCues + ttmlDocument(oneCue(9, "Last")) + "<tt><body>"), GST_FLOW_OK);
    log.clear();
    h.pullEventTypes();
    ASSERT_TRUE(h.pushEvent(gst_event_new_eos()));
    EXPECT_THAT(h.pullCues(), SizeIs(3));
    EXPECT_THAT(h.pullEventTypes(), ElementsAre(GST_EVENT_CAPS, GST_EVENT_TAG, GST_EVENT_EOS));
    // The unfinished document at the end is reported, then stays behind.
    EXPECT_EQ(log.count("We need more data! Actual = <tt><body>\n\n"), 1u);
}

TEST(VyottmlElement, DiscontinuityDropsCollectedBytes) {
    const size_t half = kTwoCues.size() / 2;
    const std::string first = kTwoCues.substr(0, half), rest = kTwoCues.substr(half);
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
    ASSERT_EQ(h.push(kTwoCues.substr(0, 40)), GST_FLOW_OK);
    ASSERT_EQ(gst_element_set_state(h.get()->element, GST_STATE_READY), GST_STATE_CHANGE_SUCCESS);
    ASSERT_EQ(gst_element_set_state(h.get()->element, GST_STATE_PLAYING),
              GST_STATE_CHANGE_SUCCESS);
    EXPECT_EQ(h.collectedBytes(), 0u);
    ASSERT_EQ(h.push(kTwoCues.substr(40), 40), GST_FLOW_OK);  // offset 40 is now a jump
    EXPECT_TRUE(h.pullCues().empty());
}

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
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(h.pullCues().empty());
}

TEST(VyottmlElement, TimeSeekRestartsUpstreamAtByteZero) {
    Harness h;
    ASSERT_EQ(h.push(kTwoCues), GST_FLOW_OK);
    h.pullEventTypes();
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    GstEvent* seek = gst_event_new_seek(1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                                        5 * GST_SECOND, GST_SEEK_TYPE_NONE, -1);
    ASSERT_TRUE(gst_harness_push_upstream_event(h.get(), seek));

    GstEvent* upstream;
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
    gst_segment_init(&bytes, GST_FORMAT_BYTES);
    ASSERT_TRUE(h.pushEvent(gst_event_new_segment(&bytes)));
    ASSERT_EQ(h.push(kTwoCues, 0), GST_FLOW_OK);
    GstEvent* segmentEvent = gst_pad_get_sticky_event(h.get()->sinkpad, GST_EVENT_SEGMENT, 0);
    ASSERT_NE(segmentEvent, nullptr);
    const GstSegment* segment;
    gst_event_parse_segment(segmentEvent, &segment);
    EXPECT_EQ(segment->format, GST_FORMAT_TIME);
    EXPECT_EQ(segment->start, 5 * GST_SECOND);
    gst_event_unref(segmentEvent);
}

TEST(VyottmlElement, SeeksInOtherFormatsOrRefusedUpstreamFail) {
    Harness h;
    LogCapture log("vyottml", GST_LEVEL_WARNING);
    EXPECT_FALSE(gst_harness_push_upstream_event(
        h.get(), gst_event_new_seek(1.0, GST_FORMAT_BYTES, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET,
                                    0, GST_SEEK_TYPE_NONE, -1)));
    for (GstEvent* e; (e = gst_harness_try_pull_upstream_event(h.get())) != nullptr;) {
        EXPECT_NE(GST_EVENT_TYPE(e), GST_EVENT_SEEK);
        gst_event_unref(e);
    }
    EXPECT_EQ(log.count("we only support seeking in TIME format"), 1u);

    // Nothing upstream to restart.
    GstElement* alone = gst_element_factory_make("vyottml", nullptr);
    ASSERT_NE(alone, nullptr);
    ASSERT_EQ(gst_element_set_state(alone, GST_STATE_PAUSED), GST_STATE_CHANGE_SUCCESS);
    GstPad* src = gst_element_get_static_pad(alone, "src");
    EXPECT_FALSE(gst_pad_send_event(
        src, gst_event_new_seek(1.0, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, GST_SEEK_TYPE_SET, 0,
                                GST_SEEK_TYPE_NONE, -1)));
    EXPECT_EQ(log.count("seek to 0 bytes failed"), 1u);
    gst_object_unref(src);
    gst_element_set_state(alone, GST_STATE_NULL);
    gst_object_unref(alone);
}

TEST(VyottmlElement, PositionIsTheLastCueBegin) {
    Harness h;
    ASSERT_EQ(h.push(kTwoCues), GST_FLOW_OK);
    gint64 position = -1;
    ASSERT_TRUE(gst_element_query_position(h.get()->element, GST_FORMAT_TIME, &position));
    EXPECT_EQ(position, static_cast<gint64>(3 * GST_SECOND));
}

gboolean answerByteSeeking(GstPad* pad, GstObject* parent, GstQuery* query) {
    if (GST_QUERY_TYPE(query) != GST_QUERY_SEEKING) return gst_pad_query_default(pad, parent, query);
    GstFormat format;
    gst_query_parse_seeking(query, &format, nullptr, nullptr, nullptr);
    if (format != GST_FORMAT_BYTES) return FALSE;
    gst_query_set_seeking(query, GST_FORMAT_BYTES, TRUE, 0, 1000);
    return TRUE;
}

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
