// CPQControl: the process's picture-quality control object. It keeps no picture state: each
// operation that does something hands the call to tvhalAgent under one of three patterns
// (guarded, quiet, direct; CPQControl.cpp), and the rest of its surface answers by itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "CPQControl.fixed.h"
#include "CPQControl.forwards.h"
#include "agent_forward.h"
#include "agent_types.h"
#include "display_types.h"
#include "manager_common.h"
#include "pq_types.h"

namespace tvhal_agent {
class TestPeer;
}  // namespace tvhal_agent

class CPQControl {
public:
    static CPQControl* getInstance();
    static void exitInstance();

    CPQControl() = default;
    virtual ~CPQControl() = default;
    virtual void onVframeSizeChange() {}
    virtual void onHDRStatusChange() {}

#define CPQ_DECLARE(pattern, value, type, name, nargs, types, agentName, arguments) \
    type name(TVHAL_AGENT_PARAMS(nargs, types));
    CPQ_FORWARDS(CPQ_DECLARE)
#undef CPQ_DECLARE
#define CPQ_DECLARE_FIXED(type, name, value, types) type name types;
    CPQ_FIXED_ANSWERS(CPQ_DECLARE_FIXED)
#undef CPQ_DECLARE_FIXED

    // The server's answer is discarded: 0 once called, also when not connected.
    int SetDeblockMode(di_deblock_mode_e mode, int value);
    void setSdrtoHDRMode(const char* mode);
    // The table's 256 values.
    int Cpq_GetGamma(vpp_gamma_curve_e curve, const char* name, tcon_gamma_table_s* table);
    void Cpq_SetDisplayCrop(int hoffset0, int hoffset1, int voffset0, int voffset1, ve_pq_timing_type_e timing);
    // -1 for a null record; 0 once called, whatever the server answered.
    int Cpq_GetColorMtxData(video_color_matrix* matrix);
    int GetHDRMetadata(hdr_metadata_info_s* info);
    // All fields 0 when not connected.
    source_input_param_s GetCurrentSourceInputInfo();
    vpp_pq_para_s Cpq_GetCurPQParams();
    // 1, also when not connected.
    int GetMemcVersion(unsigned char* buffer, int size);

    // One line logged, then their answer.
    int Cpq_SetNonLinearFactor(int value);
    int Cpq_SetVideoBrightness(int value);
    int Cpq_SetVideoScreenMode(int value);
    int Cpq_SetDIModuleParam(source_input_param_s source);
    int SaveDolbyDarkDetail(int value);
    noline_params_s FactoryGetNolineParams(source_input_param_s source, int value);

private:
    friend class ::tvhal_agent::TestPeer;

    static std::atomic<CPQControl*> s_pInstance;
    static std::mutex s_mutex;
};
