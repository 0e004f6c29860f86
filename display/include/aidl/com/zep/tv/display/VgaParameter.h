// VgaParameter: the four VGA geometry values (positions first, then phases).
#pragma once

#include <ztv/parcelable.h>

#define ZTV_VGA_PARAMETER_FIELDS(F) F(int32_t, value1) F(int32_t, value2) F(int32_t, value3) F(int32_t, value4)

namespace aidl::com::zep::tv::display {
class VgaParameter {
    ZTV_PARCELABLE(VgaParameter, ZTV_VGA_PARAMETER_FIELDS)
};
}  // namespace aidl::com::zep::tv::display
