// VideoManager: the video path of the framework. Most operations hand one call to tvhalAgent
// (VideoManager.forwards.h); of its own are the signal and timing copies, the snow control,
// the VRR log, the screen capture, the display refresh-rate rewrite of the display-mode node
// and the local-dimming zone statistics of a screen capture.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "VideoManager.forwards.h"
#include "agent_forward.h"
#include "display_types.h"
#include "manager_pattern.h"

namespace tvhal_agent {
class TestPeer;
}  // namespace tvhal_agent

class VideoManager {
public:
    static VideoManager* getInstance();
    static void exitInstance();

    VIDEO_MANAGER_FORWARDS(TVHAL_MANAGER_DECLARE)
    VIDEO_MANAGER_FIXED_ANSWERS(TVHAL_MANAGER_DECLARE_FIXED)

    // Calls the agent when there is one; 0 in every case.
    int getColorSysterm(tvin_sig_fmt_e* fmt);
    // The agent's record copied member by member; 0, also without an agent (-1 for null).
    int getSignalInfo(tvin_info_s* info);
    int qvlGetPreSignalInfo(tvin_frontend_info_s* info);
    int qvlgetLatencyMode(tvin_latency_s* latency);
    // Only bytes 14 to 17 of the timing are filled.
    int getInputTiming(tvin_format_s* timing);
    // True without an agent.
    bool isMuteVideo();
    int getHDRType();
    tvin_rect_s getVideoSurfaceRect();
    // Snow through transact command 2: 1/0 and 3/2.
    int enableSnowByConfig(bool enable);
    int switchSnow(bool enable);
    int getVRRInfo(vdin_vrr_freesync_param_s* param);
    // The capture's address through `buffer` when it fits 32 bits; -1 (nothing kept) otherwise.
    int startScreenCap(int type, int x0, int y0, int x1, int y1, int width, int height,
                       uint32_t* buffer, uint32_t* size);

    // The display mode (node 58) at another refresh rate: needSet 1 and the new mode when it
    // differs from the current one and the mode allows it; needSet 0 otherwise.
    int getDisplayVFreq(int fps, int* needSet, char* newMode);
    int setDisplayVFreq(int fps);

    // The mean brightness of each of cols x rows zones of a 1280 x 720 screen capture.
    int getGrayLevel(int cols, int rows, int* out);
    // The zone means of a width x height one-byte picture, brightened, row-major into dst.
    void microDimming(uint8_t* src, uint8_t* dst, int width, int height, int cols, int rows);

private:
    friend struct ::tvhal_agent::Singleton<VideoManager>;
    friend class ::tvhal_agent::TestPeer;

    VideoManager();
    ~VideoManager() = default;

    tvhalAgent* mAgent = nullptr;

    static std::atomic<VideoManager*> s_pInstance;
    static std::mutex s_mutex;
};
