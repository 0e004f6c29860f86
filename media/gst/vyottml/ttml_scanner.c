/* A small state machine over the bytes: "<tt" opens a document, "</" name ">" closes it when the
 * name's local part is tt, and a zero byte ends what it is in. It keeps only the few bytes of a
 * tag cut by a buffer boundary. */
#include "ttml_scanner.h"

#include <string.h>

/* Matches tags one byte at a time against stream positions, so the state, tag_start and name tail
   kept in the scanner let a tag split between two calls still be recognised. Feeding stops at the
   first result with scanned just past it. The caller then drops the bytes up to end, which rebases
   the remaining positions and forgets the used start, before feeding the rest. */
enum
{
  SCAN_TEXT,                    /* outside any tag of interest */
  SCAN_LT,                      /* after '<' */
  SCAN_LT_T,                    /* after "<t" */
  SCAN_END_NAME,                /* inside "</...", before '>' */
};

void
ttml_scanner_reset (TtmlScanner * scanner)
{
  memset (scanner, 0, sizeof *scanner);
  scanner->state = SCAN_TEXT;
}

static gboolean
end_name_is_tt (const TtmlScanner * scanner)
{
  const gchar *tail = scanner->name_tail;

  if (tail[1] != 't' || tail[2] != 't')
    return FALSE;
  /* The tail is right-aligned: "tt:tt" leaves ":tt" with length 5 and matches, while "att" leaves
     "att" with length 3 and does not. A bare ":tt" fails for want of a prefix. */
  return scanner->name_length == 2 || (scanner->name_length > 3 && tail[0] == ':');
}

static void
remember_name_char (TtmlScanner * scanner, gchar c)
{
  scanner->name_tail[0] = scanner->name_tail[1];
  scanner->name_tail[1] = scanner->name_tail[2];
  scanner->name_tail[2] = c;
  scanner->name_length++;
}

TtmlScanResult
ttml_scanner_feed (TtmlScanner * scanner, const guint8 * data, gsize size, gsize * consumed)
{
  gsize i;

  for (i = 0; i < size; i++) {
    const gchar c = (gchar) data[i];
    const gsize position = scanner->scanned + i;

    /* Resetting the state keeps a tag from being pieced together across a zero byte. */
    if (c == '\0') {
      scanner->state = SCAN_TEXT;
      if (!scanner->has_start)
        continue;
      scanner->end = position + 1;
      scanner->scanned = position + 1;
      *consumed = i + 1;
      return TTML_SCAN_CUT;
    }
    /* Tested before the state, so a '<' abandons whatever tag was unfinished and starts a new one. */
    if (c == '<') {
      scanner->state = SCAN_LT;
      scanner->tag_start = position;
      continue;
    }
    switch (scanner->state) {
      case SCAN_LT:
        if (c == 't') {
          scanner->state = SCAN_LT_T;
        } else if (c == '/') {
          scanner->state = SCAN_END_NAME;
          scanner->name_length = 0;
          memset (scanner->name_tail, 0, sizeof scanner->name_tail);
        } else {
          scanner->state = SCAN_TEXT;
        }
        break;
      case SCAN_LT_T:
        /* Later "<tt" matches leave document_start alone until a drop clears has_start. */
        if (c == 't' && !scanner->has_start) {
          scanner->has_start = TRUE;
          scanner->document_start = scanner->tag_start;
        }
        scanner->state = SCAN_TEXT;
        break;
      case SCAN_END_NAME:
        if (c != '>') {
          remember_name_char (scanner, c);
          break;
        }
        scanner->state = SCAN_TEXT;
        if (!end_name_is_tt (scanner))
          break;
        scanner->end = position + 1;
        scanner->scanned = position + 1;
        *consumed = i + 1;
        return scanner->has_start ? TTML_SCAN_DOCUMENT : TTML_SCAN_STRAY_END;
      default:
        break;
    }
  }
  /* Added only here because position is computed from scanned throughout the loop; the early
     returns set it themselves. */
  scanner->scanned += size;
  *consumed = size;
  return TTML_SCAN_MORE;
}

void
ttml_scanner_drop (TtmlScanner * scanner, gsize count)
{
  g_return_if_fail (count <= scanner->scanned);

  scanner->scanned -= count;
  /* A start exactly at count survives and becomes 0; with count 4, a start at 10 becomes 6. */
  if (scanner->has_start && scanner->document_start < count)
    scanner->has_start = FALSE;
  else if (scanner->has_start)
    scanner->document_start -= count;
  /* Clamped at 0, since the unsigned subtraction would otherwise wrap. */
  scanner->tag_start = scanner->tag_start >= count ? scanner->tag_start - count : 0;
  scanner->end = 0;
}
