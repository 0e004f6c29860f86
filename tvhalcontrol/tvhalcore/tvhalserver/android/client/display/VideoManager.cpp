// VideoManager: its forwarding rows, the record copies, snow, VRR, capture, the refresh-rate
// rewrite of the display-mode node and the zone statistics.
#define LOG_TAG "zhalserver_VideoManager"

#include "VideoManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <log/log.h>
#include <screencontrol/ScreenControlClient.h>

#include "PlatformManager.h"
#include "agent_log.h"
#include "tvCoreUtils.h"

namespace {

// The capture getGrayLevel takes: 1280 x 720 one-byte pixels.
constexpr int kCaptureWidth = 1280;
constexpr int kCaptureHeight = 720;
// The display mode holds at most this many characters ("1080p60hz" and the like).
constexpr size_t kModeBytes = 32;

// The capture client, made on first use and kept.
std::mutex gCaptureClientMutex;
::android::sp<ScreenControlClient>* gCaptureClient = nullptr;

::android::sp<ScreenControlClient> captureClient() {
    // Held through both the creation and the copy of the pointer, so two threads arriving first
    // cannot each create and store a client.
    std::lock_guard<std::mutex> lock(gCaptureClientMutex);
    if (gCaptureClient == nullptr) {
        ::android::sp<ScreenControlClient> made = ScreenControlClient::getInstance();
        // A failed attempt is not stored, so the next capture tries again.
        if (made == nullptr) return nullptr;
        // The strong pointer itself lives on the heap and is never deleted, so its reference keeps
        // the client alive until the process ends.
        gCaptureClient = new ::android::sp<ScreenControlClient>(made);
    }
    return *gCaptureClient;
}

// Whether the mode ends in two digits of a rate and "hz" and fits its buffer.
bool rateMode(const char* mode, size_t length) {
    // The lower bound keeps the tail pointer inside the string. The upper one rejects a
    // 32-character mode, which the reader's 33-byte buffer can show but a 32-byte mode buffer
    // cannot hold with its terminator.
    if (length < 4 || length >= kModeBytes) return false;
    const char* tail = mode + length - 4;
    return tail[0] >= '0' && tail[0] <= '9' && tail[1] >= '0' && tail[1] <= '9' && tail[2] == 'h' &&
           tail[3] == 'z';
}

}  // namespace

TVHAL_MANAGER_SINGLETON(VideoManager)

VideoManager::VideoManager() : mAgent(tvhalAgent::getInstance()) {}

#define VIDEO_MANAGER_DEFINE(...) TVHAL_MANAGER_DEFINE(VideoManager, __VA_ARGS__)
VIDEO_MANAGER_FORWARDS(VIDEO_MANAGER_DEFINE)
#undef VIDEO_MANAGER_DEFINE
#define VIDEO_MANAGER_DEFINE_FIXED(...) TVHAL_MANAGER_DEFINE_FIXED(VideoManager, __VA_ARGS__)
VIDEO_MANAGER_FIXED_ANSWERS(VIDEO_MANAGER_DEFINE_FIXED)
#undef VIDEO_MANAGER_DEFINE_FIXED

int VideoManager::getColorSysterm(tvin_sig_fmt_e* fmt) {
    if (mAgent == nullptr || fmt == nullptr) return 0;
    // The caller's value goes in as the starting value, so *fmt comes back unchanged if the agent
    // writes nothing.
    tvin_sig_fmt_e_hidl value = static_cast<tvin_sig_fmt_e_hidl>(*fmt);
    mAgent->getColorSysterm(&value);
    *fmt = static_cast<tvin_sig_fmt_e>(value);
    return 0;
}

int VideoManager::getSignalInfo(tvin_info_s* info) {
    if (info == nullptr) return -1;
    // Without an agent the record is left as the caller passed it, although the result is 0; only
    // a null record gives -1.
    if (mAgent == nullptr) return 0;
    tvin_info_t_hidl signal{};
    mAgent->getSignalInfo(&signal);
    // Bytes 0 to 31, the colour format and the frame rate; the two bytes after it stay.
    info->trans_fmt = signal.trans_fmt;
    info->fmt = signal.fmt;
    memcpy(info->info, signal.info, sizeof info->info);
    info->cfmt = signal.cfmt;
    info->fps = signal.fps;
    return 0;
}

int VideoManager::qvlGetPreSignalInfo(tvin_frontend_info_s* info) {
    TVHAL_LOGD("[%s, %d] entering.", __func__, __LINE__);
    if (mAgent == nullptr || info == nullptr) return -1;
    tvin_frontend_info_t_hidl frontend{};
    const int ret = mAgent->qvlGetPreSignalInfo(&frontend);
    // Copied whatever ret says. The local record starts zeroed, so a call that fills nothing
    // overwrites the caller's fields with zeros.
    memcpy(info->info, frontend.info, sizeof info->info);
    info->fps = frontend.fps;
    info->flags = frontend.flags;
    return ret;
}

