// Flat buffer dumpers.
#include "dumper.h"

#include <cstdlib>
#include <new>
#include <system_error>

namespace {

// Moves data from a flat buffer to a file on a background thread. dumper_open acquires file, flat
// buffer and transfer buffer and starts the thread last, dumper_thread loops on the caller's run
// flag, and dumper_close joins before releasing.
constexpr int kReadWaitMs = 10;

// Copes with a half-built dumper, which is how dumper_open undoes each failure. The thread must
// not be running, because it uses everything released here.
void release(Dumper* d) {
    if (d->flat != nullptr) QVL_FLATBUF_Destroy(d->flat);
    if (d->file != nullptr) fclose(d->file);
    free(d->buffer);
    delete d;
}

}  // namespace

Dumper* dumper_open(const char* name, const char* path, size_t size, std::atomic<bool>* run) {
    Dumper* d = new (std::nothrow) Dumper;
    if (d == nullptr) {
        puts("fail to allocate dumper");
        return nullptr;
    }
    // The flag stays the caller's and must outlive the thread, which reads it in each round.
    d->run = run;
    d->size = size;
    d->file = fopen(path, "ab");
    if (d->file == nullptr) {
        printf("fail to open file=%s\n", path);
        release(d);
        return nullptr;
    }
    const QVL_FLATBUF_CONFIG config{0, uint32_t(size)};
    d->flat = QVL_FLATBUF_Create(name, QVL_FLATBUF_ARM_READ, &config);
    if (d->flat == nullptr) {
        printf("fail to create flatbuf id=%s\n", name);
        release(d);
        return nullptr;
    }
    d->buffer = malloc(size);
    if (d->buffer == nullptr) {
        printf("fail to create transfer buffer size=%lu\n", static_cast<unsigned long>(size));
        release(d);
        return nullptr;
    }
    try {
        d->thread = std::thread(dumper_thread, d);
    } catch (const std::system_error& e) {
        printf("fail to create dumper's task, r=%d\n", e.code().value());
        release(d);
        return nullptr;
    }
    return d;
}

void dumper_thread(Dumper* d) {
    while (*d->run) {
        const int got = QVL_FLATBUF_Read(d->flat, d->buffer, uint32_t(d->size), kReadWaitMs);
        // A result of 0 or below carries no data and must not reach the conversion to size_t.
        if (got > 0) fwrite(d->buffer, 1, size_t(got), d->file);
    }
    // Stopped: what the buffer still holds belongs in the file too.
    for (int got; (got = QVL_FLATBUF_Read(d->flat, d->buffer, uint32_t(d->size), kReadWaitMs)) > 0;) {
        fwrite(d->buffer, 1, size_t(got), d->file);
    }
}

void dumper_close(Dumper* d) {
    if (d == nullptr) return;
    // Returns once the thread has seen the cleared flag and emptied the buffer; with the flag
    // still set it would go on waiting.
    if (d->thread.joinable()) d->thread.join();
    release(d);
}
