// tvhalAgent: the process-wide connection to the TV HAL server. It finds the server, registers
// the library's one event callback, watches the server for death and reconnects; every server
// call of the library goes through its forwarding operations, one at a time under gMutex.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <hidl/HidlSupport.h>
#include <hidl/Status.h>
#include <utils/StrongPointer.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalCallback.h>
#include <vendor/quorvel/hardware/tvhalserver/1.0/ITvhalServer.h>

#include "agent_forward.h"
#include "agent_types.h"
#include "tvhalAgent.forwards.h"

using namespace ::vendor::quorvel::hardware::tvhalserver::V1_0;
using ::android::hardware::hidl_string;

namespace tvhal_agent {
// Reaches the agent's inside from tests (tests/agent_test_peer.h).
class TestPeer;
}  // namespace tvhal_agent

class tvhalAgent {
public:
    // Receives the server's events (SourceManager is the one the library installs).
    class ISourceStateObserver {
    public:
        virtual ~ISourceStateObserver() {}
        virtual void onStateChange(int type, std::vector<int> ints,
                                   std::vector<std::string> strings) = 0;
    };

    // The library's event callback object, registered again after every reconnect.
    class TvhalCallback : public ITvhalCallback {
    public:
        explicit TvhalCallback(tvhalAgent* client);
        ~TvhalCallback() override;
        ::android::hardware::Return<void> onHandleCallback() override;
        ::android::hardware::Return<void> notifyCallback(
                int32_t type, const ::android::hardware::hidl_vec<int32_t>& ints,
                const ::android::hardware::hidl_vec<::android::hardware::hidl_string>& strings)
                override;

    private:
        tvhalAgent* mClient;
    };

    // Drops the dead proxy and runs the connection sequence again.
    class server_detah : public ::android::hardware::hidl_death_recipient {
    public:
        explicit server_detah(tvhalAgent* client) : mClient(client) {}
        void serviceDied(uint64_t cookie,
                         const ::android::wp<::android::hidl::base::V1_0::IBase>& who) override;

    private:
        tvhalAgent* mClient;
    };

    // The one instance; the first call connects and returns only once the server is reached.
    static tvhalAgent* getInstance();

    bool isConnected();

    void setSourceStateObserver(ISourceStateObserver* observer);
    void handleSourceStateChange(int type, std::vector<int> ints, std::vector<std::string> strings);

    // ---- The operations that only forward (tvhalAgent.forwards.h) ----
    TVHAL_AGENT_FORWARDS(TVHAL_AGENT_DECLARE)

    // ---- System, environment, property, chip id, wake-up, SPI and key data ----
    // The string forms copy the server's text without a terminator into a buffer of the caller's
    // choosing; the forms with a size copy at most size - 1 bytes and terminate.
    int QVL_HAL_READ_Env(const char* name, char* value);
    int QVL_HAL_READ_Env(const char* name, char* value, size_t size);
    int readProp(const char* name, char* value, char* fallback);
    int readProp(const char* name, char* value, char* fallback, size_t size);
    int QVL_HAL_Get_Chip_ID(uint8_t* id);
    int QVL_HAL_Get_Chip_ID(uint8_t* id, size_t size);
    int QVL_HAL_GetWakeUpIrKey(unsigned long* key);
    int QVL_HAL_GetWakeUpCondition(uint32_t* condition);
    int QVL_HAL_SPI_Read(int device, uint32_t address, uint32_t length, uint8_t* data);
    int QVL_HAL_SPI_Read(int device, uint32_t address, uint32_t length, uint8_t* data, size_t size);
    int KeyData_SaveMacAddress(uint8_t* mac);
    int readUKeyData(const char* name, uint8_t* data, int length);

    // ---- UART and I2C ----
    int QVL_HAL_UART_Read(uint32_t port, char* buffer, uint32_t length);
    int QVL_HAL_I2C_Write(uint32_t bus, uint8_t mode, uint8_t* slave, uint32_t slaveLength,
                          uint8_t* data, uint32_t dataLength);
    int QVL_HAL_I2C_Read(uint32_t bus, uint8_t mode, uint8_t* slave, uint32_t slaveLength,
                         uint8_t* data, uint32_t dataLength);

