// Reading a set property from the shared store, against a std::map lookup of a map as big as the
// store, measured in the same run; the closing line gives one read as a multiple of one lookup.
#include <cutils/properties.h>

#include <tvhost/bench_baseline.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

const char kKey[] = "persist.vendor.ffv_switch";
constexpr int kFillers = 200;  // as many properties as a busy host run holds

std::string fillerName(int i) { return "sys.bench.filler." + std::to_string(i); }

void BM_MapLookup(benchmark::State& state) {
    std::map<std::string, std::string> map;
    for (int i = 0; i < kFillers; ++i) map[fillerName(i)] = "value";
    map[kKey] = "1";
    const std::string key = kKey;
    for (auto _ : state) {
        auto it = map.find(key);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_MapLookup);

void BM_PropertyGet(benchmark::State& state) {
    char value[PROPERTY_VALUE_MAX];
    for (auto _ : state) benchmark::DoNotOptimize(property_get(kKey, value, ""));
}
BENCHMARK(BM_PropertyGet);

}  // namespace

int main(int argc, char** argv) {
    // A private store, so the benchmark neither reads nor leaves anything in the host run's.
    char dir[] = "/tmp/tvhost-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    setenv("TVHOST_RUNTIME_DIR", dir, 1);
    for (int i = 0; i < kFillers; ++i) {
        if (property_set(fillerName(i).c_str(), "value") != 0) return 1;
    }
    if (property_set(kKey, "1") != 0) return 1;

    benchmark::Initialize(&argc, argv);
    tvhost::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_PropertyGet", "BM_MapLookup", "property read / std::map lookup");
    benchmark::Shutdown();

    const std::string cleanup = std::string("rm -rf '") + dir + "'";
    return system(cleanup.c_str()) == 0 ? 0 : 1;
}
