// tvhalAgent's system, key-data, UART, I2C, energy, panel, video-axis and CI CAM operations
// that do more than forward: results through the server's result callback, copied into the
// caller's places by the copy rules (agent_copy.h), and traces of their own.
#define LOG_TAG "tvhal_agent"

#include <climits>
#include <cstdio>

#include "agent_copy.h"
#include "tvhalAgent.h"

using namespace tvhal_agent;

namespace {

using check::Of;
using StartAtError = Of<CheckText::StartAtError, -1>;

// One line per byte of a buffer the operation sends, before the call: "%s, NAME[%d]:0x%x.".
void traceBytes(const Site& site, const char* what, const uint8_t* bytes, size_t count) {
    // The buffer must hold count bytes and is not tested for null here, so callers run their
    // pointer check first. A count of 0 writes nothing.
    for (size_t i = 0; i < count; ++i) {
        logPlain(kDebug, "%s, %s[%zu]:0x%x.", site.function, what, i, bytes[i]);
    }
}

// The CI CAM operations' traces: "[function:line] start" on entry, the "call service" texts
// before and after the call, and the not-connected line. They give 0 once a call went through.
class CamCall {
public:
    // Aaa logs "call service X...aaa" before the call and "call service X..." after it. End puts
    // its word on the other side: "call service X..." before and "call service X...end" after.
    // NoTexts silences both lines but not the start trace, which has its own flag.
    enum Texts { NoTexts, Aaa, End };

    // The Call is held by reference, so it must be declared before the CamCall and outlive it. The
    // start trace is written during construction, which puts it ahead of the pointer check.
    CamCall(Call& call, const char* service, bool start, Texts texts)
        : mCall(call), mService(service), mTexts(texts) {
        if (start) call.trace<Trace::S>();
    }
    // Logs on each call that finds no connection, so an operation asks once. It is asked after the
    // pointer check, which means a null pointer returns 0 even with no server.
    bool connected() const {
        if (!mCall.connected()) logPrefixed(kDebug, mCall.site(), "server is not connected!!!!");
        return mCall.connected();
    }
    void before() const {
        if (mTexts != NoTexts) {
            logPrefixed(kDebug, mCall.site(), "call service %s...%s", mService, mTexts == Aaa ? "aaa" : "");
        }
    }
    // Called whether or not the transport succeeded, so this line shows that the call returned and
    // not that it worked.
    void after() const {
        if (mTexts != NoTexts) {
            logPrefixed(kDebug, mCall.site(), "call service %s...%s", mService, mTexts == End ? "end" : "");
        }
    }
    // The server's own result is dropped; a failed transport gives what not being connected
    // gives.
    int result() const { return mCall.failed() ? -1 : 0; }

private:
    // Read again by result() after the request, which is how a transport failure gets from the
    // Call into the return value.
    Call& mCall;
    const char* mService;
    Texts mTexts;
};

using CamParam = Of<CheckText::ParamError, 0>;
using CamPrefixedParam = Of<CheckText::PrefixedParamError, 0>;

// A CI CAM operation that only sends: its traces around the call, its pointer check (0 when a
// pointer is null), -1 when not connected, else 0 unless the transport failed.
template <class Check, class M, class... A>
int camSend(std::mutex& mutex, const sp<ITvhalServer>& server, const Site& site, const char* service,
            bool start, CamCall::Texts texts, M op, const A&... args) {
    // The Call and its CamCall are built here, but the site arrives as an argument so that the log
    // lines name the public operation and not this helper.
    Call call(mutex, server, site);
    CamCall cam(call, service, start, texts);
    // All arguments go through the check, numbers included. Operations without pointers choose
    // check::None.
    if (!call.checked<Check>(args...)) return 0;
    if (!cam.connected()) return -1;
    cam.before();
    // The returned value is dropped on purpose; cam.result() looks only at the transport, so it
    // must run after this call. A server that refuses the request still yields 0.
    call.value(op, args...);
    cam.after();
    return cam.result();
}

}  // namespace

