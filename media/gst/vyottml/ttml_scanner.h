/* Finds whole TTML documents in a byte stream that arrives in pieces. Every byte is examined
 * once, so a document cut into many small buffers costs no more to find than one in a block.
 *
 * Positions count from the first byte the scanner has not been told to drop. A document runs
 * from the first "<tt" through the end tag of an element whose local name is tt ("</tt>",
 * "</tt:tt>"). Zero bytes between documents (samples padded with them) are passed over like
 * white space; a zero byte inside a document ends that document unread. */
#pragma once

#include <glib.h>

G_BEGIN_DECLS

typedef enum
{
  TTML_SCAN_MORE,               /* every byte given was examined, no complete document */
  TTML_SCAN_DOCUMENT,           /* a document runs from document_start to end */
  TTML_SCAN_STRAY_END,          /* an end tag before any "<tt": the bytes up to end are a tail */
  TTML_SCAN_CUT,                /* a zero byte after "<tt": the bytes up to end are no document */
} TtmlScanResult;

typedef struct
{
  gsize scanned;                /* bytes examined so far */
  gboolean has_start;
  gsize document_start;         /* the first "<tt", when has_start */
  gsize end;                    /* just past the end tag or the zero byte, with a result */

  /* Tag being read across buffer boundaries. */
  guint state;
  gsize tag_start;
  gsize name_length;
  gchar name_tail[3];
} TtmlScanner;

void ttml_scanner_reset (TtmlScanner * scanner);

/* Examines bytes from data on, which continue the stream at position scanner->scanned, and
 * stops right after a document, a stray end tag or the zero byte that cuts a document. *consumed tells how many bytes were
 * examined; the caller hands the rest in again after it has dealt with the result. */
TtmlScanResult ttml_scanner_feed (TtmlScanner * scanner, const guint8 * data, gsize size,
    gsize * consumed);

/* The caller dropped the first `count` bytes (at most scanner->end after a result). */
void ttml_scanner_drop (TtmlScanner * scanner, gsize count);

G_END_DECLS
