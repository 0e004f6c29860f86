// CTvEv: the base of every TV event the library hands to its user; the type is the TV event code
// of the server's notification.
#pragma once

#include <cstdint>

class CTvEv {
public:
    explicit CTvEv(int type) : mType(type) {}
    virtual ~CTvEv() {}

    int32_t mType;
};
