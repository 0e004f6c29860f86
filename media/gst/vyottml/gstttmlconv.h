/* The "vyottml" element: TTML documents in, one WebVTT cue block per paragraph out. */
#pragma once

#include <gst/base/gstadapter.h>
#include <gst/gst.h>

#include "ttml_scanner.h"
#include "ttml_to_webvtt.h"

G_BEGIN_DECLS

#define GST_TYPE_TTML_CONV (gst_ttml_conv_get_type ())
G_DECLARE_FINAL_TYPE (GstTTMLConv, gst_ttml_conv, GST, TTML_CONV, GstElement)

struct _GstTTMLConv
{
  GstElement element;

  GstPad *sinkpad;
  GstPad *srcpad;

  /* Streaming thread only. */
  GstAdapter *adapter;
  TtmlScanner scanner;          /* what of the adapter has been searched for documents */
  TtmlCueList cues;             /* converted, not yet pushed */
  gchar *codecName;
  guint64 offset;
  gboolean needSegment;
  gboolean headerSent;

  /* Under the object lock: also read by seeks and queries from other threads. */
  GstSegment segment;
  guint32 segmentSeqnum;
  guint64 lastTimestamp;
};

GST_ELEMENT_REGISTER_DECLARE (vyottml);

G_END_DECLS
