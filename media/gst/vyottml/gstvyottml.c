/* The plug-in "vyottml": its description, and static registration for programs that link it. */
#include <gst/gst.h>

#include "gstttmlconv.h"
#include "vyottml_debug.h"

GST_DEBUG_CATEGORY (gst_ttml_conv_debug);

static gboolean
plugin_init (GstPlugin * plugin)
{
  if (gst_ttml_conv_debug == NULL)
    GST_DEBUG_CATEGORY_INIT (gst_ttml_conv_debug, "vyottml", 0, ".ttml parser");
  return GST_ELEMENT_REGISTER (vyottml, plugin);
}

/* The version is the one of the headers built against: a runtime refuses a newer plug-in. */
static const GstPluginDesc vyottml_desc = {
  GST_VERSION_MAJOR,
  GST_VERSION_MINOR,
  "vyottml",
  "Vantorix TTML converter",
  plugin_init,
  "0.1",
  "Proprietary",
  "gst-plugins-good",
  "gst-vantorix",
  "https://www.vantorix.example/",
  "2024-07-29",
  {NULL},
};

GST_PLUGIN_EXPORT const GstPluginDesc *gst_plugin_vyottml_get_desc (void);
GST_PLUGIN_EXPORT void gst_plugin_vyottml_register (void);

const GstPluginDesc *
gst_plugin_vyottml_get_desc (void)
{
  return &vyottml_desc;
}

void
gst_plugin_vyottml_register (void)
{
  gst_plugin_register_static (vyottml_desc.major_version, vyottml_desc.minor_version,
      vyottml_desc.name, vyottml_desc.description, vyottml_desc.plugin_init,
      vyottml_desc.version, vyottml_desc.license, vyottml_desc.source, vyottml_desc.package,
      vyottml_desc.origin);
}
