// Stand-in of libzpq's picture-quality manager: keeps every setting per window and answers it back.
#include <algorithm>
#include <cstring>

#include "TvPqManager.h"
#include "shapes.h"

using zpq::detail::Call;
using zpq::detail::keep;
using zpq::detail::key;
using zpq::detail::Store;

TvPqManager* TvPqManager::GetInstance() {
    static TvPqManager* instance = new TvPqManager();
    return instance;
}

int TvPqManager::addCallBack(ZPQSDK_CALLBACK_EVENT_TYPE_T type, ZPQSDK_EVENT_CALLBACK callback) {
    Call call("TvPqManager::addCallBack", type);
    // Picture-quality entry points have a registry of their own, so the same type number
    // registered with the display manager does not receive these events.
    return zpq::detail::registerUnlessFailed(call, zpq::detail::Registry::Pq, type, callback);
}

// Fixes the class name and leaves the rest to the header's list, which supplies one name, key type
// and value type per pair. The adapters below do the same for the other shapes, so an entry in a
// list needs no separate definition here.
#define PQ_WINDOW_APPLY(Name, Key, Value) ZPQ_DEFINE_WINDOW_APPLY(TvPqManager, Name, Key, Value)
ZPQ_PQ_WINDOW_APPLY(PQ_WINDOW_APPLY)
#define PQ_APPLY(Name) ZPQ_DEFINE_APPLY(TvPqManager, Name)
ZPQ_PQ_APPLY(PQ_APPLY)
#define PQ_WINDOW_ACT(Name, Key, Value) ZPQ_DEFINE_WINDOW_ACT(TvPqManager, Name, Key, Value)
ZPQ_PQ_WINDOW_ACT(PQ_WINDOW_ACT)
#define PQ_WINDOW(Name) ZPQ_DEFINE_WINDOW(TvPqManager, Name)
ZPQ_PQ_WINDOW(PQ_WINDOW)
#define PQ_VALUE(Name) ZPQ_DEFINE_VALUE(TvPqManager, Name, bool, true)
ZPQ_PQ_VALUE(PQ_VALUE)
#define PQ_ACTION(Result, Name, Params, Args) ZPQ_DEFINE_ACTION(TvPqManager, Result, Name, Params, Args)
ZPQ_PQ_ACTIONS(PQ_ACTION)

namespace {

// A record getter: the scripted record, else the kept one.
template <typename T>
T kept(const Call& call, const std::string& name) {
    // T cannot be deduced from the arguments, so each caller names it. It must be the type the
    // matching setter passed to keep.
    return call.answer(Store<T>::get(name));
}

}  // namespace

bool TvPqManager::setPictureMode(int window, int mode, ZPQSDK_PICTURE_MODE_PRIORITY_T priority,
                                 ZPQSDK_ACT_TYPE act) {
    Call call("TvPqManager::setPictureMode", window, mode, priority, act);
    // The key carries no window, because getPictureMode takes none: the latest successful call
    // decides, whichever window it named.
    return keep(call, key("PictureMode"), mode);
}

// Shares the kept mode with the shorter overload. After mode 3 is set for window 0 there and mode
// 5 for window 1 here, getPictureMode answers 5.
bool TvPqManager::setPictureMode(int window, ZPQSDK_VIDEO_APPLY_T apply, int mode,
                                 ZPQSDK_PICTURE_MODE_PRIORITY_T priority, ZPQSDK_ACT_TYPE act) {
    Call call("TvPqManager::setPictureMode", window, apply, mode, priority, act);
    return keep(call, key("PictureMode"), mode);
}

int TvPqManager::getPictureMode() {
    Call call("TvPqManager::getPictureMode");
    return call.answer(Store<int>::get(key("PictureMode")));
}

bool TvPqManager::setWhiteBalanceGain(int window, ZPQSDK_VIDEO_APPLY_T apply,
                                      ZPQSDK_VIDEO_COLOR_INFO_ST gain, ZPQSDK_ACT_TYPE act) {
    Call call("TvPqManager::setWhiteBalanceGain", window, apply, gain, act);
    // The gain is kept for the named window only, even when apply is ZPQSDK_VIDEO_APPLY_ALL; apply
    // shows in the call record alone.
    return keep(call, key("WhiteBalanceGain", window), gain);
}

ZPQSDK_VIDEO_COLOR_INFO_ST TvPqManager::getWhiteBalanceGain(int window) {
    Call call("TvPqManager::getWhiteBalanceGain", window);
    return kept<ZPQSDK_VIDEO_COLOR_INFO_ST>(call, key("WhiteBalanceGain", window));
}

