// TV-HAL event intake: the tvinput and display events and their registration.
#include <log/log_capture.h>
#include <zhal/zhal_sim.h>

#include <string>
#include <vector>

#include "alg_dbc_state.h"
#include "alg_hdr_state.h"
#include "alg_zhal_callback.h"
#include "engine_fixture.h"

namespace {

using pqalg_test::EngineTest;
using zhal_sim::Call;
using Bytes = std::vector<uint8_t>;

// Calls the tvinput and display callbacks directly with hand-built payloads, then checks the
// globals, HAL call counts and log lines they leave. The two helpers turn an empty byte list into
// a null pointer with length 0, which is how the null-payload path is reached. Answers of the
// simulated HAL are scripted before the event that asks for them. The registration test goes
// through alg_add_zhal_callback instead and lets the simulator deliver the events.
class ZhalIntake : public EngineTest {};

void tvinput(uint32_t device, uint32_t event, Bytes payload) {
    alg_zhal_tvinput_callback_process(device, event, payload.empty() ? nullptr : payload.data(),
                                      static_cast<uint32_t>(payload.size()), nullptr);
}

void display(uint32_t window, uint32_t event, Bytes payload) {
    alg_zhal_display_callback_process(window, event, payload.empty() ? nullptr : payload.data(),
                                      static_cast<uint32_t>(payload.size()), nullptr);
}

TEST_F(ZhalIntake, TvinputConnectDisconnectAndHdrChange) {
    tvinput(3, 0, {});
    EXPECT_TRUE(g_signal_connect) << "connect needs no payload";
    EXPECT_EQ(g_dbc_device_id, 3u);
    tvinput(3, 1, {});
    EXPECT_FALSE(g_signal_connect);
    EXPECT_EQ(zhal_sim::calls(Call::GetTvinputInfo), 2) << "connect and disconnect ask for the dynamic range";
    // The HDR change: the HAL's answer counts, its first byte only when the HAL cannot tell.
    zhal_sim::script(Call::GetTvinputInfo, 0, zhal_sim::bytesOf(uint32_t(1)));
    // The payload says 5 and the scripted answer 1, so the value seen afterwards tells which of
    // the two won.
    tvinput(3, 8, {5, 0, 0, 0});
    EXPECT_EQ(g_dynamic_range, 1);
    zhal_sim::script(Call::GetTvinputInfo, -2);
    tvinput(3, 8, {5, 0, 0, 0});
    EXPECT_EQ(g_dynamic_range, 5);
    zhal_sim::script(Call::GetTvinputInfo, -2);
    tvinput(3, 1, {});
    EXPECT_EQ(g_dynamic_range, 0) << "a disconnect falls back to SDR";
    tvinput(3, 2, {9});
    // The five calls are connect, disconnect, two HDR changes and the second disconnect; event 2
    // adds none.
    EXPECT_EQ(zhal_sim::calls(Call::GetTvinputInfo), 5) << "event 2 is not an HDR event";
}

TEST_F(ZhalIntake, ANullPayloadOfTheHdrChangeOrOfADisplayEventOnlyLogsAnError) {
    // Starting from 1 makes a wrongly accepted event visible, because a display event 7 with value
    // 0 turns the flag to 0.
    alg_set_dbc_str_onoff(1);
    tvhost::log::Capture log;
    tvinput(3, 8, {});
    display(0, 7, {});
    std::vector<std::string> errors;
    for (const auto &line : log.lines()) {
        if (line.priority == 6) errors.push_back(line.text);
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"EN_ZHAL_TVINPUT_EVENT_HDR_CHANGE event_param is NULL",
                                                "zhal callback event_param is NULL,event_type is 7"}));
    EXPECT_EQ(log.lines().size(), 3u) << "the tvinput event's INFO line and the two errors";
    EXPECT_EQ(zhal_sim::calls(Call::GetTvinputInfo), 0) << "no dynamic-range update";
    EXPECT_EQ(g_dbc_input_param.str_onoff, 1) << "the suspend flag is unchanged";
}

TEST_F(ZhalIntake, DisplayWindowIdMuteAndSuspend) {
    zhal_sim::script(Call::GetWindowId, 0, zhal_sim::bytesOf(uint32_t(9)));
    display(1, 0, {2, 0, 0, 0});
    // The id is the HAL's scripted 9, not the 2 in the payload, which is the device id.
    EXPECT_EQ(g_dbc_window_id, 9u);
    EXPECT_EQ(zhal_sim::calls(Call::GetWindowId), 1);
    display(1, 0, {2, 0});
    EXPECT_EQ(zhal_sim::calls(Call::GetWindowId), 1) << "a device id of two bytes is dropped";

    tvhost::log::Capture log;
    display(1, 5, {0xFF});
    EXPECT_TRUE(log.contains("b_mute = -1"));
    EXPECT_TRUE(g_signal_mute);

    display(1, 7, {0});
    EXPECT_EQ(g_dbc_input_param.str_onoff, 0);
    EXPECT_EQ(suspend_flag_for_dbc, 0);
    EXPECT_TRUE(log.contains("alg_zhal_display_callback_process event 7 event_param = 0"));
    display(1, 7, {4});
    // A payload of 4 gives 1, so the flag tells zero from non-zero and does not hold the raw
    // value.
    EXPECT_EQ(suspend_flag_for_dbc, 1);
    log.clear();
    display(1, 3, {1});
    display(1, 8, {1});
    EXPECT_EQ(log.lines().size(), 2u) << "events 3 and 8 only log their INFO line";
}

// Each source is registered until it succeeds, and only the one that failed is tried again.
TEST_F(ZhalIntake, RegistrationRepeatsOnlyTheSourceThatFailed) {
    zhal_sim::script(Call::AddTvinputCallback, -3);
    EXPECT_EQ(alg_add_zhal_callback(), -3) << "a failed tvinput registration is no success";
    EXPECT_EQ(alg_add_zhal_callback(), 0);
    EXPECT_EQ(alg_add_zhal_callback(), 0);
    // Three rounds make two tvinput attempts, -3 and then success, but a single display attempt;
    // the third round finds both registered.
    EXPECT_EQ(zhal_sim::calls(Call::AddTvinputCallback), 2);
    EXPECT_EQ(zhal_sim::calls(Call::AddDisplayCallback), 1);

    // Without this the sources would still count as registered and the next rounds would add
    // nothing. The simulator's own reset then restarts the call counts.
    alg_state_reset_zhal_callback();
    zhal_sim::reset();
    zhal_sim::script(Call::AddDisplayCallback, -4);
    // A scripted answer serves one call, so two entries give two failures before the third call
    // succeeds.
    zhal_sim::script(Call::AddDisplayCallback, -4);
    EXPECT_EQ(alg_add_zhal_callback(), -4);
    EXPECT_EQ(alg_add_zhal_callback(), -4);
    EXPECT_EQ(alg_add_zhal_callback(), 0);
    EXPECT_EQ(zhal_sim::calls(Call::AddTvinputCallback), 1);
    EXPECT_EQ(zhal_sim::calls(Call::AddDisplayCallback), 3);

    // The registered callbacks get the HAL's events.
    zhal_sim::injectTvinput(2, 0);
    zhal_sim::injectDisplay(1, 7, {0});
    // The checks below have to wait until the simulator has delivered both events.
    ASSERT_TRUE(zhal_sim::waitIdle());
    EXPECT_TRUE(g_signal_connect);
    EXPECT_EQ(g_dbc_device_id, 2u);
    EXPECT_EQ(g_dbc_input_param.str_onoff, 0);
}

}  // namespace
