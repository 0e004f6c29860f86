/* TTML to WebVTT: styles and regions from the head, one cue block per paragraph of the body.
 * The document comes from the stream, so libxml2 reads it without network access and without
 * substituting entities. */
#include "ttml_to_webvtt.h"

#include <stdio.h>
#include <string.h>

#include <gst/gst.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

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

typedef struct
{
  GHashTable *styles;           /* id -> TtmlStyle */
  GHashTable *regions;          /* id -> TtmlRegion */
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

/* The value of the first attribute with this local name, in any namespace; g_free it. */
static gchar *
attribute_value (const xmlAttr * attr)
{
  xmlChar *raw = xmlNodeListGetString (attr->doc, attr->children, 1);
  gchar *value = g_strdup (raw != NULL ? (const gchar *) raw : "");

  xmlFree (raw);
  return value;
}

static gchar *
attribute_by_local_name (const xmlNode * node, const gchar * name)
{
  const xmlAttr *attr;

  for (attr = node->properties; attr != NULL; attr = attr->next)
    if (strcmp ((const gchar *) attr->name, name) == 0)
      return attribute_value (attr);
  return NULL;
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

static void
append_text_content (GString * out, const xmlNode * node)
{
  xmlChar *content = xmlNodeGetContent (node);

  if (content != NULL)
    g_string_append (out, (const gchar *) content);
  xmlFree (content);
}

static void
append_span (GString * out, const TtmlTables * tables, const xmlNode * span)
{
  gchar *id = attribute_by_local_name (span, "style");
  TtmlStyle *style = id != NULL ? g_hash_table_lookup (tables->styles, id) : NULL;
  guint row;

  g_free (id);
  if (style == NULL) {
    append_text_content (out, span);
    return;
  }
  for (row = 0; row < G_N_ELEMENTS (style_flags); row++)
    if (STYLE_FLAG (style, row))
      g_string_append (out, style_flags[row].open);
  append_text_content (out, span);
  for (row = G_N_ELEMENTS (style_flags); row-- > 0;)
    if (STYLE_FLAG (style, row))
      g_string_append (out, style_flags[row].close);
}

static void
append_timing_line (GString * out, const TtmlTables * tables, const TtmlCue * cue,
    const xmlNode * paragraph)
{
  gchar *id = attribute_by_local_name (paragraph, "region");
  const TtmlRegion *region = id != NULL ? g_hash_table_lookup (tables->regions, id) : NULL;

  g_free (id);
  g_string_append_printf (out, "%s --> %s ", cue->begin != NULL ? cue->begin : "",
      cue->end != NULL ? cue->end : "");
  if (region != NULL) {
    if (region->line != TTML_PERCENT_NONE)
      g_string_append_printf (out, "line:%d%% ", region->line);
    g_string_append (out, align_setting[region->align]);
  }
  g_string_append_c (out, '\n');
}

static TtmlCue *
build_cue (const TtmlTables * tables, const xmlNode * paragraph)
{
  TtmlCue *cue = g_new0 (TtmlCue, 1);
  const xmlNode *child;

  cue->begin = attribute_by_local_name (paragraph, "begin");
  cue->end = attribute_by_local_name (paragraph, "end");
  cue->text = g_string_sized_new (128);
  append_timing_line (cue->text, tables, cue, paragraph);

  for (child = paragraph->children; child != NULL; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) {
      if (child->content != NULL)
        g_string_append (cue->text, (const gchar *) child->content);
    } else if (is_element (child, "br")) {
      g_string_append_c (cue->text, '\n');
    } else if (is_element (child, "span")) {
      append_span (cue->text, tables, child);
    } else {
      append_text_content (cue->text, child);
    }
  }
  g_string_append (cue->text, "\n\n");
  return cue;
}

static void
read_body (const TtmlTables * tables, const xmlNode * body, GQueue * cues)
{
  const xmlNode *child, *paragraph;

  for (child = body->children; child != NULL; child = child->next) {
    if (is_element (child, "div")) {
      for (paragraph = child->children; paragraph != NULL; paragraph = paragraph->next)
        if (is_element (paragraph, "p"))
          g_queue_push_tail (cues, build_cue (tables, paragraph));
    } else if (is_element (child, "p")) {
      g_queue_push_tail (cues, build_cue (tables, child));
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
ttml_to_webvtt (const gchar * data, gsize length, GQueue * cues)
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
  head = first_child_element (root, "head");
  if (head != NULL)
    read_head (&tables, head);
  body = first_child_element (root, "body");
  if (body != NULL)
    read_body (&tables, body, cues);

  g_hash_table_destroy (tables.styles);
  g_hash_table_destroy (tables.regions);
  xmlFreeDoc (doc);
}

void
ttml_cue_free (TtmlCue * cue)
{
  g_free (cue->begin);
  g_free (cue->end);
  g_string_free (cue->text, TRUE);
  g_free (cue);
}
