// tvhalAgent's source, signal, video, HDMI, picture-quality, tuner and sysfs operations whose
// results come through the server's result callback. Each result place starts at its preset;
// the results reach it only after the call returned with an OK transport.
#define LOG_TAG "tvhal_agent"

#include <climits>
#include <cstring>

#include "agent_copy.h"
#include "tvhalAgent.h"

using namespace tvhal_agent;

namespace {

using check::Of;
using PrefixedZero = Of<CheckText::PrefixedParamError, 0>;
using Silent = Of<CheckText::Quiet, 0>;
using SilentMinusOne = Of<CheckText::Quiet, -1>;

// The mark of a histogram the server could not take: the query then reports -1.
constexpr uint32_t kHistogramFailed = 1000000;

// Both arguments deduce the same T, so a caller's struct of another type does not compile here;
// such places use std::memcpy with an explicit size instead. The copy is bytewise, padding
// included, so T must be trivially copyable, and out must already have passed its null check.
template <class T>
void copyBlock(T* out, const T& value) {
    std::memcpy(out, &value, sizeof(T));
}

}  // namespace

// ---- Sources, signal and video ----

tvin_info_t_hidl tvhalAgent::getCurrentSignalInfo() {
    // The usual shape of an operation here: a Call built from the shared mutex, the server and the
    // call site comes first and lives until the return. The checks, the request and the log lines
    // then go through it.
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    tvin_info_t_hidl info{};
    // Without a server the value-initialized record goes back and no line is logged. A connected
    // server whose call brings no reply still reaches the trace below, which then shows the
    // initial fmt.
    if (!call.connected()) return info;
    // The reply is a tuple: element 0 is the server's own result and the values follow from
    // element 1. Element 0 is not consulted here, so a record that arrived is used whatever that
    // result says.
    if (auto reply = call.results(&ITvhalServer::getCurrentSignalInfo)) info = std::get<1>(*reply);
    logPrefixed(kDebug, call.site(), "[%s:%d] start,info_hidl,fmt:%d", call.site().function, call.site().line,
                static_cast<int>(info.fmt));
    return info;
}

int tvhalAgent::getCurrentSourceInputLock() {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    auto reply = call.results(&ITvhalServer::getCurrentSourceInputLock);
    // -1 stands for no reply. Otherwise the value in element 1 is returned as a plain int, so a
    // caller must test for -1 before casting it back to an enum.
    return reply ? static_cast<int>(std::get<1>(*reply)) : -1;
}

// All three returns give 0: for a null fmt, for no connection and after the call. The return
// therefore tells a caller nothing about success; only *fmt carries the answer.
int tvhalAgent::getColorSysterm(tvin_sig_fmt_e_hidl* fmt) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<Silent>(fmt)) return 0;
    if (!call.connected()) return 0;
    if (auto reply = call.results(&ITvhalServer::getColorSysterm)) *fmt = std::get<1>(*reply);
    logPrefixed(kDebug, call.site(), "[%s:%d] start,*fmt:%d", call.site().function, call.site().line,
                static_cast<int>(*fmt));
    return 0;
}

// out is a reference, so there is no pointer to check. It is left alone when no reply came (-1);
// otherwise it is filled first and the server's own status returned, even when that status reports
// an error.
int tvhalAgent::getCVBSLockStatus(tvafe_cvbs_video_hidl& out) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::S>();
    auto reply = call.results(&ITvhalServer::getCVBSLockStatus);
    if (!reply) return -1;
    out = std::get<1>(*reply);
    return std::get<0>(*reply);
}

int tvhalAgent::getSignalInfo(tvin_info_t_hidl* info) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::S>();
    // -1 comes only from this check. A call that brings no reply still ends in 0, with nothing
    // copied to info, so 0 means that the argument was usable and not that fresh data arrived.
    if (!call.checked<check::Param>(info)) return -1;
    if (auto reply = call.results(&ITvhalServer::getSignalInfo)) copyBlock(info, std::get<1>(*reply));
    return 0;
}

tvin_rect_s_hidl tvhalAgent::getVideoSurfaceRect() {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::S>();
    tvin_rect_s_hidl rect{};
    // The four members are copied one at a time into the local rectangle. With no reply it keeps
    // its initial value, which a caller can't tell from a server answer holding the same numbers.
    if (auto reply = call.results(&ITvhalServer::getVideoSurfaceRect)) {
        const tvin_rect_s_hidl& r = std::get<1>(*reply);
        rect.x = r.x;
        rect.y = r.y;
        rect.w = r.w;
        rect.h = r.h;
    }
    return rect;
}

