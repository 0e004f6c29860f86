// Places or removes the simulated capture source of a (card, device) in the runtime directory.
//   tinyalsa_source set CARD DEVICE FILE   FILE's bytes become what capture of hw:CARD,DEVICE reads
//   tinyalsa_source clear CARD DEVICE      capture of that device goes to alsa-lib again
//   tinyalsa_source show CARD DEVICE       the source's path and size
#include <tinyalsa/sim_source.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <tvhost/runtime.h>

namespace {

const char kUsage[] =
    "usage: tinyalsa_source set CARD DEVICE FILE | clear CARD DEVICE | show CARD DEVICE\n";

int usage() {
    fputs(kUsage, stderr);
    return 2;
}

bool parseNumber(const char* word, unsigned int* value) {
    char* end = nullptr;
    errno = 0;
    unsigned long parsed = strtoul(word, &end, 10);
    if (errno != 0 || end == word || *end != '\0' || parsed > 1000) return false;
    *value = static_cast<unsigned int>(parsed);
    return true;
}

int setSource(const std::string& path, const char* file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fprintf(stderr, "tinyalsa_source: cannot read %s: %s\n", file, strerror(errno));
        return 1;
    }
    tvhost::makeDirs(path.substr(0, path.rfind('/')));
    const std::string partial = path + ".new";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        if (!out) {
            fprintf(stderr, "tinyalsa_source: cannot write %s\n", partial.c_str());
            unlink(partial.c_str());
            return 1;
        }
    }
    // A stream opened meanwhile sees the old source or the whole new one, never half of it.
    if (rename(partial.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "tinyalsa_source: cannot place %s: %s\n", path.c_str(), strerror(errno));
        unlink(partial.c_str());
        return 1;
    }
    printf("%s\n", path.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string command = argv[1];
    unsigned int card = 0;
    unsigned int device = 0;
    if (!parseNumber(argv[2], &card) || !parseNumber(argv[3], &device)) return usage();
    const std::string path = tinyalsa::simSourcePath(card, device);
    if (command == "set" && argc == 5) return setSource(path, argv[4]);
    if (command == "clear" && argc == 4) {
        if (unlink(path.c_str()) != 0) {
            fprintf(stderr, "tinyalsa_source: no simulated source at %s\n", path.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "show" && argc == 4) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) {
            fprintf(stderr, "tinyalsa_source: no simulated source at %s\n", path.c_str());
            return 1;
        }
        printf("%s %lld bytes\n", path.c_str(), static_cast<long long>(st.st_size));
        return 0;
    }
    return usage();
}
