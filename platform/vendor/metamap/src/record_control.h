// The control socket of the mapping stand-ins' record.
#pragma once

namespace metamap_sim {

// Serves <runtime>/metamap/<pid>.sock from the first call on; later calls do nothing.
void startControlSocket();

}  // namespace metamap_sim
