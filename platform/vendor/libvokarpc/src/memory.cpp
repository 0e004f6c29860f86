// Shared memory blocks: each has the process's copy and the DSP's copy, moved between by clean
// and invalidate as a cache would, and a DSP address of its own.
#include <vokarpc/qvl_mem.h>

#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "dsp.h"
#include "memory.h"

namespace vokarpc::sim {
namespace {

// DSP addresses start here and are aligned like the DSP's cache lines.
constexpr uint32_t kDspBase = 0x40000000;
constexpr uint32_t kLine = 64;

// Two separate copies of the same bytes. What the process writes stays unseen by the DSP until
// QVL_MEM_Clean(), and what the DSP writes stays unseen by the process until QVL_MEM_Invalidate().
struct Block {
    uint32_t address = 0;
    uint32_t size = 0;
    pid_t owner = 0;
    uint32_t cleaned = 0;  // bytes from the start the DSP's copy holds of the process's last writes
    std::vector<uint8_t> process;
    std::vector<uint8_t> dsp;
};

// `next` only moves up until a reset, so the address of a freed block is not handed out again
// before then.
struct Memory {
    std::mutex lock;
    uint32_t next = kDspBase;
    std::map<uint32_t, std::unique_ptr<Block>> blocks;  // by DSP address
};

Memory& memory() {
    static Memory* m = [] {
        auto* fresh = new Memory;
        onReset([fresh] {
            std::lock_guard<std::mutex> guard(fresh->lock);
            fresh->blocks.clear();
            fresh->next = kDspBase;
        });
        return fresh;
    }();
    return *m;
}

// The caller holds the lock. The handle is compared with the live blocks and not dereferenced, so
// null or an unknown value simply finds nothing.
Block* findLocked(Memory& m, QVL_MEM_HANDLE handle) {
    for (auto& entry : m.blocks) {
        if (entry.second.get() == handle) return entry.second.get();
    }
    return nullptr;
}

}  // namespace

// Turns a DSP address, which may lie inside a block, into a pointer to the DSP's copy, or returns
// null and says why. With `cleaned` the range must also lie within the last clean. The pointer is
// used after the lock is released, so the block must not be freed meanwhile.
uint8_t* dspView(uint32_t address, size_t bytes, bool cleaned, std::string* why) {
    Memory& m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    // Finds the first block starting beyond the address; the one before it is the only candidate.
    // With blocks at 0x40000000 (size 100) and 0x40000080, address 0x40000050 falls in the first
    // at offset 80, where 20 bytes fit and 21 do not.
    auto it = m.blocks.upper_bound(address);
    if (it == m.blocks.begin()) {
        *why = "address " + std::to_string(address) + " is in no block";
        return nullptr;
    }
    --it;
    Block& block = *it->second;
    const uint64_t offset = address - block.address;
    if (offset + bytes > block.size) {
        *why = "range past the end of its block";
        return nullptr;
    }
    if (cleaned && offset + bytes > block.cleaned) {
        *why = "range not cleaned (" + std::to_string(block.cleaned) + " bytes cleaned)";
        return nullptr;
    }
    return block.dsp.data() + offset;
}

}  // namespace vokarpc::sim

using namespace vokarpc::sim;

