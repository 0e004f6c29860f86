// The fixture of the tests that run the service's commands in this process against one simulated
// audio server: each test starts from the server's reset state and the service's start state, with
// the log captured.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <log/log_capture.h>
#include <system/audio.h>

#include "sysaudio_test_support.h"

namespace sysaudio_test {

using Lines = std::vector<std::string>;

constexpr audio_devices_t kTuner = AUDIO_DEVICE_IN_TV_TUNER;
constexpr audio_devices_t kHdmiIn = AUDIO_DEVICE_IN_HDMI;
constexpr audio_devices_t kSpeaker = AUDIO_DEVICE_OUT_SPEAKER;
constexpr audio_devices_t kArc = AUDIO_DEVICE_OUT_HDMI_ARC;
constexpr audio_devices_t kBluetooth = AUDIO_DEVICE_OUT_BLUETOOTH_A2DP;
constexpr audio_devices_t kUsb = AUDIO_DEVICE_OUT_USB_DEVICE;

// "%#x" of a value.
std::string hex(uint32_t value);

class ServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    void SetUp() override { restart(); }
    // The server's reset state and the service's start state, with an empty log.
    void restart();

    std::vector<std::string> halLog();
    // The server's patches: "HANDLE SOURCE_TYPE SINK_TYPE" lines.
    std::vector<std::string> patches();
    // The applied port configurations, oldest first: "PORT_ID CONFIG_MASK GAIN_MODE GAIN" lines.
    std::vector<std::string> configs();
    // HAL texts written after the first `mark` lines of the HAL log.
    std::vector<std::string> halSince(size_t mark);
    // 0x1003 with these arguments, which must work; the handle it answered.
    audio_patch_handle_t routed(std::vector<uint32_t> args);

    tvhost::log::Capture log;
};

std::vector<std::string> splitLines(const std::string& text);

// The id of the server's first device port of `type` in `role`; -1 when it lists none.
audio_port_handle_t portId(audio_port_role_t role, audio_devices_t type);

// The routing globals at one moment, read under the routing lock.
struct RouteState {
    audio_patch_handle_t handle;
    audio_devices_t in;
    audio_devices_t out;
    bool dtv;
    int32_t speakerStep;
    int32_t btStep;
    int32_t usbStep;
};
RouteState routeState();

// "HANDLE SOURCE_TYPE SINK_TYPE", as the server lists a patch.
std::string patchLine(audio_patch_handle_t handle, audio_devices_t source, audio_devices_t sink);

}  // namespace sysaudio_test