// ---- System, environment, property, chip id, wake-up, SPI and key data ----

int tvhalAgent::QVL_HAL_READ_Env(const char* name, char* value, size_t size) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Param>(name, value)) return -1;
    auto reply = call.results(&ITvhalServer::readEnv, name);
    // -1 here means that no reply came. After a reply, the server's result and text go to the copy
    // rule together with the capacity, and what the rule returns becomes the answer.
    if (!reply) return -1;
    return stringCopyAlways(value, size, std::get<0>(*reply), std::get<1>(*reply));
}

int tvhalAgent::QVL_HAL_READ_Env(const char* name, char* value) {
    // Passes kUnsized for the capacity, so value must have room for the complete text. The null
    // checks and the request happen in the sized overload.
    return QVL_HAL_READ_Env(name, value, kUnsized);
}

int tvhalAgent::readProp(const char* name, char* value, char* fallback, size_t size) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Param>(name, value, fallback)) return -1;
    // The fallback is sent along with the name and is not copied into value on this side. The copy
    // rule's own return is ignored, so the method gives 0 even when nothing arrived; only null
    // arguments give -1.
    if (auto reply = call.results(&ITvhalServer::readProp, name, fallback)) {
        stringCopyIfOk(value, size, std::get<0>(*reply), std::get<1>(*reply));
    }
    return 0;
}

int tvhalAgent::readProp(const char* name, char* value, char* fallback) {
    return readProp(name, value, fallback, kUnsized);
}

int tvhalAgent::QVL_HAL_Get_Chip_ID(uint8_t* id, size_t size) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Param>(id)) return -1;
    // Tested separately so that an unconnected agent leaves without the value line at the end. A
    // call that was made but brought no reply does reach that line, with a copied length of 0.
    if (!call.connected()) return -1;
    auto reply = call.results(&ITvhalServer::getChipID);
    int result = -1;
    size_t copied = 0;
    if (reply) {
        const hidl_string& text = std::get<1>(*reply);
        result = stringCopyAlways(id, size, std::get<0>(*reply), text);
        // Repeats the copy's length for the trace: a 16-character text gives 7 with a size of 8, 0
        // with a size of 0, and 16 when unsized. A change to how the text is copied has to be
        // matched here, or the trace would read the wrong number of bytes.
        copied = size == kUnsized ? text.size() : std::min(text.size(), size > 0 ? size - 1 : 0);
    }
    // The copy has no terminator: the line shows what was copied, no more.
    logPrefixed(kDebug, call.site(), "[%s, %d]: value: %.*s.", call.site().function, call.site().line,
                static_cast<int>(std::min<size_t>(copied, INT_MAX)), reinterpret_cast<const char*>(id));
    return result;
}

int tvhalAgent::QVL_HAL_Get_Chip_ID(uint8_t* id) {
    return QVL_HAL_Get_Chip_ID(id, kUnsized);
}

int tvhalAgent::QVL_HAL_GetWakeUpIrKey(unsigned long* key) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    const Site& site = call.site();
    // Written before the null check, so a call with a null key still leaves this line, though not
    // the closing one with the result.
    logPrefixed(kDebug, site, "[%s, %d].", site.function, site.line);
    if (!call.checked<check::Param>(key)) return -1;
    // Stays -1 unless a reply arrives, and the closing trace shows it in both cases. *key is
    // written whenever there is a reply, even if the server's result is an error.
    int result = -1;
    if (auto reply = call.results(&ITvhalServer::getWakeUpIrKey)) {
        result = std::get<0>(*reply);
        // unsigned long is 64 bits here: the low 32 bits are the whole value.
        *key = static_cast<uint32_t>(std::get<1>(*reply));
    }
    logPrefixed(kDebug, site, "[%s, %d]: ret = %d.", site.function, site.line, result);
    return result;
}

