// The words of a control request on one line: each word percent-encoded (space, "%", control
// characters and non-ASCII bytes as %XX), words separated by one space, and an empty word as a
// lone "%". So keys and texts with blanks ("HDMIIN Audio Type") and empty texts keep their shape.
#pragma once

#include <string>
#include <vector>

namespace audio_sim {

std::string encodeWords(const std::vector<std::string>& words);
// False when a "%" is not followed by two hex digits (or stands alone inside a word).
bool decodeWords(const std::string& line, std::vector<std::string>* words);

}  // namespace audio_sim
