// tvhalAgent's transact command channel (doTransactCmd, commands 0 to 14) and its audio command
// message (dispatchAudioCmd). A command's arguments go as 4-byte words in a fresh HIDL parcel;
// its reply bytes are read back through a parcel, which reads a missing word as 0.
#define LOG_TAG "tvhal_agent"

#include <climits>
#include <cstring>

#include <hwbinder/Parcel.h>

#include "tvhalAgent.h"

using namespace tvhal_agent;
using ::android::hardware::Parcel;

namespace {

// Each agent method here opens a Call over the shared gMutex and mServer, hands its arguments to
// transact, and gets back the server's int32 result while a small reader picks values out of the
// reply parcel. Methods that need only the result are generated from the row table and run through
// transactRow. Traces and Status choose, per row and at compile time, whether entry and result are
// logged and whether a failed call is reported. Methods with reply data are written out with their
// own readers. The audio command skips transact and calls its own server method.
enum class Traces { Traced, Quiet };
enum class Status { Tested, Untested };

// The source-information names of the SPD infoframe, by its code; 14 is the library's own.
constexpr char kSourceInfoNames[15][128] = {
        "unknown",   "Digital STB", "DVD player",        "D-VHS",          "HDD Videorecorder",
        "DVC",       "DSC",         "Video CD",          "Game",           "PC general",
        "Blu-Ray Disc (BD)",        "Super Audio CD",    "HD DVD",         "PMP",
        "FREESYNC",
};

// Codes 0 to 14 index the table, so 14 gives "FREESYNC", while 15 and above give "reserved".
const char* sourceInfoName(uint8_t code) {
    return code < sizeof(kSourceInfoNames) / sizeof(kSourceInfoNames[0]) ? kSourceInfoNames[code]
                                                                        : "reserved";
}

void writeWord(Parcel& parcel, uint32_t value) { parcel.writeUint32(value); }
void writeWord(Parcel& parcel, int32_t value) { parcel.writeInt32(value); }
// Restricted to enums, so plain 32-bit words take the overloads above. An enum value of -1 travels
// as the signed word -1.
template <class E, std::enable_if_t<std::is_enum<E>::value, int> = 0>
void writeWord(Parcel& parcel, E value) {
    parcel.writeInt32(static_cast<int32_t>(value));
}

// One transact command under the client mutex: `read` takes the reply bytes when a reply came.
// The int32 result of the reply, or empty without one (not connected, failed transport).
template <class Read, class... A>
std::optional<int32_t> transact(Call& call, int32_t command, Read&& read, const A&... args) {
    Parcel request;
    (writeWord(request, args), ...);
    // The payload refers to the parcel's bytes, which live until the call has returned.
    hidl_vec<uint8_t> payload;
    // setToExternal wants a non-const pointer but takes no ownership, so the request parcel still
    // frees the bytes.
    payload.setToExternal(const_cast<uint8_t*>(request.data()), request.dataSize());
    auto reply = call.resultsAsGiven(&ITvhalServer::doTransactCmd, command, payload);
    // Leaving before the reader runs means that whatever the caller preset stays as it was;
    // getPvrEncSwitch and getMemcDemoMode rely on this for their fallback values.
    if (!reply) return std::nullopt;
    const hidl_vec<uint8_t>& bytes = std::get<1>(*reply);
    Parcel answer;
    answer.setData(bytes.data(), bytes.size());
    // The reader runs for every reply, even one whose int32 result is negative.
    read(answer);
    return std::get<0>(*reply);
}

void traceEntry(const Call& call) {
    logPrefixed(kDebug, call.site(), "%s, %d.", call.site().function, call.site().line);
}
void traceNotConnected(const Call& call) {
    if (!call.connected()) logPrefixed(kDebug, call.site(), "service not connected!!!!");
}
void traceResult(const Call& call, int result) {
    logPrefixed(kDebug, call.site(), "%s, ret = %d.", call.site().function, result);
}

// A command of the row table: the words sent, the command's result back.
template <Traces T, Status S, class... A>
int transactRow(std::mutex& mutex, const sp<ITvhalServer>& server, const Site& site, int32_t command,
                const A&... args) {
    Call call(mutex, server, site);
    if (T == Traces::Traced) traceEntry(call);
    traceNotConnected(call);
    // The reader is empty because a row's reply bytes are not used. Without a reply the result is
    // -1, whatever the row's Status.
    int result = transact(call, command, [](const Parcel&) {}, args...).value_or(-1);
    if (S == Status::Tested && call.failed()) {
        logPlain(kError, "[%s:%d] failed", site.function, site.line);
        result = -1;
    }
    if (T == Traces::Traced) traceResult(call, result);
    return result;
}

// A bounded text of a field that need not be terminated.
int fieldLength(const uint8_t* field, size_t size) {
    // The length ends at the first zero byte or at the field's end, so a vendor_name with all 8
    // bytes in use gives 8. It serves as the precision of "%.*s", which keeps the print inside the
    // field.
    return static_cast<int>(strnlen(reinterpret_cast<const char*>(field), size));
}

}  // namespace

