// Test commands of the daemon ("pqalg.*"), registered with the test-command service before
// main runs; a command line arrives with PQ-service event 32 and its reply goes to a descriptor.
#pragma once

#include <stdint.h>

#define TEST_CMD_REPLY_BYTES 2048

extern "C" {

// Runs `line` and writes what it printed to `fd` (never closed here): 3 for a NULL line, else 0.
int32_t alg_zcli_command(int32_t fd, const char *line);
// The printer the test-command service calls with each printed line and the reply buffer.
void alg_test_cmd_print_line(const char *text, void *buffer);

}  // extern "C"
