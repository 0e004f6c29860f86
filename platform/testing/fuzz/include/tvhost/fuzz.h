// Helpers for fuzz targets: a bound on what one input may make the code under test allocate.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVHOST_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TVHOST_FUZZ_ASAN 1
#endif

#if defined(TVHOST_FUZZ_ASAN)
// The sanitizer runtime's allocation hook (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
        void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
#endif

namespace tvhost::fuzz {

// While one is alive, any single allocation larger than its limit stops the run: input from a
// peer may make the reader allocate in proportion to the bytes that came, never to the sizes those
// bytes claim. Checked where AddressSanitizer sees the allocations (the fuzzing builds).
class AllocationLimit {
  public:
    // `bytes` came in; each object read from them may take up to `perByte` times their size.
    explicit AllocationLimit(size_t bytes, size_t perByte = 8) {
        install();
        limit() = bytes * perByte + kSlack;
    }
    ~AllocationLimit() { limit() = 0; }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

  private:
    // Room for fixed buffers (a socket read chunk) and the bookkeeping of the code under test.
    static constexpr size_t kSlack = 256 * 1024;

    static std::atomic<size_t>& limit() {
        static std::atomic<size_t> value{0};
        return value;
    }
    static void onAllocate(const volatile void*, size_t size) {
        size_t bound = limit().load(std::memory_order_relaxed);
        if (bound != 0 && size > bound) {
            fprintf(stderr, "allocation of %zu bytes, more than the input allows (%zu)\n", size, bound);
            abort();
        }
    }
    static void onFree(const volatile void*) {}
    static void install() {
#if defined(TVHOST_FUZZ_ASAN)
        // The runtime takes a pair of hooks or none.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree) != 0;
        if (!installed) {
            fprintf(stderr, "cannot watch allocations\n");
            abort();
        }
#endif
    }
};

}  // namespace tvhost::fuzz