extern "C" {

QVL_MEM_HANDLE QVL_MEM_Allocate(uint32_t size) {
    const Outcome outcome = enter("QVL_MEM_Allocate");
    if (size == 0 || outcome.fail) {
        journal("QVL_MEM_Allocate size=" + std::to_string(size) + " result=null");
        return nullptr;
    }
    Memory& m = memory();
    auto block = std::make_unique<Block>();
    // This pointer becomes the handle. It stays valid when ownership moves into the map, because
    // the block itself does not move.
    Block* raw = block.get();
    {
        std::lock_guard<std::mutex> guard(m.lock);
        // Addresses advance in whole lines: sizes 1 and 64 take 64, size 65 takes 128. Range
        // checks still use the requested size, so the padding is not usable.
        const uint32_t span = (size + kLine - 1) / kLine * kLine;
        // Added in 64 bits, since a 32-bit sum could wrap around and pass the limit.
        if (uint64_t(m.next) + span > 0xF0000000ull) return nullptr;
        block->address = m.next;
        block->size = size;
        block->owner = getpid();
        block->process.assign(size, 0);
        block->dsp.assign(size, 0);
        m.next += span;
        m.blocks[block->address] = std::move(block);
    }
    journal("QVL_MEM_Allocate size=" + std::to_string(size) + " handle=" + pointerText(raw) +
            " dsp=" + std::to_string(raw->address));
    return raw;
}

void* QVL_MEM_GetVirtAddr(QVL_MEM_HANDLE handle) {
    const Outcome outcome = enter("QVL_MEM_GetVirtAddr");
    Memory& m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    Block* block = findLocked(m, handle);
    if (block == nullptr || outcome.fail) return nullptr;
    // The vector is not resized after allocation, so the pointer holds until the block is freed.
    return block->process.data();
}

uint32_t QVL_MEM_GetPhyAddr(QVL_MEM_HANDLE handle) {
    Memory& m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    Block* block = findLocked(m, handle);
    // 0 cannot be a real address, as blocks start at kDspBase.
    return block != nullptr ? block->address : 0;
}

int QVL_MEM_Clean(QVL_MEM_HANDLE handle, uint32_t size) {
    Memory& m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    Block* block = findLocked(m, handle);
    if (block == nullptr || size > block->size) return -1;
    memcpy(block->dsp.data(), block->process.data(), size);
    // Replaces the earlier mark and does not extend it: after cleaning 100 bytes and then 40,
    // dspView() with `cleaned` refuses a range that ends at 60.
    block->cleaned = size;
    return 0;
}

int QVL_MEM_Invalidate(QVL_MEM_HANDLE handle, uint32_t size) {
    Memory& m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    Block* block = findLocked(m, handle);
    if (block == nullptr || size > block->size) return -1;
    // Overwrites whatever the process wrote in this range and has not cleaned yet, so the order of
    // clean and invalidate matters.
    memcpy(block->process.data(), block->dsp.data(), size);
    return 0;
}

int QVL_MEM_Transfer(QVL_MEM_HANDLE dst, QVL_MEM_HANDLE src, uint32_t size) {
    const Outcome outcome = enter("QVL_MEM_Transfer");
    Memory& m = memory();
    std::string line;
    int result = 0;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        Block* to = findLocked(m, dst);
        Block* from = findLocked(m, src);
        if (to == nullptr || from == nullptr || size > to->size || size > from->size) {
            result = -1;
        } else {
            // Moves between the DSP's copies only. The source has to be cleaned beforehand for
            // recent process writes to be included, and the target invalidated afterwards for the
            // process to see the result.
            memcpy(to->dsp.data(), from->dsp.data(), size);
            if (outcome.wrong && size > 0) to->dsp[0] ^= 0x5A;
            line = " data=" + hex(to->dsp.data(), size, 16);
        }
    }
    journal("QVL_MEM_Transfer size=" + std::to_string(size) + line + " result=" + std::to_string(result));
    return result;
}

void QVL_MEM_Free(QVL_MEM_HANDLE handle) {
    Memory& m = memory();
    std::lock_guard<std::mutex> guard(m.lock);
    Block* block = findLocked(m, handle);
    // Destroys both copies, which ends the pointers given out by QVL_MEM_GetVirtAddr() and
    // dspView(). An unknown handle is ignored.
    if (block != nullptr) m.blocks.erase(block->address);
}

int QVL_MEM_Recycle(pid_t pid) {
    Memory& m = memory();
    int freed = 0;
    {
        std::lock_guard<std::mutex> guard(m.lock);
        for (auto it = m.blocks.begin(); it != m.blocks.end();) {
            if (it->second->owner == pid) {
                // erase() returns the next entry, so the loop steps forward itself only when it
                // keeps a block.
                it = m.blocks.erase(it);
                ++freed;
            } else {
                ++it;
            }
        }
    }
    journal("QVL_MEM_Recycle pid=" + std::to_string(pid) + " freed=" + std::to_string(freed));
    return freed;
}

}  // extern "C"
