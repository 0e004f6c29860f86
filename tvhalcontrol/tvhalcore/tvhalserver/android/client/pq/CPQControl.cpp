// CPQControl: the three calling patterns written once, the rows that use them, the operations
// with a rule of their own, and the answers.
//   guarded  entry line at debug level; not connected: the same line at error level and -1
//   quiet    entry line; not connected: the row's value
//   direct   the agent at once, which answers by itself without a server
#define LOG_TAG "TVhalPQ"

#include "CPQControl.h"

#include <cstring>

#include <log/log.h>

#include "agent_log.h"

namespace {

// The NoEntry forms leave out only the debug line: GuardedNoEntry still writes the error line when
// there is no connection, while QuietNoEntry writes nothing at all.
enum class Pattern { Guarded, GuardedNoEntry, Quiet, QuietNoEntry, Direct };

// "[file@function:line]: function:line "
#define CPQ_LOG_ENTRY(priority, site)                                                                  \
    __android_log_print(priority, LOG_TAG, "[%s@%s:%d]: %s:%d ", ::tvhal_agent::baseName(site.file),   \
                        site.function, site.line, site.function, site.line)

// Runs `call` at most once, with the agent as its argument, and casts the answer to T. The site is
// made by the caller, because __func__ and __LINE__ taken here would name pqCall instead of the
// operation. `value` is what the operation answers without a connection.
template <Pattern P, class T, class Call>
T pqCall(T value, const tvhal_agent::Site& site, Call call) {
    // Direct uses neither `value` nor the site: the agent's own answer is returned, connected or
    // not.
    if constexpr (P == Pattern::Direct) {
        return static_cast<T>(call(tvhalAgent::getInstance()));
    } else {
        constexpr bool entry = P == Pattern::Guarded || P == Pattern::Quiet;
        constexpr bool guarded = P == Pattern::Guarded || P == Pattern::GuardedNoEntry;
        if (entry) CPQ_LOG_ENTRY(ANDROID_LOG_DEBUG, site);
        tvhalAgent* agent = tvhalAgent::getInstance();
        if (!agent->isConnected()) {
            // A Guarded operation without a connection therefore logs the same text twice, first
            // at debug and then at error level; a Quiet one logs it once.
            if (guarded) CPQ_LOG_ENTRY(ANDROID_LOG_ERROR, site);
            return value;
        }
        return static_cast<T>(call(agent));
    }
}

// A value of the library's as whatever the agent's parameter is.
template <class A>
struct As {
    // A copy of the argument, so the wrapper does not refer back to it. For a pointer only the
    // pointer is copied, and what it points to must stay valid until the agent call returns.
    A value;
    template <class T>
    operator T() const {
        // T is deduced from the agent's parameter, so one wrapper serves every parameter type. A
        // null text becomes an empty string here, before hidl_string is given the pointer.
        if constexpr (std::is_same_v<T, ::android::hardware::hidl_string> && std::is_pointer_v<A>) {
            return ::android::hardware::hidl_string(value != nullptr ? value : "");
        } else {
            // The explicit cast lets a library enum become a package enum of the same number,
            // which an implicit conversion would refuse.
            return static_cast<T>(value);
        }
    }
};
// Deduces A, so that the W(x) in a forwarding row need not name the argument's type.
template <class A>
As<A> as(const A& value) {
    return As<A>{value};
}

}  // namespace

TVHAL_MANAGER_SINGLETON(CPQControl)

#define W(x) as(x)
#define SRC(x) (x).source_input, (x).sig_fmt, (x).trans_fmt
#define PQP(x) (x).values[0], (x).values[1], (x).values[2], (x).values[3], (x).values[4], (x).values[5], (x).values[6]
#define CPQ_DEFINE(pattern, value, type, name, nargs, types, agentName, arguments)                \
    type CPQControl::name(TVHAL_AGENT_PARAMS(nargs, types)) {                                     \
        return pqCall<Pattern::pattern, type>(value, TVHAL_AGENT_SITE,                            \
                                              [&](tvhalAgent* agent) { return agent->agentName arguments; }); \
    }
CPQ_FORWARDS(CPQ_DEFINE)
#undef CPQ_DEFINE
#undef PQP
#undef SRC
#undef W

#define CPQ_DEFINE_FIXED(type, name, value, types) \
    type CPQControl::name types { return value; }
CPQ_FIXED_ANSWERS(CPQ_DEFINE_FIXED)
#undef CPQ_DEFINE_FIXED

int CPQControl::SetDeblockMode(di_deblock_mode_e mode, int value) {
    // The agent's answer is dropped: the caller gets 0 whether the mode was set, refused or never
    // sent for lack of a connection.
    pqCall<Pattern::Quiet, int>(0, TVHAL_AGENT_SITE, [&](tvhalAgent* agent) {
        return agent->setDeblockMode(static_cast<di_deblock_mode_e_hidl>(mode), value);
    });
    return 0;
}

void CPQControl::setSdrtoHDRMode(const char* mode) {
    // T is int although the operation is void, because pqCall has to cast and return something;
    // the result is discarded.
    pqCall<Pattern::Quiet, int>(0, TVHAL_AGENT_SITE, [&](tvhalAgent* agent) { return agent->setSdrtoHDRMode(mode); });
}

// A null table is passed on as a null data pointer, since table->data must not be formed from
// null. The connection is not tested here; the agent's answer is returned as it is.
int CPQControl::Cpq_GetGamma(vpp_gamma_curve_e curve, const char* name, tcon_gamma_table_s* table) {
    return tvhalAgent::getInstance()->Cpq_GetGamma(curve, name, table != nullptr ? table->data : nullptr);
}