    // ---- Energy and panel ----
    int QVL_HAL_ENERGY_GetPWMParameter(int channel, uint32_t* frequency, uint32_t* duty,
                                       uint32_t* phase);
    int QVL_HAL_PANEL_GetInfo(ST_PANEL_INFO_T_hidl* info);
    int QVL_HAL_PANEL_GetBacklightPWM(PANEL_BACKLIGHT_MODE_hidl mode,
                                      PANEL_BACKLIGHT_DIMINGTYPE_hidl dimming, uint32_t value,
                                      uint32_t* out, PANEL_BACKLIGHT_PANEL_INDEX_hidl index);
    PANEL_DISPLAY_FREERUN_VFREQ_hidl QVL_HAL_PANEL_GetFreerunVfreq();
    int QVL_HAL_PANEL_LocalDimmingGetMicroDimWH(int* width, int* height);
    int QVL_HAL_PANEL_LocalDimmingGetMicroDimData(int width, int height, uint8_t* data);
    int QVL_HAL_PANEL_DisplayGetMirror(PANEL_MIRROR_MODE* mode);

    // ---- Video axis and VRR ----
    int getVideoAxis(int* x, int* y, int* width, int* height);
    void getVRRInfo(vdin_vrr_info_t_hidl* info);

    // ---- CI CAM: 0 after a call, -1 when not connected ----
    int zhal_cam_get_dev(uint32_t device, int* out);
    int zhal_cam_drvinit(uint32_t device);
    int zhal_cam_is_card_insert(uint32_t device, int* inserted);
    int zhal_cam_hardware_reset(uint32_t device);
    int zhal_cam_is_ready(uint32_t device, int* ready);
    int zhal_cam_set_bypass(uint32_t device, int bypass);
    int zhal_cam_get_interrupt_mode(zhal_cam_interrupt_mode_hidl* mode);
    int zhal_cam_power_on(uint32_t device);
    int zhal_cam_power_off(uint32_t device);
    int zhal_cam_read_attribute(uint32_t device, uint16_t address, uint16_t length, uint8_t* data,
                                uint16_t* read);
    int zhal_cam_write_attribute(uint32_t device, uint16_t address, uint8_t* data, uint16_t length);
    int zhal_cam_read_io(uint32_t device, uint16_t address, uint8_t* value);
    int zhal_cam_read_data(uint32_t device, uint16_t length, uint8_t* data, uint16_t* read);
    int zhal_cam_write_io(uint32_t device, uint16_t address, uint8_t value);
    int zhal_cam_write_data(uint32_t device, uint8_t* data, uint16_t length);

    // ---- The transact command channel (commands 0 to 14) and the audio commands ----
    TVHAL_AGENT_TRANSACT_ROWS(TVHAL_AGENT_DECLARE_TRANSACT)
    int getSpdInfo(spd_infoframe_st* info);
    bool getPvrEncSwitch();
    // Copies the version text (no terminator) into the buffer, at most `size` bytes; always 1.
    int GetMemcVersion(uint8_t* buffer, int size);
    int getVodVideoControl();
    // The server's mode, or `mode` itself when no reply comes.
    int getMemcDemoMode(int mode);
    int dispatchAudioCmd(uint32_t command, std::vector<uint32_t>& values,
                         std::vector<std::string>& strings, std::vector<uint32_t>& outValues,
                         std::vector<std::string>& outStrings);

    // ---- Sources, signal, video and HDMI input with results ----
    tvin_info_t_hidl getCurrentSignalInfo();
    // The current source; -1 when not connected or when no answer arrives.
    int getCurrentSourceInputLock();
    int getColorSysterm(tvin_sig_fmt_e_hidl* fmt);
    int getCVBSLockStatus(tvafe_cvbs_video_hidl& out);
    int getSignalInfo(tvin_info_t_hidl* info);
    tvin_rect_s_hidl getVideoSurfaceRect();
    int getVideoCrop(int* x, int* y, int* width, int* height);
    int getPanelResolution(int* width, int* height);
    int qvlGetPreSignalInfo(tvin_frontend_info_t_hidl* info);
    int qvlgetLatencyMode(tvin_latency_t_hidl* latency);
    int getInputTiming(tvin_format_t_hidl* timing);
    int getMatrixData(tv_qvvecm_matrix_set_type_t_hidl type, uint32_t row, uint32_t column,
                      uint8_t* r, uint8_t* g, uint8_t* b);
    int getEdidData(tv_source_input_t_hidl source, int port, uint8_t* data, uint32_t* len);
    int getGrayLevel(uint8_t width, uint8_t height, uint8_t* out);
    int getFeatureSupport(int feature, hdmi_feature_support_type_e_hidl* out);
    int UpdataEdidDataWithPort(int port, uint8_t* data);

