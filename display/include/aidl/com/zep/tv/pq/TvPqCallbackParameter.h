// TvPqCallbackParameter: the values of a picture-quality or DDC event.
#pragma once

#include <ztv/parcelable.h>

#define ZTV_TV_PQ_CALLBACK_PARAMETER_FIELDS(F) F(int32_t, param1) F(int32_t, param2) F(int32_t, param3)

namespace aidl::com::zep::tv::pq {
class TvPqCallbackParameter {
    ZTV_PARCELABLE(TvPqCallbackParameter, ZTV_TV_PQ_CALLBACK_PARAMETER_FIELDS)
};
}  // namespace aidl::com::zep::tv::pq
