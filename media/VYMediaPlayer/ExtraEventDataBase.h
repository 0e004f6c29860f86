// Payloads that travel with queued player callbacks; the event pool destroys them through the base.
#pragma once

#include <stdint.h>

#include <string>

#include "VYMediaTypes.h"

class ExtraEventDataBase {
public:
    virtual ~ExtraEventDataBase() = default;
};

// Private copies of a content-key request.
class VYDRMData : public ExtraEventDataBase {
public:
    VYDRMData(const uint8_t* initData, uint32_t initDataSize, const char* initType,
              const uint8_t* keyId, uint32_t keyIdSize);
    ~VYDRMData() override;
    VYDRMData(const VYDRMData&) = delete;
    VYDRMData& operator=(const VYDRMData&) = delete;

    uint8_t* initData;
    uint32_t initDataSize;
    char* initType;
    uint8_t* keyId;
    uint32_t keyIdSize;
};

// A subtitle cue: WebVTT cue text turned into its payload text and a placement.
class VYSubtitle : public ExtraEventDataBase {
public:
    VYSubtitle(const char* text, uint32_t size, const sSubtitleBox* box,
               eSubtitleAlignment alignment, int64_t durationMs, bool parse);

    void doParse();
    void doParseSettings(const char* settings);

    std::string text;
    int64_t duration;
    sSubtitleBox box{0, 0, 0, 0};
    eSubtitleAlignment alignment;
};
