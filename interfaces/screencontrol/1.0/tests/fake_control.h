// Test doubles of the package: an implementation whose answers a test sets, and the parcel a
// peer process receives.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

#include <hwbinder/Parcel.h>
#include <vendor/zep/display/screencontrol/1.0/IZepScreenControl.h>

namespace screencontrol_test {

using namespace ::vendor::zep::display::screencontrol::V1_0;
using ::android::OK;
using ::android::sp;
using ::android::status_t;
using ::android::hardware::hidl_handle;
using ::android::hardware::hidl_memory;
using ::android::hardware::hidl_string;
using ::android::hardware::hidl_vec;
using ::android::hardware::Parcel;
using ::android::hardware::Return;
using ::android::hardware::Status;
using ::android::hardware::Void;

// Answers through the functions a test sets; by default once, with fixed results.
struct FakeControl : public IZepScreenControl {
    std::function<void(const Rect&, const BufferPixel&, SourceType, getScreenCapData_cb)> screen =
            [](const Rect&, const BufferPixel&, SourceType, getScreenCapData_cb cb) {
                cb(Result::OK, hidl_memory());
            };
    std::function<void(const Rect&, const BufferPixel&, getSambaTvCapData_cb)> samba =
            [](const Rect&, const BufferPixel&, getSambaTvCapData_cb cb) {
                cb(0, {}, hidl_handle(), {});
            };
    std::atomic<int> calls{0};

    Return<void> getScreenCapData(const Rect& rect, const BufferPixel& pixel, SourceType source,
                                  getScreenCapData_cb cb) override {
        ++calls;
        screen(rect, pixel, source, cb);
        return Void();
    }
    Return<void> getSambaTvCapData(const Rect& rect, const BufferPixel& pixel,
                                   getSambaTvCapData_cb cb) override {
        ++calls;
        samba(rect, pixel, cb);
        return Void();
    }
};

// The parcel as another process sees it (descriptors duplicated, as the socket does).
inline void receive(const Parcel& sent, Parcel* received) {
    ::android::hardware::ParcelWire wire;
    ASSERT_EQ(sent.flatten(&wire), OK);
    for (int& fd : wire.fds) fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    ASSERT_EQ(received->unflatten(std::move(wire)), OK);
}

}  // namespace screencontrol_test
