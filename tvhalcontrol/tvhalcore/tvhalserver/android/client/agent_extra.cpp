// tvhalAgent's operations that do a little more than forward (GPIO direction, the 256-byte EDID,
// colour matrix and tuning records, the HDR tone-mapping table), the two that do nothing, and
// the screen capture, which goes to the screen-capture client instead of the TV HAL server.
#define LOG_TAG "tvhal_agent"

#include <cstdlib>
#include <cstring>

#include <screencontrol/ScreenControlClient.h>

#include "tvhalAgent.h"

using namespace tvhal_agent;

namespace {
// The server operations open a Call, which holds gMutex until they return, test any pointers and
// let value() convert the arguments and make the call; a missing server or a failed transport
// gives -1. The screen capture takes the same mutex but asks another client, and it reports
// through its two outputs, since its result is 0 on every path.
constexpr uint32_t kEdidBytes = 256;
constexpr int kDefaultCaptureWidth = 1920;
constexpr int kDefaultCaptureHeight = 1080;
}  // namespace

int tvhalAgent::gPIOSetDir(uint32_t gpio, uint32_t direction) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    logPrefixed(kDebug, call.site(), "entery ");
    if (!call.connected()) {
        logPrefixed(kDebug, call.site(), "exit ");
        return -1;
    }
    logPrefixed(kDebug, call.site(), "call server->gPIOSetDir ");
    return call.value(&ITvhalServer::gPIOSetDir, gpio, direction).value_or(-1);
}

int tvhalAgent::UpdataEdidDataWithPort(int port, uint8_t* data) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::s>();
    // Null gives 0, while a missing server gives -1. The buffer must hold 256 readable bytes,
    // because no length is passed.
    if (!call.checked<check::Zero>(data)) return 0;
    // Always the whole 256-byte EDID.
    return call.value(&ITvhalServer::UpdataEdidDataWithPort, port, hidl_vec<uint8_t>(data, data + kEdidBytes))
            .value_or(-1);
}

int tvhalAgent::cpq_SetColorMtxData(const video_color_matrix* matrix) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::s>();
    // This test must come before value(), which copies the record through the pointer before it
    // looks at the connection.
    if (!call.checked<check::Param>(matrix)) return -1;
    for (const auto& row : matrix->matrix) {
        for (int32_t value : row) {
            logPrefixed(kDebug, call.site(), "[%s] set color matrix data = %d", call.site().function, value);
        }
    }
    return call.value(&ITvhalServer::cpq_SetColorMtxData, matrix).value_or(-1);
}

int tvhalAgent::cpq_SetCustom_Value(const color_tune_parm_t* param) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    const Site& site = call.site();
    logPrefixed(kDebug, site, "%s:%d ", site.function, site.line);
    if (!call.checked<check::Param>(param)) return -1;
    // The two sizes may differ: the conversion copies the library's record into a zeroed package
    // struct, which must be at least as large.
    logPrefixed(kDebug, site, "%s hidl_ct_param = %d param =%d !\n", site.function,
                static_cast<int>(sizeof(color_tune_parm_s_hidl)), static_cast<int>(sizeof(*param)));
    const color_tune_parm_t& p = *param;
    logPrefixed(kDebug, site, "%s en = %d rgain_r =%d rgain_g =%d rgain_b = %d !\n", site.function, p.en,
                p.rgain_r, p.rgain_g, p.rgain_b);
    logPrefixed(kDebug, site, "%s en = %d ggain_r =%d ggain_g =%d ggain_b = %d !\n", site.function, p.en,
                p.ggain_r, p.ggain_g, p.ggain_b);
    logPrefixed(kDebug, site, "%s en = %d bgain_r =%d bgain_g =%d bgain_b = %d !\n", site.function, p.en,
                p.bgain_r, p.bgain_g, p.bgain_b);
    return call.value(&ITvhalServer::cpq_SetCustom_Value, param).value_or(-1);
}

int tvhalAgent::cpq_SetHDRTMLut(const hdr_tone_mapping_s* lut) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    // The order matters: the table is read from lut only after lut is known to be set.
    if (!call.checked<check::Param>(lut) || !call.checked<check::Param>(lut->table)) return -1;
    vpp_hdr_tone_mapping_t_hidl table{};
    table.type = static_cast<uint32_t>(lut->type);
    // The length is passed on but does not limit the copy, so the caller's table must hold
    // kHdrToneMappingTableBytes bytes even when it states fewer.
    table.length = static_cast<uint32_t>(lut->length);
    // 596 of the 600 bytes: the last word stays zero.
    std::memcpy(table.table, lut->table, kHdrToneMappingTableBytes);
    return call.value(&ITvhalServer::cpq_SetHDRTMLut, table).value_or(-1);
}

int tvhalAgent::set3dLutTableData(uint32_t*) {
    return 0;
}

int tvhalAgent::startScreenCap(int type, int x0, int y0, int x1, int y1, int width, int height,
                               uint64_t* buffer, uint32_t* size) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (buffer == nullptr || size == nullptr) {
        logPlain(kDebug, "[%s:%d] param is NULL", call.site().function, call.site().line);
        return 0;
    }
    call.trace<Trace::S>();
    {
        // This lock covers only the flag, not the capture. A call that finds the flag set returns
        // 0 and leaves both outputs untouched.
        std::lock_guard<std::mutex> lock(mCaptureMutex);
        if (mCaptureBusy) return 0;
        mCaptureBusy = true;
    }
    // One bad side replaces both: 1280 * 2000 becomes 1920 * 1080. The corner coordinates are
    // passed on unchanged.
    if (width < 1 || width > kDefaultCaptureWidth || height < 1 || height > kDefaultCaptureHeight) {
        logPlain(kDebug, "inappropriate resolution: %d * %d, use default 1920*1080", width, height);
        width = kDefaultCaptureWidth;
        height = kDefaultCaptureHeight;
    }
    // These defaults reach the caller as address 0 and size 0 when there is no capture client.
    void* data = nullptr;
    uint32_t length = 0;
    if (::android::sp<ScreenControlClient> client = ScreenControlClient::getInstance()) {
        client->startScreenCapBuffer(x0, y0, x1, y1, width, height, type, &data, &length);
    }
    *size = length;
    *buffer = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
    int count;
    {
        std::lock_guard<std::mutex> lock(mCaptureMutex);
        mCaptureBusy = false;
        // Copied under the lock for the log line; it counts attempts, also those without a client.
        count = ++mCaptureCount;
    }
    logPlain(kDebug, "zoom capture, count times: %d", count);
    return 0;
}
