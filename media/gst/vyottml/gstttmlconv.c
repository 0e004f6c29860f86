/* The "vyottml" element. Bytes collect in an adapter until a whole TTML document is there; each
 * document becomes one buffer per paragraph, a WebVTT cue block with the paragraph's times as
 * PTS and DURATION. The very first buffer of an instance carries the "WEBVTT" header. */
#include "gstttmlconv.h"

#include <string.h>

#include "ttml_to_webvtt.h"
#include "vyottml_debug.h"

/* Turns a stream of TTML bytes into timed WebVTT buffers. The chain function adds each input
   buffer to the adapter and lets collect search it; complete documents go through convert_document
   into self->cues, then negotiate sends what must precede data, and push_cues sends the cues and
   empties the list. Adapter and scanner describe the same bytes, so they are cleared together. At
   end of stream drain sends one last buffer down the same path. Seeks and queries may come from
   other threads, so the segment, its seqnum and lastTimestamp are guarded by the object lock. */
#define GST_CAT_DEFAULT gst_ttml_conv_debug

#define WEBVTT_HEADER "WEBVTT\n\n"
#define CUE_SEPARATOR "\n\n"

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE ("sink",
    GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS ("application/ttml+xml"));

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE ("src",
    GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS ("application/x-subtitle-vtt"));

G_DEFINE_TYPE (GstTTMLConv, gst_ttml_conv, GST_TYPE_ELEMENT);
GST_ELEMENT_REGISTER_DEFINE (vyottml, "vyottml", GST_RANK_PRIMARY, GST_TYPE_TTML_CONV);

static GstFlowReturn gst_ttml_conv_chain (GstPad * pad, GstObject * parent, GstBuffer * buf);
static gboolean gst_ttml_conv_sink_event (GstPad * pad, GstObject * parent, GstEvent * event);
static gboolean gst_ttml_conv_src_event (GstPad * pad, GstObject * parent, GstEvent * event);
static gboolean gst_ttml_conv_src_query (GstPad * pad, GstObject * parent, GstQuery * query);
static GstStateChangeReturn gst_ttml_conv_change_state (GstElement * element,
    GstStateChange transition);
static void gst_ttml_conv_dispose (GObject * object);

static void
gst_ttml_conv_class_init (GstTTMLConvClass * klass)
{
  GObjectClass *gobject_class = G_OBJECT_CLASS (klass);
  GstElementClass *element_class = GST_ELEMENT_CLASS (klass);

  gobject_class->dispose = gst_ttml_conv_dispose;
  element_class->change_state = GST_DEBUG_FUNCPTR (gst_ttml_conv_change_state);

  gst_element_class_set_static_metadata (element_class, "Vantorix TTML converter",
      "Codec/Parser/Subtitle", "Parses and convert TTML subtitles into WebVTT",
      "Vantorix media team <media@vantorix.example>");
  gst_element_class_add_static_pad_template (element_class, &sink_template);
  gst_element_class_add_static_pad_template (element_class, &src_template);
}

static void
gst_ttml_conv_init (GstTTMLConv * self)
{
  self->sinkpad = gst_pad_new_from_static_template (&sink_template, "sink");
  /* The functions are set before the pad is added to the element, so no data or event can reach a
     pad without them. */
  gst_pad_set_chain_function (self->sinkpad, GST_DEBUG_FUNCPTR (gst_ttml_conv_chain));
  gst_pad_set_event_function (self->sinkpad, GST_DEBUG_FUNCPTR (gst_ttml_conv_sink_event));
  gst_element_add_pad (GST_ELEMENT (self), self->sinkpad);

  self->srcpad = gst_pad_new_from_static_template (&src_template, "src");
  gst_pad_set_event_function (self->srcpad, GST_DEBUG_FUNCPTR (gst_ttml_conv_src_event));
  gst_pad_set_query_function (self->srcpad, GST_DEBUG_FUNCPTR (gst_ttml_conv_src_query));
  gst_element_add_pad (GST_ELEMENT (self), self->srcpad);

  self->adapter = gst_adapter_new ();
  ttml_scanner_reset (&self->scanner);
  ttml_cue_list_init (&self->cues);
  /* Until upstream sends a TIME segment or a seek succeeds, downstream gets this default one,
     which starts at 0 and has no end. */
  gst_segment_init (&self->segment, GST_FORMAT_TIME);
  self->segmentSeqnum = gst_util_seqnum_next ();
  self->needSegment = TRUE;
}

