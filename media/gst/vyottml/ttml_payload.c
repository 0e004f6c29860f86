/* A cue's text with TTML's white-space handling. White space is held back until text follows on
 * the same line, and a line break until text follows it, so that nothing written has to be taken
 * back: what is held at a line break or at the end is simply dropped. */
#include "ttml_payload.h"

void
ttml_payload_init (TtmlPayload * payload)
{
  payload->out = NULL;
  payload->held = g_string_new (NULL);
  payload->line_has_text = FALSE;
  payload->break_due = FALSE;
  payload->space_written = FALSE;
}

void
ttml_payload_clear (TtmlPayload * payload)
{
  g_string_free (payload->held, TRUE);
  payload->held = NULL;
  payload->out = NULL;
}

void
ttml_payload_begin (TtmlPayload * payload, GString * out)
{
  payload->out = out;
  g_string_truncate (payload->held, 0);
  payload->line_has_text = FALSE;
  payload->break_due = FALSE;
  payload->space_written = FALSE;
}

/* Writes the line break and white space held for what comes next. */
static void
write_held (TtmlPayload * payload)
{
  if (payload->break_due) {
    g_string_append_c (payload->out, '\n');
    payload->break_due = FALSE;
  }
  if (payload->held->len > 0) {
    g_string_append_len (payload->out, payload->held->str, (gssize) payload->held->len);
    payload->space_written = TRUE;
    g_string_truncate (payload->held, 0);
  }
}

void
ttml_payload_text (TtmlPayload * payload, const gchar * text, gboolean preserve)
{
  const gchar *p;

  for (p = text; *p != '\0'; p++) {
    const gchar c = *p;

    if (preserve && (c == '\n' || c == '\r')) {
      ttml_payload_line_break (payload);
    } else if (preserve && (c == ' ' || c == '\t')) {
      g_string_append_c (payload->held, c);
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      /* One space for the run, and none at the start of a line. */
      if (payload->line_has_text && payload->held->len == 0 && !payload->space_written)
        g_string_append_c (payload->held, ' ');
    } else {
      write_held (payload);
      g_string_append_c (payload->out, c);
      payload->line_has_text = TRUE;
      payload->space_written = FALSE;
    }
  }
}

void
ttml_payload_line_break (TtmlPayload * payload)
{
  /* White space next to a line break goes; breaks with no text between them are one. */
  g_string_truncate (payload->held, 0);
  payload->space_written = FALSE;
  if (payload->line_has_text) {
    payload->break_due = TRUE;
    payload->line_has_text = FALSE;
  }
}

void
ttml_payload_open (TtmlPayload * payload, const gchar * markup)
{
  write_held (payload);
  g_string_append (payload->out, markup);
}

void
ttml_payload_close (TtmlPayload * payload, const gchar * markup)
{
  g_string_append (payload->out, markup);
}

void
ttml_payload_end (TtmlPayload * payload)
{
  g_string_truncate (payload->held, 0);
  payload->break_due = FALSE;
  payload->out = NULL;
}
