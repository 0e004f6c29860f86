// Parts of the stand-in's reset that have no call of their own on the control surface.
#pragma once

#include <cstddef>

namespace zutils_sim::internal {

// The project id comes from the property again, as at load.
void resetProjectId();
// No mutex obtain fails.
void resetFailedObtains();
// Serves <runtime>/zutils/<pid>.sock for pqalg_inject; the first registration starts it.
void startPqControlSocket();
// Keeps at least the newest `writes` property sets and at most twice as many (0: all).
void limitPqRecord(size_t writes);
constexpr size_t kServedRecordLimit = 20000;

}  // namespace zutils_sim::internal
