/* Messages to the audio DSPs (HiFiA and HiFiB) and the helpers their callers use. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define HIFI_ID_A 0
#define HIFI_ID_B 1

/* Size of the request block that from_arg() fills. */
#define XAUDIO_ARG_BLOCK_BYTES 96

/* An IPC handle to DSP `hifiId` (0 HiFiA, 1 HiFiB); negative on failure. */
int xAudio_Ipc_Init(int hifiId);
/* The same for the default DSP, HiFiA. */
int xAudio_Ipc_init(void);
void xAudio_Ipc_Deinit(int handle);
/* Sends message `id` with `size` bytes of `payload` and returns when the DSP has answered; the
 * answer replaces the payload. 0 once answered, negative when the message could not be handled. */
int xAIPC(int handle, int id, void* payload, int size);

/* DSP id of a command-line word: "0"/"HiFiA" and "1"/"HiFiB" (any case); -1 for anything else. */
int str2hifiId(const char* word);

/* Fills the XAUDIO_ARG_BLOCK_BYTES-byte request block from command-line words: int32 word count
 * (at most 7 counted), seven int32 numeric values of the words (0 when a word is not a number),
 * then the words joined by blanks, cut to 63 characters and ended by a zero byte. */
void from_arg(int argc, char** argv, void* block);
/* Prints the words, one "arg[%d]=%s" line each. */
void show_arg(int argc, char** argv);

#ifdef __cplusplus
}
#endif
