// The camera motor interface's descriptor; proxy and stub expand from its call table.
#include <zep/zstreaming/IZCameraMotor.h>

namespace zep::zstreaming {

IMPLEMENT_META_INTERFACE(ZCameraMotor, "zep.zstreaming.IZCameraMotor")

}  // namespace zep::zstreaming
