// Splits an MP3 file into its Layer III frames, one per call, skipping an ID3v2 tag at the start
// and anything between frames that is not one (an ID3v1 tag at the end, for one). The stream's
// rate and channel count come from its first frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include <muvrel/mp3_frame.h>

class Mp3Reader {
public:
    Mp3Reader();
    ~Mp3Reader();
    Mp3Reader(const Mp3Reader&) = delete;
    Mp3Reader& operator=(const Mp3Reader&) = delete;

    // Opens the file and finds its first frame; false when it cannot be read or holds none.
    bool init(const char* path);
    // Copies the next frame (at most muvrel::kMaxMp3FrameBytes) into `buffer` and its length into
    // `length`; false at the end of the stream.
    bool getFrame(void* buffer, uint32_t* length);
    void close();

    uint32_t getSampleRate() const { return sampleRate_; }
    uint32_t getNumChannels() const { return channels_; }

private:
    bool fill(size_t bytes);
    void drop(size_t bytes);
    bool frameAt(size_t offset, muvrel::Mp3FrameHeader* header);
    bool findFrame(bool confirmWithNext);

    FILE* file_ = nullptr;
    bool ended_ = false;
    std::vector<uint8_t> window_;  // bytes read ahead from the file
    size_t start_ = 0;             // first unused byte of window_
    uint32_t sampleRate_ = 0;
    uint32_t channels_ = 0;
    int version_ = 0;
};
