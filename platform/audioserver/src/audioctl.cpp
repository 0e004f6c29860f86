// audioctl: drives the simulated audio side from the shell.
//   audioctl cmd ID [N...] [-s TEXT]...   one audio command message through the vendor bridge
//                                         (the sender's side); prints "ret N", "out V..." and
//                                         "outStr TEXT" lines
//   audioctl [-p PID] WORDS...            a request to the audio server (see the usage text)
//   audioctl kill | down | up | status    the server's supervisor
// Numbers are decimal, 0x hex or negative. Exit 0 when answered, 1 when the part asked is not
// running (or refused), 2 with the usage for a bad request.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tvhost/control.h>
#include <vendor/quorvel/hardware/droidvndaudio/1.0/IDroidVndAudio.h>

#include "control_words.h"

using namespace vendor::quorvel::hardware::droidvndaudio::V1_0;

namespace {

const char kUsage[] =
        "usage: audioctl cmd ID [N...] [-s TEXT]...\n"
        "       audioctl hal-log | hal-reply KEY [TEXT]\n"
        "       audioctl ports | add-port sink|source TYPE [unavailable] [NAME] | remove-port ID\n"
        "       audioctl patches | configs | connect TYPE 0|1 | music-output TYPE|auto\n"
        "       audioctl churn N [ports|patches]\n"
        "       audioctl fail CALL STATUS | calls [CALL] | reset\n"
        "       audioctl effects | effect-log | effect-event ID|all EVENT [VALUE]\n"
        "       audioctl effect-script ID|UUID PARAM STATUS [VALUE_HEX]\n"
        "       audioctl tracks | volume INDEX DB | force-use USAGE CONFIG\n"
        "       audioctl kill | down | up | status\n"
        "Numbers are decimal, 0x hex or negative.\n";

int usage() {
    fputs(kUsage, stderr);
    return 2;
}

bool parseWord(const char* text, uint32_t* value) {
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text, &end, 0);
    if (*text == '\0' || errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > UINT32_MAX) {
        return false;
    }
    *value = static_cast<uint32_t>(parsed);
    return true;
}

int sendCommand(int argc, char** argv) {
    std::vector<uint32_t> in;
    std::vector<std::string> inStr;
    for (int i = 2; i < argc; ++i) {
        uint32_t value = 0;
        if (std::strcmp(argv[i], "-s") == 0 && i + 1 < argc) {
            inStr.push_back(argv[++i]);
        } else if (parseWord(argv[i], &value)) {
            in.push_back(value);
        } else {
            return usage();
        }
    }
    if (in.empty()) return usage();
    std::unique_ptr<DroidVndAudioServerClient> bridge = DroidVndAudioServerClient::connect();
    if (bridge == nullptr) {
        fprintf(stderr, "audioctl: audiobridge_sim is not running\n");
        return 1;
    }
    int32_t status = 0;
    CommandResult result;
    status_t err = bridge->sendCommand(in, inStr, &status, &result);
    if (err != ::android::OK) {
        fprintf(stderr, "audioctl: audiobridge_sim did not answer (%d)\n", err);
        return 1;
    }
    if (status == ::android::NO_INIT) {
        fprintf(stderr, "audioctl: no command handler is registered with the bridge (SysAudioBridge not running?)\n");
        return 1;
    }
    if (status != ::android::OK) {
        fprintf(stderr, "audioctl: the command handler did not answer (%d)\n", status);
        return 1;
    }
    printf("ret %d\n", result.ret);
    if (!result.out.empty()) {
        printf("out");
        for (uint32_t value : result.out) printf(" %d", static_cast<int32_t>(value));
        printf("\n");
    }
    for (const std::string& text : result.outStr) printf("outStr %s\n", text.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "cmd") == 0) return sendCommand(argc, argv);

    // The words go to the server (or its supervisor) encoded, one request word each.
    int first = 1;
    std::vector<std::string> encoded = {argv[0]};
    if (std::strcmp(argv[1], "-p") == 0) {
        if (argc < 4) return usage();
        encoded.push_back(argv[1]);
        encoded.push_back(argv[2]);
        first = 3;
    }
    const std::string verb = argv[first];
    for (int i = first; i < argc; ++i) encoded.push_back(audio_sim::encodeWords({argv[i]}));
    std::vector<char*> words;
    for (std::string& word : encoded) words.push_back(word.data());
    const bool supervisor = verb == "kill" || verb == "down" || verb == "up" || verb == "status";
    return tvhost::control::runTool(static_cast<int>(words.size()), words.data(),
                                    supervisor ? "audioserver_supervisor" : "audioserver", kUsage,
                                    supervisor ? "audioctl: audioserver_sim is not running"
                                               : "audioctl: audioserver_sim is not running (or held down)");
}
