/* Conversion of one TTML document into WebVTT cue blocks, one per paragraph. */
#pragma once

#include <glib.h>

G_BEGIN_DECLS

#define TTML_CUE_NO_TIME ((gsize) -1)

/* Offsets into the strings of the list the cue belongs to, and the cue's times. */
typedef struct
{
  gsize begin;                  /* "begin" attribute as written, or TTML_CUE_NO_TIME */
  gsize end;                    /* "end" attribute as written, or TTML_CUE_NO_TIME */
  gsize text;                   /* timing line, payload and the closing blank line */
  gsize length;                 /* of the text, which is also followed by a zero byte */
  gboolean timed;               /* both times were read; without them the cue has no place */
  guint64 begin_time;           /* nanoseconds, when timed */
  guint64 end_time;
} TtmlCue;

/* The cues of one or more documents. All their texts share one growing string, so a document
 * costs a few allocations however many paragraphs it has, and a cleared list keeps its room. */
typedef struct
{
  GString *strings;             /* zero-terminated texts the cues point into */
  GArray *cues;                 /* TtmlCue, in document order */
} TtmlCueList;

void ttml_cue_list_init (TtmlCueList * list);
void ttml_cue_list_clear (TtmlCueList * list);
void ttml_cue_list_release (TtmlCueList * list);

/* The cue's begin or end text (NULL when the paragraph had none) and its block text. */
const gchar *ttml_cue_string (const TtmlCueList * list, gsize offset);

/* Appends a cue for every paragraph of the document, in document order. A document that does
 * not parse or whose root is not tt adds none. A timed cue's timing line gives its times as
 * WebVTT writes them; an untimed one keeps the attributes as written. */
void ttml_to_webvtt (const gchar * data, gsize length, TtmlCueList * cues);

G_END_DECLS
