// The C calls of the TV HAL stand-in: writes go to the trace, reads answer from the script.
#include "zhal_state.h"

#include <zhal/zhal_pq.h>

#include <cstring>

using zhal_sim::Call;
using zhal_sim::state;

namespace {

// Turns each C call into one write or read on the shared state(), tagged with its Call value.
// Writes pass on the main value, the curve points where there are some, and the raw record bytes,
// and return the result that state() gives. Reads have their answer copied into the caller's
// memory, whatever window, device or type was asked for. Registrations take a scripted result
// first and join the callback lists only if it is 0.
int32_t writePicture(Call call, uint32_t target, uint32_t flags, const zhal_picture_value &v) {
    return state().write(call, target, flags, v.value, v.points, 0, &v, sizeof(v));
}

// A callback registered again while registered still gets each event once.
template <typename Callback>
void addOnce(std::vector<std::pair<Callback, void *>> &list, Callback callback, void *user) {
    // Function and user word must both match, so one function with two user words is registered
    // twice and gets each event twice. The caller holds the state's lock.
    for (const auto &entry : list) {
        if (entry.first == callback && entry.second == user) return;
    }
    list.emplace_back(callback, user);
}

}  // namespace

extern "C" {

// The first argument becomes the write's target; for zhal_video_set_osd_info it is an item and not
// a window.
#define ZHAL_PICTURE_SETTER(function, call)                                             \
    int32_t function(uint32_t window, uint32_t flags, zhal_picture_value value) {       \
        return writePicture(Call::call, window, flags, value);                          \
    }
ZHAL_PICTURE_SETTER(zhal_video_set_brightness, SetBrightness)
ZHAL_PICTURE_SETTER(zhal_video_set_contrast, SetContrast)
ZHAL_PICTURE_SETTER(zhal_video_set_saturation, SetSaturation)
ZHAL_PICTURE_SETTER(zhal_video_set_sharpness, SetSharpness)
ZHAL_PICTURE_SETTER(zhal_video_set_osd_info, SetOsdInfo)
#undef ZHAL_PICTURE_SETTER

int32_t zhal_video_set_pq_demo_mode(uint32_t mode) {
    // The mode travels as the value; the call has no window or flags, so both are 0.
    return state().write(Call::SetPqDemoMode, 0, 0, static_cast<int>(mode), nullptr, 0, nullptr, 0);
}

int32_t zhal_video_set_effect(uint32_t id, uint32_t flags, const void *data, uint32_t size) {
    // -1 marks a write without a single value. Null data is recorded as an empty payload whatever
    // size says, so nothing is read through it.
    return state().write(Call::SetEffect, id, flags, -1, nullptr, 0, data, data != nullptr ? size : 0);
}

int32_t zhal_video_set_brightness_lut(uint32_t window, uint32_t flags, zhal_brightness_lut lut) {
    // The signal type stands as the value; the table itself is found only in the raw bytes.
    return state().write(Call::SetBrightnessLut, window, flags, lut.signal_type, nullptr, 0, &lut, sizeof(lut));
}

int32_t zhal_panel_set_panel_data(zhal_panel_data data) {
    return state().write(Call::SetPanelData, 0, 0, -1, nullptr, 0, &data, sizeof(data));
}

int32_t zhal_backlight_set_dimming_duty(uint32_t mode, uint32_t flags, zhal_dimming_duty duty) {
    return state().write(Call::SetDimmingDuty, mode, flags, duty.duty, duty.points, duty.kind, &duty,
                         sizeof(duty));
}

int32_t zhal_video_get_distribution(uint32_t a, uint32_t b, uint32_t type, zhal_distribution *out) {
    // The type plays no part, so a script for luma and maxRGB has to list its answers in the order
    // of the calls.
    return state().read(Call::GetDistribution, out, sizeof(*out));
}

int32_t zhal_video_get_average_luma(uint32_t *luma) {
    return state().read(Call::GetAverageLuma, luma, sizeof(*luma));
}

int32_t zhal_video_get_osd_pixel_info(uint32_t *full, uint32_t *shown) {
    // The scripted data is one block of two words, full first and shown second. It is read into a
    // local so that either pointer may be null and neither target changes on a failure.
    uint32_t both[2] = {};
    int32_t result = state().read(Call::GetOsdPixelInfo, both, sizeof(both));
    if (result == 0) {
        if (full != nullptr) *full = both[0];
        if (shown != nullptr) *shown = both[1];
    }
    return result;
}

int32_t zhal_video_get_pq_feature_support(uint32_t feature, uint8_t *flag) {
    return state().read(Call::GetPqFeatureSupport, flag, sizeof(*flag));
}

int32_t zhal_video_get_metadata(uint32_t window, zhal_hdr_static_metadata *out) {
    return state().read(Call::GetMetadata, out, sizeof(*out));
}

int32_t zhal_backlight_get_effect(uint32_t a, uint32_t b, uint8_t *out, uint32_t *size) {
    // *size is the room in out and is left as it was; a null size means no room.
    return state().read(Call::GetBacklightEffect, out, size != nullptr ? *size : 0);
}

int32_t zhal_tvinput_get_info(uint32_t device, uint32_t item, void *value, uint32_t size) {
    return state().read(Call::GetTvinputInfo, value, size);
}

int32_t zhal_display_get_window_id(uint32_t device, uint32_t *window) {
    return state().read(Call::GetWindowId, window, sizeof(*window));
}

int32_t zhal_tvinput_add_callback(zhal_tvinput_callback callback, void *user, uint32_t flags) {
    // Uses up one scripted entry even when the callback is null. A scripted failure is returned as
    // it is and registers nothing; a null callback otherwise gives -1.
    int32_t result = state().read(Call::AddTvinputCallback, nullptr, 0);
    if (result != 0 || callback == nullptr) return result != 0 ? result : -1;
    zhal_sim::startControlSocket();
    std::lock_guard<std::mutex> guard(state().lock);
    addOnce(state().tvinputCallbacks, callback, user);
    return 0;
}

int32_t zhal_display_add_callback(zhal_display_callback callback, void *user) {
    int32_t result = state().read(Call::AddDisplayCallback, nullptr, 0);
    if (result != 0 || callback == nullptr) return result != 0 ? result : -1;
    zhal_sim::startControlSocket();
    // Taken only after the socket is started, and held while the list is searched and extended.
    std::lock_guard<std::mutex> guard(state().lock);
    addOnce(state().displayCallbacks, callback, user);
    return 0;
}

}  // extern "C"