/* GObject may run dispose more than once, so whatever is released here has to bear a second call;
   the g_clear helpers do so by leaving NULL. */
static void
gst_ttml_conv_dispose (GObject * object)
{
  GstTTMLConv *self = GST_TTML_CONV (object);

  g_clear_object (&self->adapter);
  ttml_cue_list_release (&self->cues);
  g_clear_pointer (&self->codecName, g_free);
  G_OBJECT_CLASS (gst_ttml_conv_parent_class)->dispose (object);
}

/* Drops a partly collected document. Clearing the adapter alone would leave the scanner with
   positions of bytes that are gone. Cues already converted stay in the list. */
static void
clear_collected (GstTTMLConv * self)
{
  gst_adapter_clear (self->adapter);
  ttml_scanner_reset (&self->scanner);
}

/* Caps, the segment when a new one is due, and the codec tag, ahead of the cue buffers. */
static GstFlowReturn
negotiate (GstTTMLConv * self)
{
  GstCaps *caps;
  GstEvent *segment;
  gboolean ok;

  if (self->codecName == NULL)
    self->codecName = g_strdup ("TTML");

  /* Downstream is asked again only when it has asked for that; the caps event is sent anyway. */
  caps = gst_pad_check_reconfigure (self->srcpad) ? NULL
      : gst_pad_get_current_caps (self->srcpad);
  if (caps == NULL) {
    caps = gst_pad_get_allowed_caps (self->srcpad);
    if (caps == NULL)
      return GST_FLOW_NOT_NEGOTIATED;
    caps = gst_caps_fixate (caps);
  }
  if (gst_caps_is_empty (caps)) {
    gst_caps_unref (caps);
    return GST_FLOW_NOT_NEGOTIATED;
  }
  ok = gst_pad_set_caps (self->srcpad, caps);
  gst_caps_unref (caps);
  if (!ok)
    return GST_FLOW_NOT_NEGOTIATED;

  /* The segment follows the caps and precedes the tag, the order GStreamer expects, and the first
     buffer needs it to have a place on the timeline. */
  if (self->needSegment) {
    GST_OBJECT_LOCK (self);
    segment = gst_event_new_segment (&self->segment);
    gst_event_set_seqnum (segment, self->segmentSeqnum);
    GST_OBJECT_UNLOCK (self);
    gst_pad_push_event (self->srcpad, segment);
    self->needSegment = FALSE;
  }

  gst_pad_push_event (self->srcpad, gst_event_new_tag (gst_tag_list_new (GST_TAG_SUBTITLE_CODEC,
              self->codecName, NULL)));
  return GST_FLOW_OK;
}

static void
log_incomplete_document (GstTTMLConv * self)
{
  gsize available;
  gchar *text;

  /* The whole collected text goes into the line, so build it only when it is wanted. */
  if (gst_debug_category_get_threshold (GST_CAT_DEFAULT) < GST_LEVEL_WARNING)
    return;
  available = gst_adapter_available (self->adapter);
  text = g_strndup (gst_adapter_map (self->adapter, available), available);
  gst_adapter_unmap (self->adapter);
  GST_WARNING_OBJECT (self, "We need more data! Actual = %s", text);
  g_free (text);
}

static void
convert_document (GstTTMLConv * self)
{
  /* Positions count from the adapter's first byte. With document_start 5 and end 105, the two
     flushes remove 5 and then 100 bytes, together the same 105 that the other branches of collect
     remove in one step. */
  const gsize start = self->scanner.document_start;
  const gsize length = self->scanner.end - start;

  /* Whatever came before "<tt" goes with the document. */
  gst_adapter_flush (self->adapter, start);
  ttml_to_webvtt (gst_adapter_map (self->adapter, length), length, &self->cues);
  gst_adapter_unmap (self->adapter);
  gst_adapter_flush (self->adapter, length);
}

