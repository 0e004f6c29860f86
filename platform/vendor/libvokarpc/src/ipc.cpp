// IPC handles to the two DSPs and what each message makes a DSP do.
#include <vokarpc/xaudio_ipc.h>

#include <cstring>
#include <map>
#include <mutex>

#include <tvhost/power.h>

#include "dsp.h"
#include "flatbuf.h"
#include "sources.h"

namespace vokarpc::sim {
namespace {

// The most that loopback() moves per round, 49152 bytes.
constexpr size_t kLoopChunk = 0xC000;

// `next` keeps growing through closes and resets, so a stale handle does not come to mean a newer
// connection.
struct Handles {
    std::mutex lock;
    int next = 3;
    std::map<int, int> dspOf;  // handle -> DSP id
};

Handles& handles() {
    static Handles* h = [] {
        auto* fresh = new Handles;
        onReset([fresh] {
            std::lock_guard<std::mutex> guard(fresh->lock);
            fresh->dspOf.clear();
        });
        return fresh;
    }();
    return *h;
}

// Assembled byte by byte, so the payload needs no alignment and the host's byte order does not
// matter.
int32_t le32(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

void put32(uint8_t* at, int32_t value) {
    const auto v = uint32_t(value);
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at[2] = uint8_t(v >> 16);
    at[3] = uint8_t(v >> 24);
}

// One xAIPC() call on its way to a handler. Handlers write their answer into `payload` in place,
// and `size` is 0 for a null payload, so their minimum-size checks also cover null.
struct Message {
    int dsp;
    int id;
    uint8_t* payload;
    int size;
    Outcome outcome;
    std::string detail;  // for the journal
};

// The IPC test pattern comes back with every bit inverted.
int answerPattern(Message& m) {
    if (m.size != 16) return -1;
    for (int i = 0; i < 16; ++i) m.payload[i] = uint8_t(~m.payload[i]);
    // Spoils a single bit: a last byte of 0x0F comes back as 0xF1 instead of 0xF0.
    if (m.outcome.wrong) m.payload[15] ^= 0x01;
    return 0;
}

// Remote call: task id, sleep ms, function code, input, output. Code 2 squares the input, code 1
// echoes it.
int remoteCall(Message& m) {
    // Five 32-bit words are needed, the output going into the fifth at offset 16. Code 2 with
    // input 7 answers 49, or 50 when the script asks for a wrong result.
    if (m.size < 20) return -1;
    const int32_t code = le32(m.payload + 8);
    const int32_t input = le32(m.payload + 12);
    int32_t output = code == 2 ? input * input : input;
    if (m.outcome.wrong) output += 1;
    put32(m.payload + 16, output);
    m.detail = "task=" + std::to_string(le32(m.payload)) + " code=" + std::to_string(code) +
               " input=" + std::to_string(input) + " output=" + std::to_string(output);
    return 0;
}

int armTimer(Message& m) {
    const long delay = setting(Setting::timer_ms);
    // The id is copied for the callback, since the message is gone by the time the timer fires.
    const int dsp = m.dsp;
    tvhost::power::armWakeup("hifi" + std::to_string(dsp) + "-timer", std::chrono::milliseconds(delay),
                             [dsp] { journal("timer hifi=" + std::to_string(dsp) + " fired: suspend ends"); });
    m.detail = "timer_ms=" + std::to_string(delay);
    return 0;
}

// Bulk IPC: 64 bytes, then their sum.
int bulk(Message& m) {
    if (m.size < 68) return -1;
    int32_t sum = 0;
    for (int i = 0; i < 64; ++i) sum += m.payload[i];
    // The verdict goes only to the journal; a bad sum still returns 0.
    m.detail = std::string("sum=") + (sum == le32(m.payload + 64) ? "ok" : "bad");
    return 0;
}

// Loops the requested byte count from "IOBUF_ARM2DSP" to "IOBUF_DSP2ARM" of this DSP.
int loopback(Message& m) {
    if (m.size < 20) return -1;
    const int64_t total = le32(m.payload + 16);
    // Both ends are attached before either is checked, so one may be held while the other is null.
    // The cleanup below therefore tests each on its own.
    std::shared_ptr<Pipe> in = dspAttach("IOBUF_ARM2DSP", m.dsp);
    std::shared_ptr<Pipe> out = dspAttach("IOBUF_DSP2ARM", m.dsp);
    int64_t looped = 0;
    bool stalled = false;
    if (in != nullptr && out != nullptr && !m.outcome.fail) {
        std::vector<uint8_t> buffer(kLoopChunk);
        while (looped < total) {
            size_t want = kLoopChunk;
            if (total - looped < int64_t(want)) want = size_t(total - looped);
            const long got = dspRead(*in, buffer.data(), want, stallLimit());
            // 0 is the stall limit and -1 a process end that closed with nothing left; only the
            // first is noted as stalled.
            if (got <= 0) {
                stalled = got == 0;
                break;
            }
            const size_t sent = dspWrite(*out, buffer.data(), size_t(got), stallLimit());
            looped += int64_t(sent);
            if (sent < size_t(got)) {
                stalled = true;
                break;
            }
        }
    }
    // Reached by failing calls as well. Detaching is what lets a process blocked on these buffers
    // return instead of waiting for more data.
    if (in != nullptr) dspDetach(in);
    if (out != nullptr) dspDetach(out);
    m.detail = "total=" + std::to_string(total) + " looped=" + std::to_string(looped) + (stalled ? " stalled" : "");
    // A total of 0 succeeds without moving a byte, provided the script does not fail the call.
    return looped == total && !m.outcome.fail ? 0 : -1;
}

// Sends the processed recognition data kept after a voice-activity wake-up.
int fetchAsr(Message& m) {
    std::shared_ptr<Pipe> out = dspAttach("VWE.ASR", 0);
    if (out == nullptr) return -1;
    Source source = Source::once("vwe-asr", uint64_t(setting(Setting::vwe_asr_bytes)));
    // Read before the loop, because reading the source uses up what remains.
    const uint64_t total = source.remaining();
    uint64_t sent = 0;
    uint8_t buffer[4096];
    while (source.remaining() > 0) {
        const size_t n = source.read(buffer, sizeof buffer);
        const size_t done = dspWrite(*out, buffer, n, stallLimit());
        sent += done;
        // A short write means the process stalled or closed its end; the total is then missed and
        // the message answers -1.
        if (done < n) break;
    }
    dspDetach(out);
    m.detail = "sent=" + std::to_string(sent) + " of=" + std::to_string(total);
    return sent == total ? 0 : -1;
}

int wakeupRecord(Message& m) {
    if (m.size < 12) return -1;
    m.detail = "times=" + std::to_string(le32(m.payload)) + " dsp_clk=" + std::to_string(le32(m.payload + 4)) +
               " arm_on=" + std::to_string(le32(m.payload + 8));
    return 0;
}

int modeWord(Message& m) {
    if (m.size < 4) return -1;
    m.detail = "mode=" + std::to_string(le32(m.payload));
    return 0;
}

int acknowledge(Message&) { return 0; }

using Handler = int (*)(Message&);

// Ids outside the table fall to acknowledge(), so an unlisted message succeeds and leaves its
// payload unchanged.
Handler handlerOf(int id) {
    static const std::map<int, Handler> table = {
        {2, answerPattern}, {8, remoteCall}, {34, armTimer}, {48, modeWord}, {49, modeWord},
        {82, bulk},         {86, loopback},  {98, wakeupRecord}, {101, fetchAsr},
    };
    auto it = table.find(id);
    return it != table.end() ? it->second : acknowledge;
}

}  // namespace
}  // namespace vokarpc::sim

using namespace vokarpc::sim;

extern "C" {

int xAudio_Ipc_Init(int hifiId) {
    const Outcome outcome = enter("xAudio_Ipc_Init");
    int handle = -1;
    if (!outcome.fail && (hifiId == HIFI_ID_A || hifiId == HIFI_ID_B)) {
        Handles& h = handles();
        std::lock_guard<std::mutex> guard(h.lock);
        // Numbers are used up only by successful opens; a failed one returns -1.
        handle = h.next++;
        h.dspOf[handle] = hifiId;
    }
    journal("xAudio_Ipc_Init hifi=" + std::to_string(hifiId) + " handle=" + std::to_string(handle));
    return handle;
}

int xAudio_Ipc_init(void) { return xAudio_Ipc_Init(HIFI_ID_A); }

void xAudio_Ipc_Deinit(int handle) {
    Handles& h = handles();
    std::lock_guard<std::mutex> guard(h.lock);
    h.dspOf.erase(handle);
}

// Looks up the DSP, counts the call, runs the handler and journals the payload as it was before
// and after. The handle lock is released before the handler runs, since loopback() and fetchAsr()
// may block for a long time.
int xAIPC(int handle, int id, void* payload, int size) {
    int dsp = -1;
    {
        Handles& h = handles();
        std::lock_guard<std::mutex> guard(h.lock);
        auto it = h.dspOf.find(handle);
        if (it != h.dspOf.end()) dsp = it->second;
    }
    // The count is kept per message id, so a script rule addresses bulk IPC, for example, as
    // "msg82".
    Message m{dsp, id, static_cast<uint8_t*>(payload), payload != nullptr ? size : 0,
              enter("msg" + std::to_string(id)), ""};
    // Must be taken before the handler runs, as the answer overwrites the same bytes.
    const std::string sent = hex(payload, size_t(m.size));
    int result = -1;
    if (dsp < 0) {
        m.detail = "unknown handle";
    } else if (m.outcome.fail && id != 86) {
        m.detail = "failed";
    } else {
        // A failing loopback still opens and closes its buffers, so the process's ends see it end.
        result = handlerOf(id)(m);
    }
    journal("xAIPC handle=" + std::to_string(handle) + " hifi=" + std::to_string(dsp) + " id=" + std::to_string(id) +
            " size=" + std::to_string(size) + " payload=" + sent + " answer=" + hex(payload, size_t(m.size)) +
            " result=" + std::to_string(result) + (m.detail.empty() ? "" : " " + m.detail));
    return result;
}

}  // extern "C"