bool TvPqManager::setWhiteBalanceOffset(int window, ZPQSDK_VIDEO_APPLY_T apply,
                                        ZPQSDK_VIDEO_COLOR_INFO_ST offset, ZPQSDK_ACT_TYPE act) {
    Call call("TvPqManager::setWhiteBalanceOffset", window, apply, offset, act);
    // Offset and gain have separate keys, so setting one leaves the other untouched.
    return keep(call, key("WhiteBalanceOffset", window), offset);
}

ZPQSDK_VIDEO_COLOR_INFO_ST TvPqManager::getWhiteBalanceOffset(int window) {
    Call call("TvPqManager::getWhiteBalanceOffset", window);
    return kept<ZPQSDK_VIDEO_COLOR_INFO_ST>(call, key("WhiteBalanceOffset", window));
}

namespace {
// Names one colour entry by window, space and index, as in "ColorSpaceData(0,2,1)". The order of
// the numbers matters, since (0,2,1) and (0,1,2) are different entries.
std::string colorSpaceKey(int window, int space, int index) {
    return "ColorSpaceData(" + std::to_string(window) + "," + std::to_string(space) + "," +
           std::to_string(index) + ")";
}
}  // namespace

bool TvPqManager::setColorSpaceData(int window, ZPQSDK_VIDEO_APPLY_T apply, int space,
                                    ZPQSDK_VIDEO_COLOR_INFO_ST data, int index,
                                    ZPQSDK_ACT_TYPE act) {
    Call call("TvPqManager::setColorSpaceData", window, apply, space, data, index, act);
    // The index comes after the data in the parameter list but forms part of the key, so each
    // index of a colour space is set and read on its own.
    return keep(call, colorSpaceKey(window, space, index), data);
}

ZPQSDK_VIDEO_COLOR_INFO_ST TvPqManager::getColorSpaceData(int window, int space, int index) {
    Call call("TvPqManager::getColorSpaceData", window, space, index);
    return kept<ZPQSDK_VIDEO_COLOR_INFO_ST>(call, colorSpaceKey(window, space, index));
}

namespace {

using Curve = std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST>;

// `count` entries of a caller's buffer, as the library sees them.
Curve curveOf(const ZPQSDK_VIDEO_COLOR_INFO_ST* data, int count) {
    // Guards the pointer range below: a null buffer or a count of zero or less gives an empty
    // curve instead of an invalid range.
    if (data == nullptr || count < 1) return {};
    return Curve(data, data + count);
}

// A curve getter writes `count` entries: the scripted curve, else the kept one; entries the curve
// lacks are zero. A failed call writes nothing.
bool fillCurve(const Call& call, const std::string& name, ZPQSDK_VIDEO_COLOR_INFO_ST* data,
               int count) {
    // Has to come before the loop, so that a failed call leaves the caller's buffer as it was.
    if (call.failed()) return false;
    Curve curve = call.answer(Store<Curve>::get(name));
    // With a null buffer nothing is written, yet the call still succeeds.
    for (int i = 0; data != nullptr && i < count; ++i) {
        // The count rules, not the curve's length: with a count of 4, a curve of 2 entries fills
        // data[0] and data[1] and zeroes the other two, while a curve of 6 is cut after the
        // fourth.
        data[i] = size_t(i) < curve.size() ? curve[i] : ZPQSDK_VIDEO_COLOR_INFO_ST{};
    }
    return true;
}

// The number of points is the length of the kept curve, so setting a curve also sets the count; a
// null buffer or a count below 1 brings it to 0.
int naturalCustGammaPoints() { return int(Store<Curve>::get("CustGammaCurveData").size()); }

}  // namespace

int TvPqManager::getCustGammaPoints() {
    Call call("TvPqManager::getCustGammaPoints");
    return call.answer(naturalCustGammaPoints());
}

bool TvPqManager::setCustGammaCurveData(ZPQSDK_VIDEO_APPLY_T apply,
                                        ZPQSDK_VIDEO_COLOR_INFO_ST* data, int count,
                                        ZPQSDK_ACT_TYPE act) {
    Call call("TvPqManager::setCustGammaCurveData", apply, curveOf(data, count), count, act);
    // The entries are copied, so the caller may free or reuse its buffer afterwards. The new curve
    // replaces the old one whole, whatever their lengths.
    return keep(call, "CustGammaCurveData", curveOf(data, count));
}

// The count must not change between sizing the buffer and this call. A scripted count rules here
// too: with 5 scripted and 3 points kept, five entries are written and the last two are zero.
bool TvPqManager::getCustGammaCurveData(ZPQSDK_VIDEO_COLOR_INFO_ST* data) {
    // The caller sized the buffer from getCustGammaPoints: the library fills as many entries as
    // that call answers.
    int count = Call::lookup("TvPqManager::getCustGammaPoints").answer(naturalCustGammaPoints());
    // The buffer is read before it is filled, as the record shows its contents on entry. It must
    // therefore hold count readable entries already.
    Call call("TvPqManager::getCustGammaCurveData", curveOf(data, count));
    return fillCurve(call, "CustGammaCurveData", data, count);
}

