// Parsing the services file.
#include "service_list.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tvhost::keeper {

namespace {

// Names become file names (log/NAME.out), so they are plain words.
bool plainName(const std::string& name) {
    // Without slashes and a leading dot, a name can neither leave the log directory nor be "..".
    return !name.empty() && name[0] != '.' && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.' || c == '@';
    });
}

}  // namespace

// Reads one service per line and stops at the first bad one, with file and line number in *error.
// *out is replaced only when the whole text is good, so a failure leaves it as it was.
bool parseServices(const std::string& text, const std::string& fileName, std::vector<ServiceLine>* out,
                   std::string* error) {
    std::vector<ServiceLine> parsed;
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        std::istringstream words(raw);
        std::vector<std::string> w;
        // Words are split at whitespace only; quotes have no meaning, so an argument cannot
        // contain a space.
        for (std::string word; words >> word;) w.push_back(word);
        // A # starts a comment only at the first word; further on it is part of an argument.
        if (w.empty() || w[0][0] == '#') continue;
        ServiceLine line;
        line.line = number;
        size_t first = 0;
        if (w[0] == "oneshot") {
            line.oneshot = true;
            first = 1;
        }
        const std::string where = fileName + ":" + std::to_string(number) + ": ";
        if (w.size() < first + 2) {
            *error = where + "a service needs a name and a program";
            return false;
        }
        line.name = w[first];
        line.program = w[first + 1];
        // In "oneshot setup tool -q" first is 1, so the name is "setup", the program "tool" and
        // the arguments start at word 3.
        line.args.assign(w.begin() + long(first) + 2, w.end());
        if (!plainName(line.name)) {
            *error = where + "'" + line.name + "' is not a plain name (letters, digits, _-.@)";
            return false;
        }
        const bool taken = std::any_of(parsed.begin(), parsed.end(),
                                       [&](const ServiceLine& other) { return other.name == line.name; });
        if (taken) {
            *error = where + "'" + line.name + "' is named twice";
            return false;
        }
        parsed.push_back(std::move(line));
    }
    *out = std::move(parsed);
    return true;
}

// Fails with a message when the file cannot be opened; otherwise the path also serves as the name
// in parse errors.
bool readServices(const std::string& path, std::vector<ServiceLine>* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parseServices(text.str(), path, out, error);
}

}  // namespace tvhost::keeper
