// Scenes of the TV HAL stand-in: the luma histogram and average the statistics reads answer,
// by name or from a spread of percentages over the 32 bins.
#include <zhal/zhal_pq.h>
#include <zhal/zhal_sim.h>

#include <string>
#include <vector>

namespace zhal_sim {
namespace {

constexpr uint32_t kPixels = 60000;  // fits the 16 bits the statistics keep per bin
constexpr uint32_t kBins = 32;

struct NamedScene {
    const char *name;
    uint32_t apl;
    std::vector<SceneRange> spread;
};

const NamedScene kScenes[] = {
    {"normal", 110, {{4, 27, 100}}},
    {"bright", 200, {{16, 31, 100}}},
    {"dark", 30, {{0, 8, 100}}},
    {"black", 1, {{0, 0, 100}}},
    {"logo", 12, {{0, 0, 92}, {28, 31, 8}}},
};

}  // namespace

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const NamedScene &s : kScenes) names.push_back(s.name);
    return names;
}

bool setScene(uint32_t apl, const std::vector<SceneRange> &spread) {
    if (apl > 255) return false;
    zhal_distribution frame{};
    uint32_t percent = 0;
    for (const SceneRange &range : spread) {
        if (range.first > range.last || range.last >= kBins) return false;
        percent += range.percent;
        uint32_t bins = range.last - range.first + 1;
        uint32_t each = kPixels * range.percent / 100 / bins;
        for (uint32_t k = range.first; k <= range.last; ++k) frame.entries[k].count += each;
    }
    if (percent > 100) return false;
    frame.bin_number = kBins;
    setDefault(Call::GetDistribution, 0, bytesOf(frame));
    setDefault(Call::GetAverageLuma, 0, bytesOf(apl));
    return true;
}

bool setScene(const std::string &name, uint32_t *apl) {
    for (const NamedScene &s : kScenes) {
        if (name != s.name) continue;
        if (apl != nullptr) *apl = s.apl;
        return setScene(s.apl, s.spread);
    }
    return false;
}

}  // namespace zhal_sim
