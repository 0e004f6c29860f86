// Record conversions between the interface's parcelables and the library's records.
#include "library_records.h"

namespace ztv {

// Copies values field by field between the interface's parcelables and the library's records.
// Overloads of libraryRecord serve arguments on the way in and those of clientRecord serve results
// on the way out; toLibrary and toClient pick one by the value's type.
DisplayWindowRect libraryRecord(const WindowRect& r) {
    return DisplayWindowRect{r.value1, r.value2, r.value3, r.value4};
}

WindowRect clientRecord(const DisplayWindowRect& r) {
    WindowRect rect;
    rect.value1 = r.x;
    rect.value2 = r.y;
    rect.value3 = r.width;
    rect.value4 = r.height;
    return rect;
}

// The order differs between the two sides: value1 and value2 are the positions, value3 and value4
// the phases. A phase of 300 is stored as 44, its low 8 bits.
ZPQSDK_GEOMETRY_SETTING_DATA_ST libraryRecord(const VgaParameter& vga) {
    ZPQSDK_GEOMETRY_SETTING_DATA_ST geometry{};
    geometry.hPhase = uint8_t(vga.value3);
    geometry.vPhase = uint8_t(vga.value4);
    geometry.hPosition = uint16_t(vga.value1);
    geometry.vPosition = uint16_t(vga.value2);
    return geometry;
}

VgaParameter clientRecord(const ZPQSDK_GEOMETRY_SETTING_DATA_ST& geometry) {
    VgaParameter vga;
    vga.value1 = geometry.hPosition;
    vga.value2 = geometry.vPosition;
    vga.value3 = geometry.hPhase;
    vga.value4 = geometry.vPhase;
    return vga;
}

ZPQSDK_VIDEO_COLOR_INFO_ST libraryRecord(const VideoColorInfo& c) {
    return ZPQSDK_VIDEO_COLOR_INFO_ST{c.red, c.green, c.blue};
}

VideoColorInfo clientRecord(const ZPQSDK_VIDEO_COLOR_INFO_ST& c) {
    VideoColorInfo color;
    color.red = c.red;
    color.green = c.green;
    color.blue = c.blue;
    return color;
}

// Points outside 0..255 wrap: 256 becomes 0 and -1 becomes 255, so such values do not survive a
// round trip.
ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST libraryRecord(const VideoAdjustment& a) {
    return ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST{
        {uint8_t(a.point1), uint8_t(a.point2), uint8_t(a.point3), uint8_t(a.point4), uint8_t(a.point5)}};
}

VideoAdjustment clientRecord(const ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST& a) {
    VideoAdjustment curve;
    curve.point1 = a.point[0];
    curve.point2 = a.point[1];
    curve.point3 = a.point[2];
    curve.point4 = a.point[3];
    curve.point5 = a.point[4];
    return curve;
}

}  // namespace ztv
