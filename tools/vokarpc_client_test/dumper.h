// A dumper appends what a DSP writes into a flat buffer to a file, on a thread of its own, while
// its run flag is set; closing it first takes what the buffer still holds.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <thread>

#include <vokarpc/qvl_flatbuf.h>

struct Dumper {
    std::atomic<bool>* run = nullptr;
    FILE* file = nullptr;
    QVL_FLATBUF_HANDLE flat = nullptr;
    void* buffer = nullptr;
    size_t size = 0;
    std::thread thread;
};

// Null, with the failure line, when any part cannot be had.
Dumper* dumper_open(const char* name, const char* path, size_t size, std::atomic<bool>* run);
void dumper_thread(Dumper* dumper);
// Clear the run flag first.
void dumper_close(Dumper* dumper);
