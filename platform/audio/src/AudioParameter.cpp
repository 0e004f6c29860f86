// Key-value parameter text of the audio HAL.
#include <media/AudioParameter.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace android {

// Parses "key=value;key" text into a map of unique keys and writes it back, with typed adding and
// reading on top. The typed adders all go through add, which never replaces a value, and getInt
// goes through get.
AudioParameter::AudioParameter(const String8& keyValuePairs) {
    const std::string& text = keyValuePairs.str();
    size_t start = 0;
    // With "a=1;;b" the starts are 0, 4 and 5: "a=1" is stored, the empty pair is skipped, "b"
    // gets an empty value, and start 7 ends the loop. A start equal to the size, after a closing
    // ';', gives an empty pair.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            size_t equals = pair.find('=');
            if (equals == std::string::npos) {
                // emplace keeps what is there, so the first of two equal keys wins: "a=1;a=2"
                // leaves a as 1.
                mParameters.emplace(pair, "");
            } else {
                mParameters.emplace(pair.substr(0, equals), pair.substr(equals + 1));
            }
        }
        start = end + 1;
    }
}

// To change a value, remove the key first; adding it again gives ALREADY_EXISTS and keeps the old
// one.
status_t AudioParameter::add(const String8& key, const String8& value) {
    return mParameters.emplace(key.str(), value.str()).second ? NO_ERROR : ALREADY_EXISTS;
}

status_t AudioParameter::addInt(const String8& key, int value) {
    return add(key, String8::format("%d", value));
}

status_t AudioParameter::addFloat(const String8& key, float value) {
    // Ten decimals are always written, so 0.5 becomes "0.5000000000".
    return add(key, String8::format("%.10f", static_cast<double>(value)));
}

status_t AudioParameter::addKey(const String8& key) {
    return add(key, String8());
}

status_t AudioParameter::remove(const String8& key) {
    return mParameters.erase(key.str()) > 0 ? NO_ERROR : BAD_VALUE;
}

status_t AudioParameter::get(const String8& key, String8& value) const {
    auto found = mParameters.find(key.str());
    if (found == mParameters.end()) return BAD_VALUE;
    value = String8(found->second.c_str());
    return NO_ERROR;
}

status_t AudioParameter::getInt(const String8& key, int& value) const {
    String8 text;
    status_t status = get(key, text);
    if (status != NO_ERROR) return status;
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "0x10" is 16 and "010" is 8.
    long parsed = strtol(text.c_str(), &end, 0);
    // Empty text or trailing characters, as in "12ab", are refused and leave value as it was.
    if (end == text.c_str() || *end != '\0') return INVALID_OPERATION;
    value = static_cast<int>(parsed);
    return NO_ERROR;
}

// Counts from the start of the map, so adding or removing a key may move the others to different
// positions.
status_t AudioParameter::getAt(size_t index, String8& key, String8& value) const {
    if (index >= mParameters.size()) return BAD_VALUE;
    auto pair = std::next(mParameters.begin(), static_cast<std::ptrdiff_t>(index));
    key = String8(pair->first.c_str());
    value = String8(pair->second.c_str());
    return NO_ERROR;
}

String8 AudioParameter::toStringImpl(bool withValues) const {
    std::string text;
    for (const auto& [key, value] : mParameters) {
        if (!text.empty()) text += ';';
        text += key;
        // A key stored without a value comes out as "b=" here, which parses back to the same
        // entry.
        if (withValues) text += '=' + value;
    }
    return String8(text.c_str());
}

}  // namespace android
