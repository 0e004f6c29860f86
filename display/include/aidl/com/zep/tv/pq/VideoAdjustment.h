// VideoAdjustment: the five points of a five-point curve.
#pragma once

#include <ztv/parcelable.h>

#define ZTV_VIDEO_ADJUSTMENT_FIELDS(F) \
    F(int32_t, point1) F(int32_t, point2) F(int32_t, point3) F(int32_t, point4) F(int32_t, point5)

namespace aidl::com::zep::tv::pq {
class VideoAdjustment {
    ZTV_PARCELABLE(VideoAdjustment, ZTV_VIDEO_ADJUSTMENT_FIELDS)
};
}  // namespace aidl::com::zep::tv::pq
