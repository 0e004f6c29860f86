/* TTML to WebVTT: timing parameters from the root, styles and regions from the head, one cue
 * block per paragraph of the body. The document comes from the stream, so libxml2 reads it
 * without network access and without substituting entities. */
#include "ttml_to_webvtt.h"

#include <stdio.h>
#include <string.h>

#include <gst/gst.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "subrip_time.h"
#include "ttml_payload.h"
#include "ttml_time.h"

#define TTML_PARAMETER_NAMESPACE "http://www.w3.org/ns/ttml#parameter"

typedef enum
{
  TTML_ALIGN_LEFT = 0,
  TTML_ALIGN_CENTER = 1,
  TTML_ALIGN_RIGHT = 2,
} TtmlAlign;

#define TTML_PERCENT_NONE (-1)

typedef struct
{
  gboolean bold;
  gboolean italic;
  gboolean underline;
} TtmlStyle;

typedef struct
{
  TtmlAlign align;
  gint16 line;
  gint16 originX;
} TtmlRegion;

/* What one document's paragraphs are read with. */
typedef struct
{
  GHashTable *styles;           /* id -> TtmlStyle */
  GHashTable *regions;          /* id -> TtmlRegion */
  TtmlTimeRates rates;
  TtmlPayload payload;
} TtmlTables;

static const gchar *const align_setting[] = {
  [TTML_ALIGN_LEFT] = "align:left",
  [TTML_ALIGN_CENTER] = "align:center",
  [TTML_ALIGN_RIGHT] = "align:right",
};

/* One row per style flag: the tts attribute and value that set it, and the span markup it gives.
 * Markup opens in table order and closes in the reverse order. */
static const struct
{
  const gchar *attribute;
  const gchar *value;
  gsize flag;
  const gchar *open;
  const gchar *close;
} style_flags[] = {
  {"fontWeight", "bold", G_STRUCT_OFFSET (TtmlStyle, bold), "<b>", "</b>"},
  {"fontStyle", "italic", G_STRUCT_OFFSET (TtmlStyle, italic), "<i>", "</i>"},
  {"textDecoration", "underline", G_STRUCT_OFFSET (TtmlStyle, underline), "<u>", "</u>"},
};

#define STYLE_FLAG(style, row) G_STRUCT_MEMBER (gboolean, (style), style_flags[(row)].flag)

static gboolean
is_element (const xmlNode * node, const gchar * name)
{
  return node->type == XML_ELEMENT_NODE && strcmp ((const gchar *) node->name, name) == 0;
}

static xmlNode *
first_child_element (const xmlNode * parent, const gchar * name)
{
  xmlNode *child;

  for (child = parent->children; child != NULL; child = child->next)
    if (is_element (child, name))
      return child;
  return NULL;
}

/* An attribute's text, borrowed from the tree when it is one text node (the usual case);
 * otherwise *owned holds a copy for xmlFree. */
static const gchar *
attribute_text (const xmlAttr * attr, xmlChar ** owned)
{
  const xmlNode *child = attr->children;

  *owned = NULL;
  if (child == NULL)
    return "";
  if (child->next == NULL && child->type == XML_TEXT_NODE && child->content != NULL)
    return (const gchar *) child->content;
  *owned = xmlNodeListGetString (attr->doc, child, 1);
  return *owned != NULL ? (const gchar *) *owned : "";
}

/* The attribute's text as a copy to g_free. */
static gchar *
attribute_value (const xmlAttr * attr)
{
  xmlChar *owned;
  gchar *value = g_strdup (attribute_text (attr, &owned));

  xmlFree (owned);
  return value;
}

/* The first attribute with this local name, in any namespace. */
static const xmlAttr *
find_attribute (const xmlNode * node, const gchar * name)
{
  const xmlAttr *attr;

  for (attr = node->properties; attr != NULL; attr = attr->next)
    if (strcmp ((const gchar *) attr->name, name) == 0)
      return attr;
  return NULL;
}

static gchar *
attribute_by_local_name (const xmlNode * node, const gchar * name)
{
  const xmlAttr *attr = find_attribute (node, name);

  return attr != NULL ? attribute_value (attr) : NULL;
}

/* The table entry named by the node's attribute, NULL without the attribute or the entry. */
static gpointer
lookup_by_attribute (GHashTable * table, const xmlNode * node, const gchar * name)
{
  const xmlAttr *attr = find_attribute (node, name);
  xmlChar *owned;
  gpointer entry;

  if (attr == NULL)
    return NULL;
  entry = g_hash_table_lookup (table, attribute_text (attr, &owned));
  xmlFree (owned);
  return entry;
}