int tvhalAgent::QVL_HAL_GetWakeUpCondition(uint32_t* condition) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::Comma>();
    if (!call.checked<check::Param>(condition)) return -1;
    auto reply = call.results(&ITvhalServer::getWakeUpCondition);
    // Without a reply the method leaves before the assignment. With one, the condition is stored
    // first and the server's status returned, so the status does not guard the value.
    if (!reply) return -1;
    *condition = static_cast<uint32_t>(std::get<1>(*reply));
    return std::get<0>(*reply);
}

int tvhalAgent::QVL_HAL_SPI_Read(int device, uint32_t address, uint32_t length, uint8_t* data,
                                 size_t size) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::CommaStart>();
    if (!call.checked<check::Param>(data)) return -1;
    // length tells the server how much to read, while size limits what is copied into data. They
    // are separate: a length above size asks for more than the caller can take.
    auto reply = call.results(&ITvhalServer::spiRead, device, address, length);
    if (!reply) return -1;
    return stringCopyAlways(data, size, std::get<0>(*reply), std::get<1>(*reply));
}

int tvhalAgent::QVL_HAL_SPI_Read(int device, uint32_t address, uint32_t length, uint8_t* data) {
    // With kUnsized there is no limit on this side, so data must be large enough for what the
    // server returns.
    return QVL_HAL_SPI_Read(device, address, length, data, kUnsized);
}

int tvhalAgent::KeyData_SaveMacAddress(uint8_t* mac) {
    constexpr uint32_t kMacBytes = 6;
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    // The check has to come first, since both the trace and the vector below read six bytes
    // through mac. The caller must supply at least that many; no length is passed.
    if (!call.checked<check::Param>(mac)) return -1;
    traceBytes(call.site(), "hMacAddr", mac, kMacBytes);
    // The converter sends a buffer with the length after it; the length stays on this side.
    auto result = call.value(&ITvhalServer::saveMacAddress, hidl_vec<uint8_t>(mac, mac + kMacBytes));
    // The server returns its status directly and not through a callback, so value() is used in
    // place of results(). An empty optional result becomes -1.
    return result ? *result : -1;
}

int tvhalAgent::readUKeyData(const char* name, uint8_t* data, int length) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::ParamIsErrorLength>(name, data, length)) return -1;
    if (auto reply = call.results(&ITvhalServer::readUKeyData, name, length)) {
        // A negative length must not be converted to size_t, where -1 would become the largest
        // possible limit; it is turned into 0. The server still receives length as given. The
        // method returns 0 whether or not data was copied.
        countCopyIfOk(data, std::get<0>(*reply), std::get<1>(*reply), length > 0 ? size_t(length) : 0);
    }
    return 0;
}

// ---- UART and I2C ----

int tvhalAgent::QVL_HAL_UART_Read(uint32_t port, char* buffer, uint32_t length) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Param>(buffer)) return -1;
    // Only the port is sent. length stays on this side as the limit for the copy, so the server
    // does not know how much the caller can take.
    auto reply = call.results(&ITvhalServer::uartRead, port);
    // No reply counts as zero bytes read and not as an error; -1 is left for a null buffer. A
    // caller polling the port therefore can't tell a silent line from a lost call.
    if (!reply) return 0;
    return static_cast<int>(uartRead(buffer, length, std::get<0>(*reply), std::get<1>(*reply)));
}

int tvhalAgent::QVL_HAL_I2C_Write(uint32_t bus, uint8_t mode, uint8_t* slave, uint32_t slaveLength,
                                  uint8_t* data, uint32_t dataLength) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Param>(slave, data)) return -1;
    // Only the slave bytes are traced, not the data. The line comes before the request, so it is
    // in the log even when the call fails; slave must hold slaveLength bytes.
    traceBytes(call.site(), "hslave", slave, slaveLength);
    auto result = call.value(&ITvhalServer::i2cWrite, bus, mode, slave, slaveLength, data, dataLength);
    return result ? *result : -1;
}

