// CQvlHalCoreMISCManger: u-boot environment, properties, chip id, wake-up, power mode, MAC
// address, SPI flash and the ffv suspend switch through the TV HAL server, and random numbers.
#pragma once

#include <cstddef>

#include "manager_frame.h"

// log form, name, tvhalAgent operation, argument count, (types). Log forms: None; Entry
// ("[function, line]" before the call); EntryRet (the same, and "ret = N." after it).
#define TVHAL_MISC_MANAGER_ROWS(ROW)                                                          \
    ROW(EntryRet, QVL_HAL_SYS_Init, QVL_HAL_SYS_Init, 0, ())                                  \
    ROW(EntryRet, QVL_HAL_GetWakeUpMode, QVL_HAL_GetWakeUpMode, 0, ())                        \
    ROW(EntryRet, QVL_HAL_GetWakeUpIrKey, QVL_HAL_GetWakeUpIrKey, 1, (unsigned long*))        \
    ROW(Entry, QVL_HAL_GetWakeUpCondition, QVL_HAL_GetWakeUpCondition, 1, (unsigned int*))    \
    ROW(Entry, QVL_HAL_SetWakeUpCondition, QVL_HAL_SetWakeUpCondition, 1, (unsigned int))     \
    ROW(Entry, QVL_HAL_SetPowermode, QVL_HAL_SetPowermode, 1, (unsigned char))                \
    ROW(Entry, QVL_HAL_UpdateMacAddress, updateMacAddress, 1, (const char*))                  \
    ROW(Entry, QVL_HAL_UpdateMacAddressToEnvInOrderBak, updateMacAddressToEnvInOrderBak, 1,   \
        (const char*))                                                                        \
    ROW(None, QVL_HAL_SPI_Open, QVL_HAL_SPI_Open, 0, ())                                      \
    ROW(None, QVL_HAL_SPI_Read, QVL_HAL_SPI_Read, 4, (int, unsigned int, unsigned int, unsigned char*)) \
    ROW(None, QVL_HAL_SPI_Write, QVL_HAL_SPI_Write, 4, (int, unsigned int, unsigned int, unsigned char*)) \
    ROW(None, QVL_HAL_SPI_Erase, QVL_HAL_SPI_Erase, 3, (int, unsigned int, unsigned int))    \
    ROW(None, QVL_HAL_SPI_Close, QVL_HAL_SPI_Close, 1, (int))                                 \
    ROW(None, QVL_HAL_get_ffv_str_onoff_status, QVL_HAL_get_ffv_str_onoff_status, 0, ())      \
    ROW(None, QVL_HAL_set_ffv_str_onoff_status, QVL_HAL_set_ffv_str_onoff_status, 1, (int))

struct ST_SPI_CONFIG_T;
struct ST_SPI_RW_MESSAGE_T;

// name, argument count, (types): 0, nothing done.
#define TVHAL_MISC_MANAGER_FIXED_ROWS(ROW)                                           \
    ROW(QVL_HAL_SYS_DeInit, 0, ())                                                   \
    ROW(QVL_Get_File_Size, 1, (const char*))                                         \
    ROW(QVL_Flash_Read, 4, (const char*, long, char*, unsigned int))                 \
    ROW(QVL_Flash_Write, 4, (const char*, long, char*, unsigned int))                \
    ROW(QVL_HAL_READ_Prop_Boolean, 2, (const char*, bool))                           \
    ROW(QVL_HAL_IsSelinuxEnable, 0, ())                                              \
    ROW(QVL_HAL_Update_Logo, 1, (const char*))                                       \
    ROW(QVL_HAL_Kill_Process_By_Keyword, 1, (const char*))                           \
    ROW(QVL_HAL_SPI_Set_Config, 2, (int, ST_SPI_CONFIG_T*))                          \
    ROW(QVL_HAL_SPI_rw_full_duplex, 3, (int, ST_SPI_RW_MESSAGE_T*, unsigned int))

class CQvlHalCoreMISCManger {
    TVHAL_MANAGER_EMPTY_SINGLETON(CQvlHalCoreMISCManger)

public:
    TVHAL_MISC_MANAGER_ROWS(TVHAL_MANAGER_DECLARE)
    TVHAL_MISC_MANAGER_FIXED_ROWS(TVHAL_MANAGER_DECLARE_FIXED)

    // Sets a u-boot environment variable.
    int QVL_HAL_Write_Env(const char* name, char* value);
    // The variable's text into `value`, without a terminator (the caller zero-fills it).
    int QVL_HAL_READ_Env(const char* name, char* value);
    // The same, at most size - 1 bytes, terminated.
    int QVL_HAL_READ_Env(const char* name, char* value, size_t size);
    // The two property operations give 0 without calling when no server is held.
    int QVL_HAL_Write_Prop(const char* name, char* value);
    int QVL_HAL_READ_Prop(const char* name, char* value, char* fallback);
    // The chip id as text into `id`.
    int QVL_HAL_Get_Chip_ID(unsigned char* id);
    // 1 to 99999999 from the system's random source; -1 when the source fails.
    int QVL_HAL_Get_Random_Number();
};
