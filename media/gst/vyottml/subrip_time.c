/* Reads one cue time value; the fraction always counts milliseconds, extra digits are cut. */
#include "subrip_time.h"

#include <stdio.h>
#include <string.h>

#include "vyottml_debug.h"

#define GST_CAT_DEFAULT gst_ttml_conv_debug

/* Longest text taken from the value, and room for the zeros the fraction may still need. */
#define SUBRIP_TIME_MAX_TEXT 127
#define SUBRIP_TIME_FRACTION_DIGITS 3

/* Up to nine digits, so the value cannot overflow; FALSE when there is no digit. */
static gboolean
read_digits (const gchar ** text, guint * value)
{
  const gchar *p = *text;
  guint n = 0;

  while (g_ascii_isdigit (*p) && p - *text < 9)
    n = n * 10 + (guint) (*p++ - '0');
  if (p == *text || g_ascii_isdigit (*p))
    return FALSE;
  *text = p;
  *value = n;
  return TRUE;
}

/* The plain forms "h:m:s,f" and "m:s,f" read without sscanf; anything else (signs, white space,
 * very long numbers) is left to it, which gives the same numbers for the plain forms. */
static gboolean
read_plain_clock (const gchar * text, guint * hours, guint * minutes, guint * seconds,
    guint * milliseconds)
{
  guint fields[3];
  guint count = 0;

  while (count < 3 && read_digits (&text, &fields[count])) {
    count++;
    if (*text == ',')
      break;
    if (*text != ':')
      return FALSE;
    text++;
  }
  if (*text != ',' || count < 2 || count > 3)
    return FALSE;
  text++;
  /* The fraction is three characters; like %u, read its leading digits. */
  if (!g_ascii_isdigit (*text))
    return FALSE;
  *milliseconds = 0;
  while (g_ascii_isdigit (*text))
    *milliseconds = *milliseconds * 10 + (guint) (*text++ - '0');
  *hours = count == 3 ? fields[0] : 0;
  *minutes = fields[count - 2];
  *seconds = fields[count - 1];
  return TRUE;
}

gboolean
parse_subrip_time (const gchar * text, guint64 * nanoseconds)
{
  gchar work[SUBRIP_TIME_MAX_TEXT + 1];
  /* The value as read: the work text with its fraction made three digits long. */
  gchar value[SUBRIP_TIME_MAX_TEXT + 1 + SUBRIP_TIME_FRACTION_DIGITS];
  guint hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
  gchar *cut, *comma, *p;
  gsize fraction;

  if (text == NULL)
    text = "";
  while (*text == ' ')
    text++;
  g_strlcpy (work, text, SUBRIP_TIME_MAX_TEXT + 1);

  cut = strstr (work, "-->");
  if (cut != NULL)
    *cut = '\0';
  g_strchomp (work);
  for (p = work; *p != '\0'; p++) {
    if (*p == ' ')
      *p = '0';
    else if (*p == '.')
      *p = ',';
  }

  memcpy (value, work, sizeof work);
  comma = strchr (value, ',');
  if (comma == NULL)
    goto failed;

  fraction = strlen (comma + 1);
  if (fraction < SUBRIP_TIME_FRACTION_DIGITS)
    memset (comma + 1 + fraction, '0', SUBRIP_TIME_FRACTION_DIGITS - fraction);
  comma[1 + SUBRIP_TIME_FRACTION_DIGITS] = '\0';

  if (!read_plain_clock (value, &hours, &minutes, &seconds, &milliseconds)
      && sscanf (value, "%u:%u:%u,%u", &hours, &minutes, &seconds, &milliseconds) != 4) {
    hours = 0;
    if (sscanf (value, "%u:%u,%u", &minutes, &seconds, &milliseconds) != 3)
      goto failed;
  }

  /* The whole seconds are summed in 32 bits, as the value has always been read. */
  *nanoseconds = (guint64) (hours * 3600u + minutes * 60u + seconds) * GST_SECOND
      + (guint64) milliseconds * GST_MSECOND;
  return TRUE;

failed:
  GST_WARNING ("failed to parse subrip timestamp string '%s'", work);
  return FALSE;
}
