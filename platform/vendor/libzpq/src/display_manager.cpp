// Stand-in of libzpq's display manager: keeps window settings and rectangles per window.
#include "TvDisplayManager.h"
#include "shapes.h"

using zpq::detail::Call;
using zpq::detail::keep;
using zpq::detail::key;
using zpq::detail::Store;

namespace {

// Builds the key for settings kept per window and type, such as "Mute(1,23)". The comma keeps
// window 1, type 23 apart from window 12, type 3. Setter and getter must both go through it to
// meet on the same entry.
std::string pairKey(const char* name, int window, int type) {
    return std::string(name) + "(" + std::to_string(window) + "," + std::to_string(type) + ")";
}

}  // namespace

TvDisplayManager* TvDisplayManager::getInstance() {
    static TvDisplayManager* instance = new TvDisplayManager();
    return instance;
}

// The socket is started before the answer is chosen, so a scripted failure of init still leaves
// the process reachable from outside. The server behind it is a single static object, however
// often init is called.
int TvDisplayManager::init() {
    Call call("TvDisplayManager::init");
    zpq::detail::startControlSocket();
    return call.answer(0);
}

int TvDisplayManager::addCallback(ZPQSDK_CALLBACK_EVENT_TYPE_T type,
                                  ZPQSDK_EVENT_CALLBACK callback) {
    Call call("TvDisplayManager::addCallback", type);
    // The type becomes the event kind of the registration: an entry point added for
    // ZPQSDK_CALLBACK_EVENT_HDR gets display events of kind 2 and no others. To receive several
    // kinds it has to be added once for each.
    return zpq::detail::registerUnlessFailed(call, zpq::detail::Registry::Display, type, callback);
}

int TvDisplayManager::getWindowID(int window) {
    Call call("TvDisplayManager::getWindowID", window);
    // The window number is its own id unless a script answers otherwise.
    return call.answer(window);
}

DisplayWindowRect TvDisplayManager::getWindowRect(int window) {
    Call call("TvDisplayManager::getWindowRect", window);
    // Reads the entry that setOutputRegion writes, so the two rectangle getters agree unless one
    // of them is scripted. Renaming the key in one place only would separate them.
    return call.answer(Store<DisplayWindowRect>::get(key("OutputRegion", window)));
}

bool TvDisplayManager::setAspectRatio(int window, int ratio, ZPQSDK_ACT_TYPE act) {
    Call call("TvDisplayManager::setAspectRatio", window, ratio, act);
    // The ratio is kept under the window alone; act appears in the call record but has no
    // influence on what is kept.
    return keep(call, key("AspectRatio", window), ratio);
}

int TvDisplayManager::getAspectRatio(int window) {
    Call call("TvDisplayManager::getAspectRatio", window);
    return call.answer(Store<int>::get(key("AspectRatio", window)));
}

bool TvDisplayManager::setMute(int window, int type, int level, bool on) {
    Call call("TvDisplayManager::setMute", window, type, level, on);
    // The answer is taken once, ahead of both stores, so level and flag change together or not at
    // all.
    if (!call.answer(true)) return false;
    Store<int>::set(pairKey("MuteLevel", window, type), level);
    Store<bool>::set(pairKey("Mute", window, type), on);
    return true;
}

bool TvDisplayManager::getMute(int window, int type) {
    Call call("TvDisplayManager::getMute", window, type);
    return call.answer(Store<bool>::get(pairKey("Mute", window, type)));
}

// The level is kept whether or not the mute is on: after setMute(0,1,30,false), getMute(0,1) is
// false while getMuteLevel(0,1) is still 30.
int TvDisplayManager::getMuteLevel(int window, int type) {
    Call call("TvDisplayManager::getMuteLevel", window, type);
    return call.answer(Store<int>::get(pairKey("MuteLevel", window, type)));
}

bool TvDisplayManager::setOverScanEnable(int window, bool on, ZPQSDK_ACT_TYPE act) {
    Call call("TvDisplayManager::setOverScanEnable", window, on, act);
    // The switch has its own key, apart from the rectangle of setOverScanValue, so turning
    // overscan off and on again leaves the rectangle as it was.
    return keep(call, key("OverScanEnable", window), on);
}

bool TvDisplayManager::getOverScanEnable(int window) {
    Call call("TvDisplayManager::getOverScanEnable", window);
    return call.answer(Store<bool>::get(key("OverScanEnable", window)));
}

bool TvDisplayManager::setOverScanValue(int window, DisplayWindowRect rect) {
    Call call("TvDisplayManager::setOverScanValue", window, rect);
    return keep(call, key("OverScanValue", window), rect);
}

bool TvDisplayManager::setAutoAFDEnable(int window, bool on, ZPQSDK_ACT_TYPE act) {
    Call call("TvDisplayManager::setAutoAFDEnable", window, on, act);
    return keep(call, key("AutoAFDEnable", window), on);
}

bool TvDisplayManager::getAutoAFDEnable(int window) {
    Call call("TvDisplayManager::getAutoAFDEnable", window);
    return call.answer(Store<bool>::get(key("AutoAFDEnable", window)));
}

bool TvDisplayManager::setVgaParameter(int window, ZPQSDK_GEOMETRY_SETTING_DATA_ST geometry,
                                       ZPQSDK_ACT_TYPE act) {
    Call call("TvDisplayManager::setVgaParameter", window, geometry, act);
    // The geometry is kept as one whole record, so a caller that wants to change a single field
    // must pass the other fields again.
    return keep(call, key("VgaParameter", window), geometry);
}

ZPQSDK_GEOMETRY_SETTING_DATA_ST TvDisplayManager::getVgaParameter(int window) {
    Call call("TvDisplayManager::getVgaParameter", window);
    return call.answer(Store<ZPQSDK_GEOMETRY_SETTING_DATA_ST>::get(key("VgaParameter", window)));
}

bool TvDisplayManager::setOutputRegion(int window, DisplayWindowRect rect) {
    Call call("TvDisplayManager::setOutputRegion", window, rect);
    // The rectangle is kept as given, with no check of its size or position, and it becomes the
    // answer of both getOutputRegion and getWindowRect for this window.
    return keep(call, key("OutputRegion", window), rect);
}

DisplayWindowRect TvDisplayManager::getOutputRegion(int window) {
    Call call("TvDisplayManager::getOutputRegion", window);
    return call.answer(Store<DisplayWindowRect>::get(key("OutputRegion", window)));
}

bool TvDisplayManager::setWhiteBalancePattern(int window, bool on, int red, int green, int blue) {
    Call call("TvDisplayManager::setWhiteBalancePattern", window, on, red, green, blue);
    // Nothing is kept for the pattern: the switch and the three colour values can be seen in the
    // call record only.
    return call.answer(true);
}