int VideoManager::qvlgetLatencyMode(tvin_latency_s* latency) {
    TVHAL_LOGD("[%s, %d] entering.", __func__, __LINE__);
    if (latency == nullptr) return -1;
    tvin_latency_t_hidl mode{};
    const int ret = tvhalAgent::getInstance()->qvlgetLatencyMode(&mode);
    // Member by member, as the types define them: a 16-bit mode, then a 32-bit content type.
    latency->allm_mode = mode.allm_mode;
    latency->it_content = mode.it_content;
    return ret;
}

int VideoManager::getInputTiming(tvin_format_s* timing) {
    TVHAL_LOGD("[%s, %d] entering.", __func__, __LINE__);
    if (mAgent == nullptr || timing == nullptr) return -1;
    tvin_format_t_hidl format{};
    const int ret = mAgent->getInputTiming(&format);
    // Only bytes 14 to 17 are taken over. The rest of the caller's record keeps its old content,
    // so it must not be read as part of the answer.
    memcpy(timing->format + 14, format.format + 14, 4);
    return ret;
}

bool VideoManager::isMuteVideo() {
    // With no agent the video is reported as muted, the opposite of what a zero default would say.
    if (mAgent == nullptr) return true;
    return mAgent->isMuteVideo() != 0;
}

int VideoManager::getHDRType() {
    const int type = mAgent != nullptr ? mAgent->getHDRType() : -1;
    TVHAL_LOGD("[%s, %d] type: %d.", __func__, __LINE__, type);
    return type;
}

tvin_rect_s VideoManager::getVideoSurfaceRect() {
    tvin_rect_s rect{};
    if (mAgent == nullptr) return rect;
    // The agent returns the rectangle by value, in its own type, hence the copy by member. Without
    // an agent the caller gets the all-zero rectangle.
    const tvin_rect_s_hidl answer = mAgent->getVideoSurfaceRect();
    rect.x = answer.x;
    rect.y = answer.y;
    rect.w = answer.w;
    rect.h = answer.h;
    return rect;
}

int VideoManager::enableSnowByConfig(bool enable) {
    TVHAL_LOGD("%s:%d ", __func__, __LINE__);
    // While the agent is missing or not connected no command is sent, and the 0 returned does not
    // show that.
    if (mAgent == nullptr || !tvhalAgent::getInstance()->isConnected()) return 0;
    return mAgent->tvin_afd_Snow_Ctrl(enable ? 1 : 0);
}

int VideoManager::switchSnow(bool enable) {
    TVHAL_LOGD("%s:%d ", __func__, __LINE__);
    if (mAgent == nullptr || !tvhalAgent::getInstance()->isConnected()) return 0;
    // Shares the agent operation with enableSnowByConfig but uses its own pair of codes: 3 and 2
    // here, 1 and 0 there. The pairs must stay distinct, or the agent could not tell the two
    // requests apart.
    return mAgent->tvin_afd_Snow_Ctrl(enable ? 3 : 2);
}

int VideoManager::getVRRInfo(vdin_vrr_freesync_param_s* param) {
    if (param == nullptr) {
        TVHAL_LOGE("%s:%d ", __func__, __LINE__);
        return -1;
    }
    // Without an agent the caller's record stays as it was, and the trace below prints that
    // content; the result is still 0.
    if (mAgent != nullptr) {
        vdin_vrr_info_t_hidl info{};
        mAgent->getVRRInfo(&info);
        // The record is copied as raw bytes, so a size change in either type has to stop the build
        // rather than overrun param or leave part of it unset.
        static_assert(sizeof info == sizeof *param, "two 32-bit words");
        memcpy(param, &info, sizeof info);
    }
    TVHAL_LOGD("%s:start status:%d, mapping:%d, localdimming:%d, nativecolor:%d\n", __func__,
               static_cast<int>(param->status), param->mapping, param->localdimming, param->nativecolor);
    return 0;
}

int VideoManager::startScreenCap(int type, int x0, int y0, int x1, int y1, int width, int height,
                                 uint32_t* buffer, uint32_t* size) {
    if (mAgent == nullptr) return 0;
    uint64_t address = 0;
    mAgent->startScreenCap(type, x0, y0, x1, y1, width, height, &address, size);
    // The capture is memory this process must free. With nowhere to put its address it is released
    // at once; an address still at 0 is harmless, as free accepts null.
    if (buffer == nullptr) {
        free(reinterpret_cast<void*>(static_cast<uintptr_t>(address)));
        return 0;
    }
    // The caller keeps a 32-bit address: a capture above 4 GiB cannot be handed over.
    if (address > UINT32_MAX) {
        TVHAL_LOGE("%s: capture address 0x%llx does not fit 32 bits", __func__,
                   static_cast<unsigned long long>(address));
        // The caller never learns this address, so the memory has to be released here; the buffer
        // and size are then zeroed so that neither describes a freed capture.
        free(reinterpret_cast<void*>(static_cast<uintptr_t>(address)));
        *buffer = 0;
        if (size != nullptr) *size = 0;
        return -1;
    }
    *buffer = static_cast<uint32_t>(address);
    // Also returned when the agent left the address at 0; *buffer is then 0. A nonzero *buffer
    // passes the memory to the caller.
    return 0;
}

// Works out which mode string would give the asked rate, without writing the node. needSet is 1
// only when newMode was filled; newMode must have room for 32 bytes. A result of 0 with needSet 0
// means that nothing is to be changed, while a negative one means that the mode could not be read
// or understood.
int VideoManager::getDisplayVFreq(int fps, int* needSet, char* newMode) {
    PlatformManager* platform = PlatformManager::getInstance();
    if (platform == nullptr || needSet == nullptr || newMode == nullptr) return -1;
    const char* node = platform->getSysNode(DISPLAY_MODE);
    // One byte more than a mode may hold, so that a longer one shows.
    char mode[kModeBytes + 1] = {};
    // A missing node path is turned into -1, so it takes the same way out as a failed read.
    const int read = node != nullptr ? tvCoreUtils::tvReadSysfs(node, mode, sizeof mode) : -1;
    if (read < 0 || mode[0] == '\0') {
        ALOGW("Read DISPLAY_MODE failed!\n");
        *needSet = 0;
        // An empty mode after a read that did not fail returns that read's non-negative result, so
        // setDisplayVFreq treats it as nothing to set and not as an error.
        return read;
    }
    TVHAL_LOGD("%s: current display mode: %s\n", __func__, mode);
    // Tested before the rate check below, because a mode ending in "cvbs" has no rate and would
    // otherwise come back as an error.
    if (strstr(mode, "480cvbs") != nullptr || strstr(mode, "576cvbs") != nullptr) {
        *needSet = 0;
        TVHAL_LOGD("%s, plug out, no set!\n", __func__);
        return 0;
    }
    // Matches by substring, so both "480i60hz" and "480p60hz" refuse 50. The refusal is a normal
    // result, not a failure.
    if (fps == 50 && strstr(mode, "480") != nullptr) {
        *needSet = 0;
        TVHAL_LOGD("%s, can not support 480i&480p 50hz\n", __func__);
        return 0;
    }
    if (fps == 60 && strstr(mode, "576") != nullptr) {
        *needSet = 0;
        TVHAL_LOGD("%s, can not support 576i&576p 60hz\n", __func__);
        return 0;
    }
    const size_t length = strlen(mode);
    // Guards the length - 4 arithmetic and the two digits read below.
    if (!rateMode(mode, length)) {
        *needSet = 0;
        TVHAL_LOGE("%s: display mode %s has no refresh rate\n", __func__, mode);
        return -1;
    }
    // For "1080p60hz" the length is 9, so characters 5 and 6 give "60".
    const char rate[3] = {mode[length - 4], mode[length - 3], '\0'};
    if (atoi(rate) == fps) {
        *needSet = 0;
        TVHAL_LOGD("%s: same fps!\n", __func__);
        return 0;
    }
    char made[kModeBytes];
    // Keeps all but the last four characters and appends the new rate: "1080p60hz" with fps 50
    // keeps "1080p" and becomes "1080p50hz".
    snprintf(made, sizeof made, "%.*s%dhz", static_cast<int>(length - 4), mode, fps);
    // strncpy fills the first 31 bytes, padding with zeros, and the next line ends the string in
    // byte 32. That is why a shorter caller's buffer would be overrun even by a short mode.
    strncpy(newMode, made, kModeBytes - 1);
    newMode[kModeBytes - 1] = '\0';
    *needSet = 1;
    return 0;
}

// Lets getDisplayVFreq decide, then writes the node only when a different mode was made. The
// buffer has the full 32 bytes that call may write.
int VideoManager::setDisplayVFreq(int fps) {
    PlatformManager* platform = PlatformManager::getInstance();
    if (platform == nullptr) return -1;
    int needSet = 0;
    char mode[kModeBytes] = {};
    if (getDisplayVFreq(fps, &needSet, mode) < 0) {
        TVHAL_LOGE("%s: VDIN_GetDisplayVFreq failed!\n", __func__);
        return -1;
    }
    // Covers the refused and cvbs modes as well as an equal rate, so 0 here does not prove that
    // the display runs at fps.
    if (needSet == 0) {
        ALOGW("%s: same freq = %d, no need set!\n", __func__, fps);
        return 0;
    }
    TVHAL_LOGD("%s: set display mode to %s\n", __func__, mode);
    tvCoreUtils::tvWriteSysfs(platform->getSysNode(DISPLAY_MODE), mode);
    return 0;
}

