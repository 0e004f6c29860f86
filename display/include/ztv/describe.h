// Text forms of the interface's values, for the command-line client and the tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <aidl/com/zep/tv/display/ITvDisplayManagerService.h>

namespace ztv {

// Prints values recursively: numbers, booleans and strings are the leaves, parcelables and lists
// call back into the overloads for their parts, and the one-argument form collects the text in a
// string. The leaf overloads must stay above the templates, because a call on a plain int32_t
// inside a template finds only overloads declared before it.
inline void describe(std::ostream& out, int32_t v) { out << v; }
inline void describe(std::ostream& out, bool v) { out << (v ? "true" : "false"); }
inline void describe(std::ostream& out, float v) { out << v; }
// The quotes tell the string "5" from the number 5.
inline void describe(std::ostream& out, const std::string& v) { out << '"' << v << '"'; }

template <typename P, std::enable_if_t<IsParcelable<P>::value, int> = 0>
void describe(std::ostream& out, const P& value) {
    // Values appear in field order without names, so a colour of 1, 2 and 3 prints as {1,2,3}.
    out << '{';
    bool first = true;
    value.visitFields([&](const auto& field) {
        if (!first) out << ',';
        first = false;
        describe(out, field);
    });
    out << '}';
}

template <typename T>
void describe(std::ostream& out, const std::vector<T>& list) {
    out << '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out << ',';
        describe(out, list[i]);
    }
    out << ']';
}

template <typename I, std::enable_if_t<IsInterface<I>::value, int> = 0>
void describe(std::ostream& out, const std::shared_ptr<I>& callback) {
    out << (callback ? "callback" : "null");
}

template <typename T>
std::string describe(const T& value) {
    std::ostringstream out;
    describe(out, value);
    return out.str();
}

}  // namespace ztv
