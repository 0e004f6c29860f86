/* Clock values of a cue ("hh:mm:ss.fff", "mm:ss.fff") to nanoseconds. */
#pragma once

#include <glib.h>

G_BEGIN_DECLS

/* Writes the time to *nanoseconds and returns TRUE; on text it cannot read it logs a warning,
 * leaves *nanoseconds alone and returns FALSE. */
gboolean parse_subrip_time (const gchar * text, guint64 * nanoseconds);

G_END_DECLS
