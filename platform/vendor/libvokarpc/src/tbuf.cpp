// T buffer: one writer, consumers with their own read positions. The storage is twice the ring's
// size and every written byte is also kept at its mirror position, so a run of up to the ring's
// size starting anywhere in the first half reads and writes as one contiguous block.
#include <vokarpc/qvl_tbuf.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "dsp.h"

namespace {

struct TBuf {
    std::mutex lock;
    size_t size = 0;
    std::vector<uint8_t> storage;   // 2 * size
    uint64_t written = 0;           // bytes ever written
    std::map<int, uint64_t> readBy;  // consumer -> bytes it has read
};

TBuf* tbufOf(QVL_TBUF_HANDLE handle) { return static_cast<TBuf*>(handle); }

size_t fullnessLocked(const TBuf& t, uint64_t read) { return size_t(t.written - read); }

}  // namespace

using namespace vokarpc::sim;

extern "C" {

QVL_TBUF_HANDLE QVL_TBUF_Create(uint32_t size) {
    const Outcome outcome = enter("QVL_TBUF_Create");
    TBuf* t = nullptr;
    if (size > 0 && !outcome.fail) {
        t = new TBuf;
        t->size = size;
        t->storage.assign(size_t(size) * 2, 0);
    }
    journal("QVL_TBUF_Create size=" + std::to_string(size) + " handle=" + pointerText(t));
    return t;
}

int QVL_TBUF_AddConsumer(QVL_TBUF_HANDLE handle, int id) {
    TBuf* t = tbufOf(handle);
    if (t == nullptr) return -1;
    std::lock_guard<std::mutex> guard(t->lock);
    // A new consumer starts at the current write position: it sees what is written from now on.
    return t->readBy.emplace(id, t->written).second ? 0 : -1;
}

int QVL_TBUF_RemoveConsumer(QVL_TBUF_HANDLE handle, int id) {
    TBuf* t = tbufOf(handle);
    if (t == nullptr) return -1;
    std::lock_guard<std::mutex> guard(t->lock);
    return t->readBy.erase(id) == 1 ? 0 : -1;
}

int QVL_TBUF_GetSpace(QVL_TBUF_HANDLE handle, size_t* bytes) {
    TBuf* t = tbufOf(handle);
    if (t == nullptr || bytes == nullptr) return -1;
    std::lock_guard<std::mutex> guard(t->lock);
    size_t fullest = 0;
    for (const auto& consumer : t->readBy) {
        const size_t full = fullnessLocked(*t, consumer.second);
        if (full > fullest) fullest = full;
    }
    *bytes = t->size - fullest;
    return 0;
}

int QVL_TBUF_GetWrPtr(QVL_TBUF_HANDLE handle, uint32_t* ignored, void** address) {
    TBuf* t = tbufOf(handle);
    if (t == nullptr || address == nullptr) return -1;
    std::lock_guard<std::mutex> guard(t->lock);
    if (ignored != nullptr) *ignored = 0;
    *address = t->storage.data() + t->written % t->size;
    return 0;
}

int QVL_TBUF_UpdateWrOffset(QVL_TBUF_HANDLE handle, size_t bytes) {
    TBuf* t = tbufOf(handle);
    if (t == nullptr) return -1;
    std::lock_guard<std::mutex> guard(t->lock);
    if (bytes > t->size) return -1;
    // Copy what went past the first half to the start and the rest to its mirror.
    const size_t at = size_t(t->written % t->size);
    for (size_t done = 0; done < bytes;) {
        const size_t position = at + done;
        const size_t run = position < t->size ? std::min(bytes - done, t->size - position) : bytes - done;
        const size_t mirror = position < t->size ? position + t->size : position - t->size;
        memmove(t->storage.data() + mirror, t->storage.data() + position, run);
        done += run;
    }
    t->written += bytes;
    return 0;
}

int QVL_TBUF_GetFullness(QVL_TBUF_HANDLE handle, int consumer, size_t* bytes) {
    TBuf* t = tbufOf(handle);
    if (t == nullptr || bytes == nullptr) return -1;
    std::lock_guard<std::mutex> guard(t->lock);
    auto it = t->readBy.find(consumer);
    if (it == t->readBy.end()) return -1;
    *bytes = fullnessLocked(*t, it->second);
    return 0;
}

int QVL_TBUF_GetRdPtr(QVL_TBUF_HANDLE handle, int consumer, uint32_t* ignored, void** address) {
    TBuf* t = tbufOf(handle);
    if (t == nullptr || address == nullptr) return -1;
    std::lock_guard<std::mutex> guard(t->lock);
    auto it = t->readBy.find(consumer);
    if (it == t->readBy.end()) return -1;
    if (ignored != nullptr) *ignored = 0;
    *address = t->storage.data() + it->second % t->size;
    return 0;
}

int QVL_TBUF_UpdateRdOffset(QVL_TBUF_HANDLE handle, int consumer, size_t bytes) {
    TBuf* t = tbufOf(handle);
    if (t == nullptr) return -1;
    std::lock_guard<std::mutex> guard(t->lock);
    auto it = t->readBy.find(consumer);
    if (it == t->readBy.end() || bytes > fullnessLocked(*t, it->second)) return -1;
    it->second += bytes;
    return 0;
}

void QVL_TBUF_Destroy(QVL_TBUF_HANDLE handle) {
    TBuf* t = tbufOf(handle);
    if (t == nullptr) return;
    journal("QVL_TBUF_Destroy handle=" + pointerText(t) + " written=" + std::to_string(t->written));
    delete t;
}

}  // extern "C"
