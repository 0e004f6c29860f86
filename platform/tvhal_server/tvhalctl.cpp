// tvhalctl: drives the simulated TV HAL server through its control object.
//   tvhalctl event TYPE [INTS [STRINGS]]   INTS "1,2,3", STRINGS "a,b" (notifyCallback)
//   tvhalctl journal | clear-journal
//   tvhalctl script CODE VALUE | clear-scripts
//   tvhalctl wakeup-mode MODE
//   tvhalctl die
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sim_control.h"

namespace {

std::vector<std::string> split(const char* text) {
    std::vector<std::string> parts;
    if (text == nullptr || *text == '\0') return parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
    return parts;
}

int usage() {
    std::fprintf(stderr,
                 "usage: tvhalctl event TYPE [INTS [STRINGS]] | journal | clear-journal |\n"
                 "                script CODE VALUE | clear-scripts | wakeup-mode MODE | die\n");
    return 2;
}

int report(::android::status_t err) {
    if (err == ::android::OK) return 0;
    std::fprintf(stderr, "tvhalctl: the server did not answer (%d)\n", err);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    auto control = tvhal_sim::SimControl::connect(false);
    if (control == nullptr) {
        std::fprintf(stderr, "tvhalctl: tvhal_server is not running\n");
        return 1;
    }
    if (command == "event" && argc >= 3) {
        std::vector<int32_t> ints;
        for (const auto& part : split(argc > 3 ? argv[3] : nullptr)) {
            ints.push_back(static_cast<int32_t>(std::strtol(part.c_str(), nullptr, 0)));
        }
        int32_t delivered = 0;
        const int status = report(control->emitEvent(
                static_cast<int32_t>(std::strtol(argv[2], nullptr, 0)), ints,
                split(argc > 4 ? argv[4] : nullptr), &delivered));
        if (status == 0) std::printf("delivered to %d callback(s)\n", delivered);
        return status;
    }
    if (command == "journal") {
        std::vector<tvhal_sim::JournalEntry> entries;
        const int status = report(control->readJournal(&entries));
        for (const auto& e : entries) {
            std::printf("%u %s(%s) -> %s\n", e.code, e.name.c_str(), e.arguments.c_str(),
                        e.answer.c_str());
        }
        return status;
    }
    if (command == "clear-journal") return report(control->clearJournal());
    if (command == "script" && argc == 4) {
        return report(control->script(static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0)),
                                      static_cast<int32_t>(std::strtol(argv[3], nullptr, 0))));
    }
    if (command == "clear-scripts") return report(control->clearScripts());
    if (command == "wakeup-mode" && argc == 3) {
        return report(control->setWakeUpMode(static_cast<int32_t>(std::strtol(argv[2], nullptr, 0))));
    }
    if (command == "die") return report(control->die());
    return usage();
}
