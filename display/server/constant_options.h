// The options of the picture-quality manager that the backlight- and mute-constant clients hold
// on: group 2, id 0 (backlight) and id 1 (mute), texts "1" and "0".
#pragma once

namespace ztv {

constexpr int kConstantOptionGroup = 2;
constexpr int kBacklightConstantOption = 0;
constexpr int kMuteConstantOption = 1;

}  // namespace ztv
