// Stand-in of the HDR-plus libraries ("metamap_hdr_plus.so", "metamap_hdr_plus_ext.so"): the
// dynamic and SDR-enhance mappings and the library's settings and reports. A variant built with
// METAMAP_LEAN lacks the SDR enhance and the gamma offset.
#include <string.h>

#include "stand_in.h"

using metamap_stand_in::called;

// The target backlight follows the UI backlight of the mapping input (byte 4).
static int32_t mapPlus(const char *name, const void *metadata, const void *input, float *table, uint8_t *result) {
    // The input record: picture mode, UI backlight, signal type, then the bin count at byte 12.
    const uint16_t *md = static_cast<const uint16_t *>(metadata);
    const uint8_t *in = static_cast<const uint8_t *>(input);
    int32_t bins = in != nullptr ? in[12] | in[13] << 8 : -1;
    int32_t answer = called(name, 1, md != nullptr ? md[8] : -1, md != nullptr ? md[9] : -1,
                            in != nullptr ? int32_t(in[8]) : -1, bins);
    if (answer == 0) return 0;
    int32_t lift = metadata != nullptr ? static_cast<const uint8_t *>(metadata)[0] & 3 : 0;
    if (table != nullptr) metamap_stand_in::fillLut(table, lift);
    if (result != nullptr) {
        result[0] = uint8_t(metamap_sim::result("target_backlight",
                                                in != nullptr ? in[4] : 0));
        result[1] = 0;
        result[2] = 0;
    }
    return answer;
}

extern "C" int32_t metamap_hdr_plus(const void *metadata, const void *input, float *table, uint8_t *result) {
    return mapPlus("metamap_hdr_plus", metadata, input, table, result);
}

#ifndef METAMAP_LEAN
extern "C" int32_t fpi_metaData_mapping_sdr_enhance(const void *metadata, const void *input, float *table,
                                                    uint8_t *result) {
    return mapPlus("fpi_metaData_mapping_sdr_enhance", metadata, input, table, result);
}

// Gamma out = gamma in lifted by the dark-enhance level.
extern "C" int32_t fpi_engine_gamma_offset(const uint16_t *in, const void *vac, uint16_t *out, int16_t angle,
                                           int8_t level) {
    int32_t answer = called("fpi_engine_gamma_offset", 0, in, vac, angle, level);
    if (answer == 0 && in != nullptr && out != nullptr) {
        for (int i = 0; i < 3 * 256; ++i) out[i] = uint16_t(in[i] + level);
    }
    return answer;
}
#endif

extern "C" int32_t fpi_mataDate_set_panel_info(const uint16_t *panel, const uint16_t *white) {
    return called("fpi_mataDate_set_panel_info", 1, panel != nullptr ? panel[8] : -1, white != nullptr ? white[0] : -1);
}

extern "C" int32_t fpi_mataData_mapping_set_hardward_info(int32_t item, int32_t value) {
    return called("fpi_mataData_mapping_set_hardward_info", 1, item, value);
}

extern "C" int32_t fpi_metadata_mapping_get_demo_data(uint8_t *buffer) {
    int32_t answer = called("fpi_metadata_mapping_get_demo_data", 1);
    std::vector<uint8_t> demo = metamap_sim::demoData();
    if (answer == 1 && buffer != nullptr) {
        for (size_t i = 0; i < 4; ++i) buffer[i] = i < demo.size() ? demo[i] : 0;
    }
    return answer;
}

extern "C" int32_t fpi_metaData_mapping_get_hdr_control_info(int32_t index, uint32_t *value) {
    uint32_t info = metamap_sim::controlInfo(index);
    if (value != nullptr) *value = info;
    called("fpi_metaData_mapping_get_hdr_control_info", 0, index);
    return int32_t(info);
}

extern "C" const char *fpi_metaData_mapping_get_version_info(void) {
    called("fpi_metaData_mapping_get_version_info", 0);
    return metamap_sim::version();
}

// The request as the library reads it: type, the caller's data buffer (a native pointer) and the
// size written back.
struct yq5730_request {
    uint8_t type;
    uint8_t reserved[3];
    uint64_t *data;
    uint32_t size;
};

// Fills the 528 values for the request's type (type * 1000 + index) through its data pointer.
extern "C" int32_t fpi_metadata_panel_get_yq5730_data(int32_t mode, const void *block, void *request) {
    auto *req = static_cast<yq5730_request *>(request);
    int32_t answer = called("fpi_metadata_panel_get_yq5730_data", 1, mode, block, request,
                            req != nullptr ? int32_t(req->type) : -1);
    if (answer == 0 || req == nullptr || req->data == nullptr) return answer;
    constexpr uint32_t kValues = 528;
    for (uint32_t i = 0; i < kValues; ++i) req->data[i] = uint64_t(req->type) * 1000 + i;
    req->size = kValues * sizeof(uint64_t);
    return answer;
}

extern "C" int32_t fpi_mataData_set_dynamic_contrast(int32_t mode, int32_t level) {
    return called("fpi_mataData_set_dynamic_contrast", 0, mode, level);
}

extern "C" int32_t fpi_metaData_mapping_get_static_support_info(void) {
    called("fpi_metaData_mapping_get_static_support_info", 0);
    return metamap_sim::staticSupport();
}

extern "C" int32_t fpi_mataData_set_hdr_config_plus(const int32_t *values, int32_t count) {
    return called("fpi_mataData_set_hdr_config_plus", 0, count, values != nullptr && count > 9 ? values[9] : -1);
}

extern "C" int32_t fpi_mataDate_set_panel_ext_info(const int32_t *values, int32_t count) {
    return called("fpi_mataDate_set_panel_ext_info", 0, count, values != nullptr && count > 0 ? values[0] : -1);
}