/* Style and region settings are the attributes written with the "tts" prefix. */
static gboolean
is_tts_attribute (const xmlAttr * attr, const gchar * name)
{
  return attr->ns != NULL && attr->ns->prefix != NULL
      && strcmp ((const gchar *) attr->ns->prefix, "tts") == 0
      && strcmp ((const gchar *) attr->name, name) == 0;
}

static void
read_style (TtmlTables * tables, const xmlNode * node)
{
  gchar *id = attribute_by_local_name (node, "id");
  TtmlStyle *style;
  const xmlAttr *attr;
  guint row;

  if (id == NULL) {
    GST_ERROR ("Style without ID");
    return;
  }
  style = g_new0 (TtmlStyle, 1);
  for (attr = node->properties; attr != NULL; attr = attr->next) {
    for (row = 0; row < G_N_ELEMENTS (style_flags); row++) {
      if (is_tts_attribute (attr, style_flags[row].attribute)) {
        gchar *value = attribute_value (attr);

        if (strcmp (value, style_flags[row].value) == 0)
          STYLE_FLAG (style, row) = TRUE;
        g_free (value);
      }
    }
  }
  g_hash_table_replace (tables->styles, id, style);
}

static void
read_region (TtmlTables * tables, const xmlNode * node)
{
  gchar *id = attribute_by_local_name (node, "id");
  TtmlRegion *region;
  const xmlAttr *attr;

  if (id == NULL) {
    GST_ERROR ("Region without ID");
    return;
  }
  region = g_new (TtmlRegion, 1);
  region->align = TTML_ALIGN_CENTER;
  region->line = TTML_PERCENT_NONE;
  region->originX = TTML_PERCENT_NONE;
  for (attr = node->properties; attr != NULL; attr = attr->next) {
    gchar *value;

    if (is_tts_attribute (attr, "textAlign")) {
      value = attribute_value (attr);
      if (strcmp (value, "left") == 0)
        region->align = TTML_ALIGN_LEFT;
      else if (strcmp (value, "right") == 0)
        region->align = TTML_ALIGN_RIGHT;
    } else if (is_tts_attribute (attr, "origin")) {
      gint x, y;

      value = attribute_value (attr);
      if (strcmp (value, "auto") != 0 && sscanf (value, "%d%% %d%%", &x, &y) == 2) {
        region->originX = (gint16) x;
        region->line = (gint16) y;
      }
    } else {
      continue;
    }
    g_free (value);
  }
  g_hash_table_replace (tables->regions, id, region);
}

/* Timing parameters are the root's attributes in the parameter namespace (or written with the
 * "ttp" prefix, as styles are read by theirs). */
static void
read_parameters (TtmlTimeRates * rates, const xmlNode * root)
{
  const xmlAttr *attr;

  ttml_time_rates_init (rates);
  for (attr = root->properties; attr != NULL; attr = attr->next) {
    const xmlNs *ns = attr->ns;
    gchar *value;

    if (ns == NULL || !((ns->href != NULL
                && strcmp ((const gchar *) ns->href, TTML_PARAMETER_NAMESPACE) == 0)
            || (ns->prefix != NULL && strcmp ((const gchar *) ns->prefix, "ttp") == 0)))
      continue;
    value = attribute_value (attr);
    if (!ttml_time_rates_set (rates, (const gchar *) attr->name, value))
      GST_DEBUG ("not a timing parameter read here: %s=\"%s\"", attr->name, value);
    g_free (value);
  }
}

static void
read_head (TtmlTables * tables, const xmlNode * head)
{
  const xmlNode *section, *child;

  for (section = head->children; section != NULL; section = section->next) {
    if (is_element (section, "styling")) {
      for (child = section->children; child != NULL; child = child->next)
        if (is_element (child, "style"))
          read_style (tables, child);
    } else if (is_element (section, "layout")) {
      for (child = section->children; child != NULL; child = child->next)
        if (is_element (child, "region"))
          read_region (tables, child);
    }
  }
}

/* The element's own xml:space, or the one it inherits. */
static gboolean
preserves_space (const xmlNode * element, gboolean inherited)
{
  xmlChar *space = xmlGetNsProp (element, (const xmlChar *) "space", XML_XML_NAMESPACE);
  gboolean preserve = inherited;

  if (space != NULL) {
    if (strcmp ((const gchar *) space, "preserve") == 0)
      preserve = TRUE;
    else if (strcmp ((const gchar *) space, "default") == 0)
      preserve = FALSE;
    xmlFree (space);
  }
  return preserve;
}

