// Test commands: verbose switches of the DBC, HDR and yq5730 code, the yq5730 switch, the demura
// test and the two OSD-contrast tests, and the reply path back to the caller's descriptor.
#define LOG_TAG "zeppqalg"

#include "alg_test_cmd.h"

#include <log/log.h>
#include <zutils/zos_zcli.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "alg_dbc_mgr.h"
#include "alg_dbc_state.h"
#include "alg_hdr.h"
#include "alg_osd_contrast.h"
#include "alg_state.h"

// Fill position in the reply of the command line being run (PQ-service thread only).
#define TEST_CMD_STATE(X) X(static, uint32_t, g_test_cmd_reply_pos, 0)
TEST_CMD_STATE(ALG_STATE_DEFINE)

void alg_state_reset_test_cmd(void) { TEST_CMD_STATE(ALG_STATE_RESET) }

// Like the other handlers, it logs its arguments, forwards them and answers 0 whatever the call
// did. Its parameter list has to match the format given in the command table, here a single "i".
static int test_alg_dbc_print_enable(int value) {
    ALOGI("test_alg_dbc_print_enable value=%d", value);
    alg_dbc_print_enable(value);
    return 0;
}

static int test_alg_hdr_print_enable(int value) {
    ALOGI("test_alg_hdr_print_enable value=%d", value);
    alg_hdr_print_enable(value);
    return 0;
}

static int test_alg_yq5730_print_enable(int value) {
    ALOGI("test_alg_yq5730_print_enable value=%d", value);
    alg_yq5730_print_enable(value);
    return 0;
}

static int test_alg_yq5730_switch(int value) {
    ALOGI("test_alg_yq5730_switch value=%d", value);
    alg_yq5730_switch(value);
    return 0;
}

// The outcome of the demura test goes to the log alone; the command itself still answers 0.
static int test_demura_function(const char *text1, const char *text2, const char *text3, int number) {
    ALOGI("test_demura_function value:%s,%s,%s,%d", text1, text2, text3, number);
    int32_t ret = alg_demura_test(text1, text2, text3, number);
    ALOGI("test_demura_function ret = %d", ret);
    return 0;
}

static int test_osd_contrast_realtime(int value1, int value2, int value3) {
    ALOGI("test_osd_contrast_realtime value1=%d,value2=%d,value3=%d", value1, value2, value3);
    alg_osd_contrast_realtime(value1, value2, value3);
    return 0;
}

static int test_osd_contrast_set(int value) {
    ALOGI("test_osd_contrast_set value=%d", value);
    // Only the low byte is kept: 300 becomes 44 and -1 becomes 255.
    alg_dbc_set_osd_contrast_reg(static_cast<uint8_t>(value & 0xFF));
    return 0;
}

// X(registration suffix, load order, name, help, format, handler). Constructor priorities keep
// the registrations in this order.
#define ALG_TEST_COMMANDS(X)                                                                                  \
    X(dbc_debug, 101, "pqalg.dbc_debug", "enable dbc debug ", "i", test_alg_dbc_print_enable)                 \
    X(hdr_debug, 102, "pqalg.hdr_debug", "enable hdr debug ", "i", test_alg_hdr_print_enable)                 \
    X(yq5730_debug, 103, "pqalg.yq5730_debug", "enable yq5730 debug ", "i", test_alg_yq5730_print_enable)     \
    X(yq5730_switch, 104, "pqalg.yq5730_switch", "switch yq5730 function ", "i", test_alg_yq5730_switch)      \
    X(demura, 105, "pqalg.demura", "test demura function ", "sssi", test_demura_function)                    \
    X(osd_contrast_realtime, 106, "pqalg.osd_contrast_realtime", "test osd contrast real time ", "iii",       \
      test_osd_contrast_realtime)                                                                             \
    X(osd_contrast_set, 107, "pqalg.osd_contrast_set", "set osd contrast", "i", test_osd_contrast_set)

// The cast hides the handler's real signature, so the compiler cannot compare it with the format:
// "sssi" must stand for three strings and an int by hand. Lower priorities run first, and they
// start at 101 because those up to 100 are reserved for the implementation.
#define ALG_TEST_COMMAND_REGISTER(suffix, order, name, help, format, handler)                   \
    __attribute__((constructor(order))) static void alg_test_cmd_register_##suffix(void) {     \
        zos_zcli_addCommand(name, help, "", format, reinterpret_cast<zos_zcli_handler>(handler)); \
    }
ALG_TEST_COMMANDS(ALG_TEST_COMMAND_REGISTER)
#undef ALG_TEST_COMMAND_REGISTER

void alg_test_cmd_print_line(const char *text, void *buffer) {
    if (text == NULL || buffer == NULL) return;
    // A position equal to the buffer size marks a full reply, and further lines are dropped. It
    // also keeps the room computed below above zero.
    if (g_test_cmd_reply_pos >= TEST_CMD_REPLY_BYTES) return;
    // Cut to the room left, the NUL included.
    snprintf(static_cast<char *>(buffer) + g_test_cmd_reply_pos, TEST_CMD_REPLY_BYTES - g_test_cmd_reply_pos, "%s\n",
             text);
    // Counts the text and its newline but not the NUL, so the next line overwrites that NUL: after
    // "ok" at 0 the position is 3. A cut line fills the buffer: 10 characters at 2040 give 2051,
    // held at 2048.
    size_t advanced = g_test_cmd_reply_pos + strlen(text) + 1;
    g_test_cmd_reply_pos = advanced >= TEST_CMD_REPLY_BYTES ? TEST_CMD_REPLY_BYTES : static_cast<uint32_t>(advanced);
}

int32_t alg_zcli_command(int32_t fd, const char *line) {
    if (line == NULL) return 3;
    char *buffer = static_cast<char *>(malloc(TEST_CMD_REPLY_BYTES));
    // Failed allocation also answers 0, with the line not run and nothing written, so 0 does not
    // prove that the command ran.
    if (buffer == NULL) return 0;
    // Makes the reply a valid empty string, so strlen below gives 0 for a command that prints
    // nothing.
    buffer[0] = '\0';
    // Without this, the next command's text would start behind the NUL at offset 0 and strlen
    // would miss it.
    g_test_cmd_reply_pos = 0;
    zos_zcli_execute(line, alg_test_cmd_print_line, buffer);
    // The NUL is left out, so at most 2047 bytes are sent.
    ssize_t written = write(fd, buffer, strlen(buffer));
    (void)written;
    free(buffer);
    return 0;
}