int tvhalAgent::getVideoCrop(int* x, int* y, int* width, int* height) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<PrefixedZero>(x, y, width, height)) return 0;
    auto reply = call.results(&ITvhalServer::getVideoCrop);
    // The transport is tested before the reply because the two cases return differently: a failed
    // transport is reported and gives -1, while an empty reply without such a failure falls
    // through to 0, the same as a null pointer.
    if (call.failed()) {
        result::IntTested::failed(call.site());
        return -1;
    }
    if (reply) {
        // The four values are stored in the order of the parameters, x, y, width, height, and
        // whatever the server's result says.
        const auto& [result, a, b, c, d] = *reply;
        *x = a;
        *y = b;
        *width = c;
        *height = d;
    }
    return 0;
}

int tvhalAgent::getPanelResolution(int* width, int* height) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    // One null pointer is enough to stop the operation before the server is asked, and it returns
    // 0 as the normal path does. Width and height are written together or not at all.
    if (!call.checked<PrefixedZero>(width, height)) return 0;
    call.trace<Trace::S>();
    if (auto reply = call.results(&ITvhalServer::getPanelResolution)) {
        *width = std::get<1>(*reply);
        *height = std::get<2>(*reply);
    }
    return 0;
}

namespace {
// A record of the video front end and the server's own status, which is the result.
template <class M, class T>
int statusAndRecord(Call& call, M op, T* out) {
    // The caller's Call is taken by reference, so the trace and the check report that caller's
    // site. -1 covers both a null pointer and no reply; after a reply the record is copied first,
    // then the server's status is returned unchanged, so out can be filled even when the status is
    // an error.
    call.trace<Trace::S>();
    if (!call.checked<check::Param>(out)) return -1;
    auto reply = call.results(op);
    if (!reply) return -1;
    copyBlock(out, std::get<1>(*reply));
    return std::get<0>(*reply);
}
}  // namespace

int tvhalAgent::qvlGetPreSignalInfo(tvin_frontend_info_t_hidl* info) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    // Only the server operation and the record type differ between this method and the next two.
    // The Call is built here and not in the helper because the site macro has to expand inside the
    // public method.
    return statusAndRecord(call, &ITvhalServer::getPreSignalInfo, info);
}

int tvhalAgent::qvlgetLatencyMode(tvin_latency_t_hidl* latency) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    return statusAndRecord(call, &ITvhalServer::getLatencyMode, latency);
}

int tvhalAgent::getInputTiming(tvin_format_t_hidl* timing) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    return statusAndRecord(call, &ITvhalServer::getInputTiming, timing);
}

int tvhalAgent::getMatrixData(tv_qvvecm_matrix_set_type_t_hidl type, uint32_t row, uint32_t column,
                              uint8_t* r, uint8_t* g, uint8_t* b) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<PrefixedZero>(r, g, b)) return 0;
    // One call fetches the three values for a single row and column. Both indexes go to the server
    // as given, with no range test on this side, and the return is 0 with or without a reply.
    if (auto reply = call.results(&ITvhalServer::getMatrixData, type, row, column)) {
        *r = std::get<1>(*reply);
        *g = std::get<2>(*reply);
        *b = std::get<3>(*reply);
    }
    return 0;
}

// ---- HDMI input and EDID ----

int tvhalAgent::getEdidData(tv_source_input_t_hidl source, int port, uint8_t* data, uint32_t* len) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Zero>(data, len)) return 0;
    auto reply = call.results(&ITvhalServer::getEdidData, source, port);
    // Only a failed transport gives -1 here. Null pointers and an empty reply without a transport
    // failure both return 0, so a caller has to look at *len to learn whether bytes came.
    if (call.failed()) {
        logPlain(kError, "[%s:%d] getEdidData failed", call.site().function, call.site().line);
        return -1;
    }
    if (reply) {
        logPlain(kDebug, "[%s:%d] length:%d", "operator()", call.site().line, static_cast<int>(*len));
        // For example, a stated count of 256 with 128 bytes arrived copies 128 and sets *len to
        // 128. No capacity is passed in, so data needs room for as many bytes as the server may
        // deliver.
        const hidl_vec<uint8_t>& bytes = std::get<1>(*reply);
        // The stated count, at most what arrived; the caller learns how many it got.
        const size_t n = std::min<size_t>(std::get<2>(*reply), bytes.size());
        // The guard keeps memcpy away from an empty vector, whose data pointer may be null; even a
        // zero-length memcpy needs valid pointers.
        if (n > 0) std::memcpy(data, bytes.data(), n);
        *len = static_cast<uint32_t>(n);
    }
    return 0;
}