int tvhalAgent::QVL_HAL_I2C_Read(uint32_t bus, uint8_t mode, uint8_t* slave, uint32_t slaveLength,
                                 uint8_t* data, uint32_t dataLength) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Param>(slave, data)) return -1;
    traceBytes(call.site(), "hslave", slave, slaveLength);
    // dataLength is used twice: the server gets it as the number of bytes wanted, and the copy
    // below uses it as its limit.
    auto reply = call.results(&ITvhalServer::i2cRead, bus, mode, slave, slaveLength, dataLength);
    if (!reply) return -1;
    // The bytes are handed to the copy before the server's status is looked at, so data may have
    // changed even when the returned status is an error.
    i2cRead(data, dataLength, std::get<1>(*reply));
    return std::get<0>(*reply);
}

// ---- Energy and panel ----

int tvhalAgent::QVL_HAL_ENERGY_GetPWMParameter(int channel, uint32_t* frequency, uint32_t* duty,
                                               uint32_t* phase) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<StartAtError>(frequency, duty, phase)) return -1;
    if (auto reply = call.results(&ITvhalServer::energyGetPWMParameter, channel)) {
        const auto& [result, a, b, c] = *reply;
        // Each pointer is paired with its value, and the three pairs go in with one server result,
        // so a single status governs them all. The method's own return stays 0, which leaves the
        // caller to judge by the three places.
        valuesIfOk(result, into(frequency, a), into(duty, b), into(phase, c));
    }
    return 0;
}

int tvhalAgent::QVL_HAL_PANEL_GetInfo(ST_PANEL_INFO_T_hidl* info) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::CommaSpaceStart>();
    if (!call.checked<check::Param>(info)) return -1;
    // The record is assigned before the status is returned. Without a reply info is not assigned
    // and the result is -1.
    auto reply = call.results(&ITvhalServer::panelGetInfo);
    if (!reply) return -1;
    *info = std::get<1>(*reply);
    return std::get<0>(*reply);
}

int tvhalAgent::QVL_HAL_PANEL_GetBacklightPWM(PANEL_BACKLIGHT_MODE_hidl mode,
                                              PANEL_BACKLIGHT_DIMINGTYPE_hidl dimming, uint32_t value,
                                              uint32_t* out, PANEL_BACKLIGHT_PANEL_INDEX_hidl index) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Param>(out)) return -1;
    // The server's direct return is the PWM value itself and not a status, so it goes to *out and
    // the method returns 0. The index is the last argument on both sides, although out stands
    // before it in this signature.
    if (auto result = call.value(&ITvhalServer::panelGetBacklightPWM, mode, dimming, value, index)) {
        *out = static_cast<uint32_t>(*result);
    }
    return 0;
}

PANEL_DISPLAY_FREERUN_VFREQ_hidl tvhalAgent::QVL_HAL_PANEL_GetFreerunVfreq() {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::S>();
    // VFREQ_NONE is what a caller gets when no reply came. The trace below runs in that case too,
    // so the log shows the value actually returned.
    PANEL_DISPLAY_FREERUN_VFREQ_hidl vfreq = PANEL_DISPLAY_FREERUN_VFREQ_hidl::VFREQ_NONE;
    if (auto reply = call.results(&ITvhalServer::panelGetFreerunVfreq)) vfreq = std::get<1>(*reply);
    logPrefixed(kDebug, call.site(), "[%s:%d] vfreq=%d", call.site().function, call.site().line,
                static_cast<int>(vfreq));
    return vfreq;
}

int tvhalAgent::QVL_HAL_PANEL_LocalDimmingGetMicroDimWH(int* width, int* height) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<StartAtError>(width, height)) return -1;
    if (auto reply = call.results(&ITvhalServer::panelLocalDimmingGetMicroDimWH)) {
        const auto& [result, w, h] = *reply;
        // Width and height share one server result, as the PWM values do. A caller should check
        // the two numbers before using them to size a buffer, since 0 is returned with or without
        // them.
        valuesIfOk(result, into(width, w), into(height, h));
    }
    return 0;
}