static void
append_entity (TtmlPayload * payload, const xmlNode * reference, gboolean preserve)
{
  xmlChar *content = xmlNodeGetContent (reference);

  if (content != NULL)
    ttml_payload_text (payload, (const gchar *) content, preserve);
  xmlFree (content);
}

/* An element's whole text content (its text, CDATA and entities at any depth), each piece with
 * the white-space handling in force where it stands. */
static void
append_text_content (TtmlPayload * payload, const xmlNode * element, gboolean inherited)
{
  const gboolean preserve = preserves_space (element, inherited);
  const xmlNode *child;

  for (child = element->children; child != NULL; child = child->next) {
    switch (child->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (child->content != NULL)
          ttml_payload_text (payload, (const gchar *) child->content, preserve);
        break;
      case XML_ENTITY_REF_NODE:
        append_entity (payload, child, preserve);
        break;
      case XML_ELEMENT_NODE:
        append_text_content (payload, child, preserve);
        break;
      default:
        break;
    }
  }
}

static void
append_span (TtmlTables * tables, const xmlNode * span, gboolean preserve)
{
  const TtmlStyle *style = lookup_by_attribute (tables->styles, span, "style");
  guint row;

  if (style == NULL) {
    append_text_content (&tables->payload, span, preserve);
    return;
  }
  for (row = 0; row < G_N_ELEMENTS (style_flags); row++)
    if (STYLE_FLAG (style, row))
      ttml_payload_open (&tables->payload, style_flags[row].open);
  append_text_content (&tables->payload, span, preserve);
  for (row = G_N_ELEMENTS (style_flags); row-- > 0;)
    if (STYLE_FLAG (style, row))
      ttml_payload_close (&tables->payload, style_flags[row].close);
}

/* The paragraph's children in order: text of their own, "br" as a line break, spans with their
 * markup and other elements by their text. */
static void
append_payload (TtmlTables * tables, const xmlNode * paragraph, GString * out)
{
  const gboolean preserve = xmlNodeGetSpacePreserve (paragraph) == 1;
  const xmlNode *child;

  ttml_payload_begin (&tables->payload, out);
  for (child = paragraph->children; child != NULL; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) {
      if (child->content != NULL)
        ttml_payload_text (&tables->payload, (const gchar *) child->content, preserve);
    } else if (is_element (child, "br")) {
      ttml_payload_line_break (&tables->payload);
    } else if (is_element (child, "span")) {
      append_span (tables, child, preserve);
    } else {
      append_text_content (&tables->payload, child, preserve);
    }
  }
  ttml_payload_end (&tables->payload);
}

/* A TTML time expression, or one of the clock forms read for subrip ("mm:ss.fff", a comma
 * before the fraction); the latter logs the value it cannot read either. */
static gboolean
read_time (const TtmlTables * tables, const gchar * text, guint64 * nanoseconds)
{
  return ttml_time_parse (text, &tables->rates, nanoseconds)
      || parse_subrip_time (text, nanoseconds);
}

static void
append_timing (GString * out, const TtmlCue * cue, const gchar * begin, const gchar * end)
{
  gchar time[TTML_TIME_WEBVTT_SIZE];

  if (cue->timed) {
    ttml_time_format_webvtt (cue->begin_time, time);
    g_string_append (out, time);
    g_string_append (out, " --> ");
    ttml_time_format_webvtt (cue->end_time, time);
    g_string_append (out, time);
  } else {
    g_string_append (out, begin != NULL ? begin : "");
    g_string_append (out, " --> ");
    g_string_append (out, end != NULL ? end : "");
  }
  g_string_append_c (out, ' ');
}

/* Keeps a zero-terminated copy of the attribute's text; its offset, or TTML_CUE_NO_TIME. */
static gsize
keep_attribute (GString * strings, const xmlNode * node, const gchar * name,
    const gchar ** text, xmlChar ** owned)
{
  const xmlAttr *attr = find_attribute (node, name);
  gsize offset = strings->len;

  *owned = NULL;
  *text = NULL;
  if (attr == NULL)
    return TTML_CUE_NO_TIME;
  *text = attribute_text (attr, owned);
  g_string_append_len (strings, *text, (gssize) strlen (*text) + 1);
  return offset;
}

static void
append_settings (GString * out, const TtmlRegion * region)
{
  if (region->line != TTML_PERCENT_NONE) {
    gchar line[16];

    g_snprintf (line, sizeof line, "line:%d%% ", region->line);
    g_string_append (out, line);
  }
  g_string_append (out, align_setting[region->align]);
}