int tvhalAgent::getGrayLevel(uint8_t width, uint8_t height, uint8_t* out) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    // A zero dimension is answered like a null pointer, with 0 and no request to the server, since
    // the product below would ask for no levels at all.
    if (width == 0 || height == 0 || !call.checked<Silent>(out)) return 0;
    auto reply = call.results(&ITvhalServer::getGrayLevel, width, height);
    if (reply && std::get<0>(*reply) != Result_hidl::FAILURE) {
        const auto& levels = std::get<1>(*reply);
        // At most the 2048 levels that arrived.
        const size_t n = std::min<size_t>(size_t(width) * height, sizeof(levels));
        // A size of 16 by 16 copies 256 levels; 64 by 48 would be 3072 and stops at 2048. Each
        // copied level also gets its own debug line, so a large request writes a long log.
        for (size_t i = 0; i < n; ++i) {
            out[i] = levels[i];
            logPrefixed(kDebug, call.site(), "[%s:%d] value[%zu]=%d", call.site().function, call.site().line, i,
                        out[i]);
        }
    }
    return -1;
}

int tvhalAgent::getFeatureSupport(int feature, hdmi_feature_support_type_e_hidl* out) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Zero>(out)) return 0;
    // The support value is stored without a look at the server's result, and the method returns 0
    // either way, so a failed query shows only in *out.
    if (auto reply = call.results(&ITvhalServer::getFeatureSupport, feature)) *out = std::get<1>(*reply);
    return 0;
}

// ---- Picture quality and gamma ----

int tvhalAgent::getHistogram(vpp_hist_param_s* param) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Param>(param)) return -1;
    auto reply = call.results(&ITvhalServer::getHistogram);
    // Three outcomes are kept apart: a failed transport returns at once, a server FAILURE leaves a
    // mark in sum, and a good reply fills the members. The last two meet at the final return,
    // which decides by sum alone.
    if (call.failed()) {
        result::IntTested::failed(call.site());
        return -1;
    }
    if (reply) {
        const vpp_hist_param_s_hidl& h = std::get<1>(*reply);
        if (std::get<0>(*reply) == Result_hidl::FAILURE) {
            param->sum = kHistogramFailed;
            logPrefixed(kDebug, call.site(), "[%s:%d] getHistogram failed", call.site().function, call.site().line);
        } else {
            // Member by member; the bytes between the gamma values and the counts stay the caller's.
            param->sum = h.sum;
            param->width = h.width;
            param->height = h.height;
            // The sizes are those of the destination arrays, so the server's arrays have to be at
            // least as long. Anyone changing an array in one of the two structs must change the
            // other as well.
            std::memcpy(param->gamma, h.gamma, sizeof(param->gamma));
            std::memcpy(param->hist, h.hist, sizeof(param->hist));
            std::memcpy(param->dark, h.dark, sizeof(param->dark));
            std::memcpy(param->bright, h.bright, sizeof(param->bright));
        }
    }
    // A FAILURE reply has set sum to 1000000 and gives -1; a reply with a sum of 5000 gives 0.
    // With no reply the test reads sum as it stood before the request.
    return param->sum == kHistogramFailed ? -1 : 0;
}

int tvhalAgent::cpq_GetColorMtxData(video_color_matrix* matrix) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::S>();
    if (!call.checked<Silent>(matrix)) return 0;
    if (auto reply = call.results(&ITvhalServer::cpq_GetColorMtxData)) {
        // The two struct types differ, so copyBlock does not fit. The size is that of the server's
        // record, which means video_color_matrix must be at least as large and have the same
        // layout.
        std::memcpy(matrix, &std::get<1>(*reply), sizeof(video_color_matrix_hidl));
    }
    return 0;
}

vpp_pq_para_t_hidl tvhalAgent::cpq_GetCurPQParams() {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    vpp_pq_para_t_hidl params{};
    if (auto reply = call.results(&ITvhalServer::cpq_GetCurPQParams)) {
        const vpp_pq_para_t_hidl& p = std::get<1>(*reply);
        // The bound comes from the array itself, so the loop follows a change of its length. Only
        // values is copied; with no reply the returned struct stays as initialized.
        for (size_t i = 0; i < sizeof(p.values) / sizeof(p.values[0]); ++i) params.values[i] = p.values[i];
    }
    return params;
}