// No comma stands between command and the names macro, so TVHAL_AGENT_NAMES_n has to bring its own
// leading comma; that lets a row without arguments expand to nothing there.
#define TVHAL_AGENT_DEFINE_TRANSACT(traces, status, command, name, nargs, types)                 \
    int tvhalAgent::name(TVHAL_AGENT_PARAMS(nargs, types)) {                                   \
        return transactRow<Traces::traces, Status::status>(gMutex, mServer, TVHAL_AGENT_SITE,  \
                                                           command TVHAL_AGENT_NAMES_##nargs); \
    }
TVHAL_AGENT_TRANSACT_ROWS(TVHAL_AGENT_DEFINE_TRANSACT)
#undef TVHAL_AGENT_DEFINE_TRANSACT

int tvhalAgent::getSpdInfo(spd_infoframe_st* info) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    logPrefixed(kDebug, call.site(), "begin get spdinfo");
    // A pointer that fails the check ends the method before anything is sent.
    if (!call.checked<check::Param>(info)) return -1;
    if (!call.connected()) logPrefixed(kDebug, call.site(), "serice not connected!!!!");
    auto result = transact(call, 0, [&](const Parcel& reply) {
        // The whole infoframe or nothing.
        spd_infoframe_st frame;
        // Reading into a local first keeps *info untouched when fewer than 32 bytes arrive; the
        // method still returns the server's result then.
        if (reply.read(&frame, sizeof frame) == ::android::OK) *info = frame;
        logPrefixed(kDebug, call.site(), "pkttype=0x%x\n", info->pkttype);
        logPrefixed(kDebug, call.site(), "ver=0x%x\n", info->ver);
        logPrefixed(kDebug, call.site(), "len=0x%x\n", info->len);
        logPrefixed(kDebug, call.site(), "vendor_name=%.*s\n",
                    fieldLength(info->vendor_name, sizeof info->vendor_name),
                    reinterpret_cast<const char*>(info->vendor_name));
        logPrefixed(kDebug, call.site(), "vendor_desc=%.*s\n",
                    fieldLength(info->vendor_desc, sizeof info->vendor_desc),
                    reinterpret_cast<const char*>(info->vendor_desc));
        logPrefixed(kDebug, call.site(), "source_info=0x%x (%s)\n", info->source_info,
                    sourceInfoName(info->source_info));
    });
    logPrefixed(kDebug, call.site(), "end get spdinfo");
    return result.value_or(-1);
}

// The answer comes from the reply bytes, not from the int32 result, which is dropped. Without a
// reply it is false.
bool tvhalAgent::getPvrEncSwitch() {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    traceEntry(call);
    traceNotConnected(call);
    bool on = false;
    transact(call, 6, [&](const Parcel& reply) { on = reply.readBool(); });
    traceResult(call, on);
    return on;
}

// Returns 1 on every path, so the server's result shows only in the trace. Without a reply the
// buffer is left alone.
int tvhalAgent::GetMemcVersion(uint8_t* buffer, int size) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    traceEntry(call);
    if (!call.checked<check::Of<CheckText::ParamError, 1>>(buffer)) return 1;
    traceNotConnected(call);
    auto result = transact(call, 10, [&](const Parcel& reply) {
        const int32_t stated = reply.readInt32();
        // Only what arrived counts, whatever length the reply states.
        const size_t received =
                stated > 0 ? std::min(static_cast<size_t>(stated), reply.dataAvail()) : 0;
        std::string text(received, '\0');
        if (received > 0) reply.read(text.data(), received);
        logPrefixed(kDebug, call.site(), "%s, %d. %.*s", call.site().function, call.site().line,
                    static_cast<int>(strnlen(text.c_str(), received)), text.c_str());
        // With 20 bytes received and a size of 16, 16 are copied and no terminator is added.
        // Testing size first keeps a negative one from turning into a huge size_t.
        const size_t copied = size > 0 ? std::min(received, static_cast<size_t>(size)) : 0;
        if (copied > 0) std::memcpy(buffer, text.data(), copied);
    });
    traceResult(call, result.value_or(-1));
    return 1;
}

int tvhalAgent::getVodVideoControl() {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    traceNotConnected(call);
    auto result = transact(call, 11, [](const Parcel&) {});
    if (result) logPlain(kError, "[%s:%d] ret:%d", call.site().function, call.site().line, *result);
    // The int32 result is itself the value asked for, and a missing reply reads as 0, not as the
    // -1 of the table rows.
    return result.value_or(0);
}

// The mode argument is not sent. It is only the value returned when no reply comes.
int tvhalAgent::getMemcDemoMode(int mode) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    traceEntry(call);
    traceNotConnected(call);
    transact(call, 12, [&](const Parcel& reply) { mode = reply.readInt32(); });
    traceResult(call, mode);
    return mode;
}

int tvhalAgent::dispatchAudioCmd(uint32_t command, std::vector<uint32_t>& values,
                                 std::vector<std::string>& strings, std::vector<uint32_t>& outValues,
                                 std::vector<std::string>& outStrings) {
    Call call(gMutex, mServer, TVHAL_AGENT_SITE);
    // The command leads the message and stays in the caller's vector.
    values.insert(values.begin(), command);
    const hidl_vec<uint32_t> message(values);
    hidl_vec<hidl_string> texts(strings.size());
    for (size_t i = 0; i < strings.size(); ++i) texts[i] = strings[i];
    if (!call.connected()) return 0;
    auto reply = call.resultsAsGiven(&ITvhalServer::dispatchAudioCmd, message, texts);
    // Tested before the missing reply, since a failed transport also leaves reply empty and would
    // otherwise return 0.
    if (call.failed()) {
        logPlain(kError, "[%s:%d] clientDispatchCmd failed", call.site().function, call.site().line);
        return -1;
    }
    // The call went through but brought no results: outValues is emptied, outStrings keeps its
    // content.
    if (!reply) {
        outValues.clear();
        return 0;
    }
    const auto& [result, replyValues, replyStrings] = *reply;
    // outValues is replaced, whereas the strings below are appended to what outStrings already
    // holds.
    outValues.assign(replyValues.begin(), replyValues.end());
    for (const hidl_string& s : replyStrings) outStrings.emplace_back(s.c_str(), s.size());
    return result;
}