/* Searches the newly collected bytes and converts every document they complete. */
static void
collect (GstTTMLConv * self, const guint8 * data, gsize size)
{
  gsize used;

  /* One input buffer may complete several documents or none; used tells how far the search got,
     and the remainder is fed again. */
  while (TRUE) {
    TtmlScanResult result = ttml_scanner_feed (&self->scanner, data, size, &used);
    /* Each branch below takes exactly this many bytes out of the adapter, and ttml_scanner_drop is
       told the same number, so the two keep agreeing on where the next document begins. */
    const gsize end = self->scanner.end;

    data += used;
    size -= used;
    if (result == TTML_SCAN_MORE)
      break;
    if (result == TTML_SCAN_DOCUMENT) {
      convert_document (self);
    } else if (result == TTML_SCAN_CUT) {
      GST_WARNING_OBJECT (self, "dropping a document cut by a zero byte (%" G_GSIZE_FORMAT
          " bytes)", end);
      gst_adapter_flush (self->adapter, end);
    } else {
      GST_DEBUG_OBJECT (self, "dropping %" G_GSIZE_FORMAT " bytes of an earlier document", end);
      gst_adapter_flush (self->adapter, end);
    }
    ttml_scanner_drop (&self->scanner, end);
  }
  if (self->scanner.has_start)
    log_incomplete_document (self);
}

static GstBuffer *
cue_buffer (GstTTMLConv * self, const TtmlCue * cue)
{
  const gchar *text = ttml_cue_string (&self->cues, cue->text);
  const gchar *header = self->headerSent ? "" : WEBVTT_HEADER;
  const gchar *separator = self->headerSent ? "" : CUE_SEPARATOR;
  const gsize header_length = strlen (header);
  const gsize length = header_length + cue->length + strlen (separator);
  /* The extra byte holds the zero and is then hidden by gst_buffer_set_size. A first cue with 40
     bytes of text needs 8 for the header, 40 and 2 for the separator: a length of 50 in 51 bytes. */
  GstBuffer *buf = gst_buffer_new_allocate (NULL, length + 1, NULL);
  GstMapInfo map;

  /* Readers that take the text as a C string find its terminating zero after the data. */
  gst_buffer_map (buf, &map, GST_MAP_WRITE);
  memcpy (map.data, header, header_length);
  memcpy (map.data + header_length, text, cue->length);
  /* The + 1 copies the separator's own terminating zero; with an empty separator that zero is all
     that is copied. */
  memcpy (map.data + header_length + cue->length, separator, strlen (separator) + 1);
  gst_buffer_unmap (buf, &map);
  gst_buffer_set_size (buf, length);
  self->headerSent = TRUE;
  return buf;
}

/* A cue needs both times; without one it would reach the player with no place on the timeline. */
static gboolean
cue_times (GstTTMLConv * self, const TtmlCue * cue, GstClockTime * pts, GstClockTime * duration)
{
  if (!cue->timed) {
    GST_WARNING_OBJECT (self, "skipping cue without usable times (begin '%s', end '%s')",
        GST_STR_NULL (ttml_cue_string (&self->cues, cue->begin)),
        GST_STR_NULL (ttml_cue_string (&self->cues, cue->end)));
    return FALSE;
  }
  *pts = cue->begin_time;
  /* An end before the begin shows nothing rather than wrapping to a near-endless cue. */
  *duration = cue->end_time >= cue->begin_time ? cue->end_time - cue->begin_time : 0;
  return TRUE;
}

/* Pushes the converted cues in order; after a failed push the rest is not sent. */
static GstFlowReturn
push_cues (GstTTMLConv * self)
{
  GstFlowReturn ret = GST_FLOW_OK;
  guint i;

  for (i = 0; ret == GST_FLOW_OK && i < self->cues.cues->len; i++) {
    const TtmlCue *cue = &g_array_index (self->cues.cues, TtmlCue, i);
    GstClockTime pts, duration;
    GstBuffer *buf;

    /* A skipped cue leaves ret as it was and does not use up the header, so the first cue that is
       really sent still carries it. */
    if (!cue_times (self, cue, &pts, &duration))
      continue;
    buf = cue_buffer (self, cue);
    GST_BUFFER_PTS (buf) = pts;
    GST_BUFFER_DURATION (buf) = duration;
    ret = gst_pad_push (self->srcpad, buf);
    GST_OBJECT_LOCK (self);
    self->lastTimestamp = pts;
    GST_OBJECT_UNLOCK (self);
  }
  /* This happens after a failed push too, so unsent cues do not go out with the next input buffer. */
  ttml_cue_list_clear (&self->cues);
  return ret;
}