int tvhalAgent::getSourceHDRType() {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    auto reply = call.results(&ITvhalServer::getSourceHDRType);
    // No reply gives 0 here, where getCurrentSourceInputLock gives -1, so a caller can't tell a
    // missing answer from a type whose value is 0.
    return reply ? static_cast<int>(std::get<1>(*reply)) : 0;
}

int tvhalAgent::getHDRMetadata(hdr_metadata_info_t_hidl* metadata) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::S>();
    if (!call.checked<Silent>(metadata)) return 0;
    if (auto reply = call.results(&ITvhalServer::getHDRMetadata)) copyBlock(metadata, std::get<1>(*reply));
    return 0;
}

int tvhalAgent::getHDRMetadata(hdr_metadata_info_s*) {
    return 0;
}

int tvhalAgent::cpq_GetPQVersion(uint8_t* version, uint32_t* len) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<SilentMinusOne>(version, len)) return -1;
    // Only version[0] is written, so one byte of room is enough. *len takes the number from the
    // reply as it is; it does not count the bytes written here.
    if (auto reply = call.results(&ITvhalServer::cpq_GetPQVersion)) {
        version[0] = std::get<1>(*reply);
        *len = std::get<2>(*reply);
    }
    return 0;
}

int tvhalAgent::cpq_Zhal_GetPQVersion(uint8_t* buffer, int len) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Param>(buffer)) return -1;
    if (auto reply = call.results(&ITvhalServer::Cpq_Zhal_GetPQVersion, len)) {
        // len goes to the server and also limits the copy. For the text "1.2", len 16 copies 4
        // bytes with the terminator, len 3 copies the three characters and no terminator, and 0 or
        // a negative len copies nothing.
        const hidl_string& text = std::get<1>(*reply);
        // `len` bytes, but never past the text and its terminator.
        const size_t n = len > 0 ? std::min(static_cast<size_t>(len), text.size() + 1) : 0;
        std::memcpy(buffer, text.c_str(), n);
    }
    return 0;
}

source_input_param_s_hidl tvhalAgent::getCurrentSourceInputInfo() {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::S>();
    source_input_param_s_hidl info{};
    if (auto reply = call.results(&ITvhalServer::getCurrentSourceInputInfo)) info = std::get<1>(*reply);
    return info;
}

int tvhalAgent::getVideoHistParam(ve_hist_s* param) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<PrefixedZero>(param)) return 0;
    if (auto reply = call.results(&ITvhalServer::getVideoHistParam)) {
        // This follows getHistogram in marking a FAILURE through sum, but a null param returns 0
        // here and a failed transport has no branch of its own.
        if (std::get<0>(*reply) == Result_hidl::FAILURE) {
            param->sum = kHistogramFailed;
            logPrefixed(kError, call.site(), "[%s:%d] getVideoHistParam failed", call.site().function,
                        call.site().line);
        } else {
            // The whole record is copied at once, sized by the server's type, so ve_hist_s must
            // match its layout and be no smaller.
            std::memcpy(param, &std::get<1>(*reply), sizeof(ve_hist_t_hidl));
        }
    }
    return param->sum == kHistogramFailed ? -1 : 0;
}

int tvhalAgent::getVideoResolutionToFmt() {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    auto reply = call.results(&ITvhalServer::getVideoResolutionToFmt);
    // Only an explicit SUCCESS counts here, a stricter test than the comparisons with FAILURE
    // elsewhere. Anything else gives 0.
    if (!reply || std::get<0>(*reply) != Result_hidl::SUCCESS) return 0;
    return static_cast<int>(std::get<1>(*reply));
}

int tvhalAgent::Cpq_GetGamma(vpp_gamma_curve_e curve, const char* name, uint16_t* out) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::s>();
    if (!call.checked<check::Param>(name, out)) return -1;
    if (auto reply = call.results(&ITvhalServer::Cpq_GetGamma, curve, name)) {
        // A FAILURE is only logged: out is not written and the method still returns 0. -1 is left
        // for a null name or out.
        if (std::get<0>(*reply) == Result_hidl::FAILURE) {
            logPrefixed(kDebug, call.site(), "[%s:%d] Cpq_GetGamma failed", call.site().function, call.site().line);
        } else {
            const auto& table = std::get<1>(*reply);
            // The table length is fixed at 256 entries of 16 bits, so out needs room for 512
            // bytes. Each entry is logged as it is copied.
            for (size_t i = 0; i < 256; ++i) {
                out[i] = table[i];
                logPrefixed(kDebug, call.site(), "[%s:%d] value[%zu]=%d", call.site().function, call.site().line,
                            i, out[i]);
            }
        }
    }
    return 0;
}

// ---- Tuner ----

