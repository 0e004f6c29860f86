// Player against plain playbin3 on the same generated clip, in the same run: time from fetch to
// PLAYING, and process CPU time for playing a 10 s clip to its end. Each iteration measures both,
// one after the other, and the counters give the ratio player / playbin3.
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <nativewindow/control.h>

#include "VYGstPlayer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Events of the player under measurement.
std::mutex gMutex;
std::condition_variable gCond;
// Code and argument pairs seen since the latest Player was constructed. Because they are
// remembered, an event raised before anyone waits for it is not lost.
std::set<std::pair<int, int>> gEvents;

void onEvent(VYGstPlayer*, int32_t code, uint8_t argument) {
    std::lock_guard<std::mutex> lock(gMutex);
    gEvents.insert({code, argument});
    gCond.notify_all();
}

// Returns at once if the pair is already recorded, and false after 60 seconds without it.
bool waitEvent(int code, int argument) {
    std::unique_lock<std::mutex> lock(gMutex);
    return gCond.wait_for(lock, std::chrono::seconds(60),
                          [&] { return gEvents.count({code, argument}) > 0; });
}

// Counts the CPU time of all threads in the process, so work on streaming threads is included
// while the calling thread merely waits.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

std::string gClipUri;

// Both streams last 10 s: 250 frames at 25 per second, and 100 buffers of 4410 samples at 44100
// per second.
void makeClip() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/vyplayer-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) abort();
    const std::string path = std::string(dir) + "/clip.ogg";
    const std::string description =
        "videotestsrc num-buffers=250 ! video/x-raw,width=320,height=240,framerate=25/1 ! "
        "theoraenc ! mux. audiotestsrc num-buffers=100 samplesperbuffer=4410 ! "
        "audio/x-raw,rate=44100 ! vorbisenc ! mux. oggmux name=mux ! filesink location=" + path;
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // The end-of-stream message arrives after the sink has handled the end of the data, so the
    // pipeline must not be shut down earlier.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    gClipUri = "file://" + path;
}

// The baseline: playbin3 with the player's flags and sinks, driven straight from its bus.
struct PlainPlaybin {
    GstElement* playbin = gst_element_factory_make("playbin3", nullptr);
    GstBus* bus = nullptr;

    PlainPlaybin() {
        GstElement* textSink = gst_element_factory_make("appsink", nullptr);
        // The playbin takes over the new sink's floating reference, which is why the destructor
        // does not release the sink.
        g_object_set(playbin, "uri", gClipUri.c_str(), "flags", 0x67, "text-sink", textSink, nullptr);
        bus = gst_element_get_bus(playbin);
    }
    ~PlainPlaybin() {
        // An element has to be in the NULL state before its last reference is dropped.
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(bus);
        gst_object_unref(playbin);
    }
    // Blocks until a message of the given type arrives; `state` matters only for state changes. An
    // error or 60 seconds without a matching message aborts the process, so no figures come from a
    // broken run.
    void waitFor(GstMessageType type, GstState state = GST_STATE_VOID_PENDING) {
        for (;;) {
            GstMessage* message = gst_bus_timed_pop_filtered(
                bus, 60 * GST_SECOND, static_cast<GstMessageType>(type | GST_MESSAGE_ERROR));
            if (message == nullptr || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gchar* debug = nullptr;
                if (message != nullptr) gst_message_parse_error(message, &error, &debug);
                fprintf(stderr, "playbin3 failed waiting for %s: %s (%s)\n",
                        gst_message_type_get_name(type), error != nullptr ? error->message : "timeout",
                        debug != nullptr ? debug : "");
                abort();
            }
            bool done = true;
            if (type == GST_MESSAGE_STATE_CHANGED) {
                GstState newState;
                gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
                // Elements inside the playbin post state changes on the same bus, so only the
                // playbin's own change to the wanted state ends the wait.
                done = GST_MESSAGE_SRC(message) == GST_OBJECT(playbin) && newState == state;
            }
            gst_message_unref(message);
            if (done) return;
        }
    }
    void toPlaying() {
        // Prerolls in PAUSED before playing, the counterpart of the player's fetch, wait for
        // prepared, then start.
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        waitFor(GST_MESSAGE_ASYNC_DONE);
        gst_element_set_state(playbin, GST_STATE_PLAYING);
        waitFor(GST_MESSAGE_STATE_CHANGED, GST_STATE_PLAYING);
    }
};

struct Player {
    // Runs without Java, hence the null class, listener and method ids. Only the event callback is
    // set.
    VYGstPlayer player{nullptr, nullptr, nullptr, nullptr, nullptr, onEvent, nullptr, nullptr,
                       gClipUri.c_str()};