int tvhalAgent::QVL_HAL_PANEL_LocalDimmingGetMicroDimData(int width, int height, uint8_t* data) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    call.trace<Trace::S>();
    if (!call.checked<StartAtError>(data)) return -1;
    if (auto reply = call.results(&ITvhalServer::panelLocalDimmingGetMicroDimData, width, height)) {
        // A product that overflows or is not positive copies nothing.
        long long count = static_cast<long long>(width) * height;
        // 64 by 36 allows 2304 bytes. 65536 by 32768 is 2147483648, one above INT_MAX, and becomes
        // 0. The product is formed in long long, where two ints can't overflow. The sign tests are
        // needed as well, because two negative sizes would give a positive product.
        if (width <= 0 || height <= 0 || count > INT_MAX) count = 0;
        countCopyIfOk(data, std::get<0>(*reply), std::get<1>(*reply), static_cast<size_t>(count));
    }
    return 0;
}

int tvhalAgent::QVL_HAL_PANEL_DisplayGetMirror(PANEL_MIRROR_MODE* mode) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<StartAtError>(mode)) return -1;
    if (auto reply = call.results(&ITvhalServer::panelOSDGetMirror)) {
        // The server's number is cast to PANEL_MIRROR_MODE as it stands, and the cast is made
        // before the copy rule sees the result. The method returns 0 in either case.
        valuesIfOk(std::get<0>(*reply), into(mode, static_cast<PANEL_MIRROR_MODE>(std::get<1>(*reply))));
    }
    return 0;
}

// ---- Video axis and VRR ----

int tvhalAgent::getVideoAxis(int* x, int* y, int* width, int* height) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<check::Param>(x, y, width, height)) return -1;
    auto reply = call.results(&ITvhalServer::getVideoAxis);
    // A failed transport is only reported here; the -1 comes from the next test. After a reply the
    // server's own result is returned, where getVideoCrop would return 0.
    if (call.failed()) result::IntTested::failed(call.site());
    if (!reply) return -1;
    const auto& [result, a, b, c, d] = *reply;
    *x = a;
    *y = b;
    *width = c;
    *height = d;
    return result;
}

void tvhalAgent::getVRRInfo(vdin_vrr_info_t_hidl* info) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    if (!call.checked<Of<CheckText::ParamIsNull, 0>>(info)) return;
    if (auto reply = call.results(&ITvhalServer::getVRRInfo)) {
        // The method returns nothing, so a caller learns of a null pointer, a lost call or a
        // server error only from what info holds afterwards.
        valuesIfOk(std::get<0>(*reply), into(info, std::get<1>(*reply)));
    }
}

// ---- CI CAM ----

int tvhalAgent::zhal_cam_get_dev(uint32_t device, int* out) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    CamCall cam(call, "zhal_cam_get_dev", true, CamCall::Aaa);
    // This operation delivers a value, so it spells out the steps that camSend performs for those
    // that only send. The order matters: pointer check with 0, connection with -1, then the traced
    // call.
    if (!call.checked<CamPrefixedParam>(out)) return 0;
    if (!cam.connected()) return -1;
    cam.before();
    auto reply = call.results(&ITvhalServer::zhal_cam_get_dev, device);
    cam.after();
    // Stored after the closing trace and without regard to the server's result. With no reply *out
    // is not assigned here.
    if (reply) *out = std::get<1>(*reply);
    return cam.result();
}

int tvhalAgent::zhal_cam_drvinit(uint32_t device) {
    // The device number is the only argument, so there is no pointer to check. false leaves out
    // the start trace, while Aaa keeps the two lines around the call. The site macro expands here,
    // which makes the log name this method.
    return camSend<check::None>(gMutex, mServer, TVHAL_AGENT_SITE, "zhal_cam_drvinit", false, CamCall::Aaa, &ITvhalServer::zhal_cam_drvinit,
                           device);
}

