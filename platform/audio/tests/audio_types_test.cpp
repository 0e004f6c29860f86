// The platform's single device types and records: the device tables hold exactly the single
// input and output types, and the checks accept those and nothing else.
#include <set>

#include <gtest/gtest.h>

#include <system/audio.h>
#include <system/audio_effect.h>

namespace {

TEST(AudioDeviceTables, HoldTwentyNineInputAndThirtyThreeOutputTypes) {
    EXPECT_EQ(AUDIO_DEVICE_IN_CNT, 29u);
    EXPECT_EQ(AUDIO_DEVICE_OUT_CNT, 33u);
    EXPECT_EQ(std::set<audio_devices_t>(std::begin(AUDIO_DEVICE_IN_ALL_ARRAY), std::end(AUDIO_DEVICE_IN_ALL_ARRAY)).size(), 29u);
    EXPECT_EQ(std::set<audio_devices_t>(std::begin(AUDIO_DEVICE_OUT_ALL_ARRAY), std::end(AUDIO_DEVICE_OUT_ALL_ARRAY)).size(), 33u);
    EXPECT_EQ(AUDIO_DEVICE_IN_ALL_ARRAY[0], 0x80000001u);
    EXPECT_EQ(AUDIO_DEVICE_IN_ALL_ARRAY[AUDIO_DEVICE_IN_CNT - 1], 0xC0000000u);
    EXPECT_EQ(AUDIO_DEVICE_OUT_ALL_ARRAY[0], 0x1u);
    EXPECT_EQ(AUDIO_DEVICE_OUT_ALL_ARRAY[AUDIO_DEVICE_OUT_CNT - 1], 0x40000000u);
}

TEST(AudioDeviceTables, EveryInputTypeHasTheInputBitAndNoOutputTypeHasIt) {
    for (audio_devices_t device : AUDIO_DEVICE_IN_ALL_ARRAY) {
        EXPECT_NE(device & AUDIO_DEVICE_BIT_IN, 0u) << std::hex << device;
        EXPECT_TRUE(audio_is_input_device(device)) << std::hex << device;
        EXPECT_FALSE(audio_is_output_device(device)) << std::hex << device;
    }
    for (audio_devices_t device : AUDIO_DEVICE_OUT_ALL_ARRAY) {
        EXPECT_EQ(device & AUDIO_DEVICE_BIT_IN, 0u) << std::hex << device;
        EXPECT_TRUE(audio_is_output_device(device)) << std::hex << device;
        EXPECT_FALSE(audio_is_input_device(device)) << std::hex << device;
    }
}

TEST(AudioDeviceTables, RefuseCombinationsAndBits) {
    struct Case {
        audio_devices_t device;
        bool input;
        bool output;
    };
    const Case cases[] = {
        {0x0, false, false},
        {0x80000000u, false, false},  // the input bit alone
        {0x3u, false, false},          // earpiece | speaker
        {0x40001u, false, true},       // HDMI eARC: a type of its own
        {0x20000001u, false, true},    // BLE speaker
        {0x80000003u, false, false},
        {0x88000001u, true, false},    // HDMI eARC in
        {0xA0000000u, true, false},    // BLE headset in
        {0x80004000u, true, false},    // TV tuner
        {0x20000000u, false, true},
        {0x80200000u, false, false},  // no input device has this bit
        {0x80000u, false, true},
        {0x80400000u, false, false},
        {0x80020000u, true, false},   // Bluetooth A2DP in
        {0xC0000001u, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(audio_is_input_device(c.device), c.input) << std::hex << c.device;
        EXPECT_EQ(audio_is_output_device(c.device), c.output) << std::hex << c.device;
    }
}

TEST(EffectParamBlock, ValueStartsAtTheNextWordAfterTheParameter) {
    EXPECT_EQ(effect_param_value_offset(4), 4u);
    EXPECT_EQ(effect_param_value_offset(5), 8u);
    EXPECT_EQ(effect_param_value_offset(1), 4u);
    EXPECT_EQ(effect_param_total_size(4, 4), 20u);
    EXPECT_EQ(effect_param_total_size(4, 9), 25u);
    EXPECT_EQ(sizeof(effect_param_t), 12u);
}

}  // namespace
