// Stand-ins of libzpq's panel and backlight managers.
#include <vector>

#include "TvBacklightManager.h"
#include "TvPanelManager.h"
#include "shapes.h"
#include "zpq/control.h"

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

bool TvPanelManager::getLocalDimmingData(int* data) {
    // The caller sized the buffer from the row and column counts; ask them the same way.
    int rows = getLocalDimmingRow();
    int columns = getLocalDimmingCol();
    Call call("TvPanelManager::getLocalDimmingData");
    std::vector<int32_t> values = Store<std::vector<int32_t>>::get("LocalDimmingData");
    long zones = (rows > 0 && columns > 0) ? long(rows) * columns : 0;
    for (long i = 0; data != nullptr && i < zones; ++i) {
        data[i] = size_t(i) < values.size() ? values[i] : int(i);
    }
    return call.answer(true);
}

namespace zpq::control {
void setLocalDimmingData(const std::vector<int32_t>& values) {
    Store<std::vector<int32_t>>::set("LocalDimmingData", values);
}
}  // namespace zpq::control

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
