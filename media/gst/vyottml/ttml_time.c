/* TTML time expressions to nanoseconds. Every form is a rational number of milliseconds (a
 * count, maybe with a decimal fraction, times the length of its unit), computed exactly in
 * 128-bit integers and then cut to whole milliseconds; no floating point, so "1.005s" is
 * 1005 ms and a frame at 30000/1001 frames per second is not rounded on the way. */
#include "ttml_time.h"

#include <string.h>

/* Large enough for any count of 15 digits with a 9-digit fraction times any unit whose parts
 * are at most TTML_RATE_MAX: the products stay below 2^127. */
typedef unsigned __int128 TtmlWide;

#define TTML_COUNT_DIGITS_MAX 15
#define TTML_FRACTION_DIGITS_MAX 9
#define TTML_RATE_MAX G_GUINT64_CONSTANT (1000000000)
#define TTML_MS_MAX (G_MAXINT64 / 1000000)

/* A decimal number: numerator / denominator, the denominator a power of ten. */
typedef struct
{
  TtmlWide numerator;
  TtmlWide denominator;
} TtmlNumber;

void
ttml_time_rates_init (TtmlTimeRates * rates)
{
  rates->frame_rate = 30;
  rates->sub_frame_rate = 1;
  rates->multiplier_numerator = 1;
  rates->multiplier_denominator = 1;
  rates->tick_rate = 1;
  rates->frame_rate_given = FALSE;
  rates->tick_rate_given = FALSE;
}

