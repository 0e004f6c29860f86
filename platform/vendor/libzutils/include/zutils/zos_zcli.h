// Test-command service of libzutils: named commands with typed arguments, run from a text line.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Handlers take the arguments the format names, in order: 'i' an int, 's' a const char *.
// They are registered through this generic type and called with their real one.
typedef void (*zos_zcli_handler)(void);
typedef void (*zos_zcli_printer)(const char *text, void *ctx);

// 0 when registered. Usable from static constructors.
int zos_zcli_addCommand(const char *name, const char *help, const char *usage, const char *format,
                        zos_zcli_handler handler);
// Runs one command line; each output line goes with `ctx` to `printer`. Answer: the handler's
// result, -1 for an unknown command or arguments that do not fit the format.
int zos_zcli_execute(const char *line, zos_zcli_printer printer, void *ctx);
// For handlers: prints one line through the printer of the line being executed.
void zos_zcli_print(const char *format, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif
