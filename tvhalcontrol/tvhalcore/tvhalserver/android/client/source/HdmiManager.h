// HdmiManager: HDMI-CEC on the CEC device node of this process (ioctls, writes, polled reads),
// and HDMI housekeeping through the TV HAL server: HDMI-in status, EDID and SPD, the CEC control
// node, AC wake-up in the boot environment, and HDCP keys in the key-provisioning library.
#pragma once

#include <cstdint>

#include "../dev/manager_frame.h"
#include <vendor/quorvel/hardware/tvhalserver/1.0/types.h>

#include "agent_types.h"

class tvhalAgent;

namespace tvhal_agent {
class HdmiTestPeer;
}  // namespace tvhal_agent

// CEC logical addresses as the driver numbers them.
enum cec_logical_address : int32_t {
    CEC_ADDR_TV = 0,
    CEC_ADDR_BROADCAST = 15,
};

using hdmi_feature_support_type_e = ::vendor::quorvel::hardware::tvhalserver::V1_0::hdmi_feature_support_type_e_hidl;

// name, argument count, (types): 0, nothing done.
#define TVHAL_HDMI_MANAGER_FIXED_ROWS(ROW)              \
    ROW(setShortAudioDescriptor, 2, (uint8_t*, uint32_t)) \
    ROW(setArcTypeInEdid, 1, (int))                     \
    ROW(writeEdidData, 2, (char*, int))                 \
    ROW(writeHdcp22Key, 2, (const char*, int))          \
    ROW(writeHdcp14Key, 2, (const char*, int))          \
    ROW(writeHdcp14KeyPath, 2, (const char*, int))      \
    ROW(writeHdcp22KeyPath, 2, (const char*, int))      \
    ROW(isHdcp14KeyExist, 0, ())                        \
    ROW(isHdcp22KeyExist, 0, ())                        \
    ROW(readHdcp14KeyStatus, 0, ())                     \
    ROW(readHdcp22KeyStatus, 0, ())                     \
    ROW(setCecStatus, 1, (int))                         \
    ROW(setArcForJblAmp, 0, ())                         \
    ROW(setHDMITxResolution, 1, (int))

class HdmiManager {
    TVHAL_MANAGER_SINGLETON_FRAME(HdmiManager)
    friend class ::tvhal_agent::HdmiTestPeer;

public:
    // The device node and the text the key-provisioning library expects for the HDCP query.
    static constexpr const char* kCecDevice = "/dev/cec";
    static constexpr const char* kHdcpKeyUuid = "5a1c9e3b-7d24-4f86-b0e2-3c9d8a6f1e47";

    // ---- CEC device ----
    // Opens the device (read-write) unless it is open, then registers logical address 0; 0 once
    // open whatever the registration gave, -1 when the open failed.
    int init();
    int addLogicalAddress(cec_logical_address address);
    void clearLogicaladdress();
    // Clears the logical address, closes the device and frees the descriptor holder.
    void unInit();
    // 0 off, 1 on, 2 on with the node set to 2 (then 300 ms); mirrored into the hdmirx node.
    int optionCecControl(int type);
    // One write of len (at most 16) bytes; -1 for a longer or negative length.
    int sendMessage(uint8_t* msg, int len);
    // Waits at most 20 ms for a message; the bytes read, or 0.
    int readRxMessage(uint8_t* buf, int size);
    int getPhysicalAddress(uint16_t* address);
    void setAudioReturnChannel(int port, bool enable);
    int checkConnectStatus(int port, int* status);
    int checkHpdStatus(int port, int* status);
    int setOption(int type, int value);
    int getOption(int type, uint32_t* value);

    // ---- HDMI-in, EDID and SPD ----
    int QVL_HAL_hdmirx_get_5vpinstatus(uint32_t* status);
    int QVL_HAL_hdmirx_get_hdcpstatus(bool* status);
    int getFeatureSupport(int feature, hdmi_feature_support_type_e* support);
    int setEdidData(tv_source_input_e source, int port, uint8_t* data, uint32_t length);
    int getEdidData(tv_source_input_e source, int port, uint8_t* data, uint32_t* length);
    int getEdidDataVersion(tv_source_input_e source);
    int setEdidDataVersion(tv_source_input_e source, int version);
    int UpdataEdidDataWithPort(int port, uint8_t* data);
    int getSpdInfo(spd_infoframe_st* info);

    // ---- HDMI-out ----
    // 1 when the hot-plug node reads "1" (its first character), else 0.
    int getHdmiTxHpdState();
    // "1" or "0" to the PHY node; 0.
    int setHdmiTxStatus(bool enable);

    // ---- AC wake-up ----
    void setACWeakupEnable(bool enable);
    void setDeviceConnectionState(bool connected);

    // ---- HDCP keys ----
    int writeHdcpKey(const char* key, int size);
    // As keyDataUtils::writeProvisionKeyWithPath, with this manager's texts.
    int writeHdcpKeyWithPath(const char* path);
    int setHDCPKeyFilePath(const char* path, int type);
    int isHDCPKeyExist(int type, int value);
    // 1 when the library's checksum of the HDCP 2.2 key matches `key`.
    int checkHdcp22Key(char* key);

    TVHAL_HDMI_MANAGER_FIXED_ROWS(TVHAL_MANAGER_DECLARE_FIXED)

private:
    HdmiManager();
    ~HdmiManager();

    bool cecOpen() const { return mCecFd != nullptr && *mCecFd >= 0; }
    // Issues 0x4004430D then 0x4004430B with `address`.
    void registerAddress(int address);
    // A write request with its value, a failure logged under `name`.
    int cecWrite(unsigned long request, int value, const char* name);
    int checkStatus(unsigned long request, const char* failureFormat, const char* function,
                    int port, int* status);

    int* mCecFd = nullptr;
    tvhalAgent* mAgent;
    const char* mHdcpUuid = kHdcpKeyUuid;
    int mHdcpQueryOut = 0;
};
