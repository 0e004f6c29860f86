// Microphone processing client: per period, one raw buffer ("pro-raw" source, all channels at the
// capture rate) and one processed buffer ("pro-processed" source, two channels fewer, 16000 Hz).
#include <vokarpc/pcm_process_client.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "dsp.h"
#include "sample_formats.h"
#include "sources.h"

using namespace vokarpc::sim;

namespace {

// Lends out microphone buffers, one at a time for each of two independent streams. After
// pcm_process_client_open, dqbuf sizes and fills the stream's buffer and marks it out, and qbuf
// must return it before the next dqbuf on that stream. The client's lock covers the buffer state
// of both streams during these two calls. The handle is the client's address as an integer, and
// pcm_process_client_close frees it along with the buffers.
constexpr uint64_t kProcessedRate = 16000;

struct StreamState {
    Source source = Source::endless("");
    std::vector<uint8_t> buffer;
    bool out = false;  // handed out and not yet returned
    // Buffers handed out so far; it numbers the next one and fixes the size of a processed one.
    uint64_t periods = 0;
};

struct ProcessClient {
    std::mutex lock;
    pcm_client_config config{};
    uint32_t sampleBytes = 0;
    StreamState streams[2];  // by stream number: processed, raw
};

// Bytes of the next buffer of a stream: processed frames follow the capture's periods at the
// processed rate, so that their total over N periods is N * period * 16000 / rate, rounded down.
size_t nextBytes(const ProcessClient& c, int stream, uint64_t period) {
    // Widened to 64 bits, because the product with the period number and 16000 would soon overflow
    // 32 bits.
    const uint64_t frames = c.config.period_size;
    if (stream == PCM_PROCESS_STREAM_RAW) return size_t(frames * c.config.channels * c.sampleBytes);
    const uint64_t channels = c.config.channels > 2 ? c.config.channels - 2 : 0;
    // Taking the difference of two rounded totals keeps the rounding from piling up. With 1024
    // frames at 48000 Hz, the first three periods give 341, 341 and 342 frames, together exactly
    // 1024.
    const uint64_t made = ((period + 1) * frames * kProcessedRate) / c.config.rate -
                          (period * frames * kProcessedRate) / c.config.rate;
    return size_t(made * channels * c.sampleBytes);
}

}  // namespace

extern "C" {

uintptr_t pcm_process_client_open(unsigned int card, unsigned int device, unsigned int flags,
                                  const struct pcm_client_config* config) {
    const Outcome outcome = enter("pcm_process_client_open");
    ProcessClient* client = nullptr;
    // Only card 0, device 3 and plain capture are served; the rate must be above zero because
    // nextBytes divides by it.
    if (!outcome.fail && card == 0 && device == 3 && flags == PCM_CLIENT_IN && config != nullptr &&
        config->channels > 0 && config->rate > 0 && config->period_size > 0 && formatBytes(config->format) != 0) {
        client = new ProcessClient;
        client->config = *config;
        client->sampleBytes = formatBytes(config->format);
        client->streams[PCM_PROCESS_STREAM_PROCESSED].source = Source::endless("pro-processed");
        client->streams[PCM_PROCESS_STREAM_RAW].source = Source::endless("pro-raw");
    }
    journal("pcm_process_client_open channels=" + std::to_string(config != nullptr ? config->channels : 0) +
            " rate=" + std::to_string(config != nullptr ? config->rate : 0) + " handle=" + pointerText(client));
    return reinterpret_cast<uintptr_t>(client);
}

int pcm_process_client_dqbuf(uintptr_t handle, struct pcm_process_buffer* buffer, int timeout, int stream) {
    auto* client = reinterpret_cast<ProcessClient*>(handle);
    const Outcome outcome = enter("pcm_process_client_dqbuf");
    (void)timeout;
    // The stream number is checked here because it indexes the streams array below.
    if (client == nullptr || buffer == nullptr || (stream != 0 && stream != 1)) return -EINVAL;
    if (outcome.fail) return -EIO;
    std::lock_guard<std::mutex> guard(client->lock);
    StreamState& state = client->streams[stream];
    // The caller still holds a pointer into this buffer, and resizing or refilling it now would
    // change data in use.
    if (state.out) return -EBUSY;
    const size_t bytes = nextBytes(*client, stream, state.periods);
    // Fails only when there are no processed channels at all. A very short period can also round
    // to zero frames, and that is delivered as a buffer of length 0.
    if (bytes == 0 && stream == PCM_PROCESS_STREAM_PROCESSED && client->config.channels <= 2) return -ENODATA;
    state.buffer.resize(bytes);
    state.source.read(state.buffer.data(), bytes);
    state.out = true;
    // The memory stays the client's: it is valid until the stream's next successful dqbuf or the
    // close, and must not be freed by the caller.
    buffer->data = state.buffer.data();
    buffer->length = uint32_t(bytes);
    // The index starts at 0 and counts separately for each stream.
    buffer->index = uint32_t(state.periods++);
    return 0;
}

int pcm_process_client_qbuf(uintptr_t handle, struct pcm_process_buffer* buffer, int stream) {
    auto* client = reinterpret_cast<ProcessClient*>(handle);
    if (client == nullptr || buffer == nullptr || (stream != 0 && stream != 1)) return -EINVAL;
    std::lock_guard<std::mutex> guard(client->lock);
    StreamState& state = client->streams[stream];
    // The pointer must be the one lent out, so a second return, or a buffer of the other stream,
    // is refused.
    if (!state.out || buffer->data != state.buffer.data()) return -EINVAL;
    state.out = false;
    return 0;
}

int pcm_process_client_close(uintptr_t handle) {
    auto* client = reinterpret_cast<ProcessClient*>(handle);
    if (client == nullptr) return -EINVAL;
    journal("pcm_process_client_close raw=" + std::to_string(client->streams[PCM_PROCESS_STREAM_RAW].periods) +
            " processed=" + std::to_string(client->streams[PCM_PROCESS_STREAM_PROCESSED].periods));
    delete client;
    return 0;
}

}  // extern "C"
