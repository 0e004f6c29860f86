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

// Records the call and remembers whether it was scripted.
void record(const std::string& text);
std::optional<std::string> scripted(const std::string& method, const std::string& text);

template <typename R>
R parseAnswer(const std::string& text);
template <> bool parseAnswer<bool>(const std::string& text);
template <> int parseAnswer<int>(const std::string& text);
template <> float parseAnswer<float>(const std::string& text);
template <> std::string parseAnswer<std::string>(const std::string& text);

// One call in progress: recorded on construction, answered by `answer`.
class Call {
public:
    template <typename... A>
    Call(const char* method, const A&... args) : method_(method) {
        std::ostringstream out;
        out << method << '(';
        bool first = true;
        ((out << (first ? "" : ","), describe(out, args), first = false), ...);
        (void)first;
        out << ')';
        text_ = out.str();
        record(text_);
    }

    template <typename... A>
    static Call of(const char* method, const std::tuple<A...>& args) {
        return std::apply([method](const A&... a) { return Call(method, a...); }, args);
    }

    // The scripted answer, or `natural` when none is scripted.
    template <typename R>
    R answer(R natural) const {
        auto text = scripted(method_, text_);
        if (!text) return natural;
        if constexpr (std::is_enum_v<R>) {
            return static_cast<R>(parseAnswer<int>(*text));
        } else {
            return parseAnswer<R>(*text);
        }
    }

private:
    std::string method_;
    std::string text_;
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
void clearEntries();

// Serves the control socket of this process (started by TvDisplayManager::init).
void startControlSocket();

}  // namespace zpq::detail
