/* TTML time expressions: clock times ("01:02:03", "01:02:03.5", "01:02:03:12", "01:02:03:12.1")
 * and offset times ("10s", "1.5h", "500ms", "90f", "2000t"), read with the document's frame and
 * tick rates; and the WebVTT form of a time, "hh:mm:ss.mmm". */
#pragma once

#include <glib.h>

G_BEGIN_DECLS

/* The timing parameters of a document, from the ttp attributes of its root. */
typedef struct
{
  guint64 frame_rate;           /* frames per second before the multiplier */
  guint64 sub_frame_rate;       /* sub-frames per frame */
  guint64 multiplier_numerator; /* effective frame rate = frame_rate * numerator / denominator */
  guint64 multiplier_denominator;
  guint64 tick_rate;            /* ticks per second, when tick_rate_given */
  gboolean frame_rate_given;
  gboolean tick_rate_given;
} TtmlTimeRates;

/* The rates of a document without ttp attributes: 30 frames per second, one sub-frame per frame,
 * and one tick per second. */
void ttml_time_rates_init (TtmlTimeRates * rates);

/* Takes one parameter by its local name ("frameRate", "subFrameRate", "frameRateMultiplier",
 * "tickRate"); values are positive integers, the multiplier two of them. FALSE, changing nothing,
 * for another name or a value it cannot read. Without a tick rate of its own, a document that
 * gives a frame rate counts its ticks in sub-frames of the effective frame rate. */
gboolean ttml_time_rates_set (TtmlTimeRates * rates, const gchar * name, const gchar * value);

/* Reads a time expression (white space around it allowed) to nanoseconds, cut to whole
 * milliseconds as the cue's timing line shows it. FALSE, writing nothing, for anything else. */
gboolean ttml_time_parse (const gchar * text, const TtmlTimeRates * rates, guint64 * nanoseconds);

/* Room for "hh:mm:ss.mmm" with any hour count a clock time can hold, and its zero. */
#define TTML_TIME_WEBVTT_SIZE 32

/* Writes the time, cut to milliseconds, as WebVTT does: at least two digits of hours. */
void ttml_time_format_webvtt (guint64 nanoseconds, gchar out[TTML_TIME_WEBVTT_SIZE]);

G_END_DECLS
