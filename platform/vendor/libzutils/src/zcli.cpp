// Test-command service of the libzutils stand-in. The registry is built on first use because
// commands register from static constructors, before main and in no fixed order.
#include <zutils/zos_zcli.h>
#include <zutils/zutils_sim.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace {

// Keeps named commands with an argument format and runs one from a text line: the name is looked
// up, the words after it are converted by the format, and the handler is called through a function
// pointer type built from those arguments. What a handler prints reaches the printer of the
// current execute call through a thread-local pointer. The registry's lock guards the commands,
// their order and the recorded lines, and is not held while a handler runs.
constexpr size_t kMaxArguments = 4;

struct Command {
    std::string help;
    std::string format;
    zos_zcli_handler handler;
};

struct Registry {
    std::mutex lock;
    std::map<std::string, Command> commands;
    std::vector<std::string> order;  // names as first registered
    std::vector<std::string> lines;  // every line run since the last reset
};

// The instance is never freed, so it stays usable for code that runs during static destruction.
Registry &registry() {
    static Registry *instance = new Registry;
    return *instance;
}

struct Output {
    zos_zcli_printer printer;
    void *ctx;
};
// Per thread, so lines run at once on two threads print to their own printers. Null outside
// execute, where printed text is dropped.
thread_local Output *tOutput = nullptr;

void printLine(const std::string &text) {
    if (tOutput != nullptr && tOutput->printer != nullptr) tOutput->printer(text.c_str(), tOutput->ctx);
}

using Argument = std::variant<int, const char *>;

// Calls the handler with its real signature, built one argument at a time from the format.
template <typename... Args>
int invoke(zos_zcli_handler handler, const std::vector<Argument> &args, Args... built) {
    constexpr size_t depth = sizeof...(Args);
    // Once depth equals the argument count, Args spells the handler's parameters: for the format
    // "is" the cast is to int (*)(int, const char *).
    if (depth == args.size()) {
        using Real = int (*)(Args...);
        return reinterpret_cast<Real>(handler)(built...);
    }
    // Bounds the recursion at compile time; without it each instance would need a longer one.
    if constexpr (depth < kMaxArguments) {
        const Argument &next = args[depth];
        if (const int *value = std::get_if<int>(&next)) return invoke(handler, args, built..., *value);
        return invoke(handler, args, built..., std::get<const char *>(next));
    }
    return -1;
}

// Takes one whitespace-separated word per format letter and fails on a missing or malformed one;
// words left over are ignored. The string pointers in args point into texts, so texts must outlive
// the handler's call.
bool parseArguments(const std::string &format, std::istringstream &in, std::vector<std::string> *texts,
                    std::vector<Argument> *args) {
    // Reserved up front because a reallocation would move the strings and could leave pointers
    // already in args dangling.
    texts->reserve(format.size());
    for (char letter : format) {
        std::string token;
        if (!(in >> token)) return false;
        if (letter == 'i') {
            char *end = nullptr;
            long value = strtol(token.c_str(), &end, 0);
            // The whole word must be a number: 0x2c gives 44, while 12x is refused.
            if (end == token.c_str() || *end != '\0') return false;
            args->push_back(static_cast<int>(value));
        } else if (letter == 's') {
            texts->push_back(token);
            args->push_back(texts->back().c_str());
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" {

int zos_zcli_addCommand(const char *name, const char *help, const char *usage, const char *format,
                        zos_zcli_handler handler) {
    if (name == nullptr || handler == nullptr) return -1;
    std::string letters = format != nullptr ? format : "";
    if (letters.size() > kMaxArguments || letters.find_first_not_of("is") != std::string::npos) return -1;
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // A name registered again keeps its place in the order, while its help, format and handler are
    // replaced.
    if (r.commands.count(name) == 0) r.order.push_back(name);
    r.commands[name] = {help != nullptr ? help : "", letters, handler};
    return 0;
}

int zos_zcli_execute(const char *line, zos_zcli_printer printer, void *ctx) {
    Output output{printer, ctx};
    // Put back at the end, so a handler that runs another line gets its own printer back.
    Output *previous = tOutput;
    tOutput = &output;
    std::istringstream in(line != nullptr ? line : "");
    std::string name;
    int result = -1;
    in >> name;
    // Copied out under the lock so the handler can run without it and may itself register commands
    // or run lines; the mutex is not recursive.
    Command command;
    bool found = false;
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        // Recorded before the lookup, so empty and unknown lines are kept too.
        r.lines.push_back(line != nullptr ? line : "");
        auto it = r.commands.find(name);
        if (it != r.commands.end()) {
            command = it->second;
            found = true;
        }
    }
    std::vector<std::string> texts;
    std::vector<Argument> args;
    if (name.empty()) {
        result = 0;
    } else if (!found) {
        printLine("unknown command: " + name);
    } else if (!parseArguments(command.format, in, &texts, &args)) {
        printLine("usage: " + name + " <" + command.format + "> " + command.help);
    } else {
        result = invoke(command.handler, args);
    }
    tOutput = previous;
    return result;
}

void zos_zcli_print(const char *format, ...) {
    // Longer text is cut to 1023 bytes and a terminator.
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    printLine(text);
}

}  // extern "C"

namespace zutils_sim::zcli {

std::vector<std::string> commands() {
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.order;
}

std::vector<std::string> lines() {
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.lines;
}

void resetLines() {
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.lines.clear();
}

}  // namespace zutils_sim::zcli
