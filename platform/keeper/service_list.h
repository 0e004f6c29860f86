// The host run's list of services (host/services.txt): one line per program the keeper starts, in
// the order they are started.
#pragma once

#include <string>
#include <vector>

namespace tvhost::keeper {

struct ServiceLine {
    std::string name;
    std::string program;  // a program of the build tree, or an absolute path
    std::vector<std::string> args;
    bool oneshot = false;  // started once, not restarted when it exits
    int line = 0;
};

// Lines are "[oneshot] NAME PROGRAM [ARG...]", words split at blanks (no quoting); blank lines
// and lines starting with "#" are skipped. False, with "FILE:LINE: what is wrong" in *error, for
// a line without a program, a name that is not a plain word, or a name used twice.
bool parseServices(const std::string& text, const std::string& fileName, std::vector<ServiceLine>* out,
                   std::string* error);

// Reads and parses the file.
bool readServices(const std::string& path, std::vector<ServiceLine>* out, std::string* error);

}  // namespace tvhost::keeper
