// The ports the simulated server starts with: a TV's speaker, HDMI ARC and S/PDIF outputs and its
// tuner, HDMI and line inputs, or the list of a ports file.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "server_state.h"

namespace audio_sim {

// Supplies the device ports a server starts with, either as a fixed list or parsed from a text
// file into the same entries. Order matters, because ServerState hands out port ids from 1 in list
// order: here the speaker gets id 1 and the line input id 6. The parser empties its output, adds
// one entry per valid line and stops at the first bad one, so the list counts only when it returns
// true.
std::vector<PortEntry> defaultPorts() {
    return {
        {AUDIO_PORT_ROLE_SINK, AUDIO_DEVICE_OUT_SPEAKER, "Speaker"},
        {AUDIO_PORT_ROLE_SINK, AUDIO_DEVICE_OUT_HDMI_ARC, "HDMI ARC"},
        {AUDIO_PORT_ROLE_SINK, AUDIO_DEVICE_OUT_SPDIF, "S/PDIF Out"},
        {AUDIO_PORT_ROLE_SOURCE, AUDIO_DEVICE_IN_TV_TUNER, "TV Tuner"},
        {AUDIO_PORT_ROLE_SOURCE, AUDIO_DEVICE_IN_HDMI, "HDMI In"},
        {AUDIO_PORT_ROLE_SOURCE, AUDIO_DEVICE_IN_LINE, "Line In"},
    };
}

bool readPortsFile(const std::string& path, std::vector<PortEntry>* ports, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = path + ": " + strerror(errno);
        return false;
    }
    ports->clear();
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', find gives npos and substr keeps the full line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string role, type;
        if (!(words >> role)) continue;
        words >> type;
        std::string name;
        std::getline(words >> std::ws, name);
        char* end = nullptr;
        // Base 0 accepts decimal, 0x hexadecimal and octal, so 010 reads as 8. The end pointer
        // must reach the terminating zero, which rejects text such as 2x.
        unsigned long value = std::strtoul(type.c_str(), &end, 0);
        if ((role != "sink" && role != "source") || type.empty() || *end != '\0' || value > UINT32_MAX) {
            *error = path + ":" + std::to_string(number) + ": expected \"sink|source TYPE [NAME]\"";
            return false;
        }
        ports->push_back({role == "sink" ? AUDIO_PORT_ROLE_SINK : AUDIO_PORT_ROLE_SOURCE,
                          static_cast<audio_devices_t>(value), name.empty() ? role + " " + type : name});
    }
    return true;
}

}  // namespace audio_sim
