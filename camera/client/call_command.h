// The shell tools' calls, made from an interface's call table: each call takes its input words
// (int32 numbers, true/false, text), calls the service and prints its result alone.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include <binder/IServiceManager.h>
#include <zep/zstreaming/aidl_wire.h>

namespace zep::zstreaming::tool {

inline bool parse(const std::string& text, int32_t* value) {
    char* end = nullptr;
    long long number = strtoll(text.c_str(), &end, 0);
    *value = int32_t(number);
    return !text.empty() && *end == '\0' && number >= INT32_MIN && number <= INT32_MAX;
}
inline bool parse(const std::string& text, bool* value) {
    if (text != "true" && text != "false") return false;
    *value = text == "true";
    return true;
}
inline bool parse(const std::string& text, std::string* value) {
    *value = text;
    return true;
}

inline void print(int32_t value) { printf("%d\n", value); }
inline void print(bool value) { printf("%s\n", value ? "true" : "false"); }
inline void print(const std::string& value) { printf("%s\n", value.c_str()); }

inline const char* kindOf(int32_t*) { return "NUMBER"; }
inline const char* kindOf(bool*) { return "true|false"; }
inline const char* kindOf(std::string*) { return "TEXT"; }

// One call of a tool: how many words it takes, their kinds, and how to make it.
template <typename I>
struct Command {
    size_t inputs = 0;
    std::string arguments;
    // Parses the words, then calls the service `connect` gives: 0, 1 (no service, failed call)
    // or 2 (a word that does not parse).
    std::function<int(char** words, const std::function<::android::sp<I>()>& connect)> run;
};

template <typename I, typename... P, size_t... N>
Command<I> makeCommand(const char* service, ::android::binder::Status (I::*method)(P...), std::index_sequence<N...>) {
    Command<I> command;
    command.inputs = ((wire::Param<P>::kOut ? 0 : 1) + ... + 0);
    (void)std::initializer_list<int>{
            (wire::Param<P>::kOut ? 0
                                  : (command.arguments += std::string(" ") +
                                             kindOf(static_cast<typename wire::Param<P>::Value*>(nullptr)),
                                     0))...};
    command.run = [service, method](char** words, const std::function<::android::sp<I>()>& connect) {
        std::tuple<typename wire::Param<P>::Value...> values;
        size_t word = 0;
        bool parsed = true;
        auto take = [&](auto* value, bool out) {
            if (!out) parsed = parse(words[word++], value) && parsed;
        };
        (take(&std::get<N>(values), wire::Param<P>::kOut), ...);
        if (!parsed) return 2;
        ::android::sp<I> remote = connect();
        if (remote == nullptr) {
            fprintf(stderr, "%s is not running\n", service);
            return 1;
        }
        ::android::binder::Status status = ((*remote).*method)(wire::pass<P>(std::get<N>(values))...);
        if (!status.isOk()) {
            fprintf(stderr, "%s: %s\n", service, status.toString8().c_str());
            return 1;
        }
        auto show = [](const auto& value, bool out) {
            if (out) print(value);
        };
        (show(std::get<N>(values), wire::Param<P>::kOut), ...);
        return 0;
    };
    return command;
}

template <typename I, typename... P>
Command<I> makeCommand(const char* service, ::android::binder::Status (I::*method)(P...)) {
    return makeCommand(service, method, std::index_sequence_for<P...>{});
}

// The service's proxy, or null when it is not registered.
template <typename I>
::android::sp<I> connect(const char* service) {
    return ::android::interface_cast<I>(
            ::android::defaultServiceManager()->checkService(::android::String16(service)));
}

template <typename I>
void listCommands(const std::map<std::string, Command<I>>& commands) {
    for (const auto& [name, command] : commands) fprintf(stderr, "  %s%s\n", name.c_str(), command.arguments.c_str());
}

// Runs `argv[1]` with the words after it: the tool's exit status; `usage` for a call that is not
// in the table, a wrong number of words or a word that does not parse.
template <typename I>
int runCommand(int argc, char** argv, const char* service, const std::map<std::string, Command<I>>& commands,
               const std::function<int()>& usage) {
    auto found = commands.find(argv[1]);
    if (found == commands.end() || size_t(argc - 2) != found->second.inputs) return usage();
    int result = found->second.run(argv + 2, [service] { return connect<I>(service); });
    return result == 2 ? usage() : result;
}

}  // namespace zep::zstreaming::tool