bool TvPqManager::setIpqCustGammaCurveData(ZPQSDK_VIDEO_COLOR_INFO_ST* data, int count,
                                           ZPQSDK_ACT_TYPE act) {
    Call call("TvPqManager::setIpqCustGammaCurveData", curveOf(data, count), count, act);
    // This curve has a key of its own, so it affects neither getCustGammaCurveData nor the count
    // of getCustGammaPoints.
    return keep(call, "IpqCustGammaCurveData", curveOf(data, count));
}

bool TvPqManager::getIpqCustGammaCurveData(ZPQSDK_VIDEO_COLOR_INFO_ST* data, int count) {
    Call call("TvPqManager::getIpqCustGammaCurveData", curveOf(data, count), count);
    // Here the caller states the count, and it is not compared with the kept length. A count of
    // zero or less writes nothing and still succeeds.
    return fillCurve(call, "IpqCustGammaCurveData", data, count);
}

bool TvPqManager::setPqFivePointCurve(ZPQSDK_PQ_FIVE_POINT_TYPE type,
                                      ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST curve) {
    Call call("TvPqManager::setPqFivePointCurve", type, curve);
    // The five points are kept per curve type and shared by all windows, as neither setter nor
    // getter takes a window.
    return keep(call, key("PqFivePointCurve", type), curve);
}

ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST TvPqManager::getPqFivePointCurve(ZPQSDK_PQ_FIVE_POINT_TYPE type) {
    Call call("TvPqManager::getPqFivePointCurve", type);
    return kept<ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST>(call, key("PqFivePointCurve", type));
}

float TvPqManager::getVrrRefreshRate() {
    Call call("TvPqManager::getVrrRefreshRate");
    // A fixed rate, independent of any setting; only a script changes it.
    return call.answer(60.0f);
}

bool TvPqManager::setCountry(const char* country) {
    Call call("TvPqManager::setCountry", country);
    // A null country is kept as the empty text, since a std::string cannot be built from a null
    // pointer.
    return keep(call, "Country", std::string(country ? country : ""));
}

bool TvPqManager::setGammaDirectly(ZPQSDK_VIDEO_GAMMA_DATA_ST gamma) {
    Call call("TvPqManager::setGammaDirectly", gamma);
    // The tables are not kept and no kept gamma curve changes: the call record is the only trace
    // of them.
    return call.answer(true);
}

bool TvPqManager::set3DlutRGB(int window, ZPQSDK_VIDEO_STATUS_T status, int size,
                              unsigned int* data) {
    // The whole buffer is the library's to read, the bytes after the last whole entry included.
    Call call("TvPqManager::set3DlutRGB", window, status, size, zpq::detail::LutBuffer{data, size});
    // The LUT is not kept either, so the caller's buffer is not needed once the call has returned.
    return call.answer(true);
}

namespace {
// Both numbers are part of the key, and the comma keeps group 1, id 12 apart from group 11, id 2.
// setOption and getOption meet only through this text.
std::string optionKey(int group, int id) {
    return "Option(" + std::to_string(group) + "," + std::to_string(id) + ")";
}
}  // namespace

bool TvPqManager::setOption(int group, int id, const char* value) {
    Call call("TvPqManager::setOption", group, id, value);
    return keep(call, optionKey(group, id), std::string(value ? value : ""));
}

int TvPqManager::getOption(int group, int id, const char* extra, char* value) {
    // The script is the text written; a failed call writes nothing.
    Call call("TvPqManager::getOption", group, id, extra);
    // Returning before the copy leaves the caller's buffer untouched, without even a terminator,
    // so after -1 its contents must not be taken as an answer.
    if (call.failed()) return -1;
    std::string text = call.answer(Store<std::string>::get(optionKey(group, id)));
    // A null buffer is tolerated: the call still answers 0 and simply delivers no text.
    if (value != nullptr) {
        // One byte is held back for the terminator: a text of 1500 bytes is cut to 1023 and the
        // zero lands at index 1023, the last byte of the buffer. The cut counts bytes, so it can
        // split a multi-byte character.
        size_t n = std::min(text.size(), size_t(ZPQSDK_OPTION_BUFFER_SIZE - 1));
        std::memcpy(value, text.data(), n);
        value[n] = '\0';
    }
    return 0;
}

bool TvPqManager::setDolbyCfgPath(int type, const char* path, unsigned int length) {
    Call call("TvPqManager::setDolbyCfgPath", type, path, length);
    // The path is kept per type and read up to its terminator; length goes into the call record
    // only and does not shorten it.
    return keep(call, key("DolbyCfgPath", type), std::string(path ? path : ""));
}
