// Drives the simulated DSPs of the programs run in this runtime directory: writes their script,
// places their data sources and prints their journal.
//   vokarpcctl script LINE...       appends one rule (checked) to the script
//   vokarpcctl show                 prints the script
//   vokarpcctl settings             the settings a script may change, with their defaults
//   vokarpcctl source NAME FILE     FILE's bytes become the data source NAME
//   vokarpcctl journal              prints the journal of every call so far
//   vokarpcctl reset                removes the script, the journal, the sources and playbacks
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <tvhost/runtime.h>
#include <vokarpc/sim.h>

namespace {

const char kUsage[] =
    "usage: vokarpcctl script RULE WORDS... | show | settings | source NAME FILE | journal | reset\n"
    "  rules: fail CALL WHEN | wrong CALL WHEN | busy CALL WHEN | short CALL WHEN COUNT | set NAME VALUE\n";

int usage(const std::string& why = "") {
    if (!why.empty()) fprintf(stderr, "vokarpcctl: %s\n", why.c_str());
    fputs(kUsage, stderr);
    return 2;
}

bool readAll(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    *text = bytes.str();
    return true;
}

bool writeAll(const std::string& path, const std::string& text) {
    tvhost::makeDirs(path.substr(0, path.rfind('/')));
    const std::string partial = path + ".new";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    return rename(partial.c_str(), path.c_str()) == 0;
}

int appendRule(int argc, char** argv) {
    std::string line;
    for (int i = 2; i < argc; ++i) line += std::string(i > 2 ? " " : "") + argv[i];
    const std::string why = vokarpc::sim::checkScript(line);
    if (!why.empty()) return usage(why.substr(why.find(':') + 2));
    std::string script;
    readAll(vokarpc::sim::scriptPath(), &script);
    if (!script.empty() && script.back() != '\n') script += "\n";
    if (!writeAll(vokarpc::sim::scriptPath(), script + line + "\n")) {
        fprintf(stderr, "vokarpcctl: cannot write %s\n", vokarpc::sim::scriptPath().c_str());
        return 1;
    }
    return 0;
}

int printFile(const std::string& path, const char* missing) {
    std::string text;
    if (!readAll(path, &text)) {
        fprintf(stderr, "vokarpcctl: %s (%s)\n", missing, path.c_str());
        return 1;
    }
    fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int placeSource(const char* name, const char* file) {
    if (*name == '\0' || strchr(name, '/') != nullptr) return usage("a source name has no '/'");
    std::string bytes;
    if (!readAll(file, &bytes)) {
        fprintf(stderr, "vokarpcctl: cannot read %s\n", file);
        return 1;
    }
    if (!writeAll(vokarpc::sim::sourcePath(name), bytes)) {
        fprintf(stderr, "vokarpcctl: cannot write %s\n", vokarpc::sim::sourcePath(name).c_str());
        return 1;
    }
    return 0;
}

int resetAll() {
    const std::string dir = tvhost::runtimePath("vokarpc");
    DIR* folder = opendir(dir.c_str());
    if (folder == nullptr) return 0;
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "script" || name == "journal" || name.rfind("source-", 0) == 0 || name.rfind("played-", 0) == 0) {
            unlink((dir + "/" + name).c_str());
        }
    }
    closedir(folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "script" && argc >= 3) return appendRule(argc, argv);
    if (command == "show" && argc == 2) return printFile(vokarpc::sim::scriptPath(), "no script");
    if (command == "settings" && argc == 2) {
        fputs(vokarpc::sim::describeSettings().c_str(), stdout);
        return 0;
    }
    if (command == "source" && argc == 4) return placeSource(argv[2], argv[3]);
    if (command == "journal" && argc == 2) {
        return printFile(vokarpc::sim::journalPath(), "nothing has used the simulated DSPs here yet");
    }
    if (command == "reset" && argc == 2) return resetAll();
    return usage();
}