static GstFlowReturn
gst_ttml_conv_chain (GstPad * pad, GstObject * parent, GstBuffer * buf)
{
  GstTTMLConv *self = GST_TTML_CONV (parent);
  GstFlowReturn ret;
  GstMapInfo map;

  /* A jump in byte offsets means the stream was restarted or skipped, as after the byte seek of
     handle_seek: expecting 8192 and getting 0 discards the collected part and counts on from 0. A
     buffer without an offset is taken as continuing unless it is flagged DISCONT. */
  if (GST_BUFFER_OFFSET_IS_VALID (buf) && GST_BUFFER_OFFSET (buf) != self->offset) {
    self->offset = GST_BUFFER_OFFSET (buf);
    clear_collected (self);
  } else if (GST_BUFFER_FLAG_IS_SET (buf, GST_BUFFER_FLAG_DISCONT)) {
    clear_collected (self);
  }
  self->offset += gst_buffer_get_size (buf);

  /* The adapter keeps the bytes; only this buffer's are new to the search. */
  gst_buffer_ref (buf);
  gst_adapter_push (self->adapter, buf);
  if (gst_buffer_map (buf, &map, GST_MAP_READ)) {
    collect (self, map.data, map.size);
    gst_buffer_unmap (buf, &map);
  } else {
    GST_ELEMENT_WARNING (self, STREAM, DECODE, (NULL), ("could not read an input buffer"));
    /* The adapter already holds bytes the scanner has not seen, so its positions would no longer
       fit; both start afresh. */
    clear_collected (self);
  }
  gst_buffer_unref (buf);

  /* Runs for each input buffer, even one that completes no document, so caps and segment are in
     place before the first cue. */
  ret = negotiate (self);
  if (ret != GST_FLOW_OK) {
    ttml_cue_list_clear (&self->cues);
    return ret;
  }
  return push_cues (self);
}

/* Bytes still collected may complete a document; a last newline pair lets the search end. */
static void
drain (GstTTMLConv * self)
{
  GstBuffer *buf = gst_buffer_new_memdup (CUE_SEPARATOR, strlen (CUE_SEPARATOR));

  /* The expected offset keeps the chain function from seeing a jump, which would clear the very
     bytes that are to be finished. */
  GST_BUFFER_OFFSET (buf) = self->offset;
  /* The flow result is not passed on; the caller forwards its event either way. The call also
     negotiates, so caps and segment can precede an EOS even when no cue came. */
  gst_ttml_conv_chain (self->sinkpad, GST_OBJECT (self), buf);
}

static gboolean
gst_ttml_conv_sink_event (GstPad * pad, GstObject * parent, GstEvent * event)
{
  GstTTMLConv *self = GST_TTML_CONV (parent);

  switch (GST_EVENT_TYPE (event)) {
    case GST_EVENT_FLUSH_START:
    case GST_EVENT_FLUSH_STOP:
      return gst_pad_push_event (self->srcpad, event);
    case GST_EVENT_SEGMENT:{
      const GstSegment *segment;

      /* Downstream gets the element's own TIME segment, from the negotiation. */
      gst_event_parse_segment (event, &segment);
      GST_OBJECT_LOCK (self);
      /* A BYTES segment leaves the stored one as it is, which keeps the position that handle_seek
         put there. */
      if (segment->format == GST_FORMAT_TIME)
        gst_segment_copy_into (segment, &self->segment);
      self->segmentSeqnum = gst_event_get_seqnum (event);
      GST_OBJECT_UNLOCK (self);
      /* Not sent from here, because downstream must have caps first; negotiate sends it right
         after them. */
      self->needSegment = TRUE;
      gst_event_unref (event);
      return TRUE;
    }
    case GST_EVENT_EOS:
    case GST_EVENT_STREAM_GROUP_DONE:
      drain (self);
      return gst_pad_push_event (self->srcpad, event);
    case GST_EVENT_GAP:
      /* A gap can arrive before any buffer, so caps and segment have to go out ahead of it. */
      if (negotiate (self) != GST_FLOW_OK) {
        gst_event_unref (event);
        return FALSE;
      }
      return gst_pad_push_event (self->srcpad, event);
    /* This includes CAPS, which the default handler does not forward unless the pad proxies caps;
       negotiate sets the source pad's caps instead. */
    default:
      return gst_pad_event_default (pad, parent, event);
  }
}

/* Upstream serves bytes: a TIME seek restarts it from the first byte and keeps the requested
 * position for the segment sent downstream. */
