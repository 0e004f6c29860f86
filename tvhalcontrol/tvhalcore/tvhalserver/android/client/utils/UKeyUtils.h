// UKeyUtils: user key data held by the TV HAL server, by name. Static functions, no state.
#pragma once

#include <cstdint>

class UKeyUtils {
public:
    // The server's data of `name` into buf, at most len bytes.
    static int readUKeyData(const char* name, uint8_t* buf, int len);
    static int writeUKeyData(const char* name, uint8_t* buf, int size);
};