int tvhalAgent::getAtvSignalStatus(e_signal_status_t_hidl& status, uint32_t& value) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    auto reply = call.results(&ITvhalServer::getAtvSignalStatus);
    // Both references stay untouched without a reply. With one, both are written before the
    // server's status is returned, so a caller must test the return before relying on them.
    if (!reply) return -1;
    status = std::get<1>(*reply);
    value = std::get<2>(*reply);
    return std::get<0>(*reply);
}

int tvhalAgent::getAtvPara(v4l2_analog_parameters_hidl& para) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::S>();
    auto reply = call.results(&ITvhalServer::getAtvPara);
    if (!reply) return -1;
    // The parameter is a reference, so its address is passed on and no null check is needed. The
    // copy happens whatever status the next line returns.
    copyBlock(&para, std::get<1>(*reply));
    return std::get<0>(*reply);
}

int tvhalAgent::getAtvSound(uint32_t& sound) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::S>();
    auto reply = call.results(&ITvhalServer::getAtvSound);
    if (!reply) return -1;
    // The same rule as for the other tuner queries: -1 and an untouched value without a reply,
    // else the value is stored and the server's status handed on.
    sound = std::get<1>(*reply);
    return std::get<0>(*reply);
}

int tvhalAgent::getAtvLockStatus(v4l2_status_hidl& status) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    auto reply = call.results(&ITvhalServer::getAtvLockStatus);
    if (!reply) return -1;
    status = std::get<1>(*reply);
    return std::get<0>(*reply);
}

int tvhalAgent::getAtvTuneStatus(v4l2_tune_status_hidl& status) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    auto reply = call.results(&ITvhalServer::getAtvTuneStatus);
    if (!reply) return -1;
    // The whole status struct is copied as bytes, unlike getAtvLockStatus, which assigns its
    // value.
    copyBlock(&status, std::get<1>(*reply));
    return std::get<0>(*reply);
}

// ---- Sysfs ----

int tvhalAgent::tvReadSysfs(const char* path, char* buffer, size_t size) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<SilentMinusOne>(path, buffer)) return -1;
    auto reply = call.results(&ITvhalServer::tvReadSysfs, path);
    if (!reply) return -1;
    const hidl_string& text = std::get<1>(*reply);
    // An empty text counts as a failed read: it gives -1 and leaves the buffer unwritten here, so
    // a caller can't tell an empty node from an unreadable one.
    if (text.size() == 0) {
        logPrefixed(kDebug, call.site(), "[%s:%d] read error", call.site().function, call.site().line);
        return -1;
    }
    copyText(buffer, size, text.c_str(), text.size());
    return 0;
}

int tvhalAgent::tvReadSysfs(const char* path, char* buffer) {
    // No Call is built here, as the sized overload makes its own. kUnsized stands in for the
    // capacity, so the caller must know that its buffer can take the whole text.
    return tvReadSysfs(path, buffer, kUnsized);
}

const char* tvhalAgent::getSysNode(ConstCharforSysFsNodeIndex_hidl index) {
    std::string path;
    {
        // The inner block ends the Call before mNodeMutex is taken, so the two are not held
        // together. The text is copied into path because the reply does not outlive the if
        // statement.
        Call call(gMutex, mServer, TVHAL_AGENT_SITE);
        if (auto reply = call.results(&ITvhalServer::getSysNode, index)) {
            const hidl_string& text = std::get<1>(*reply);
            logPlain(kDebug, "[%s:%d] size:%zu", "operator()", call.site().line, text.size());
            if (text.size() > 0) {
                logPlain(kDebug, "[%s:%d] sstr:%s", "operator()", call.site().line, text.c_str());
                path.assign(text.c_str(), text.size());
            }
        }
    }
    // Every path handed out stays where it is: a later answer adds one, never frees one.
    std::lock_guard<std::mutex> lock(mNodeMutex);
    // A deque's push_back leaves its existing elements in place, so pointers from earlier c_str()
    // calls stay valid; a vector could move the strings when it grows. Indexing creates an empty
    // list for a first-time index.
    std::deque<std::string>& paths = mNodes[static_cast<uint32_t>(index)];
    // Only the latest entry is compared. The answers "/a", "/a", "/b" store two strings, and a
    // later "/a" would add a third.
    if (!path.empty() && (paths.empty() || paths.back() != path)) paths.push_back(std::move(path));
    // When the server gave nothing this time, the last path known for the index is returned. If
    // there never was one, the result is an empty string and not null.
    return paths.empty() ? "" : paths.back().c_str();
}