int tvhalAgent::zhal_cam_is_card_insert(uint32_t device, int* inserted) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    CamCall cam(call, "zhal_cam_is_card_insert", false, CamCall::NoTexts);
    // The prefixed check and CamParam differ only in the text they select; both lead to a return
    // of 0. That is also the return of a successful call, so *inserted has to be read with care.
    if (!call.checked<CamPrefixedParam>(inserted)) return 0;
    if (!cam.connected()) return -1;
    // The value counts whatever the Result_hidl says.
    if (auto reply = call.results(&ITvhalServer::zhal_cam_is_card_insert, device)) *inserted = std::get<1>(*reply);
    return cam.result();
}

int tvhalAgent::zhal_cam_hardware_reset(uint32_t device) {
    // With End, the closing word appears after the request has returned, whether or not the
    // transport carried it.
    return camSend<check::None>(gMutex, mServer, TVHAL_AGENT_SITE, "zhal_cam_hardware_reset", true, CamCall::End, &ITvhalServer::zhal_cam_hardware_reset,
                           device);
}

int tvhalAgent::zhal_cam_is_ready(uint32_t device, int* ready) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    CamCall cam(call, "zhal_cam_is_ready", true, CamCall::Aaa);
    if (!call.checked<CamParam>(ready)) return 0;
    if (!cam.connected()) return -1;
    cam.before();
    auto reply = call.results(&ITvhalServer::zhal_cam_is_ready, device);
    cam.after();
    // The server's result is skipped and the value taken over, as in the other CAM queries. The
    // return says whether the call got through, not whether the card is ready.
    if (reply) *ready = std::get<1>(*reply);
    return cam.result();
}

int tvhalAgent::zhal_cam_set_bypass(uint32_t device, int bypass) {
    // The cast makes the argument unsigned for the server: 0 and 1 pass unchanged, while -1 would
    // arrive as 4294967295.
    return camSend<check::None>(gMutex, mServer, TVHAL_AGENT_SITE, "zhal_cam_set_bypass", true, CamCall::End, &ITvhalServer::zhal_cam_set_bypass,
                           device, static_cast<uint32_t>(bypass));
}

int tvhalAgent::zhal_cam_get_interrupt_mode(zhal_cam_interrupt_mode_hidl* mode) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    // Its texts are those of zhal_cam_is_ready.
    CamCall cam(call, "zhal_cam_is_ready", true, CamCall::Aaa);
    if (!call.checked<CamParam>(mode)) return 0;
    if (!cam.connected()) return -1;
    cam.before();
    // No device number is sent, so the mode is not tied to one device in this request.
    auto reply = call.results(&ITvhalServer::zhal_cam_get_interrupt_mode);
    cam.after();
    if (reply) *mode = std::get<1>(*reply);
    return cam.result();
}

int tvhalAgent::zhal_cam_power_on(uint32_t device) {
    // A return of 0 means that the request was delivered. The server's own answer is dropped in
    // camSend, so it can't confirm that the power is on.
    return camSend<check::None>(gMutex, mServer, TVHAL_AGENT_SITE, "zhal_cam_power_on", true, CamCall::End, &ITvhalServer::zhal_cam_power_on,
                           device);
}

int tvhalAgent::zhal_cam_power_off(uint32_t device) {
    // Mirrors zhal_cam_power_on: the same traces, the same -1 without a connection, and no word on
    // what the server did with the request.
    return camSend<check::None>(gMutex, mServer, TVHAL_AGENT_SITE, "zhal_cam_power_off", true, CamCall::End, &ITvhalServer::zhal_cam_power_off,
                           device);
}

