// Every test flow of vokarpc_client_test, callable on its own: main runs one per command line.
// Flows print to standard output and return their status; none of them exits the program.
#pragma once

#include <cstdint>

// Transport tests.
int ipc_uint_test(int hifiId);
int ipc_uint_test1(int hifiId);
int rpc_unit_test_func(int code);
int rpc_unit_test();
int shm_uint_test();
int qvl_hifi4_inside_wakeup();
int qvl_hifi4_timer_wakeup();
int rpc_meminfo(int hifiId);
int qvl_pcm_coverage_test();
int log_ctrl(int n, char** args);
// argv[0] is the option word, the flow's own options follow.
int qvl_hifi_vad_awe_wakeup(int argc, char** argv);
int flat_buf_test(int n, char** args);
// Words: "file" or "pcm", the input or the seconds, output0, output1.
int hifi4_tbuf_test(int n, char** args);

// Resamplers.
int qvl_s16leresampler(int n, char** args);
int qvl_rsp_unit_test(int n, char** args);

// Playback.
int pcm_play_buildin();
int pcm_play_test(int n, char** args);
int play_wav(int n, char** args);
// args[0] is the option word.
int tinyplay_wav(int n, char** args);

// Capture.
int pcm_capture_test(int n, char** args);
// args[0] is the option word.
int capture_wav(int n, char** args);
// Bits of a PCM service format code; 0 (with a line) for an unknown one.
int pcm_format_to_bits(int code);

// Audio framework pipelines.
int bcm_file_test(int n, char** args);
int bcm_pcm_test(int n, char** args);
int xaf_test(int n, char** args);
int xaf_dump(int n, char** args);

// Loopbacks through a DSP. Words: DSP id, "pcm" or "file", the seconds or the input, output.
int pcm_loopback_test(int n, char** args);

// DSP PCM channels. Words: "dual" or "single", then the eight words of the option.
int qvl_pcm_test(int n, char** args);
int dsp_pro_pcm(int n, char** args);

// Decoders and gain.
int mp3_offload_dec(int n, char** args);
int aac_offload_dec(int n, char** args);
int qvl_pcm_gain_unit_test(int n, char** args);

// Wake engine.
int qvl_wake_engine_unit_test(int n, char** args);
int qvl_wake_engine_dspin_test(int n, char** args);
int vwe_fetch(int n, char** args);

// The usage text, line by line on standard output.
void usage();
