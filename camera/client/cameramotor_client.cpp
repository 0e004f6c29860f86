// cameramotor_client CALL [ARG]: calls one operation of "cameramotorservice" and prints its
// result alone (a number, true/false or the text; nothing for calls without one).
//   cameramotor_client set_client_type MT9652-QZ14
//   cameramotor_client get_motor_status
//   cameramotor_client set_status true
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include <binder/IServiceManager.h>
#include <zep/zstreaming/IZCameraMotor.h>

using ::android::sp;
using ::android::binder::Status;
using ::zep::zstreaming::IZCameraMotor;
namespace wire = ::zep::zstreaming::wire;

namespace {

constexpr char kService[] = "cameramotorservice";

bool parse(const std::string& text, int32_t* value) {
    char* end = nullptr;
    long long number = strtoll(text.c_str(), &end, 0);
    *value = int32_t(number);
    return !text.empty() && *end == '\0' && number >= INT32_MIN && number <= INT32_MAX;
}
bool parse(const std::string& text, bool* value) {
    if (text != "true" && text != "false") return false;
    *value = text == "true";
    return true;
}
bool parse(const std::string& text, std::string* value) {
    *value = text;
    return true;
}

void print(int32_t value) { printf("%d\n", value); }
void print(bool value) { printf("%s\n", value ? "true" : "false"); }
void print(const std::string& value) { printf("%s\n", value.c_str()); }

const char* kindOf(int32_t*) { return "NUMBER"; }
const char* kindOf(bool*) { return "true|false"; }
const char* kindOf(std::string*) { return "TEXT"; }

// One call of the table: how many words it takes, their kinds, and how to make it.
struct Command {
    size_t inputs;
    std::string arguments;
    // Parses the words, then calls the service `connect` gives: 0, 1 (no service, failed call)
    // or 2 (a word that does not parse).
    std::function<int(char** words, const std::function<sp<IZCameraMotor>()>& connect)> run;
};

template <typename... P, size_t... N>
Command makeCommand(Status (IZCameraMotor::*method)(P...), std::index_sequence<N...>) {
    Command command;
    command.inputs = ((wire::Param<P>::kOut ? 0 : 1) + ... + 0);
    (void)std::initializer_list<int>{
            (wire::Param<P>::kOut ? 0
                                  : (command.arguments += std::string(" ") +
                                             kindOf(static_cast<typename wire::Param<P>::Value*>(nullptr)),
                                     0))...};
    command.run = [method](char** words, const std::function<sp<IZCameraMotor>()>& connect) {
        std::tuple<typename wire::Param<P>::Value...> values;
        size_t word = 0;
        bool parsed = true;
        auto take = [&](auto* value, bool out) {
            if (!out) parsed = parse(words[word++], value) && parsed;
        };
        (take(&std::get<N>(values), wire::Param<P>::kOut), ...);
        if (!parsed) return 2;
        sp<IZCameraMotor> motor = connect();
        if (motor == nullptr) {
            fprintf(stderr, "%s is not running\n", kService);
            return 1;
        }
        Status status = ((*motor).*method)(wire::pass<P>(std::get<N>(values))...);
        if (!status.isOk()) {
            fprintf(stderr, "%s: %s\n", kService, status.toString8().c_str());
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

template <typename... P>
Command makeCommand(Status (IZCameraMotor::*method)(P...)) {
    return makeCommand(method, std::index_sequence_for<P...>{});
}

const std::map<std::string, Command>& commands() {
    static const auto* table = new std::map<std::string, Command>{
#define ZSTREAMING_COMMAND(code, name, params, args) {#name, makeCommand(&IZCameraMotor::name)},
            ZEP_ZSTREAMING_CAMERA_MOTOR_CALLS(ZSTREAMING_COMMAND)
#undef ZSTREAMING_COMMAND
    };
    return *table;
}

int usage() {
    fprintf(stderr, "usage: cameramotor_client CALL [ARG]\n");
    for (const auto& [name, command] : commands()) {
        fprintf(stderr, "  %s%s\n", name.c_str(), command.arguments.c_str());
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    auto found = commands().find(argv[1]);
    if (found == commands().end() || size_t(argc - 2) != found->second.inputs) return usage();
    int result = found->second.run(argv + 2, [] {
        return ::android::interface_cast<IZCameraMotor>(
                ::android::defaultServiceManager()->checkService(::android::String16(kService)));
    });
    return result == 2 ? usage() : result;
}
