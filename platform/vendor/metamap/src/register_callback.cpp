// The callback registration of a mapping library: kept in the record under the library's name.
#include "stand_in.h"

extern "C" int32_t fpi_mataData_register_callback(int32_t id, void *function) {
    metamap_sim::registerCallback(METAMAP_LIBRARY, id, function);
    return metamap_stand_in::called("fpi_mataData_register_callback", 0, id);
}
