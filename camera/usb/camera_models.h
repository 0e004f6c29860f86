// The USB cameras the service drives, by USB vendor and product id, and whether each model wants
// the link's keep-alive.
#pragma once

#include <cstdint>

namespace android::zstreaming {

struct CameraModel {
    uint16_t vendor;
    uint16_t firstProduct;
    uint16_t lastProduct;
    bool keepAlive;
};

// The first row that holds the ids decides.
inline constexpr CameraModel kCameraModels[] = {
    {0x2BC5, 0x0604, 0x0604, true},
    {0x0416, 0x5041, 0x5041, true},
    {0x0416, 0x5044, 0x5044, true},
    {0x0416, 0x5030, 0x5050, false},
    {0x1D6B, 0x0102, 0x0102, false},
};

// The model of the ids, or null when they are no camera of ours.
inline const CameraModel* findCameraModel(unsigned vendor, unsigned product) {
    for (const CameraModel& model : kCameraModels) {
        if (vendor == model.vendor && product >= model.firstProduct && product <= model.lastProduct) {
            return &model;
        }
    }
    return nullptr;
}

}  // namespace android::zstreaming
