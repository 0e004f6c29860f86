// State of the TV HAL stand-in shared by its C calls and its control surface.
#pragma once

#include <zhal/zhal_display.h>
#include <zhal/zhal_sim.h>
#include <zhal/zhal_tvinput.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace zhal_sim {

struct Answer {
    int32_t result = 0;
    std::vector<uint8_t> data;
};

struct Event {
    bool tvinput;
    uint32_t id;
    uint32_t type;
    std::vector<uint8_t> payload;
};

struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Write> writes;
    bool recording = true;
    size_t recordLimit = 0;
    std::function<void(const Write &)> listener;
    std::map<Call, std::deque<Answer>> scripts;
    std::map<Call, Answer> defaults;
    std::map<Call, std::deque<int32_t>> writeResults;
    std::map<Call, int> calls;
    std::vector<std::pair<zhal_tvinput_callback, void *>> tvinputCallbacks;
    std::vector<std::pair<zhal_display_callback, void *>> displayCallbacks;
    std::deque<Event> events;
    bool delivering = false;
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    std::thread thread;

    State();
    void post(Event event);
    void run();
    // The next scripted (or default) answer of a read: its data copied to `out`, zero-filled.
    int32_t read(Call call, void *out, size_t size);
    // Records one write (when recording or listened to) and answers its scripted result.
    int32_t write(Call call, uint32_t target, uint32_t flags, int value, const uint8_t *points,
                  uint8_t kind, const void *data, size_t size);
};

State &state();

}  // namespace zhal_sim
