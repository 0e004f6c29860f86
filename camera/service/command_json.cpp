// Command texts and reply parsing over nlohmann::json, without exceptions.
#define LOG_TAG "zstreamingservice"

#include "service/command_json.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include <log/log.h>
#include <nlohmann/json.hpp>

#include "link/link_settings.h"

namespace android::zstreaming {
namespace {

using nlohmann::json;

// A string's JSON form without its quotes; bytes that are not UTF-8 become U+FFFD.
std::string escaped(const std::string& value) {
    std::string quoted = json(value).dump(-1, ' ', false, json::error_handler_t::replace);
    // Drops the outer quotes, which the formats supply themselves: a"b dumps as the 6 characters
    // "a\"b", and the 4 from index 1 are a\"b.
    return quoted.substr(1, quoted.size() - 2);
}

// Formats into the request's text buffer; false when the text does not fit it or the frame room.
bool formatted(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal,
               const char* format, ...) __attribute__((format(printf, 5, 6)));
bool formatted(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal,
               const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char measure[1];
    // The first pass only measures: vsnprintf returns the full length even though the buffer holds
    // just the terminator.
    int length = vsnprintf(measure, sizeof measure, format, arguments);
    va_end(arguments);
    // The sizes are unsigned, so a frame room smaller than the head must give 0 here; the
    // subtraction would wrap to a huge room.
    const size_t textRoom = frameRoom >= kFrameHeadLength ? frameRoom - kFrameHeadLength : 0;
    // The text buffer counts the terminator, so a 50-byte one takes at most 49 characters, while
    // the frame room may be filled exactly.
    if (length < 0 || size_t(length) >= row.textBuffer || size_t(length) > textRoom) {
        *refusal = "the text of " + std::to_string(length) + " bytes does not fit its " +
                   std::to_string(std::min(row.textBuffer - 1, textRoom)) + "-byte room";
        return false;
    }
    // One byte more for the terminator that vsnprintf writes; the last resize takes it off again.
    text->resize(size_t(length) + 1);
    // The measuring pass used up the argument list, so it has to be started anew.
    va_start(arguments, format);
    vsnprintf(&(*text)[0], text->size(), format, arguments);
    va_end(arguments);
    text->resize(size_t(length));
    return true;
}

// The whole string must be a single value. Something like 1,"mode":2 is refused, as pasting it in
// unquoted would add a key to the command.
bool isOneJsonValue(const std::string& value, const char* what, std::string* refusal) {
    if (json::accept(value)) return true;
    *refusal = std::string("the ") + what + " is not one JSON value";
    return false;
}

bool plain(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal, int32_t param) {
    return formatted(row, frameRoom, text, refusal, "%s%d%s%d%s", "{\"cmd_id\":", row.cmdId, ",\"param\":", param,
                     "}");
}

// The argument types pick the overload and the table row picks the form, so a mismatch shows up
// only here, at run time.
bool wrongForm(const RequestRow& row, std::string* refusal) {
    *refusal = std::string("no text form for the arguments of ") + row.name;
    return false;
}

int32_t intField(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return -1;
    // Unsigned comes first because is_number_integer is also true for unsigned values, and
    // 18446744073709551614 read as int64_t would pass the range check as -2.
    if (found->is_number_unsigned()) {
        auto value = found->get<uint64_t>();
        return value <= uint64_t(std::numeric_limits<int32_t>::max()) ? int32_t(value) : -1;
    }
    if (found->is_number_integer()) {
        auto value = found->get<int64_t>();
        return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()
                       ? int32_t(value)
                       : -1;
    }
    // Fractions, strings and booleans end here; even 1.0 is not taken as 1.
    return -1;
}

}  // namespace

bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal) {
    if (row.form != TextForm::kPlain) return wrongForm(row, refusal);
    return plain(row, frameRoom, text, refusal, 0);
}

// A string argument must arrive as std::string: a bare const char* converts to bool in preference
// and would select this overload.
bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal, bool on) {
    if (row.form != TextForm::kPlain) return wrongForm(row, refusal);
    return plain(row, frameRoom, text, refusal, on ? 1 : 0);
}

bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal,
                 int32_t value) {
    if (row.form == TextForm::kPlain) return plain(row, frameRoom, text, refusal, value);
    if (row.form != TextForm::kParam) return wrongForm(row, refusal);
    return formatted(row, frameRoom, text, refusal, "{\"cmd_id\":%d,\"param\":%d}", row.cmdId, value);
}

bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal,
                 const std::string& value) {
    if (row.form == TextForm::kQuoted) {
        return formatted(row, frameRoom, text, refusal, "{\"cmd_id\":%d,\"param\":\"%s\"}", row.cmdId,
                         escaped(value).c_str());
    }
    if (row.form != TextForm::kValue) return wrongForm(row, refusal);
    // The size is checked before the JSON, so text may already hold the command when this returns
    // false; use it only after true.
    return formatted(row, frameRoom, text, refusal, "{\"cmd_id\":%d,\"param\":%s}", row.cmdId, value.c_str()) &&
           isOneJsonValue(value, "data", refusal);
}

bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal,
                 int32_t number, const std::string& value) {
    if (row.form == TextForm::kOption) {
        return formatted(row, frameRoom, text, refusal, "{\"cmd_id\":%d,\"param\":%d,\"option\":%s}", row.cmdId,
                         number, value.c_str()) &&
               isOneJsonValue(value, "option", refusal);
    }
    if (row.form != TextForm::kGrab) return wrongForm(row, refusal);
    return formatted(row, frameRoom, text, refusal, "{\"cmd_id\":%d,\"param_1\":%d,\"param_2\":\"%s\"}",
                     row.cmdId, number, escaped(value).c_str());
}

// For command 14 with param 1 and mode 2 the text is {"cmd_id":14,"param":1,"mode":2};
// setZoomSwitch shares that command number but sends no mode.
bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal,
                 int32_t param, int32_t mode) {
    if (row.form != TextForm::kParamMode) return wrongForm(row, refusal);
    return formatted(row, frameRoom, text, refusal, "{\"cmd_id\":%d,\"param\":%d,\"mode\":%d}", row.cmdId, param,
                     mode);
}

// Both early returns leave the three outputs untouched, so a caller that wants -1 for an
// unreadable text has to set it beforehand.
void parseCmdParamFromJson(const char* text, int length, int32_t* cmd, int32_t* param, int32_t* rval) {
    if (text == nullptr || length <= 0 || text[0] == '\0') {
        ALOGE("ZStreamingService::parseCmdParamFromJson nullptr == jsonData err");
        return;
    }
    // Parsing is bounded by length, so no terminator is needed, and the false makes bad JSON come
    // back as a discarded value instead of an exception.
    json reply = json::parse(text, text + length, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) return;
    *cmd = intField(reply, "cmd_id");
    *param = intField(reply, "param");
    *rval = intField(reply, "rval");
}

}  // namespace android::zstreaming