    // ---- Picture quality and gamma with results ----
    int getHistogram(vpp_hist_param_s* param);
    int cpq_GetColorMtxData(video_color_matrix* matrix);
    vpp_pq_para_t_hidl cpq_GetCurPQParams();
    int getSourceHDRType();
    int getHDRMetadata(hdr_metadata_info_t_hidl* metadata);
    // The overload with the library's own type does nothing.
    int getHDRMetadata(hdr_metadata_info_s* metadata);
    int cpq_GetPQVersion(uint8_t* version, uint32_t* len);
    int cpq_Zhal_GetPQVersion(uint8_t* buffer, int len);
    source_input_param_s_hidl getCurrentSourceInputInfo();
    int getVideoHistParam(ve_hist_s* param);
    int getVideoResolutionToFmt();
    int Cpq_GetGamma(vpp_gamma_curve_e curve, const char* name, uint16_t* out);
    int cpq_SetColorMtxData(const video_color_matrix* matrix);
    int cpq_SetCustom_Value(const color_tune_parm_t* param);
    int cpq_SetHDRTMLut(const hdr_tone_mapping_s* lut);
    int set3dLutTableData(uint32_t* data);

    // ---- Tuner with results ----
    int getAtvSignalStatus(e_signal_status_t_hidl& status, uint32_t& value);
    int getAtvPara(v4l2_analog_parameters_hidl& para);
    int getAtvSound(uint32_t& sound);
    int getAtvLockStatus(v4l2_status_hidl& status);
    int getAtvTuneStatus(v4l2_tune_status_hidl& status);

    // ---- Sysfs, GPIO direction and screen capture ----
    int tvReadSysfs(const char* path, char* buffer);
    int tvReadSysfs(const char* path, char* buffer, size_t size);
    // The last path the server named for `index` ("" before it named one). The characters stay
    // valid for the life of the process.
    const char* getSysNode(ConstCharforSysFsNodeIndex_hidl index);
    int gPIOSetDir(uint32_t gpio, uint32_t direction);
    int startScreenCap(int type, int x0, int y0, int x1, int y1, int width, int height,
                       uint64_t* buffer, uint32_t* size);

private:
    friend class ::tvhal_agent::TestPeer;

    tvhalAgent() = default;
    tvhalAgent(const tvhalAgent&) = delete;
    tvhalAgent& operator=(const tvhalAgent&) = delete;

    // The connection sequence: look the server up until it is there, register the callback and
    // link the death recipient, all under gMutex.
    void init();

    // Sets mServer and the flag isConnected reads; gMutex held.
    void setServer(const ::android::sp<ITvhalServer>& server);

    ::android::sp<ITvhalServer> mServer;
    ::android::sp<TvhalCallback> mCallback;
    // Read by the event path on binder threads while a setter may change it.
    std::atomic<ISourceStateObserver*> mObserver{nullptr};
    ::android::sp<server_detah> mDeathRecipient;
    // Whether mServer is set, readable without gMutex.
    std::atomic<bool> mConnected{false};

    // getSysNode: each index's paths, kept for the life of the process so that a path handed out
    // stays readable; the last one is the answer.
    std::mutex mNodeMutex;
    std::map<uint32_t, std::deque<std::string>> mNodes;

    // startScreenCap: the busy flag under its own mutex, and the count of completed captures.
    std::mutex mCaptureMutex;
    bool mCaptureBusy = false;
    int mCaptureCount = 0;

    static tvhalAgent* m_instance;
    static std::once_flag initInstanceFlag;
    static std::mutex gMutex;
};
