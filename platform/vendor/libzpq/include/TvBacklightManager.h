// Backlight manager of libzpq: backlight, DBC level, mix dimming and the light sensor.
#pragma once

#include "zpq_shapes.h"

#define ZPQ_BACKLIGHT_APPLY(X) \
    X(Backlight)               \
    X(DBCLevel)                \
    X(MixDimming)

class TvBacklightManager {
public:
    static TvBacklightManager* GetInstance();

    ZPQ_BACKLIGHT_APPLY(ZPQ_DECLARE_APPLY)

    bool setLightSensorOnoff(int on, ZPQSDK_ACT_TYPE act);
    int getLightSensorOnoff();

private:
    TvBacklightManager() = default;
};