void CPQControl::Cpq_SetDisplayCrop(int hoffset0, int hoffset1, int voffset0, int voffset1,
                                    ve_pq_timing_type_e timing) {
    ALOGD("%s, Hoffset0:%d, Hoffset1:%d, Voffset0:%d, Voffset1:%d, timing:%d.\n", __func__, hoffset0,
          hoffset1, voffset0, voffset1, timing);
    // Made without a connection test, like the Direct rows; the log line above appears in either
    // case.
    tvhalAgent::getInstance()->cpq_SetDisplayCrop(hoffset0, hoffset1, voffset0, voffset1,
                                                  static_cast<ve_pq_timing_type_t_hidl>(timing));
}

int CPQControl::Cpq_GetColorMtxData(video_color_matrix* matrix) {
    // Taken once, so that the null branch and pqCall log the same line number.
    const tvhal_agent::Site site = TVHAL_AGENT_SITE;
    if (matrix == nullptr) {
        CPQ_LOG_ENTRY(ANDROID_LOG_DEBUG, site);
        return -1;
    }
    // The 0 below says only that matrix was not null. Without a connection the agent is not called
    // and the caller's matrix keeps its old contents.
    pqCall<Pattern::Quiet, int>(0, site, [&](tvhalAgent* agent) { return agent->cpq_GetColorMtxData(matrix); });
    return 0;
}

int CPQControl::GetHDRMetadata(hdr_metadata_info_s* info) {
    const tvhal_agent::Site site = TVHAL_AGENT_SITE;
    if (info == nullptr) {
        CPQ_LOG_ENTRY(ANDROID_LOG_DEBUG, site);
        return -1;
    }
    // Zeroed first, so that fields the agent does not fill reach the caller as 0 and not as stack
    // contents.
    hdr_metadata_info_t_hidl metadata{};
    tvhalAgent* agent = tvhalAgent::getInstance();
    if (!agent->isConnected()) {
        TVHAL_LOGE("tvhal is not connected");
        return -1;
    }
    // The agent's answer is not looked at: once connected, the operation copies the record and
    // gives 0.
    agent->getHDRMetadata(&metadata);
    // The size is that of the destination, so the package array must be at least as long as the
    // library's.
    memcpy(info->metadata, metadata.metadata, sizeof info->metadata);
    info->flags = metadata.flags;
    return 0;
}

source_input_param_s CPQControl::GetCurrentSourceInputInfo() {
    source_input_param_s source{};
    // Without a connection the answer is a value-initialised record, and its three fields are
    // copied out in the same way as a real answer.
    const auto answer = pqCall<Pattern::Quiet, source_input_param_s_hidl>(
            source_input_param_s_hidl{}, TVHAL_AGENT_SITE,
            [](tvhalAgent* agent) { return agent->getCurrentSourceInputInfo(); });
    source.source_input = answer.source_input;
    source.sig_fmt = answer.sig_fmt;
    source.trans_fmt = answer.trans_fmt;
    return source;
}

vpp_pq_para_s CPQControl::Cpq_GetCurPQParams() {
    vpp_pq_para_s params{};
    const auto answer = pqCall<Pattern::Quiet, vpp_pq_para_t_hidl>(
            vpp_pq_para_t_hidl{}, TVHAL_AGENT_SITE, [](tvhalAgent* agent) { return agent->cpq_GetCurPQParams(); });
    // A raw copy, which relies on both arrays having the same element type and order; a change to
    // either record has to be made in both.
    memcpy(params.values, answer.values, sizeof params.values);
    return params;
}

int CPQControl::GetMemcVersion(unsigned char* buffer, int size) {
    TVHAL_LOGD("%s:%d ", __func__, __LINE__);
    tvhalAgent* agent = tvhalAgent::getInstance();
    if (!agent->isConnected()) {
        TVHAL_LOGE("%s:client failed%d ", __func__, __LINE__);
        // Here a missing connection gives 1, not the -1 of the guarded operations, so a test for a
        // negative result does not catch it.
        return 1;
    }
    return agent->GetMemcVersion(buffer, size);
}

// Logs the value and answers 0 without reaching the agent. It is written out because a
// CPQ_FIXED_ANSWERS row can only return and has no place for a log line; the next four operations
// are written out for the same reason.
int CPQControl::Cpq_SetNonLinearFactor(int value) {
    ALOGD("Cpq_SetNonLinearFactor : %d\n", value);
    return 0;
}

int CPQControl::Cpq_SetVideoBrightness(int value) {
    ALOGD("Cpq_SetVideoBrightness brightness : %d\n", value);
    return 0;
}

int CPQControl::Cpq_SetVideoScreenMode(int value) {
    ALOGD("%s: %d\n", "Cpq_SetVideoScreenMode", value);
    return 0;
}

// The source is ignored; each call writes an error line and gives -1, connected or not.
int CPQControl::Cpq_SetDIModuleParam(source_input_param_s) {
    TVHAL_LOGE("SetDIModuleParam");
    return -1;
}

int CPQControl::SaveDolbyDarkDetail(int) {
    ALOGE("%s failed!\n", "SaveDolbyDarkDetail");
    return -1;
}

// Gives the same value-initialised record for any source and type, without a log line or an agent
// call.
noline_params_s CPQControl::FactoryGetNolineParams(source_input_param_s, int) {
    return noline_params_s{};
}