static gboolean
is_space (gchar c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

static const gchar *
skip_spaces (const gchar * p)
{
  while (is_space (*p))
    p++;
  return p;
}

/* One to max_digits digits; FALSE when there are none or more. */
static gboolean
read_count (const gchar ** text, guint max_digits, guint64 * value, guint * digits)
{
  const gchar *p = *text;
  guint64 n = 0;

  while (g_ascii_isdigit (*p) && (guint) (p - *text) < max_digits)
    n = n * 10 + (guint64) (*p++ - '0');
  if (p == *text || g_ascii_isdigit (*p))
    return FALSE;
  if (digits != NULL)
    *digits = (guint) (p - *text);
  *text = p;
  *value = n;
  return TRUE;
}

/* A positive integer parameter value, white space around it allowed. */
static gboolean
read_rate (const gchar ** text, guint64 * rate)
{
  const gchar *p = skip_spaces (*text);
  guint64 value;

  if (!read_count (&p, 10, &value, NULL) || value == 0 || value > TTML_RATE_MAX)
    return FALSE;
  *text = skip_spaces (p);
  *rate = value;
  return TRUE;
}

gboolean
ttml_time_rates_set (TtmlTimeRates * rates, const gchar * name, const gchar * value)
{
  guint64 first, second;
  const gchar *p = value;

  if (value == NULL || !read_rate (&p, &first))
    return FALSE;
  if (strcmp (name, "frameRateMultiplier") == 0) {
    if (!read_rate (&p, &second) || *p != '\0')
      return FALSE;
    rates->multiplier_numerator = first;
    rates->multiplier_denominator = second;
    return TRUE;
  }
  if (*p != '\0')
    return FALSE;
  if (strcmp (name, "frameRate") == 0) {
    rates->frame_rate = first;
    rates->frame_rate_given = TRUE;
  } else if (strcmp (name, "subFrameRate") == 0) {
    rates->sub_frame_rate = first;
  } else if (strcmp (name, "tickRate") == 0) {
    rates->tick_rate = first;
    rates->tick_rate_given = TRUE;
  } else {
    return FALSE;
  }
  return TRUE;
}

/* Digits after a point; those past the ninth are read and dropped (they are below a
 * nanosecond of any unit but hours). */
static gboolean
read_fraction (const gchar ** text, TtmlNumber * number)
{
  const gchar *p = *text;
  guint kept = 0;

  if (!g_ascii_isdigit (*p))
    return FALSE;
  for (; g_ascii_isdigit (*p); p++) {
    if (kept == TTML_FRACTION_DIGITS_MAX)
      continue;
    number->numerator = number->numerator * 10 + (TtmlWide) (*p - '0');
    number->denominator *= 10;
    kept++;
  }
  *text = p;
  return TRUE;
}

/* Milliseconds per frame, as numerator / denominator. */
static void
frame_length (const TtmlTimeRates * rates, TtmlWide * numerator, TtmlWide * denominator)
{
  *numerator = (TtmlWide) 1000 * rates->multiplier_denominator;
  *denominator = (TtmlWide) rates->frame_rate * rates->multiplier_numerator;
}

/* Exactly two digits. */
static gboolean
read_two_digits (const gchar ** text, guint64 * value)
{
  guint digits;

  return read_count (text, 2, value, &digits) && digits == 2;
}

/* hours ":" minutes ":" seconds ( "." fraction | ":" frames ( "." sub-frames )? )? */
static gboolean
read_clock_time (const gchar ** text, const TtmlTimeRates * rates, TtmlWide * ms)
{
  const gchar *p = *text;
  guint64 hours, minutes, seconds, frames, sub_frames = 0;

  if (!read_count (&p, TTML_COUNT_DIGITS_MAX, &hours, NULL) || *p++ != ':'
      || !read_two_digits (&p, &minutes) || *p++ != ':' || !read_two_digits (&p, &seconds))
    return FALSE;
  *ms = ((TtmlWide) hours * 3600 + minutes * 60 + seconds) * 1000;

  if (*p == '.') {
    TtmlNumber fraction = { 0, 1 };

    p++;
    if (!read_fraction (&p, &fraction))
      return FALSE;
    *ms += fraction.numerator * 1000 / fraction.denominator;
  } else if (*p == ':') {
    TtmlWide numerator, denominator;

    p++;
    if (!read_count (&p, TTML_COUNT_DIGITS_MAX, &frames, NULL))
      return FALSE;
    if (*p == '.') {
      p++;
      if (!read_count (&p, TTML_COUNT_DIGITS_MAX, &sub_frames, NULL))
        return FALSE;
    }
    /* (frames + sub_frames / sub_frame_rate) frames */
    frame_length (rates, &numerator, &denominator);
    *ms += ((TtmlWide) frames * rates->sub_frame_rate + sub_frames) * numerator
        / (denominator * rates->sub_frame_rate);
  }
  *text = p;
  return TRUE;
}

/* count ( "." fraction )? ( "h" | "m" | "s" | "ms" | "f" | "t" ) */
static gboolean
read_offset_time (const gchar ** text, const TtmlTimeRates * rates, TtmlWide * ms)
{
  const gchar *p = *text;
  guint64 count;
  TtmlNumber number = { 0, 1 };
  TtmlWide unit_numerator = 1, unit_denominator = 1;

  if (!read_count (&p, TTML_COUNT_DIGITS_MAX, &count, NULL))
    return FALSE;
  if (*p == '.') {
    p++;
    if (!read_fraction (&p, &number))
      return FALSE;
  }
  number.numerator += (TtmlWide) count * number.denominator;

  if (strncmp (p, "ms", 2) == 0) {
    p += 2;
  } else if (*p == 'h') {
    unit_numerator = 3600000;
    p++;
  } else if (*p == 'm') {
    unit_numerator = 60000;
    p++;
  } else if (*p == 's') {
    unit_numerator = 1000;
    p++;
  } else if (*p == 'f') {
    frame_length (rates, &unit_numerator, &unit_denominator);
    p++;
  } else if (*p == 't') {
    if (rates->tick_rate_given || !rates->frame_rate_given) {
      unit_numerator = 1000;
      unit_denominator = rates->tick_rate;
    } else {
      frame_length (rates, &unit_numerator, &unit_denominator);
      unit_denominator *= rates->sub_frame_rate;
    }
    p++;
  } else {
    return FALSE;
  }
  *ms = number.numerator * unit_numerator / (number.denominator * unit_denominator);
  *text = p;
  return TRUE;
}

gboolean
ttml_time_parse (const gchar * text, const TtmlTimeRates * rates, guint64 * nanoseconds)
{
  const gchar *p, *clock;
  TtmlWide ms;

  if (text == NULL)
    return FALSE;
  p = skip_spaces (text);
  clock = p;
  if (!read_clock_time (&p, rates, &ms)) {
    p = clock;
    if (!read_offset_time (&p, rates, &ms))
      return FALSE;
  }
  if (*skip_spaces (p) != '\0' || ms > TTML_MS_MAX)
    return FALSE;
  *nanoseconds = (guint64) ms * 1000000;
  return TRUE;
}

void
ttml_time_format_webvtt (guint64 nanoseconds, gchar out[TTML_TIME_WEBVTT_SIZE])
{
  const guint64 ms = nanoseconds / 1000000;

  g_snprintf (out, TTML_TIME_WEBVTT_SIZE, "%02" G_GUINT64_FORMAT ":%02u:%02u.%03u",
      ms / 3600000, (guint) (ms / 60000 % 60), (guint) (ms / 1000 % 60), (guint) (ms % 1000));
}
