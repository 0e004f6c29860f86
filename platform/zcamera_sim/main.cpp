// zcamera_sim: the simulated USB camera and its shell tool in one program.
//   zcamera_sim serve [--listen ADDR:PORT]   the camera (default 127.0.0.1:10001); prints
//                                            "listening ADDR:PORT" once it takes connections
//   zcamera_sim [-p PID] REQUEST...          asks the newest running camera (or PID)
// Requests: ai FILE, protobuf FILE, frame PARAM FILE..., reply CMD TEXT, silent CMD, raw HEX...,
// close, journal [--hex], connections, stop.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tvhost/control.h>

#include "camera_sim.h"

namespace {

constexpr char kArea[] = "zcamera_sim";
constexpr char kDefaultEndpoint[] = "127.0.0.1:10001";
constexpr char kUsage[] =
        "usage: zcamera_sim serve [--listen ADDR:PORT]\n"
        "       zcamera_sim [-p PID] ai FILE | protobuf FILE | frame PARAM FILE...\n"
        "       zcamera_sim [-p PID] reply CMD TEXT | silent CMD | raw HEX... | close\n"
        "       zcamera_sim [-p PID] journal [--hex] | connections | stop\n";

int serve(int argc, char** argv) {
    std::string endpoint = kDefaultEndpoint;
    if (argc == 4 && strcmp(argv[2], "--listen") == 0) {
        endpoint = argv[3];
    } else if (argc != 2) {
        fputs(kUsage, stderr);
        return 2;
    }
    tvhost::zcamera::CameraSim camera;
    std::string bound, error;
    if (!camera.listen(endpoint, &bound, &error)) {
        fprintf(stderr, "zcamera_sim: cannot listen on %s\n", error.c_str());
        return 1;
    }
    tvhost::control::Server control(kArea, [&camera](const tvhost::control::Request& request) {
        return camera.control(request.line);
    });
    if (!control.start()) return 1;
    printf("listening %s\n", bound.c_str());
    fflush(stdout);
    camera.serve();
    return 0;
}

// The camera process reads the files: their names go to it absolute.
bool absoluteFiles(std::vector<std::string>* words, size_t first) {
    for (size_t i = first; i < words->size(); ++i) {
        char resolved[PATH_MAX];
        if (realpath((*words)[i].c_str(), resolved) == nullptr) {
            fprintf(stderr, "zcamera_sim: cannot read %s\n", (*words)[i].c_str());
            return false;
        }
        (*words)[i] = resolved;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "serve") == 0) return serve(argc, argv);
    std::vector<std::string> words(argv, argv + argc);
    size_t verb = argc > 2 && strcmp(argv[1], "-p") == 0 ? 3 : 1;
    if (verb < words.size()) {
        const std::string& request = words[verb];
        if ((request == "ai" || request == "protobuf") && !absoluteFiles(&words, verb + 1)) return 1;
        if (request == "frame" && !absoluteFiles(&words, verb + 2)) return 1;
    }
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    return tvhost::control::runTool(int(pointers.size()), pointers.data(), kArea, kUsage, "zcamera_sim is not running");
}