int tvhalAgent::zhal_cam_read_attribute(uint32_t device, uint16_t address, uint16_t length,
                                        uint8_t* data, uint16_t* read) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    // NoTexts is chosen because the method writes its own two lines around the call; the closing
    // one carries the length, which CamCall's texts have no place for.
    CamCall cam(call, "zhal_cam_read_attribute", true, CamCall::NoTexts);
    if (!call.checked<CamParam>(data, read)) return 0;
    if (!cam.connected()) return -1;
    logPrefixed(kDebug, call.site(), "call service zhal_cam_read_attribute...");
    if (auto reply = call.results(&ITvhalServer::zhal_cam_read_attribute, device, address, length)) {
        logPlain(kDebug, "[%s:%d] length:%d", call.site().function, call.site().line, *read);
        camRead(data, read, std::get<1>(*reply), std::get<2>(*reply));
    }
    // Written with or without a reply. *read can be used here because the pointer check has
    // already passed; when no reply came it shows the value from before the request.
    logPrefixed(kDebug, call.site(), "call service zhal_cam_read_attribute...end,length:%d", *read);
    return cam.result();
}

int tvhalAgent::zhal_cam_write_attribute(uint32_t device, uint16_t address, uint8_t* data,
                                         uint16_t length) {
    // The template's check runs over all four arguments, and a null data returns 0 before anything
    // is sent. data and length go together as one buffer, so length must not exceed what data
    // holds.
    return camSend<CamParam>(gMutex, mServer, TVHAL_AGENT_SITE, "zhal_cam_write_attribute", true, CamCall::End, &ITvhalServer::zhal_cam_write_attribute,
                           device, address, data, length);
}

int tvhalAgent::zhal_cam_read_io(uint32_t device, uint16_t address, uint8_t* value) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    CamCall cam(call, "zhal_cam_read_io", false, CamCall::NoTexts);
    if (!call.checked<CamParam>(value)) return 0;
    if (!cam.connected()) return -1;
    if (auto reply = call.results(&ITvhalServer::zhal_cam_read_io, device, address)) {
        // Logs the byte that arrived before storing it, so this line appears only when there was a
        // reply. Otherwise *value is not assigned.
        logPlain(kDebug, "[%s:%d] data:%d", call.site().function, call.site().line, std::get<1>(*reply));
        *value = std::get<1>(*reply);
    }
    return cam.result();
}

int tvhalAgent::zhal_cam_read_data(uint32_t device, uint16_t length, uint8_t* data, uint16_t* read) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    CamCall cam(call, "zhal_cam_read_data", true, CamCall::End);
    // Both pointers are needed: data receives the bytes and read their count. If either is null,
    // neither is filled and the return is 0.
    if (!call.checked<CamParam>(data, read)) return 0;
    if (!cam.connected()) return -1;
    cam.before();
    if (auto reply = call.results(&ITvhalServer::zhal_cam_read_data, device, length)) {
        logPlain(kDebug, "[%s:%d] length:%d", call.site().function, call.site().line, *read);
        camRead(data, read, std::get<1>(*reply), std::get<2>(*reply));
    }
    // Runs after the copy and outside the reply test, so the closing line is written even when
    // nothing came back. Unlike the attribute read, it carries no length.
    cam.after();
    return cam.result();
}

int tvhalAgent::zhal_cam_write_io(uint32_t device, uint16_t address, uint8_t value) {
    // The byte is passed by value, so no pointer check applies and check::None is enough.
    return camSend<check::None>(gMutex, mServer, TVHAL_AGENT_SITE, "zhal_cam_write_io", true, CamCall::End, &ITvhalServer::zhal_cam_write_io,
                           device, address, value);
}

int tvhalAgent::zhal_cam_write_data(uint32_t device, uint8_t* data, uint16_t length) {
    // The bytes are not traced, only the call. As with the attribute write, a null data ends in 0
    // with nothing sent, so a 0 does not prove that the data went out.
    return camSend<CamParam>(gMutex, mServer, TVHAL_AGENT_SITE, "zhal_cam_write_data", true, CamCall::End, &ITvhalServer::zhal_cam_write_data,
                           device, data, length);
}
