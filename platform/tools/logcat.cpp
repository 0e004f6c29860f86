// logcat: prints the host run's shared log (every process's lines) and keeps following it.
//   -d          print what is there and exit
//   -c          clear the log and exit
//   -s TAG[:L]  only lines of TAG (at level L or above; repeatable)
#include <tvhost/runtime.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const char kLevels[] = "VDIWEF";

int levelRank(char level) {
    const char* at = strchr(kLevels, level);
    return at != nullptr && level != '\0' ? static_cast<int>(at - kLevels) : -1;
}

struct Filter {
    std::string tag;
    int minimum;  // rank in kLevels
};

// Level and tag of a threadtime line: "MM-DD HH:MM:SS.mmm  PID  TID L TAG: text".
bool parseLine(const std::string& line, char* level, std::string* tag) {
    size_t pos = 0;
    for (int field = 0; field < 4; ++field) {  // date, time, pid, tid
        pos = line.find_first_not_of(' ', pos);
        pos = line.find(' ', pos);
        if (pos == std::string::npos) return false;
    }
    pos = line.find_first_not_of(' ', pos);
    if (pos == std::string::npos || pos + 2 > line.size()) return false;
    *level = line[pos];
    const size_t tagStart = pos + 2;
    const size_t colon = line.find(": ", tagStart);
    if (colon == std::string::npos) return false;
    *tag = line.substr(tagStart, colon - tagStart);
    return true;
}

bool wanted(const std::string& line, const std::vector<Filter>& filters) {
    if (filters.empty()) return true;
    char level = 0;
    std::string tag;
    if (!parseLine(line, &level, &tag)) return false;
    for (const Filter& f : filters) {
        if (f.tag == tag && levelRank(level) >= f.minimum) return true;
    }
    return false;
}

// Prints complete lines from the file starting at *offset; keeps a partial last line for later.
void printNew(FILE* file, long* offset, std::string* partial, const std::vector<Filter>& filters) {
    fseek(file, 0, SEEK_END);
    if (ftell(file) < *offset) {  // cleared meanwhile: start again from the top
        *offset = 0;
        partial->clear();
    }
    fseek(file, *offset, SEEK_SET);
    char buffer[8192];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) {
        partial->append(buffer, n);
        *offset += static_cast<long>(n);
    }
    clearerr(file);
    size_t start = 0;
    size_t end;
    while ((end = partial->find('\n', start)) != std::string::npos) {
        std::string line = partial->substr(start, end - start);
        if (wanted(line, filters)) printf("%s\n", line.c_str());
        start = end + 1;
    }
    partial->erase(0, start);
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    bool dump = false;
    bool clear = false;
    std::vector<Filter> filters;
    int opt;
    while ((opt = getopt(argc, argv, "dcs:")) != -1) {
        switch (opt) {
            case 'd':
                dump = true;
                break;
            case 'c':
                clear = true;
                break;
            case 's': {
                std::string filterText = optarg;
                const size_t colon = filterText.find(':');
                int minimum = 0;
                if (colon != std::string::npos) {
                    minimum = filterText.size() == colon + 2 ? levelRank(filterText[colon + 1]) : -1;
                    if (minimum < 0) {
                        fprintf(stderr, "logcat: bad level in '%s'\n", optarg);
                        return 2;
                    }
                    filterText.resize(colon);
                }
                filters.push_back(Filter{filterText, minimum});
                break;
            }
            default:
                fprintf(stderr, "usage: logcat [-d] [-c] [-s TAG[:V|D|I|W|E|F]]...\n");
                return 2;
        }
    }

    const std::string path = tvhost::runtimePath("log/main.log");
    if (clear) {
        FILE* file = fopen(path.c_str(), "w");
        if (file != nullptr) fclose(file);
        return 0;
    }
    long offset = 0;
    std::string partial;
    for (;;) {
        if (FILE* file = fopen(path.c_str(), "r")) {
            printNew(file, &offset, &partial, filters);
            fclose(file);
        }
        if (dump) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}
