// VideoColorInfo: one colour triple (a white-balance gain or offset, a gamma or colour-space
// point, a 3D-LUT entry).
#pragma once

#include <ztv/parcelable.h>

#define ZTV_VIDEO_COLOR_INFO_FIELDS(F) F(int32_t, red) F(int32_t, green) F(int32_t, blue)

namespace aidl::com::zep::tv::pq {
class VideoColorInfo {
    ZTV_PARCELABLE(VideoColorInfo, ZTV_VIDEO_COLOR_INFO_FIELDS)
};
}  // namespace aidl::com::zep::tv::pq
