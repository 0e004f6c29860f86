/* The element's own debug category "vyottml", shared by the files of the plug-in. */
#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

GST_DEBUG_CATEGORY_EXTERN (gst_ttml_conv_debug);

G_END_DECLS
