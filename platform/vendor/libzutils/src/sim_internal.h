// Parts of the stand-in's reset that have no call of their own on the control surface.
#pragma once

namespace zutils_sim::internal {

// The project id comes from the property again, as at load.
void resetProjectId();
// No mutex obtain fails.
void resetFailedObtains();

}  // namespace zutils_sim::internal
