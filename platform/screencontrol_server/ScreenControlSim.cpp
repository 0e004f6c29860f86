// The simulated capture server's answers.
#define LOG_TAG "screencontrol_server"

#include "ScreenControlSim.h"

#include <cinttypes>
#include <vector>

#include <hidl/HidlSupport.h>
#include <log/log.h>

#include "pattern.h"

namespace screencontrol_sim {

using ::android::hardware::hidl_handle;
using ::android::hardware::hidl_memory;
using ::android::hardware::hidl_vec;
using ::android::hardware::MappedMemory;
using ::android::hardware::Return;
using ::android::hardware::Void;

namespace {

// A SourceType travels as a plain integer, so a client can send a value that no enumerator has.
// Such a value matches no case and reaches the final false.
bool knownSource(SourceType source) {
    switch (source) {
        case SourceType::VIDEO:
        case SourceType::OSD:
        case SourceType::VIDEO_AND_OSD:
            return true;
    }
    return false;
}

// The pattern in a new memfd; an empty memory when it cannot be made.
hidl_memory drawPicture(uint32_t width, uint32_t height, uint32_t source) {
    hidl_memory memory = ::android::hardware::allocateSharedMemory(size_t(width) * height, "screencap");
    MappedMemory mapped(memory);
    // Callers recognise a failure here by the null handle of the returned memory and answer
    // NO_MEMORY.
    if (mapped.data() == nullptr) {
        ALOGE("cannot map a picture of %ux%u", width, height);
        return hidl_memory();
    }
    drawPattern(static_cast<uint8_t*>(mapped.data()), width, height, source);
    return memory;
}

}  // namespace

// The size is judged before the rect, so a request wrong in both gets INVALID_SIZE. A pass also
// guarantees a positive width and height, which callers rely on when they convert them to
// uint32_t, and a picture of at most 3840 * 2160 = 8294400 bytes.
Result checkRequest(const Rect& rect, const BufferPixel& pixel) {
    if (pixel.width < 1 || pixel.width > kMaxWidth || pixel.height < 1 || pixel.height > kMaxHeight) {
        return Result::INVALID_SIZE;
    }
    // With fewer than four -1 values, each -1 is an ordinary coordinate: {-1, -1, -1, 0} has right
    // equal to left and is refused.
    const bool wholeScreen = rect.left == -1 && rect.top == -1 && rect.right == -1 && rect.bottom == -1;
    if (!wholeScreen && (rect.right <= rect.left || rect.bottom <= rect.top)) {
        return Result::INVALID_RECT;
    }
    return Result::OK;
}

Return<void> ScreenControlSim::getScreenCapData(const Rect& rect, const BufferPixel& pixel,
                                                SourceType source, getScreenCapData_cb _hidl_cb) {
    Result result = checkRequest(rect, pixel);
    if (result == Result::OK && !knownSource(source)) result = Result::INVALID_SOURCE;
    if (result != Result::OK) {
        ALOGW("getScreenCapData %dx%d source %d refused: %u", pixel.width, pixel.height,
              static_cast<int32_t>(source), static_cast<uint32_t>(result));
        _hidl_cb(result, hidl_memory());
        return Void();
    }
    hidl_memory picture = drawPicture(pixel.width, pixel.height, static_cast<uint32_t>(source));
    _hidl_cb(picture.handle() != nullptr ? Result::OK : Result::NO_MEMORY, picture);
    return Void();
}

Return<void> ScreenControlSim::getSambaTvCapData(const Rect& rect, const BufferPixel& pixel,
                                                 getSambaTvCapData_cb _hidl_cb) {
    // This test comes before checkRequest, which would answer INVALID_SIZE for a zero. Neither the
    // rect nor the other dimension matters here, so {0, 5} gets status 0 even with a bad rect.
    if (pixel.width == 0 || pixel.height == 0) {
        _hidl_cb(0, {}, hidl_handle(), {});
        return Void();
    }
    Result result = checkRequest(rect, pixel);
    hidl_memory picture;
    if (result == Result::OK) {
        picture = drawPicture(pixel.width, pixel.height, 0);
        if (picture.handle() == nullptr) result = Result::NO_MEMORY;
    }
    if (result != Result::OK) {
        _hidl_cb(static_cast<int32_t>(result), {}, hidl_handle(), {});
        return Void();
    }
    const uint32_t width = pixel.width;
    const uint32_t height = pixel.height;
    // A row sums to at most 3840 * 255 = 979200, which fits in uint32_t. At width 3, row 1 holds
    // 2, 3, 4 and gives 9.
    std::vector<uint32_t> rowSums(height, 0);
    MappedMemory mapped(picture);
    const auto* bytes = static_cast<const uint8_t*>(mapped.data());
    for (uint32_t y = 0; bytes != nullptr && y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) rowSums[y] += bytes[size_t(y) * width + x];
    }
    // The handle borrows the picture's descriptor; the picture outlives the reply.
    _hidl_cb(0, {width, height, 1}, hidl_handle(picture.handle()), rowSums);
    return Void();
}

}  // namespace screencontrol_sim
