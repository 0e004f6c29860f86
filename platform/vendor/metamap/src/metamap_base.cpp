// Stand-in of "libmetamap.so": the static HDR10/HLG mapping and the straight line.
#include "stand_in.h"

using metamap_stand_in::called;

// The mapped table, handed out by address as the library does.
static float gTable[256];

extern "C" int32_t fpi_mataData_mapping(int32_t mode_class, const uint16_t *panel, const void *metadata,
                                        float **table, int32_t *ui_backlight, int32_t signal) {
    int32_t backlight = ui_backlight != nullptr ? *ui_backlight : -1;
    const uint16_t *md = static_cast<const uint16_t *>(metadata);
    int32_t answer = called("fpi_mataData_mapping", 1, mode_class, panel != nullptr ? panel[8] : -1,
                            md != nullptr ? md[8] : -1, md != nullptr ? md[9] : -1, backlight, signal);
    if (answer == 0) return 0;
    // A scripted "mapping_null_table" 1 answers success without a table.
    if (metamap_sim::result("mapping_null_table", 0) != 0) {
        if (table != nullptr) *table = nullptr;
        return answer;
    }
    int32_t lift = metadata != nullptr ? static_cast<const uint8_t *>(metadata)[0] & 3 : 0;
    metamap_stand_in::fillLut(gTable, lift);
    if (table != nullptr) *table = gTable;
    if (ui_backlight != nullptr) *ui_backlight = metamap_sim::result("mapping_ui_backlight", backlight);
    return answer;
}

extern "C" int32_t fpi_metaData_mapping_get_straight_line(int32_t signal, float *table) {
    int32_t answer = called("fpi_metaData_mapping_get_straight_line", 1, signal);
    if (answer != 0 && answer != 2 && table != nullptr) {
        for (int i = 0; i < 256; ++i) table[i] = float(4 * i);
    }
    return answer;
}
