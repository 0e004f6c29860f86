/* Conversion of one TTML document into WebVTT cue blocks, one per paragraph. */
#pragma once

#include <glib.h>

G_BEGIN_DECLS

typedef struct
{
  gchar *begin;                 /* "begin" attribute as written, NULL when absent */
  gchar *end;                   /* "end" attribute as written, NULL when absent */
  GString *text;                /* timing line, payload and the closing blank line */
} TtmlCue;

/* Appends a TtmlCue for every paragraph of the document, in document order. A document that
 * does not parse or whose root is not tt adds none. */
void ttml_to_webvtt (const gchar * data, gsize length, GQueue * cues);

void ttml_cue_free (TtmlCue * cue);

G_END_DECLS
