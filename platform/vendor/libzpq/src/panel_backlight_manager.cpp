// Stand-ins of libzpq's panel and backlight managers.
#include <vector>

#include "TvBacklightManager.h"
#include "TvPanelManager.h"
#include "shapes.h"

using zpq::detail::Call;
using zpq::detail::key;
using zpq::detail::Store;

// The stand-in's panel has 8 x 12 local-dimming zones unless scripted otherwise.
namespace {
constexpr int kZoneRows = 8;
constexpr int kZoneColumns = 12;
}  // namespace

TvPanelManager* TvPanelManager::GetInstance() {
    static TvPanelManager* instance = new TvPanelManager();
    return instance;
}

#define PANEL_APPLY(Name) ZPQ_DEFINE_APPLY(TvPanelManager, Name)
ZPQ_PANEL_APPLY(PANEL_APPLY)

int TvPanelManager::getLocalDimmingRow() {
    Call call("TvPanelManager::getLocalDimmingRow");
    return call.answer(kZoneRows);
}

int TvPanelManager::getLocalDimmingCol() {
    Call call("TvPanelManager::getLocalDimmingCol");
    return call.answer(kZoneColumns);
}

namespace {

// The zones as the library counts them: what its row and column calls answer.
int64_t zoneCount() {
    int rows = Call::lookup("TvPanelManager::getLocalDimmingRow").answer(kZoneRows);
    int columns = Call::lookup("TvPanelManager::getLocalDimmingCol").answer(kZoneColumns);
    return rows > 0 && columns > 0 ? int64_t(rows) * columns : 0;
}

}  // namespace

bool TvPanelManager::getLocalDimmingData(int* data) {
    // The caller sized the buffer from the row and column counts: the library fills that many
    // values, the scripted ones (zones beyond them 0), else value i for zone i. A failed call
    // writes nothing.
    int64_t zones = data != nullptr ? zoneCount() : 0;
    Call call("TvPanelManager::getLocalDimmingData", std::vector<int32_t>(data, data + zones));
    if (call.failed()) return false;
    std::vector<int32_t> scripted = call.answer(std::vector<int32_t>());
    for (int64_t i = 0; i < zones; ++i) {
        if (!call.hasScript()) {
            data[i] = int32_t(i);
        } else {
            data[i] = size_t(i) < scripted.size() ? scripted[size_t(i)] : 0;
        }
    }
    return true;
}

TvBacklightManager* TvBacklightManager::GetInstance() {
    static TvBacklightManager* instance = new TvBacklightManager();
    return instance;
}

#define BACKLIGHT_APPLY(Name) ZPQ_DEFINE_APPLY(TvBacklightManager, Name)
ZPQ_BACKLIGHT_APPLY(BACKLIGHT_APPLY)

bool TvBacklightManager::setLightSensorOnoff(int on, ZPQSDK_ACT_TYPE act) {
    Call call("TvBacklightManager::setLightSensorOnoff", on, act);
    bool ok = call.answer(true);
    if (ok) Store<int>::set(key("LightSensorOnoff"), on);
    return ok;
}

int TvBacklightManager::getLightSensorOnoff() {
    Call call("TvBacklightManager::getLightSensorOnoff");
    return call.answer(Store<int>::get(key("LightSensorOnoff")));
}
