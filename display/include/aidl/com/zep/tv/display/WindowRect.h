// WindowRect: a window rectangle, four values in the library's rectangle order.
#pragma once

#include <ztv/parcelable.h>

#define ZTV_WINDOW_RECT_FIELDS(F) F(int32_t, value1) F(int32_t, value2) F(int32_t, value3) F(int32_t, value4)

namespace aidl::com::zep::tv::display {
class WindowRect {
    ZTV_PARCELABLE(WindowRect, ZTV_WINDOW_RECT_FIELDS)
};
}  // namespace aidl::com::zep::tv::display
