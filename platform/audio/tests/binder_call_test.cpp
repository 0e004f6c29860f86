// The call marshalling of the audio server's interfaces: records cross as their bytes, results
// come back only with an OK answer, the observer sees every call first (and can fail it), and a
// lying count is refused.
#include <cstring>

#include <gtest/gtest.h>

#include <binder/IInterface.h>
#include <media/IAudioFlinger.h>
#include <media/IAudioPolicyService.h>
#include <tvhost/audio/binder_call.h>

namespace android {

// A small test interface is generated from an operation table, implemented by a stub and called
// through a proxy, so arguments and results are marshalled as in a real call. Each operation
// covers a different mix: plain records with text and a vector, numbers, and classes that hold
// strings. The fixture attaches an observer to the stub that records the calls and can answer with
// an error. The last two tests skip the proxy and feed hand-made parcels to the readers.
#define TEST_AUDIO_OPERATIONS(X)                                                              \
    X(echo,                                                                                   \
      (const audio_patch& patch, const String8& text, audio_patch* patchOut, String8* textOut, \
       std::vector<audio_port_v7>* ports),                                                    \
      (patch, text, patchOut, textOut, ports))                                                \
    X(twice, (int32_t value, float scale, int32_t* doubled, float* scaled),                   \
      (value, scale, doubled, scaled))                                                        \
    X(strategies, (const AudioAttributes& attributes, std::vector<AudioProductStrategy>* out,  \
                   std::vector<AudioDeviceTypeAddr>* devices),                                \
      (attributes, out, devices))

// The interface and the stub below expand the same table, so an operation added there needs an
// override in TestAudio too.
TVHOST_AUDIO_INTERFACE(TestAudio, TEST_AUDIO_OPERATIONS, 0)

IMPLEMENT_META_INTERFACE(TestAudio, "tvhost.test.ITestAudio")
TVHOST_AUDIO_STUB(TestAudio, TEST_AUDIO_OPERATIONS)

namespace {

class TestAudio : public BnTestAudio {
  public:
    status_t echo(const audio_patch& patch, const String8& text, audio_patch* patchOut, String8* textOut,
                  std::vector<audio_port_v7>* ports) override {
        *patchOut = patch;
        // Differs from the id sent, which shows that the caller received the stub's record and not
        // its own.
        patchOut->id = 77;
        *textOut = String8((text.str() + "!").c_str());
        // Only the second element gets values, so the test also sees that elements keep their
        // positions.
        ports->resize(2);
        std::memset(ports->data(), 0, sizeof(audio_port_v7) * 2);
        (*ports)[1].id = 9;
        (*ports)[1].ext.device.type = AUDIO_DEVICE_OUT_SPEAKER;
        return OK;
    }
    status_t twice(int32_t value, float scale, int32_t* doubled, float* scaled) override {
        // Returns before the outputs are written; the caller's variables must then keep their
        // values.
        if (value < 0) return BAD_VALUE;
        *doubled = value * 2;
        *scaled = scale * 2;
        return OK;
    }
    status_t strategies(const AudioAttributes& attributes, std::vector<AudioProductStrategy>* out,
                        std::vector<AudioDeviceTypeAddr>* devices) override {
        // Puts the received attributes into the result, so one call checks them in both
        // directions.
        out->emplace_back("STRATEGY_MEDIA", std::vector<AudioAttributes>{attributes}, 5);
        devices->emplace_back(AUDIO_DEVICE_OUT_BLUETOOTH_A2DP, "00:11:22:33:44:55");
        return OK;
    }
};

// Keeps one line per call, the operation name and its inputs separated by a space, and returns the
// answer the test has set.
struct Observer : tvhost::audio::CallObserver {
    std::vector<std::string> seen;
    status_t answer = OK;
    status_t onCall(const char* operation, const std::string& inputs) override {
        seen.push_back(std::string(operation) + " " + inputs);
        return answer;
    }
};

// Each test gets a fresh fixture, so seen starts empty and answer starts at OK.
struct BinderCall : ::testing::Test {
    sp<TestAudio> stub = sp<TestAudio>::make();
    // The proxy over the local stub: every value goes through a parcel both ways.
    sp<BpTestAudio> proxy = sp<BpTestAudio>::make(IInterface::asBinder(stub));
    Observer observer;
    void SetUp() override { stub->setCallObserver(&observer); }
};

TEST_F(BinderCall, RecordsAndTextsCrossByteForByte) {
    audio_patch patch;
    // Clears the unused array slots and padding as well, because the memcmp below covers the whole
    // struct.
    std::memset(&patch, 0, sizeof patch);
    patch.num_sources = 1;
    patch.sources[0].id = 4;
    patch.sources[0].ext.device.type = AUDIO_DEVICE_IN_TV_TUNER;
    patch.sources[0].gain.values[0] = -1234;
    patch.num_sinks = 1;
    patch.sinks[0].id = 1;
    audio_patch back;
    String8 text;
    std::vector<audio_port_v7> ports;
    ASSERT_EQ(proxy->echo(patch, String8("a b"), &back, &text, &ports), OK);
    EXPECT_EQ(back.id, 77);
    // Undoes the stub's one change, 77 back to 0, so that the rest must equal the patch that was
    // sent.
    back.id = 0;
    EXPECT_EQ(std::memcmp(&back, &patch, sizeof patch), 0);
    EXPECT_EQ(text, String8("a b!"));
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[1].id, 9);
    EXPECT_EQ(ports[1].ext.device.type, AUDIO_DEVICE_OUT_SPEAKER);
    // The observer's record holds the record's bytes.
    ASSERT_EQ(observer.seen.size(), 1u);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // check.
    EXPECT_EQ(observer.seen[0].rfind("echo ", 0), 0u);
    EXPECT_NE(observer.seen[0].find(tvhost::audio::hexBytes(&patch, sizeof patch)), std::string::npos);
    EXPECT_NE(observer.seen[0].find("\"a b\""), std::string::npos);
}

TEST_F(BinderCall, ResultsComeOnlyWithAnOkAnswer) {
    int32_t doubled = -1;
    float scaled = -1;
    // 1.25 and its double 2.5 are exact in binary, so comparing the floats for equality holds.
    ASSERT_EQ(proxy->twice(21, 1.25f, &doubled, &scaled), OK);
    EXPECT_EQ(doubled, 42);
    EXPECT_EQ(scaled, 2.5f);
    EXPECT_EQ(observer.seen.back(), "twice 21 1.25");

    // Back to a value the call would not produce, so that a stray write shows.
    doubled = -1;
    EXPECT_EQ(proxy->twice(-1, 1.0f, &doubled, &scaled), BAD_VALUE);
    EXPECT_EQ(doubled, -1);

    // The arguments are valid and would give 10; the -1 left in doubled shows that an error from
    // the observer keeps the results back.
    observer.answer = -110;
    EXPECT_EQ(proxy->twice(5, 1.0f, &doubled, &scaled), -110);
    EXPECT_EQ(doubled, -1);
}

TEST_F(BinderCall, StrategiesAndDevicesCarryTheirTexts) {
    audio_attributes_t attributes;
    std::memset(&attributes, 0, sizeof attributes);
    attributes.usage = AUDIO_USAGE_MEDIA;
    std::vector<AudioProductStrategy> strategies;
    std::vector<AudioDeviceTypeAddr> devices;
    ASSERT_EQ(proxy->strategies(AudioAttributes(3, AUDIO_STREAM_MUSIC, attributes), &strategies, &devices), OK);
    ASSERT_EQ(strategies.size(), 1u);
    EXPECT_EQ(strategies[0].getName(), "STRATEGY_MEDIA");
    EXPECT_EQ(strategies[0].getId(), 5);
    // The attributes have travelled out as an argument and back nested inside the strategy.
    ASSERT_EQ(strategies[0].getAudioAttributes().size(), 1u);
    EXPECT_EQ(strategies[0].getAudioAttributes()[0].getStreamType(), AUDIO_STREAM_MUSIC);
    EXPECT_EQ(strategies[0].getAudioAttributes()[0].getAttributes().usage, AUDIO_USAGE_MEDIA);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0], AudioDeviceTypeAddr(AUDIO_DEVICE_OUT_BLUETOOTH_A2DP, "00:11:22:33:44:55"));
}

TEST(BinderMarshal, RefusesACountBeyondTheData) {
    Parcel parcel;
    // The count claims a million ports, but only four bytes follow it. The reader must refuse it
    // and leave the vector empty.
    parcel.writeInt32(1000000);
    parcel.writeInt32(0);
    // Writing left the position at the end; reading has to begin at the count.
    parcel.setDataPosition(0);
    std::vector<audio_port_v7> ports;
    EXPECT_EQ(tvhost::audio::Marshal<std::vector<audio_port_v7>>::read(parcel, &ports), BAD_VALUE);
    EXPECT_TRUE(ports.empty());
}

TEST(BinderMarshal, RefusesARecordOfAnotherSize) {
    Parcel parcel;
    // Eight bytes are fewer than an audio_port_config takes, so the length stored with the array
    // cannot match the record.
    const uint8_t shortRecord[8] = {};
    parcel.writeByteArray(sizeof shortRecord, shortRecord);
    parcel.setDataPosition(0);
    audio_port_config config;
    EXPECT_EQ(tvhost::audio::Marshal<audio_port_config>::read(parcel, &config), BAD_VALUE);
}

}  // namespace
}  // namespace android
