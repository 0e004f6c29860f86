// TvVideoInfo: video information of a window.
#pragma once

#include <ztv/parcelable.h>

// Lists 21 fields in wire order for the class to expand. The first 18 match TvInputVideoInfo, but
// flag5 follows value14 here where that list has value15, so the two bodies can't be read as each
// other.
#define ZTV_TV_VIDEO_INFO_FIELDS(F)                                                             \
    F(bool, flag1) F(int32_t, value1) F(int32_t, value2) F(int32_t, value3) F(int32_t, value4)  \
    F(int32_t, value5) F(int32_t, value6) F(int32_t, value7) F(bool, flag2) F(bool, flag3)       \
    F(bool, flag4) F(int32_t, value8) F(int32_t, value9) F(int32_t, value10) F(int32_t, value11) \
    F(int32_t, value12) F(int32_t, value13) F(int32_t, value14) F(bool, flag5)                   \
    F(int32_t, value15) F(int32_t, value16)

namespace aidl::com::zep::tv::pq {
class TvVideoInfo {
    ZTV_PARCELABLE(TvVideoInfo, ZTV_TV_VIDEO_INFO_FIELDS)
};
}  // namespace aidl::com::zep::tv::pq
