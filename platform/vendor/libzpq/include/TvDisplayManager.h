// Display manager of libzpq: windows, aspect ratio, mute, overscan, geometry, output region.
#pragma once

#include "zpq_shapes.h"

// Declares the window-level controls, reached through one shared instance because the constructor
// is private. Most settings are set and read back per window, and mute also per type. Rectangles
// and geometry travel by value, so changing a returned one has no effect until it is passed to the
// matching setter.
class TvDisplayManager {
public:
    static TvDisplayManager* getInstance();

    // Starts the library's display side (and its control surface on this host).
    int init();
    int addCallback(ZPQSDK_CALLBACK_EVENT_TYPE_T type, ZPQSDK_EVENT_CALLBACK callback);

    int getWindowID(int window);
    DisplayWindowRect getWindowRect(int window);
    bool setAspectRatio(int window, int ratio, ZPQSDK_ACT_TYPE act);
    int getAspectRatio(int window);
    bool setMute(int window, int type, int level, bool on);
    // setMute() takes the state and the level together, but they are read back by two calls; pass
    // both the same window and type.
    bool getMute(int window, int type);
    int getMuteLevel(int window, int type);
    bool setOverScanEnable(int window, bool on, ZPQSDK_ACT_TYPE act);
    bool getOverScanEnable(int window);
    bool setOverScanValue(int window, DisplayWindowRect rect);
    bool setAutoAFDEnable(int window, bool on, ZPQSDK_ACT_TYPE act);
    bool getAutoAFDEnable(int window);
    bool setVgaParameter(int window, ZPQSDK_GEOMETRY_SETTING_DATA_ST geometry, ZPQSDK_ACT_TYPE act);
    ZPQSDK_GEOMETRY_SETTING_DATA_ST getVgaParameter(int window);
    bool setOutputRegion(int window, DisplayWindowRect rect);
    DisplayWindowRect getOutputRegion(int window);
    bool setWhiteBalancePattern(int window, bool on, int red, int green, int blue);

private:
    TvDisplayManager() = default;
};
