// Wake engine. Pushed chunks are queued and handled on the engine's thread; in DSP-input mode the
// thread makes one chunk of microphone input every awe_chunk_ms itself and also sends it to the
// "AWE.IN" flat buffer when the process has its reading end open. Each chunk gives one ASR data
// call (microphone 0), one VoIP data call (microphone 1) and, every awe_wake_chunks chunks, a
// wake event.
#include <vokarpc/qvl_awe.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "dsp.h"
#include "flatbuf.h"
#include "sources.h"

namespace {

using namespace vokarpc::sim;

// 320 samples for each channel, which is 20 ms at 16000 Hz.
constexpr uint32_t kSamples = QVL_AWE_CHUNK_BYTES / 2;
constexpr int32_t kRate = 16000;
constexpr int32_t kBits = 16;
// Microphone input from the DSP has four channels whatever the reference setting, so its chunks
// are 4 * 640 = 2560 bytes.
constexpr int kDspInputChannels = 4;

// A null `call` means that no handler is registered; deliver then drops the data.
struct DataHandler {
    QVL_AWE_DATA_HANDLER call = nullptr;
    void* user = nullptr;
};

struct EventHandler {
    QVL_AWE_EVENT_HANDLER call = nullptr;
    void* user = nullptr;
};

// `lock` guards the handlers, parameters, flags, queue and chunk count, and `changed` wakes the
// worker for a new chunk or a stop. The handler arrays are indexed directly by the type codes 1 to
// 3, so slot 0 stays empty. An input mode of -1 and a rate or bit depth of 0 mean "not set yet",
// which QVL_AWE_Open refuses.
struct Engine {
    std::mutex lock;
    std::condition_variable changed;
    DataHandler data[4];
    EventHandler events[4];
    int inputMode = -1;
    int32_t rate = 0;
    int32_t bits = 0;
    int references = 2;
    bool open = false;
    bool stopping = false;
    std::deque<std::vector<uint8_t>> queue;
    uint64_t chunks = 0;
    std::thread worker;
};

// Any setting other than 1 counts as two references, so the channel count of a pushed chunk is
// either 3 or 4.
int referenceCount() {
    const long refs = setting(Setting::awe_references);
    return refs == 1 ? 1 : 2;
}

// Channel `channel` of an interleaved chunk, as 16-bit samples.
std::vector<uint8_t> channelOf(const uint8_t* chunk, int channels, int channel) {
    std::vector<uint8_t> out(QVL_AWE_CHUNK_BYTES);
    // Sample i of the channel sits at byte 2 * (i * channels + channel): with four channels,
    // sample 2 of channel 1 is read from byte 18 and stored at byte 4. Copying bytes avoids any
    // demand on the alignment of the chunk.
    for (uint32_t i = 0; i < kSamples; ++i) memcpy(&out[2 * i], chunk + 2 * (i * uint32_t(channels) + uint32_t(channel)), 2);
    return out;
}

// Gives one signed sum per channel, separated by commas, so that a journal line shows what each
// channel carried without listing its samples.
std::string channelSums(const uint8_t* chunk, int channels) {
    std::string out;
    for (int c = 0; c < channels; ++c) {
        int64_t sum = 0;
        for (uint32_t i = 0; i < kSamples; ++i) {
            int16_t sample = 0;
            memcpy(&sample, chunk + 2 * (i * uint32_t(channels) + uint32_t(c)), 2);
            sum += sample;
        }
        out += (c == 0 ? "" : ",") + std::to_string(sum);
    }
    return out;
}

// Counts one chunk handled; the chunk's number when it ends a wake word, else 0.
uint64_t countChunk(Engine& e) {
    // Chunk numbers start at 1, which leaves 0 free to mean "no wake word". With awe_wake_chunks
    // at 50, chunks 50 and 100 return their own numbers and chunk 51 returns 0; a setting of 0 or
    // less turns wake events off.
    std::lock_guard<std::mutex> guard(e.lock);
    ++e.chunks;
    const long every = setting(Setting::awe_wake_chunks);
    return every > 0 && e.chunks % uint64_t(every) == 0 ? e.chunks : 0;
}

void raiseWake(Engine& e, uint64_t chunk) {
    EventHandler handler;
    {
        // The handler is copied under the lock and called after its release. The mutex is not
        // recursive, so a handler that pushes a chunk or registers another handler would otherwise
        // deadlock.
        std::lock_guard<std::mutex> guard(e.lock);
        handler = e.events[QVL_AWE_EVENT_WAKE];
    }
    journal("awe wake chunk=" + std::to_string(chunk));
    if (handler.call != nullptr) handler.call(&e, QVL_AWE_EVENT_WAKE, handler.user);
}

// The handler gets a pointer into `bytes`, which is gone once this function returns, so it must
// copy whatever it wants to keep.
void deliver(Engine& e, int type, std::vector<uint8_t> bytes) {
    DataHandler handler;
    {
        std::lock_guard<std::mutex> guard(e.lock);
        handler = e.data[type];
    }
    if (handler.call != nullptr) handler.call(&e, type, bytes.data(), uint32_t(bytes.size()), handler.user);
}

// One chunk of input: ASR data, VoIP data, maybe a wake word.
void handleChunk(Engine& e, const uint8_t* chunk, int channels, size_t voipBytes) {
    // A scripted failure of awe_asr drops the ASR data alone; the VoIP data, the chunk count and a
    // possible wake event still follow.
    if (enter("awe_asr").fail) {
        journal("awe_asr dropped");
    } else {
        deliver(e, QVL_AWE_DATA_ASR, channelOf(chunk, channels, 0));
    }
    std::vector<uint8_t> voip = channelOf(chunk, channels, 1);
    // Keeps the first voipBytes bytes. Both callers pass at most one chunk, so this does not pad
    // the data with zeros.
    voip.resize(voipBytes);
    deliver(e, QVL_AWE_DATA_VOIP, std::move(voip));
    // Counting comes last, so a wake event reaches its handler after both data calls of the chunk
    // that raised it.
    if (const uint64_t chunk = countChunk(e)) raiseWake(e, chunk);
}

// Worker for input mode 1. The lock is held only while a chunk is taken from the queue, so pushes
// go on while the handlers run.
void runPushed(Engine& e) {
    for (;;) {
        std::vector<uint8_t> chunk;
        {
            std::unique_lock<std::mutex> guard(e.lock);
            e.changed.wait(guard, [&] { return !e.queue.empty() || e.stopping; });
            // An empty queue here means that a stop was asked for. Chunks already accepted are
            // handled first, so none is lost on closing.
            if (e.queue.empty()) return;
            chunk = std::move(e.queue.front());
            e.queue.pop_front();
        }
        e.changed.notify_all();
        handleChunk(e, chunk.data(), 2 + e.references, QVL_AWE_CHUNK_BYTES);
    }
}

// Worker for input mode 0. Unlike runPushed it ends at the first stop it sees, as it has no
// accepted chunks to finish.
void runDspInput(Engine& e) {
    Source microphones = Source::endless("awe-in");
    std::shared_ptr<Pipe> dump;
    const auto period = std::chrono::milliseconds(setting(Setting::awe_chunk_ms));
    long voipBytes = setting(Setting::awe_voip_bytes);
    if (voipBytes > long(QVL_AWE_CHUNK_BYTES)) voipBytes = QVL_AWE_CHUNK_BYTES;
    auto next = std::chrono::steady_clock::now();
    std::vector<uint8_t> chunk(QVL_AWE_CHUNK_BYTES * kDspInputChannels);
    for (;;) {
        // The deadline advances from the previous deadline, not from the current time, so time
        // spent in handlers does not add up. With a period of 20 ms and 3 ms of handling, the next
        // wait is about 17 ms; after an overrun the following chunks come without a wait until the
        // schedule is caught up.
        next += period;
        {
            std::unique_lock<std::mutex> guard(e.lock);
            // True only for a stop. Reaching the deadline gives false, and the loop goes on to
            // make a chunk.
            if (e.changed.wait_until(guard, next, [&] { return e.stopping; })) break;
        }
        microphones.read(chunk.data(), chunk.size());
        // Tried again at each chunk until it succeeds, so the reading end may be opened after the
        // engine has started.
        if (dump == nullptr) dump = dspAttachIfOpen("AWE.IN", 0);
        // The dump takes what fits; the microphones do not wait for it.
        if (dump != nullptr) dspWrite(*dump, chunk.data(), chunk.size(), std::chrono::milliseconds(0));
        handleChunk(e, chunk.data(), kDspInputChannels, size_t(voipBytes));
    }
    if (dump != nullptr) dspDetach(dump);
}

void fillList(void* out, int32_t value) {
    auto* list = static_cast<QVL_PARAM_LIST*>(out);
    memset(list, 0, sizeof *list);
    list->count = 1;
    list->values[0] = value;
}

// Copies the bytes because the caller's pointer has no type and need not be aligned for an int32.
int32_t intValue(const void* value) {
    int32_t v = 0;
    memcpy(&v, value, sizeof v);
    return v;
}

// Ends the worker and leaves the engine ready to be opened again; without a running worker it only
// resets the flags. It must not be reached from a handler, because the worker would then be
// joining itself.
void stop(Engine& e) {
    {
        std::lock_guard<std::mutex> guard(e.lock);
        e.stopping = true;
    }
    e.changed.notify_all();
    // Joined without holding the lock: the worker needs it to see the stop and to finish its
    // current chunk.
    if (e.worker.joinable()) e.worker.join();
    std::lock_guard<std::mutex> guard(e.lock);
    e.open = false;
    e.stopping = false;
}

Engine* engineOf(void* handle) { return static_cast<Engine*>(handle); }

}  // namespace

