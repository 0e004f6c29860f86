// Ini configuration service of libzutils. A file is registered under a config name; a key is that
// name followed by the dotted path of the value (".Section.ITEM", ".ITEM" for a top-level item).
// Returned strings stay valid for the life of the process, also after config_destory.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// 0 when the file was read and registered (replacing an earlier one of that name), -1 otherwise.
int config_create(const char *path, const char *name);
// 0 when the name was registered.
int config_destory(const char *name);

// First value of the key, or `default_value`. `p` is not used.
const char *config_get_str(const char *key, void *p, const char *default_value);
int config_get_int(const char *key, void *p, int default_value);

// Up to `max` values of a list key after those already handed out to this thread (a first-value
// read of the key starts the cursor after value 0). Answer: the number written, 0 when none is left.
int config_get_str_remaining(const char *key, const char **out, int max);
int config_get_int_remaining(const char *key, int *out, int max);

#ifdef __cplusplus
}
#endif