static gboolean
handle_seek (GstTTMLConv * self, GstEvent * event)
{
  GstFormat format;
  GstSeekFlags flags;
  GstSeekType start_type, stop_type;
  gint64 start, stop;
  gdouble rate;
  GstEvent *byte_seek;
  gboolean ok;

  gst_event_parse_seek (event, &rate, &format, &flags, &start_type, &start, &stop_type, &stop);
  if (format != GST_FORMAT_TIME) {
    GST_WARNING_OBJECT (self, "we only support seeking in TIME format");
    gst_event_unref (event);
    return FALSE;
  }

  /* A seek to 30 s becomes a byte seek to 0, since nothing here maps a time to a byte position.
     The document is converted again from its start, and the segment starting at 30 s tells
     downstream which cues to show. */
  byte_seek = gst_event_new_seek (rate, GST_FORMAT_BYTES, flags, GST_SEEK_TYPE_SET, 0,
      GST_SEEK_TYPE_NONE, 0);
  gst_event_set_seqnum (byte_seek, gst_event_get_seqnum (event));
  ok = gst_pad_push_event (self->sinkpad, byte_seek);
  /* A refused seek leaves the segment untouched, so it still matches the data that goes on
     flowing. */
  if (ok) {
    GST_OBJECT_LOCK (self);
    gst_segment_do_seek (&self->segment, rate, format, flags, start_type, start, stop_type,
        stop, NULL);
    GST_OBJECT_UNLOCK (self);
  } else {
    GST_WARNING_OBJECT (self, "seek to 0 bytes failed");
  }
  gst_event_unref (event);
  return ok;
}

static gboolean
gst_ttml_conv_src_event (GstPad * pad, GstObject * parent, GstEvent * event)
{
  GstTTMLConv *self = GST_TTML_CONV (parent);

  if (GST_EVENT_TYPE (event) == GST_EVENT_SEEK)
    return handle_seek (self, event);
  return gst_pad_push_event (self->sinkpad, event);
}

static gboolean
answer_seeking (GstTTMLConv * self, GstQuery * query)
{
  GstFormat format;
  gboolean seekable = FALSE;

  gst_query_parse_seeking (query, &format, NULL, NULL, NULL);
  if (format != GST_FORMAT_TIME) {
    gst_query_set_seeking (query, format, FALSE, -1, -1);
    return TRUE;
  }
  {
    GstQuery *bytes = gst_query_new_seeking (GST_FORMAT_BYTES);

    /* If upstream does not answer, seekable stays FALSE and the reply says that seeking is not
       possible. */
    if (gst_pad_peer_query (self->sinkpad, bytes))
      gst_query_parse_seeking (bytes, NULL, &seekable, NULL, NULL);
    gst_query_unref (bytes);
  }
  /* The end is -1 for unknown, because the stream's length in bytes does not tell when the last
     cue ends. */
  gst_query_set_seeking (query, GST_FORMAT_TIME, seekable, seekable ? 0 : -1, -1);
  return TRUE;
}

static gboolean
gst_ttml_conv_src_query (GstPad * pad, GstObject * parent, GstQuery * query)
{
  GstTTMLConv *self = GST_TTML_CONV (parent);

  switch (GST_QUERY_TYPE (query)) {
    case GST_QUERY_POSITION:{
      GstFormat format;

      gst_query_parse_position (query, &format, NULL);
      if (format != GST_FORMAT_TIME)
        return gst_pad_peer_query (self->sinkpad, query);
      GST_OBJECT_LOCK (self);
      /* This is the PTS of the last cue handed downstream, so the position moves in steps from cue
         to cue. */
      gst_query_set_position (query, GST_FORMAT_TIME, (gint64) self->lastTimestamp);
      GST_OBJECT_UNLOCK (self);
      return TRUE;
    }
    case GST_QUERY_SEEKING:
      return answer_seeking (self, query);
    default:
      return gst_pad_query_default (pad, parent, query);
  }
}

static GstStateChangeReturn
gst_ttml_conv_change_state (GstElement * element, GstStateChange transition)
{
  GstTTMLConv *self = GST_TTML_CONV (element);

  /* Done before the parent class activates the pads, so no buffer can arrive while the offset and
     the collected bytes are being reset. */
  if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
    self->offset = 0;
    clear_collected (self);
  }
  return GST_ELEMENT_CLASS (gst_ttml_conv_parent_class)->change_state (element, transition);
}
