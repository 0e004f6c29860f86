// Splitting, trimming, joining and prefix tests on std::string.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace android::base {

// Splits at any of the delimiter characters; empty fields are kept ("a,,b" gives 3 fields).
std::vector<std::string> Split(const std::string& s, const std::string& delimiters);

// Without leading and trailing white space.
std::string Trim(std::string_view s);

bool StartsWith(std::string_view s, std::string_view prefix);
bool StartsWith(std::string_view s, char prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
bool EndsWith(std::string_view s, char suffix);
bool EqualsIgnoreCase(std::string_view lhs, std::string_view rhs);

template <typename Container, typename Separator>
std::string Join(const Container& things, Separator separator) {
    std::ostringstream result;
    bool first = true;
    for (const auto& thing : things) {
        if (!first) result << separator;
        result << thing;
        first = false;
    }
    return result.str();
}

}  // namespace android::base
