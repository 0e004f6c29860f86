// The C property interface over the shared property store.
#include <cutils/properties.h>
#include <tvhost/properties.h>

#include <climits>
#include <cstring>
#include <string>

// Puts C calling conventions on the shared store: values land in caller buffers, and null
// arguments are dealt with here. The getters go through lookup, which merges unset and empty into
// one "not found" result, and each then applies its own default. This assertion ties the buffer
// size to the store's limit, since lookup lets the store write straight into the caller's buffer.
static_assert(PROPERTY_VALUE_MAX == tvhost::props::kMaxValueLength + 1,
              "a value buffer holds the longest value and its NUL");

namespace {

// The value's length when set and not empty, else -1.
int lookup(const char* key, char* value) {
    if (key == nullptr) return -1;
    const int length = tvhost::props::read(key, value);
    return length > 0 ? length : -1;
}

// A null key, an unset or empty value, malformed text and a number outside the bounds all end in
// the default. Because the bounds are those of T, the final cast loses nothing: 4294967296 is
// refused for int32_t before it could become 0.
template <typename T>
T getInteger(const char* key, T defaultValue, T minimum, T maximum) {
    char value[PROPERTY_VALUE_MAX];
    long long parsed = 0;
    if (lookup(key, value) < 0 || !tvhost::props::parseInteger(value, minimum, maximum, &parsed)) {
        return defaultValue;
    }
    return static_cast<T>(parsed);
}

}  // namespace

extern "C" int property_get(const char* key, char* value, const char* default_value) {
    const int found = lookup(key, value);
    if (found >= 0) return found;
    size_t length = 0;
    if (default_value != nullptr) {
        // At most 91 characters are taken, leaving room for the NUL; a default of 120 characters
        // is cut.
        length = strnlen(default_value, PROPERTY_VALUE_MAX - 1);
        memcpy(value, default_value, length);
    }
    value[length] = '\0';
    return static_cast<int>(length);
}

extern "C" int property_set(const char* key, const char* value) {
    if (key == nullptr) return -1;
    // A null value is stored as "", which property_get then treats like an unset property.
    return tvhost::props::set(key, value != nullptr ? value : "");
}

extern "C" int8_t property_get_bool(const char* key, int8_t default_value) {
    char value[PROPERTY_VALUE_MAX];
    if (lookup(key, value) < 0) return default_value;
    const int parsed = tvhost::props::parseBool(value);
    if (parsed >= 0) return static_cast<int8_t>(parsed);
    // Returned as given, so a caller passing -1 can tell "no boolean" from false.
    return default_value;
}

extern "C" int64_t property_get_int64(const char* key, int64_t default_value) {
    return getInteger<int64_t>(key, default_value, INT64_MIN, INT64_MAX);
}

extern "C" int32_t property_get_int32(const char* key, int32_t default_value) {
    return getInteger<int32_t>(key, default_value, INT32_MIN, INT32_MAX);
}

extern "C" int property_list(void (*propfn)(const char* key, const char* value, void* cookie),
                             void* cookie) {
    if (propfn == nullptr) return -1;
    // The pointers refer to the list's own strings; a callback that keeps them must copy the text.
    for (const auto& [name, value] : tvhost::props::list()) propfn(name.c_str(), value.c_str(), cookie);
    return 0;
}