static void
append_cue (TtmlTables * tables, const xmlNode * paragraph, TtmlCueList * list)
{
  GString *out = list->strings;
  const TtmlRegion *region = lookup_by_attribute (tables->regions, paragraph, "region");
  const gchar *begin, *end;
  xmlChar *begin_owned, *end_owned;
  TtmlCue cue;

  cue.begin = keep_attribute (out, paragraph, "begin", &begin, &begin_owned);
  cue.end = keep_attribute (out, paragraph, "end", &end, &end_owned);
  cue.timed = read_time (tables, begin, &cue.begin_time) && read_time (tables, end, &cue.end_time);
  cue.text = out->len;

  /* "%s --> %s " and the settings, then the payload and a blank line. */
  append_timing (out, &cue, begin, end);
  xmlFree (begin_owned);
  xmlFree (end_owned);
  if (region != NULL)
    append_settings (out, region);
  g_string_append_c (out, '\n');
  append_payload (tables, paragraph, out);
  g_string_append (out, "\n\n");
  cue.length = out->len - cue.text;
  g_string_append_c (out, '\0');
  g_array_append_val (list->cues, cue);
}

static void
read_body (TtmlTables * tables, const xmlNode * body, TtmlCueList * cues)
{
  const xmlNode *child, *paragraph;

  for (child = body->children; child != NULL; child = child->next) {
    if (is_element (child, "div")) {
      for (paragraph = child->children; paragraph != NULL; paragraph = paragraph->next)
        if (is_element (paragraph, "p"))
          append_cue (tables, paragraph, cues);
    } else if (is_element (child, "p")) {
      append_cue (tables, child, cues);
    }
  }
}

/* libxml2's own diagnostics go to the debug log, never to the process's stderr. */
static void
log_parser_diagnostic (void *user_data, xmlErrorPtr error)
{
  GST_DEBUG ("libxml2: %s", error != NULL && error->message != NULL ? error->message : "?");
}

static xmlDoc *
read_document (const gchar * data, gsize length)
{
  xmlParserCtxt *ctxt = xmlNewParserCtxt ();
  xmlDoc *doc;

  if (ctxt == NULL)
    return NULL;
  ctxt->sax->serror = log_parser_diagnostic;
  ctxt->vctxt.error = NULL;
  ctxt->vctxt.warning = NULL;
  /* Outside input: no network access, and entities are kept as references. */
  doc = xmlCtxtReadMemory (ctxt, data, (int) MIN (length, (gsize) G_MAXINT), "any_doc_name",
      NULL, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlFreeParserCtxt (ctxt);
  return doc;
}

void
ttml_to_webvtt (const gchar * data, gsize length, TtmlCueList * cues)
{
  TtmlTables tables;
  xmlDoc *doc;
  xmlNode *root, *head, *body;

  doc = read_document (data, length);
  if (doc == NULL) {
    GST_ERROR ("Failed to parse document.");
    return;
  }
  root = xmlDocGetRootElement (doc);
  if (root == NULL || strcmp ((const gchar *) root->name, "tt") != 0) {
    GST_ERROR ("Root element of document is not tt:tt.");
    xmlFreeDoc (doc);
    return;
  }

  tables.styles = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, g_free);
  tables.regions = g_hash_table_new_full (g_str_hash, g_str_equal, g_free, g_free);
  read_parameters (&tables.rates, root);
  ttml_payload_init (&tables.payload);
  head = first_child_element (root, "head");
  if (head != NULL)
    read_head (&tables, head);
  body = first_child_element (root, "body");
  if (body != NULL)
    read_body (&tables, body, cues);

  ttml_payload_clear (&tables.payload);
  g_hash_table_destroy (tables.styles);
  g_hash_table_destroy (tables.regions);
  xmlFreeDoc (doc);
}

void
ttml_cue_list_init (TtmlCueList * list)
{
  list->strings = g_string_sized_new (4096);
  list->cues = g_array_new (FALSE, FALSE, sizeof (TtmlCue));
}

void
ttml_cue_list_clear (TtmlCueList * list)
{
  g_string_truncate (list->strings, 0);
  g_array_set_size (list->cues, 0);
}

void
ttml_cue_list_release (TtmlCueList * list)
{
  if (list->strings != NULL)
    g_string_free (list->strings, TRUE);
  if (list->cues != NULL)
    g_array_free (list->cues, TRUE);
  list->strings = NULL;
  list->cues = NULL;
}

const gchar *
ttml_cue_string (const TtmlCueList * list, gsize offset)
{
  return offset == TTML_CUE_NO_TIME ? NULL : list->strings->str + offset;
}