// Captures the screen, reduces it to one mean per zone and widens the means to ints. out must hold
// cols * rows entries, filled row by row. Both temporary buffers belong to this method and are
// freed on each way out once they exist.
int VideoManager::getGrayLevel(int cols, int rows, int* out) {
    if (cols <= 0 || rows <= 0 || out == nullptr) {
        TVHAL_LOGE("%s, bad zones %d x %d\n", __func__, cols, rows);
        return -1;
    }
    ::android::sp<ScreenControlClient> client = captureClient();
    ALOGD("%s, start screencap\n", __func__);
    void* buffer = nullptr;
    uint32_t size = 0;
    if (client != nullptr) {
        client->startScreenCapBuffer(-1, -1, -1, -1, kCaptureWidth, kCaptureHeight, 1, &buffer, &size);
    }
    if (buffer == nullptr) {
        ALOGE("%s, screencap fail\n", __func__);
        return -1;
    }
    // The zone means read the whole picture: a shorter capture cannot be used.
    if (size < static_cast<uint32_t>(kCaptureWidth * kCaptureHeight)) {
        ALOGE("%s, screencap of %u bytes is short\n", __func__, size);
        free(buffer);
        return -1;
    }
    ALOGD("%s, screencap success\n", __func__);
    // Widened before multiplying, so the product is not formed as a signed int.
    const size_t zones = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    auto* values = static_cast<uint8_t*>(malloc(zones));
    if (values == nullptr) {
        ALOGD("%s, malloc microDimming  buffer fail\n", __func__);
        free(buffer);
        return -1;
    }
    ALOGD("%s, malloc microDimming  buffer success\n", __func__);
    microDimming(static_cast<uint8_t*>(buffer), values, kCaptureWidth, kCaptureHeight, cols, rows);
    for (size_t i = 0; i < zones; ++i) out[i] = static_cast<int32_t>(static_cast<uint32_t>(values[i]));
    free(values);
    free(buffer);
    return 0;
}

// Divides the picture into cols by rows equal zones and stores the mean brightened pixel of each.
// src must hold width * height bytes, with no padding between lines, and dst cols * rows bytes.
void VideoManager::microDimming(uint8_t* src, uint8_t* dst, int width, int height, int cols, int rows) {
    ALOGE("[%s %d]", __func__, __LINE__);
    if (src == nullptr || dst == nullptr || cols <= 0 || rows <= 0 || width < 0 || height < 0) return;
    // Cleared first, so dst is defined even when the zones turn out to be empty.
    memset(dst, 0, static_cast<size_t>(cols) * static_cast<size_t>(rows));
    // Whole-number division leaves the remainder out of every zone: 1280 over 7 columns gives 182,
    // so the last 1280 - 1274 = 6 pixels of each line are not counted. The same goes for the
    // bottom lines.
    const int mW = width / cols;
    const int mH = height / rows;
    ALOGE("[W:%d H:%d,mW:%d mH:%d,c_height:%d,c_width:%d]", width, height, mW, mH, rows, cols);
    const uint64_t pixels = static_cast<uint64_t>(mW) * static_cast<uint64_t>(mH);
    // With more columns than pixels in a line, or more rows than lines, a zone has no area.
    // Leaving here avoids a division by zero and gives all-zero means.
    if (pixels == 0) return;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            uint64_t sum = 0;
            for (int y = r * mH; y < (r + 1) * mH; ++y) {
                const uint8_t* line = src + static_cast<size_t>(y) * static_cast<size_t>(width);
                for (int x = c * mW; x < (c + 1) * mW; ++x) {
                    // Brightened: 3 + 1.1 p, cut toward zero, at most 255.
                    const int v = static_cast<int>(3.0 + 1.1 * line[x]);
                    // A pixel of 100 adds 113 and one of 229 adds 254, while 230 comes to 256 and
                    // is held at 255. The 64-bit sum leaves room for large zones.
                    sum += static_cast<uint64_t>(v > 255 ? 255 : v);
                }
            }
            // Zones are stored row after row, the order getGrayLevel passes on. As no term exceeds
            // 255, the mean fits one byte; its fraction is dropped.
            dst[static_cast<size_t>(r) * static_cast<size_t>(cols) + static_cast<size_t>(c)] =
                    static_cast<uint8_t>(sum / pixels);
        }
    }
}
