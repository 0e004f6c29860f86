// Reading a set property from the shared store, against a std::map lookup as the baseline
// measured in the same run. The figure to watch is the counter "x_map": how many map lookups one
// property read costs.
#include <cutils/properties.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace {

const char kKey[] = "persist.vendor.ffv_switch";

// A map as big as a busy host run's property list.
std::map<std::string, std::string> makeMap() {
    std::map<std::string, std::string> map;
    for (int i = 0; i < 200; ++i) map["sys.bench.filler." + std::to_string(i)] = "value";
    map[kKey] = "1";
    return map;
}

template <typename F>
double nanosPerCall(size_t calls, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < calls; ++i) f();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(calls);
}

void mapLookup(const std::map<std::string, std::string>& map, const std::string& key) {
    auto it = map.find(key);
    benchmark::DoNotOptimize(it);
}

void BM_MapLookup(benchmark::State& state) {
    const auto map = makeMap();
    const std::string key = kKey;
    for (auto _ : state) mapLookup(map, key);
}
BENCHMARK(BM_MapLookup);

void BM_PropertyGet(benchmark::State& state) {
    char value[PROPERTY_VALUE_MAX];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(property_get(kKey, value, ""));
    }
    const double propertyNs =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                    .count() /
            static_cast<double>(state.iterations());

    // The baseline, run after the timed loop so it does not count in this benchmark's time.
    const auto map = makeMap();
    const std::string key = kKey;
    const size_t calls = std::max<size_t>(static_cast<size_t>(state.iterations()) * 10, 100000);
    const double mapNs = nanosPerCall(calls, [&] { mapLookup(map, key); });
    state.counters["x_map"] = mapNs > 0 ? propertyNs / mapNs : 0;
}
BENCHMARK(BM_PropertyGet);

}  // namespace

int main(int argc, char** argv) {
    // A private store, so the benchmark neither reads nor leaves anything in the host run's.
    char dir[] = "/tmp/tvhost-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    setenv("TVHOST_RUNTIME_DIR", dir, 1);
    if (property_set(kKey, "1") != 0) return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const std::string cleanup = std::string("rm -rf '") + dir + "'";
    return system(cleanup.c_str()) == 0 ? 0 : 1;
}