extern "C" {

int QVL_AWE_Create(void** handle) {
    const Outcome outcome = enter("QVL_AWE_Create");
    if (handle == nullptr || outcome.fail) return -1;
    *handle = new Engine;
    journal("QVL_AWE_Create handle=" + pointerText(*handle));
    return 0;
}

int QVL_AWE_AddDataHandler(void* handle, int type, QVL_AWE_DATA_HANDLER handler, void* user) {
    Engine* e = engineOf(handle);
    // The type check also keeps the array index in range. Registering again replaces the former
    // handler, and a change made while the engine runs applies from the next delivery.
    if (e == nullptr || (type != QVL_AWE_DATA_ASR && type != QVL_AWE_DATA_VOIP)) return -1;
    std::lock_guard<std::mutex> guard(e->lock);
    e->data[type] = DataHandler{handler, user};
    return 0;
}

int QVL_AWE_AddEventHandler(void* handle, int type, QVL_AWE_EVENT_HANDLER handler, void* user) {
    Engine* e = engineOf(handle);
    if (e == nullptr || type != QVL_AWE_EVENT_WAKE) return -1;
    std::lock_guard<std::mutex> guard(e->lock);
    e->events[type] = EventHandler{handler, user};
    return 0;
}

int QVL_AWE_SetParam(void* handle, int id, const void* value) {
    Engine* e = engineOf(handle);
    if (e == nullptr || value == nullptr) return -1;
    const int32_t v = intValue(value);
    std::lock_guard<std::mutex> guard(e->lock);
    // Parameters are fixed while the engine is open, so the worker can rely on the mode it was
    // started for.
    if (e->open) return -1;
    switch (id) {
        // The comma expression stores the value and yields 0. A refused value leaves the former
        // one in place.
        case QVL_AWE_PARAM_INPUT_MODE: return v == 0 || v == 1 ? (e->inputMode = v, 0) : -1;
        case QVL_AWE_PARAM_SAMPLE_RATE: return v == kRate ? (e->rate = v, 0) : -1;
        case QVL_AWE_PARAM_SAMPLE_BITS: return v == kBits ? (e->bits = v, 0) : -1;
        default: return -1;
    }
}

// The answers come from settings and constants, not from the engine's state, so they can be asked
// for before opening. A caller needs the reference count to build its chunks: two references mean
// four channels, or 2560 bytes.
int QVL_AWE_GetParam(void* handle, int id, void* value) {
    if (handle == nullptr || value == nullptr) return -1;
    switch (id) {
        case QVL_AWE_PARAM_REF_CHANNELS: {
            const int32_t refs = referenceCount();
            memcpy(value, &refs, sizeof refs);
            return 0;
        }
        case QVL_AWE_PARAM_SUPPORTED_RATES: fillList(value, kRate); return 0;
        case QVL_AWE_PARAM_SUPPORTED_BITS: fillList(value, kBits); return 0;
        default: return -1;
    }
}

int QVL_AWE_Open(void* handle) {
    Engine* e = engineOf(handle);
    const Outcome outcome = enter("QVL_AWE_Open");
    if (e == nullptr || outcome.fail) return -1;
    std::lock_guard<std::mutex> guard(e->lock);
    // Input mode, rate and bit depth must all have been set, and an open engine must be closed
    // before it can be opened again.
    if (e->open || e->inputMode < 0 || e->rate == 0 || e->bits == 0) return -1;
    e->open = true;
    // Fixed before the thread starts, since both the size check in QVL_AWE_PushBuf and the
    // worker's channel layout depend on it.
    e->references = referenceCount();
    e->chunks = 0;
    // The engine's thread starts here, not before: a process may fork before it opens one.
    e->worker = std::thread(e->inputMode == 1 ? runPushed : runDspInput, std::ref(*e));
    journal("QVL_AWE_Open mode=" + std::to_string(e->inputMode) + " references=" + std::to_string(e->references));
    return 0;
}

// Works on the caller's thread and calls no handlers: the data goes to `outputs` and a wake word
// only to `wake`. It shares the chunk count with pushed chunks.
int QVL_AWE_Process(void* handle, void* inputs[4], uint32_t* inputBytes, void* outputs[2], uint32_t outputBytes[2],
                    int* wake) {
    Engine* e = engineOf(handle);
    const Outcome outcome = enter("QVL_AWE_Process");
    if (e == nullptr || inputs == nullptr || inputBytes == nullptr || outputs == nullptr || outputBytes == nullptr ||
        wake == nullptr || outcome.fail) {
        return -1;
    }
    {
        std::lock_guard<std::mutex> guard(e->lock);
        if (!e->open || e->inputMode != 1 || *inputBytes != QVL_AWE_CHUNK_BYTES) return 2;
    }
    // Output 0 is a copy of microphone 0 and output 1 of microphone 1, each cut to its capacity. A
    // capacity of 1000 comes back as 640, and one of 100 stays 100.
    for (int i = 0; i < 2; ++i) {
        const uint32_t bytes = outputBytes[i] < QVL_AWE_CHUNK_BYTES ? outputBytes[i] : QVL_AWE_CHUNK_BYTES;
        memcpy(outputs[i], inputs[i], bytes);
        outputBytes[i] = bytes;
    }
    *wake = countChunk(*e) != 0 ? 1 : 0;
    // The inputs are laid end to end, not interleaved, so each is summed below as a chunk of one
    // channel.
    std::vector<uint8_t> joined;
    for (int i = 0; i < 4; ++i) {
        const auto* in = static_cast<const uint8_t*>(inputs[i]);
        joined.insert(joined.end(), in, in + QVL_AWE_CHUNK_BYTES);
    }
    std::string sums;
    for (int i = 0; i < 4; ++i) {
        sums += (i == 0 ? "" : ",") + channelSums(joined.data() + i * QVL_AWE_CHUNK_BYTES, 1);
    }
    journal("QVL_AWE_Process bytes=640 wake=" + std::to_string(*wake) + " sums=" + sums);
    return 0;
}

int QVL_AWE_PushBuf(void* handle, const void* buffer, uint32_t bytes) {
    Engine* e = engineOf(handle);
    const Outcome outcome = enter("QVL_AWE_PushBuf");
    if (e == nullptr || buffer == nullptr) return 2;
    const auto* in = static_cast<const uint8_t*>(buffer);
    int result = 0;
    int channels = 0;
    {
        std::lock_guard<std::mutex> guard(e->lock);
        channels = 2 + e->references;
        // State and size are checked before the queue, so -1 is given only for a chunk that would
        // be accepted later. With one reference the chunk must be 3 * 640 = 1920 bytes.
        if (!e->open || e->inputMode != 1) {
            result = 2;
        } else if (bytes != uint32_t(channels) * QVL_AWE_CHUNK_BYTES) {
            result = 3;
        } else if (outcome.busy || outcome.fail || e->queue.size() >= size_t(setting(Setting::awe_queue))) {
            result = outcome.fail ? 4 : -1;
        } else {
            // The chunk is copied into the queue, so the caller may reuse its buffer as soon as
            // the call returns.
            e->queue.emplace_back(in, in + bytes);
        }
    }
    if (result == 0) e->changed.notify_all();
    journal("QVL_AWE_PushBuf bytes=" + std::to_string(bytes) + " result=" + std::to_string(result) +
            (result == 0 ? " sums=" + channelSums(in, channels) : ""));
    return result;
}

int QVL_AWE_Close(void* handle) {
    Engine* e = engineOf(handle);
    if (e == nullptr) return -1;
    // The worker has ended before the count is read, so the journal gives the final number,
    // including chunks that were still queued.
    stop(*e);
    std::lock_guard<std::mutex> guard(e->lock);
    journal("QVL_AWE_Close chunks=" + std::to_string(e->chunks));
    return 0;
}

int QVL_AWE_Destroy(void* handle) {
    Engine* e = engineOf(handle);
    if (e == nullptr) return -1;
    // The worker uses the engine through a reference, and destroying a std::thread that is still
    // joinable ends the process, so it is joined before the delete.
    stop(*e);
    delete e;
    return 0;
}

}  // extern "C"
