// Names of the value kinds in the operation rows of the display service and its callbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace aidl::com::zep::tv::display {
class ITvDisplayCB;
class TvInputVideoInfo;
class VgaParameter;
class WindowRect;
}  // namespace aidl::com::zep::tv::display

namespace aidl::com::zep::tv::pq {
class ITvPqCallback;
class TvPqCallbackParameter;
class TvVideoInfo;
class VideoAdjustment;
class VideoColorInfo;
}  // namespace aidl::com::zep::tv::pq

namespace ztv::kinds {
using Int = int32_t;
using Bool = bool;
using Float = float;
using Str = std::string;
using ::aidl::com::zep::tv::display::TvInputVideoInfo;
using ::aidl::com::zep::tv::display::VgaParameter;
using ::aidl::com::zep::tv::display::WindowRect;
using ::aidl::com::zep::tv::pq::TvPqCallbackParameter;
using ::aidl::com::zep::tv::pq::TvVideoInfo;
using ::aidl::com::zep::tv::pq::VideoAdjustment;
using ::aidl::com::zep::tv::pq::VideoColorInfo;
using VciList = std::vector<VideoColorInfo>;
using IntList = std::vector<int32_t>;
using StrList = std::vector<std::string>;
using DisplayCb = std::shared_ptr<::aidl::com::zep::tv::display::ITvDisplayCB>;
using PqCb = std::shared_ptr<::aidl::com::zep::tv::pq::ITvPqCallback>;
}  // namespace ztv::kinds

namespace ztv {
using namespace ::ztv::kinds;
}  // namespace ztv
