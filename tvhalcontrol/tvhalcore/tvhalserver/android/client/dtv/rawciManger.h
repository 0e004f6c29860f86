// rawciManger: the Common Interface module slot (device, power, reset, card detection, bypass,
// attribute memory, I/O registers and data channel), through the TV HAL server's CI CAM
// operations. Every forwarding operation gives -1 with an error line when no server is held.
#pragma once

#include <cstdint>

#include "../dev/manager_frame.h"

// name, tvhalAgent operation, argument count, (types); the first argument is the CI device.
#define TVHAL_RAWCI_MANAGER_ROWS(ROW)                                                           \
    ROW(Connected, QV_CI_Get_Dev, zhal_cam_get_dev, 2, (int, int*))                              \
    ROW(Connected, QV_CI_Open, zhal_cam_drvinit, 1, (int))                                       \
    ROW(Connected, QV_CI_Power_on, zhal_cam_power_on, 1, (int))                                  \
    ROW(Connected, QV_CI_Power_off, zhal_cam_power_off, 1, (int))                                \
    ROW(Connected, QV_CI_Reset, zhal_cam_hardware_reset, 1, (int))                               \
    ROW(Connected, QV_CI_Detect, zhal_cam_is_card_insert, 2, (int, int*))                        \
    ROW(Connected, QV_CI_Set_Bypass, zhal_cam_set_bypass, 2, (int, int))                         \
    ROW(Connected, QV_CI_write_attribute, zhal_cam_write_attribute, 4,                           \
        (int, unsigned short, unsigned char*, unsigned short))                                   \
    ROW(Connected, QV_CI_read_io, zhal_cam_read_io, 3, (int, unsigned short, unsigned char*))    \
    ROW(Connected, QV_CI_write_io, zhal_cam_write_io, 3, (int, unsigned short, unsigned char))   \
    ROW(Connected, QV_CI_read_data, zhal_cam_read_data, 4,                                       \
        (int, unsigned short, unsigned char*, unsigned short*))                                  \
    ROW(Connected, QV_CI_write_data, zhal_cam_write_data, 3, (int, unsigned char*, unsigned short))

#define TVHAL_RAWCI_MANAGER_FIXED_ROWS(ROW) \
    ROW(QV_CI_Support, 2, (int, int*))      \
    ROW(QV_CI_Close, 2, (int, int))

class rawciManger {
    TVHAL_MANAGER_EMPTY_SINGLETON(rawciManger)

public:
    TVHAL_RAWCI_MANAGER_ROWS(TVHAL_MANAGER_DECLARE)
    // 0 once the agent was called (the read is judged by *read_size); -1 when no server is held
    // or read_size is null.
    int QV_CI_read_attribute(int dev, unsigned short address, unsigned short length,
                             unsigned char* buffer, unsigned short* read_size);
    // 0; nothing written, nothing called.
    TVHAL_RAWCI_MANAGER_FIXED_ROWS(TVHAL_MANAGER_DECLARE_FIXED)
};
