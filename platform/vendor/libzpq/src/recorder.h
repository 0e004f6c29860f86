// The stand-in's engine: every manager call is recorded as text and answered either by a script
// or by what the library keeps; kept values live in typed stores keyed by setting and window.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "zpq_types.h"

namespace zpq::detail {

void describe(std::ostream& out, int value);
void describe(std::ostream& out, unsigned int value);
void describe(std::ostream& out, bool value);
void describe(std::ostream& out, float value);
void describe(std::ostream& out, const char* text);
void describe(std::ostream& out, const std::string& text);
void describe(std::ostream& out, const DisplayWindowRect& rect);
void describe(std::ostream& out, const ZPQSDK_GEOMETRY_SETTING_DATA_ST& geometry);
void describe(std::ostream& out, const ZPQSDK_VIDEO_COLOR_INFO_ST& color);
void describe(std::ostream& out, const ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST& curve);
void describe(std::ostream& out, const ZPQSDK_VIDEO_GAMMA_DATA_ST& gamma);

// A LUT buffer as the library reads it: its whole 12-byte entries as three unsigned values, then
// the bytes after the last whole entry, if any: "[{1,2,3}]+[0,0,0,0]".
struct LutBuffer {
    const unsigned int* data;
    int size;
};
void describe(std::ostream& out, const LutBuffer& lut);
template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>>
void describe(std::ostream& out, E value) {
    describe(out, static_cast<int>(value));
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

// Adds a call to the record.
void record(const std::string& text);
// The script for this exact call, else for its method.
std::optional<std::string> scripted(const std::string& method, const std::string& text);
bool isFailure(const std::string& script);

// Scripts read as the method's answer type: numbers as strtol/strtof read them, bool as
// "true"/"false" or a number, records as their fields in order ("1,2,3"), lists as elements
// separated by ';' ("1,2,3;4,5,6" or "7;8;9"), texts as they stand. A failure reads as false, -1,
// the empty text, a zero record or the empty list.
template <typename R>
R parseAnswer(const std::string& text);
template <> bool parseAnswer<bool>(const std::string& text);
template <> int parseAnswer<int>(const std::string& text);
template <> float parseAnswer<float>(const std::string& text);
template <> std::string parseAnswer<std::string>(const std::string& text);
template <> DisplayWindowRect parseAnswer<DisplayWindowRect>(const std::string& text);
template <> ZPQSDK_GEOMETRY_SETTING_DATA_ST parseAnswer<ZPQSDK_GEOMETRY_SETTING_DATA_ST>(
    const std::string& text);
template <> ZPQSDK_VIDEO_COLOR_INFO_ST parseAnswer<ZPQSDK_VIDEO_COLOR_INFO_ST>(const std::string& text);
template <> ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST parseAnswer<ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST>(
    const std::string& text);
template <> std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST> parseAnswer<std::vector<ZPQSDK_VIDEO_COLOR_INFO_ST>>(
    const std::string& text);
template <> std::vector<int32_t> parseAnswer<std::vector<int32_t>>(const std::string& text);

// One call in progress: recorded on construction, answered by `answer`.
class Call {
public:
    template <typename... A>
    Call(const char* method, const A&... args) : Call(true, method, args...) {}

    template <typename... A>
    static Call of(const char* method, const std::tuple<A...>& args) {
        return std::apply([method](const A&... a) { return Call(method, a...); }, args);
    }

    // A look-up the library makes of its own answers (a buffer's size, say): scripted like the
    // call it stands for, but not in the record, since the caller did not make it.
    template <typename... A>
    static Call lookup(const char* method, const A&... args) {
        return Call(false, method, args...);
    }

    // The scripted answer, or `natural` when none is scripted.
    template <typename R>
    R answer(R natural) const {
        if (!script_) return natural;
        if constexpr (std::is_enum_v<R>) {
            return static_cast<R>(parseAnswer<int>(*script_));
        } else {
            return parseAnswer<R>(*script_);
        }
    }

    bool hasScript() const { return script_.has_value(); }
    // Scripted to fail.
    bool failed() const { return script_ && isFailure(*script_); }

private:
    template <typename... A>
    Call(bool recorded, const char* method, const A&... args) {
        std::ostringstream out;
        out << method << '(';
        bool first = true;
        ((out << (first ? "" : ","), describe(out, args), first = false), ...);
        (void)first;
        out << ')';
        std::string text = out.str();
        if (recorded) record(text);
        script_ = scripted(method, text);
    }

    std::optional<std::string> script_;
};

// Values the library keeps, by name ("Brightness(1)"); cleared by zpq::control::reset.
void registerReset(void (*clear)());

template <typename T>
class Store {
public:
    static void set(const std::string& key, const T& value) {
        std::lock_guard<std::mutex> lock(mutex());
        values()[key] = value;
    }
    static T get(const std::string& key, const T& fallback = T{}) {
        std::lock_guard<std::mutex> lock(mutex());
        auto it = values().find(key);
        return it == values().end() ? fallback : it->second;
    }
    static void erase(const std::string& key) {
        std::lock_guard<std::mutex> lock(mutex());
        values().erase(key);
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::map<std::string, T>& values() {
        static std::map<std::string, T>* v = [] {
            registerReset([] {
                std::lock_guard<std::mutex> lock(mutex());
                values().clear();
            });
            return new std::map<std::string, T>();
        }();
        return *v;
    }
};

// "Name(key)" for a setting kept per key.
template <typename K>
std::string key(const char* name, K k) {
    std::ostringstream out;
    out << name << '(';
    describe(out, k);
    out << ')';
    return out.str();
}
inline std::string key(const char* name) { return std::string(name) + "()"; }

// A setter's answer: true unless scripted otherwise, and the value kept under `name` only then.
template <typename T>
bool keep(const Call& call, const std::string& name, const T& value) {
    bool ok = call.answer(true);
    if (ok) Store<T>::set(name, value);
    return ok;
}

// Event entry points registered by kind, and the event thread that calls them.
enum class Registry { Display, Pq, Ddc };
int registerEntry(Registry registry, int kind, ZPQSDK_EVENT_CALLBACK entry);
// A registration call: a failed one registers nothing.
inline int registerUnlessFailed(const Call& call, Registry registry, int kind,
                                ZPQSDK_EVENT_CALLBACK entry) {
    if (call.failed()) return call.answer(0);
    return call.answer(registerEntry(registry, kind, entry));
}
void clearEntries();

// Serves the control socket of this process (started by TvDisplayManager::init).
void startControlSocket();

}  // namespace zpq::detail
