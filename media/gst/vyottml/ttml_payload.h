/* The text of one cue, built piece by piece with TTML's white-space handling. With xml:space
 * "default", every run of white space (line ends included) is one space, and white space at
 * the start or end of a line goes; with "preserve", spaces and tabs stay and a line end is a
 * line break. Either way a WebVTT payload never gets an empty line, which would end the cue:
 * line breaks with no text between them are one, and none comes first or last. Markup is not
 * text: white space on either side of it is one run. */
#pragma once

#include <glib.h>

G_BEGIN_DECLS

typedef struct
{
  GString *out;
  GString *held;                /* white space waiting for text on the same line */
  gboolean line_has_text;       /* text since the start or the last line break */
  gboolean break_due;           /* a line break waiting for text after it */
  gboolean space_written;       /* the last text written is a collapsed space */
} TtmlPayload;

/* One builder serves every cue of a document: init once, begin and end per cue, clear once. */
void ttml_payload_init (TtmlPayload * payload);
void ttml_payload_clear (TtmlPayload * payload);

/* Appends the cue's text to `out`, which the payload does not own. */
void ttml_payload_begin (TtmlPayload * payload, GString * out);
void ttml_payload_text (TtmlPayload * payload, const gchar * text, gboolean preserve);
void ttml_payload_line_break (TtmlPayload * payload);
/* Markup that opens ("<b>") goes after white space or a line break still due; markup that
 * closes ("</b>") goes before them. */
void ttml_payload_open (TtmlPayload * payload, const gchar * markup);
void ttml_payload_close (TtmlPayload * payload, const gchar * markup);
/* Drops white space and a line break still due at the end. */
void ttml_payload_end (TtmlPayload * payload);

G_END_DECLS
