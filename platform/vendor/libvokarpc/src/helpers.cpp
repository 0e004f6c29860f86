// Time stamps and the command-line helpers of the remote-call library.
#include <vokarpc/aprofiler.h>
#include <vokarpc/xaudio_ipc.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

extern "C" {

void aprofiler_get_cur_timestamp(aprofiler_timestamp* stamp) {
    if (stamp != nullptr) clock_gettime(CLOCK_MONOTONIC, &stamp->time);
}

// Whole milliseconds, rounded down; null stamps and an end before the start give 0. From 1.9 s to
// 2.1 s the seconds add 1000000000 ns, the nanoseconds take off 800000000, and the result is 200.
unsigned int aprofiler_msec_duration(const aprofiler_timestamp* end, const aprofiler_timestamp* start) {
    if (end == nullptr || start == nullptr) return 0;
    const int64_t ns = (int64_t(end->time.tv_sec) - start->time.tv_sec) * 1000000000 +
                       (int64_t(end->time.tv_nsec) - start->time.tv_nsec);
    return ns <= 0 ? 0 : static_cast<unsigned int>(ns / 1000000);
}

int str2hifiId(const char* word) {
    if (word == nullptr) return -1;
    if (strcmp(word, "0") == 0 || strcasecmp(word, "HiFiA") == 0) return HIFI_ID_A;
    if (strcmp(word, "1") == 0 || strcasecmp(word, "HiFiB") == 0) return HIFI_ID_B;
    return -1;
}

// Lays the block out as the argument count at 0, up to seven 32-bit values from 4, and all
// arguments joined by spaces from 32.
void from_arg(int argc, char** argv, void* block) {
    if (block == nullptr) return;
    auto* out = static_cast<uint8_t*>(block);
    memset(out, 0, XAUDIO_ARG_BLOCK_BYTES);
    const int count = argc < 0 ? 0 : argc > 7 ? 7 : argc;
    auto put = [&](size_t at, int32_t value) { memcpy(out + at, &value, sizeof value); };
    put(0, count);
    char* text = reinterpret_cast<char*>(out + 32);
    // The last byte is kept out of reach, so the zero from memset always ends the text.
    const size_t room = XAUDIO_ARG_BLOCK_BYTES - 32 - 1;
    size_t used = 0;
    for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
        // Arguments past the seventh appear only in the text.
        if (i < count) {
            char* end = nullptr;
            errno = 0;
            const long value = strtol(argv[i], &end, 0);
            // Only a word that is a number to its end counts: "0x10" gives 16, as base 0 accepts
            // prefixes, while "12ab" and an empty word give 0.
            put(4 + 4 * size_t(i), (errno == 0 && end != argv[i] && *end == '\0') ? int32_t(value) : 0);
        }
        const size_t length = strlen(argv[i]);
        // The separator is dropped once the text is full, which keeps `used` from passing `room`
        // and the subtraction below from wrapping.
        if (used > 0 && used < room) text[used++] = ' ';
        const size_t take = length < room - used ? length : room - used;
        memcpy(text + used, argv[i], take);
        used += take;
    }
}

void show_arg(int argc, char** argv) {
    for (int i = 0; i < argc && argv != nullptr; ++i) printf("arg[%d]=%s\n", i, argv[i]);
}

}  // extern "C"
