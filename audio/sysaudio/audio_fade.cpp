// The process's master-volume fade record, zero until the fade is initialised.
#include "audio_fade.h"

aed_master_volume_fade_s gAedMasterVolumeFade;
