// Fuzz target for the camera message reader: the input, after its first byte, is what the camera
// sends, handed over in pieces of 1..64 bytes (the first byte chooses) as a socket would. Messages
// are read until the reader ends the connection. Whatever is delivered lies within the limits,
// is NUL-terminated after its length and is read whole; nothing is allocated for what a length
// claims, only for the bytes that came.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <tvhost/fuzz.h>
#include <tvhost/properties.h>

#include "link/CameraMessageReader.h"

using namespace android::zstreaming;

namespace {

class InputSource : public ByteSource {
public:
    InputSource(const uint8_t* data, size_t size, size_t piece) : mData(data), mSize(size), mPiece(piece) {}

    ssize_t read(void* buffer, size_t size) override {
        size_t n = std::min({size, mPiece, mSize - mAt});
        memcpy(buffer, mData + mAt, n);
        mAt += n;
        return ssize_t(n);
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPiece;
    size_t mAt = 0;
};

// Checks each delivery and reads every byte of it, so that the sanitizers see a short buffer.
class CheckingSink : public IZStreamingClient {
public:
    explicit CheckingSink(const LinkSettings& settings) : mSettings(settings) {}
    void processCameraAdd() override {}
    void processCameraRemove() override {}
    int checkAlive() override { return 0; }
    int processResult(uint8_t* text, int len) override { return check(text, len, mSettings.maxReplyLength); }
    int processAiJson(uint8_t* data, int len) override { return check(data, len, mSettings.maxBodyLength); }
    int processAiProtobuf(uint8_t* data, int len) override { return check(data, len, mSettings.maxBodyLength); }
    int processFrame(int, int, uint8_t* data, int len) override { return check(data, len, mSettings.maxBodyLength); }
    int getCallbackSize() override { return 0; }

private:
    int check(uint8_t* data, int len, uint32_t limit) {
        if (data == nullptr || len < 1 || uint32_t(len) > limit || data[len] != 0) abort();
        unsigned sum = 0;
        for (int i = 0; i < len; ++i) sum += data[i];
        return int(sum & 1);
    }

    const LinkSettings& mSettings;
};

// The reader logs every refused input: a runtime directory of the run's own, where the service's
// tag is silenced, keeps millions of lines out of the host run's log.
void quietLog() {
    static bool done = [] {
        static std::string dir = "/tmp/fuzz_camera_link-XXXXXX";
        if (mkdtemp(dir.data()) == nullptr) abort();
        setenv("TVHOST_RUNTIME_DIR", dir.c_str(), 1);
        tvhost::props::set("log.tag.zstreamingservice", "S");
        atexit([] {
            std::string remove = "rm -rf '" + dir + "'";
            if (system(remove.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
        });
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quietLog();
    if (size == 0) return 0;
    tvhost::fuzz::AllocationLimit limit(size);
    LinkSettings settings;
    CameraMessageReader reader(settings);
    CheckingSink sink(settings);
    InputSource source(data + 1, size - 1, 1 + data[0] % 64);
    for (;;) {
        CameraMessageReader::Outcome outcome = reader.readMessage(source, &sink, [] { return true; });
        if (outcome != CameraMessageReader::Outcome::kMessage && outcome != CameraMessageReader::Outcome::kDropped) break;
    }
    return 0;
}
