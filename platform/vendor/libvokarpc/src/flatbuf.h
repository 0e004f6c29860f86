// Flat buffer pipes and the DSP's ends of them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vokarpc::sim {

// One pipe: the process's end and the DSP's end of the same name and instance.
struct Pipe {
    Pipe(std::string n, int i) : name(std::move(n)), instance(i) {}
    const std::string name;
    const int instance;

    std::mutex lock;
    std::condition_variable moved;  // bytes, room or an end changed
    uint32_t capacity = 0;          // 0 until the process's end sets it
    std::vector<uint8_t> ring;
    size_t head = 0;
    size_t used = 0;
    bool processOpen = false;
    bool processGone = false;
    uint32_t processEnd = 0;
    bool dspOpen = false;
    bool dspGone = false;
    uint64_t processBytes = 0;
    uint64_t processCalls = 0;
    std::thread task;  // the DSP task serving the name, when it has one
};

// The DSP's end: attaches to the pipe of that name and instance (made and left waiting for the
// process's end when there is none yet); null when a DSP end is open there already.
std::shared_ptr<Pipe> dspAttach(const std::string& name, int instance);
// Attaches only when the process's end is open.
std::shared_ptr<Pipe> dspAttachIfOpen(const std::string& name, int instance);
void dspDetach(const std::shared_ptr<Pipe>& pipe);

// Moves bytes at the DSP's end. Both wait at most `stall` without progress; they stop early
// when the process's end is gone. dspRead gives -1 when the process's end is gone and the pipe
// is empty, 0 at the stall limit.
long dspRead(Pipe& pipe, uint8_t* out, size_t bytes, std::chrono::milliseconds stall);
size_t dspWrite(Pipe& pipe, const uint8_t* in, size_t bytes, std::chrono::milliseconds stall);

// Starts the DSP task of a name that has one, when the process opens its end.
void startTask(const std::shared_ptr<Pipe>& pipe);

}  // namespace vokarpc::sim
