// TvInputVideoInfo: video information of an input.
#pragma once

#include <ztv/parcelable.h>

// Lists 25 fields once, and the class expands that list into its members, visitors, parcel methods
// and equality. List order is wire order, so a new field belongs at the end, where an older reader
// skips it. Each field takes one four-byte word, so the body is 4 + 25 * 4 = 104 bytes.
#define ZTV_TV_INPUT_VIDEO_INFO_FIELDS(F)                                                       \
    F(bool, flag1) F(int32_t, value1) F(int32_t, value2) F(int32_t, value3) F(int32_t, value4)  \
    F(int32_t, value5) F(int32_t, value6) F(int32_t, value7) F(bool, flag2) F(bool, flag3)       \
    F(bool, flag4) F(int32_t, value8) F(int32_t, value9) F(int32_t, value10) F(int32_t, value11) \
    F(int32_t, value12) F(int32_t, value13) F(int32_t, value14) F(int32_t, value15)              \
    F(bool, flag5) F(bool, flag6) F(int32_t, value16) F(int32_t, value17) F(int32_t, value18)    \
    F(int32_t, value19)

namespace aidl::com::zep::tv::display {
class TvInputVideoInfo {
    ZTV_PARCELABLE(TvInputVideoInfo, ZTV_TV_INPUT_VIDEO_INFO_FIELDS)
};
}  // namespace aidl::com::zep::tv::display
