// PqUtils: its forwarding rows to CPQControl, and the operations with a rule of their own.
#define LOG_TAG "TVhalPQ"

#include "PqUtils.h"

#include <log/log.h>

#include "agent_log.h"

// Static calls are turned into calls on the one CPQControl instance, and its answer goes back
// unchanged for every row of the forwarding table. The methods written out below differ from a
// plain row: they check a range, remap a value, make several calls in order or answer by
// themselves. Init goes straight to tvhalAgent instead of through CPQControl. No state is kept
// here between calls, so a result depends on the arguments and on what CPQControl or the agent
// answers.
#define PQ_UTILS_DEFINE(name, nargs, types, cpqName, arguments)          \
    int PqUtils::name(TVHAL_AGENT_PARAMS(nargs, types)) {                \
        return CPQControl::getInstance()->cpqName arguments;             \
    }
// A row may fix an argument or cast one. SetColorBypass(v), for example, becomes
// FactorySetPQEnable(1, v), and SetDnlpMode(v) becomes the two-argument SetDnlpMode(v, 1). Adding
// an operation that only forwards needs a new row in PqUtils.h and nothing here.
PQ_UTILS_FORWARDS(PQ_UTILS_DEFINE)
#undef PQ_UTILS_DEFINE

int PqUtils::Init(char* path) {
    TVHAL_LOGD("%s:%d ", __func__, __LINE__);
    tvhalAgent* agent = tvhalAgent::getInstance();
    // The connection is tested here because this path skips CPQControl, whose guarded rows name -1
    // as their value when not connected. The path is not looked at before the test.
    if (!agent->isConnected()) {
        TVHAL_LOGE("%s:%d ", __func__, __LINE__);
        return -1;
    }
    return agent->cPQControlInit(path);
}

int PqUtils::SetMpegNR(int mode) {
    // This answer decides whether deblocking is touched at all. The row gives -1 when not
    // connected, so the method then stops here as well.
    if (CPQControl::getInstance()->SetDemoSquitoMode(static_cast<di_demosquito_mode_e>(mode), 1) != 0) {
        ALOGE("%s failed\n", "SetMpegNR");
        return -1;
    }
    ALOGD("%s success\n", "SetMpegNR");
    // There is no result to test: SetDeblockMode discards the server's answer and returns 0 once
    // called, so the outcome of the whole method rests on the first step.
    CPQControl::getInstance()->SetDeblockMode(static_cast<di_deblock_mode_e>(mode), 1);
    ALOGD("%s success\n", "SetMpegNR");
    return 0;
}

int PqUtils::SetDynamicContrastMode(int mode) {
    // Mode 3 is sent as 1 and mode 0 as 0. A negative mode is not clamped: -2 goes out as -2.
    return CPQControl::getInstance()->FactorySetPQEnable(6, mode >= 1 ? 1 : mode);
}

int PqUtils::SetLocalContrastMode(int mode) {
    // The cast lets one comparison reject both ends: -1 becomes 4294967295, which is above 4, just
    // as 5 is.
    if (static_cast<unsigned>(mode) > 4) return -1;
    return CPQControl::getInstance()->SetLocalContrastMode(static_cast<local_contrast_mode_e>(mode), 1);
}

// The argument is not used: any value sends the same three tables. Each has 257 entries, which
// must stay equal to the fixed length in the Cpq_SetGammaTbl rows.
int PqUtils::SetAutoGamma(int) {
    // Three separate pushes; a failed one does not stop the next.
    CPQControl::getInstance()->Cpq_SetGammaTbl_R(Gamma_Red1);
    CPQControl::getInstance()->Cpq_SetGammaTbl_G(Gamma_Green1);
    CPQControl::getInstance()->Cpq_SetGammaTbl_B(Gamma_Blue1);
    return 0;
}

int PqUtils::SetWhiteBalanceGammaPosition(int) {
    CPQControl::getInstance();
    return 0;
}

int PqUtils::SetNetworkPQTable(int) {
    CPQControl::getInstance();
    return 0;
}

// Do not confuse this with the one-argument overload, which is a table row and does reach
// SetBaseColorMode. This one ignores both arguments and sends nothing.
int PqUtils::SetColorCurveIndex(int, source_input_param_s) {
    CPQControl::getInstance();
    return 0;
}

// This method and the next two answer 0 without fetching CPQControl, so their result says nothing
// about the server or the connection.
int PqUtils::SetHDROnOff(int) {
    return 0;
}

int PqUtils::SetInputColorRange(int) {
    return 0;
}

int PqUtils::GetHdrType() {
    return 0;
}
