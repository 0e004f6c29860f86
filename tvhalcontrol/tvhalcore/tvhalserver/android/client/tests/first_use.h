// A singleton's first use raced by several threads released at once: what each of them got.
#pragma once

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace tvhal_agent_test {

template <class Get>
auto instancesFromThreads(size_t threads, Get get) {
    using Instance = decltype(get());
    std::atomic<bool> go{false};
    std::vector<Instance> seen(threads);
    std::vector<std::thread> running;
    for (size_t i = 0; i < threads; ++i) {
        running.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            seen[i] = get();
        });
    }
    go = true;
    for (auto& thread : running) thread.join();
    return std::set<Instance>(seen.begin(), seen.end());
}

}  // namespace tvhal_agent_test
