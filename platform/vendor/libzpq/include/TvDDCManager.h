// DDC calibration manager of libzpq: pairing, calibration status, date and files, HDR mode and
// EOTF peak, and the DDC event entry points.
#pragma once

#include <string>

#include "zpq_types.h"

// int setX(int value); int getX()
#define ZPQ_DDC_VALUE(X) \
    X(HdrMode)           \
    X(EotfPeak)

// Number of calibration file slots.
enum { ZPQ_DDC_CAL_FILE_SLOTS = 4 };

class TvDDCManager {
public:
    static TvDDCManager* GetInstance();

    int addCallback(void (*callback)(int, int, void*, int));

#define ZPQ_DDC_DECLARE(Name) \
    int set##Name(int value); \
    int get##Name();
    ZPQ_DDC_VALUE(ZPQ_DDC_DECLARE)
#undef ZPQ_DDC_DECLARE

    int setPairing(int on);
    int getPairingStatus();
    int getCalStatus();
    std::string getCalDate();
    // The name given to importCalFile is kept in the slot until deleteCalFile.
    int importCalFile(int slot, const char* name, int length);
    int exportCalFile(int slot, const char* name, int length);
    int deleteCalFile(int slot);
    std::string getCalFileName(int slot);

private:
    TvDDCManager() = default;
};
