// The simulated screen-capture server's IZepScreenControl: it captures nothing, it draws the
// test pattern of pattern.h at the asked size into a memfd.
#pragma once

#include <vendor/zep/display/screencontrol/1.0/IZepScreenControl.h>

namespace screencontrol_sim {

using namespace ::vendor::zep::display::screencontrol::V1_0;

// Result::OK, or why a request is refused: a size outside 1..3840 x 1..2160, or a rect that is
// not the whole screen (all four -1) and has right <= left or bottom <= top.
Result checkRequest(const Rect& rect, const BufferPixel& pixel);

class ScreenControlSim : public IZepScreenControl {
public:
    // The picture of `source` as width x height bytes; a failed Result and an empty memory for
    // a refused request or an unknown source.
    ::android::hardware::Return<void> getScreenCapData(const Rect& rect, const BufferPixel& pixel,
                                                       SourceType source,
                                                       getScreenCapData_cb _hidl_cb) override;
    // Status 0, {width, height, 1}, a handle with the memfd of source 0's picture and each
    // row's byte sum. Width or height 0 gives 0, two empty vectors and a null handle; a refused
    // request its Result as status, empty vectors and a null handle.
    ::android::hardware::Return<void> getSambaTvCapData(const Rect& rect, const BufferPixel& pixel,
                                                        getSambaTvCapData_cb _hidl_cb) override;
};

}  // namespace screencontrol_sim
