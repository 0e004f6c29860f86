// Process-wide notice of system-property changes, and small helpers.
#pragma once

#define NELEM(x) ((int)(sizeof(x) / sizeof((x)[0])))

namespace android {

typedef void (*sysprop_change_callback)(void);

// Registers a callback run by report_sysprop_change(); higher priorities run first.
void add_sysprop_change_callback(sysprop_change_callback cb, int priority);

// Tells this process that system properties changed: reads the enabled trace tags again and
// runs every registered callback.
void report_sysprop_change();

}  // namespace android
