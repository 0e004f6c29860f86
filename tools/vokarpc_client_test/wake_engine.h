// Handlers of the wake engine flows, shared by the file-input and the DSP-input tests.
#pragma once

#include <csignal>
#include <cstdint>

extern volatile sig_atomic_t gAweInterrupted;

void awe_test_sighandler(int signal);
void qvl_wake_engine_asr_data_handler(void* engine, int type, void* data, uint32_t size, void* user);
void qvl_wake_engine_voip_data_handler(void* engine, int type, void* data, uint32_t size, void* user);
// user: null, or a std::atomic<int> counting the wake words still awaited.
void qvl_wake_engine_event_handler(void* engine, int type, void* user);