    Player() {
        std::lock_guard<std::mutex> lock(gMutex);
        // Events are shared between runs. Without this, the PREPARED left by the previous player
        // would satisfy the next one's wait immediately.
        gEvents.clear();
        player.setWindow(tvhost::nativewindow::create());
    }
    void toPlaying() {
        // The short-circuit chain fixes the order: fetch, prepared, start, playing. The argument
        // 100 matters because PLAYING with 0 reports recovery from a stall.
        if (!player.fetch(false) || !waitEvent(MEDIA_EVENT_PREPARED, 100) || !player.start() ||
            !waitEvent(MEDIA_EVENT_PLAYING, 100)) {
            fprintf(stderr, "the player did not reach PLAYING\n");
            abort();
        }
    }
};

template <typename F>
double secondsOf(F&& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FetchToPlaying(benchmark::State& state) {
    double playerTotal = 0, baselineTotal = 0;
    bool playerFirst = true;
    for (auto _ : state) {
        double playerTime = 0;
        auto measurePlayer = [&] {
            // Constructed before the clock starts and destroyed after it stops, so only the way to
            // PLAYING is timed.
            Player p;
            playerTime = secondsOf([&] { p.toPlaying(); });
        };
        // Both sides count building their pipeline: fetch builds the player's.
        auto measureBaseline = [&] {
            // Declared outside the timed lambda so that the teardown happens after the clock has
            // stopped.
            std::unique_ptr<PlainPlaybin> b;
            baselineTotal += secondsOf([&] {
                b = std::make_unique<PlainPlaybin>();
                b->toPlaying();
            });
        };
        // Alternate the order so that neither side always runs on a warmer cache.
        if (playerFirst) {
            measurePlayer();
            measureBaseline();
        } else {
            measureBaseline();
            measurePlayer();
        }
        playerFirst = !playerFirst;
        playerTotal += playerTime;
        // The benchmark's own reported time is the player's alone; the baseline appears only in
        // the counters.
        state.SetIterationTime(playerTime);
    }
    state.counters["player_ms"] = benchmark::Counter(playerTotal * 1e3 / state.iterations());
    state.counters["playbin3_ms"] = benchmark::Counter(baselineTotal * 1e3 / state.iterations());
    // A ratio of the totals, so below 1 the player is faster: 90 ms against 100 ms gives 0.9.
    state.counters["ratio"] = playerTotal / baselineTotal;
}

void BM_PlayClipToEndCpu(benchmark::State& state) {
    double playerCpu = 0, baselineCpu = 0;
    for (auto _ : state) {
        double cpu;
        {
            // The inner scope destroys the player before the baseline starts, which keeps its
            // threads out of the baseline's CPU time.
            Player p;
            const double start = cpuSeconds();
            p.toPlaying();
            if (!waitEvent(MEDIA_EVENT_END_OF_STREAM, 0)) abort();
            // Read while the player still exists, so its teardown is not counted.
            cpu = cpuSeconds() - start;
        }
        {
            // Started before construction, because the baseline builds its pipeline there while
            // the player builds its own in fetch.
            const double start = cpuSeconds();
            PlainPlaybin b;
            b.toPlaying();
            b.waitFor(GST_MESSAGE_EOS);
            baselineCpu += cpuSeconds() - start;
        }
        playerCpu += cpu;
        state.SetIterationTime(cpu);
    }
    state.counters["player_cpu_ms"] = benchmark::Counter(playerCpu * 1e3 / state.iterations());
    state.counters["playbin3_cpu_ms"] = benchmark::Counter(baselineCpu * 1e3 / state.iterations());
    state.counters["ratio"] = playerCpu / baselineCpu;
}

// Iteration counts are fixed by cost: one round of the CPU benchmark plays the 10 s clip twice, so
// 3 rounds already take about a minute.
BENCHMARK(BM_FetchToPlaying)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayClipToEndCpu)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The headless test sinks stand in for the display and audio outputs.
    setenv("GST_PLUGIN_PATH", VYBENCH_PLUGIN_PATH, 1);
    // The environment has to be complete before gst_init, which reads it to find plugins and the
    // registry.
    setenv("GST_REGISTRY", VYBENCH_REGISTRY, 1);
    setenv("GST_REGISTRY_FORK", "no", 1);
    gst_init(nullptr, nullptr);
    // Needs GStreamer initialized, and must finish before the benchmarks run because both sides
    // open the clip's URI.
    makeClip();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
