// JSON of the camera commands and replies: the text of each request, with its string arguments
// escaped or checked, and the three numbers of a reply text.
#pragma once

#include <cstdint>
#include <string>

#include "service/request_table.h"

namespace android::zstreaming {

// The command text of a request from its arguments (the overload its argument types select; the
// form comes from the request's row). False, with the reason in `refusal`, when an argument
// cannot go into the text or the text does not fit the request's text buffer or a send buffer
// of `frameRoom` bytes.
bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal);
bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal, bool on);
bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal,
                 int32_t value);
bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal,
                 const std::string& value);
bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal,
                 int32_t number, const std::string& value);
bool commandText(const RequestRow& row, size_t frameRoom, std::string* text, std::string* refusal,
                 int32_t param, int32_t mode);

// Reads "cmd_id", "param" and "rval" of a reply text by name; a key that is missing or not an
// integer of the int32 range, and every key of a text that is not a JSON object, reads -1.
void parseCmdParamFromJson(const char* text, int length, int32_t* cmd, int32_t* param, int32_t* rval);

}  // namespace android::zstreaming
