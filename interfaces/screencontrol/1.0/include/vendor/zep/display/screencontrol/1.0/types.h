// The package types of vendor.zep.display.screencontrol@1.0, laid out as they cross the wire:
// Rect and BufferPixel are flat structs sent as one buffer each, SourceType travels as int32
// and Result as uint32.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vendor {
namespace zep {
namespace display {
namespace screencontrol {
namespace V1_0 {

// All four -1: the whole screen.
struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(Rect) == 16, "Rect crosses as 16 bytes");
static_assert(offsetof(Rect, left) == 0 && offsetof(Rect, top) == 4 &&
                      offsetof(Rect, right) == 8 && offsetof(Rect, bottom) == 12,
              "Rect fields in definition order");

struct BufferPixel {
    int32_t width;
    int32_t height;
};
static_assert(sizeof(BufferPixel) == 8, "BufferPixel crosses as 8 bytes");
static_assert(offsetof(BufferPixel, width) == 0 && offsetof(BufferPixel, height) == 4,
              "BufferPixel fields in definition order");

enum class SourceType : int32_t {
    VIDEO = 0,
    OSD = 1,
    VIDEO_AND_OSD = 2,
};
static_assert(sizeof(SourceType) == 4, "SourceType has 32-bit storage");

enum class Result : uint32_t {
    OK = 0,
    INVALID_SIZE = 1,
    INVALID_RECT = 2,
    INVALID_SOURCE = 3,
    NO_MEMORY = 4,
};
static_assert(sizeof(Result) == 4, "Result has 32-bit storage");

}  // namespace V1_0
}  // namespace screencontrol
}  // namespace display
}  // namespace zep
}  // namespace vendor
