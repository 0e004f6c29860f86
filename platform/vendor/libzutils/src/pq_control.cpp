// The PQ service's control socket, <runtime>/zutils/<pid>.sock: lets pqalg_inject in another
// process send events (with a descriptor for test-command replies), script reads and read the
// property sets of the service inside a running daemon. Served from the first registration on.
#include <zutils/zutils_sim.h>

#include <tvhost/control.h>
#include <tvhost/control_args.h>

#include <sstream>

#include "sim_internal.h"

namespace zutils_sim::internal {
namespace {

constexpr int32_t kEventTestCommand = 32;

const char kUsage[] =
    "usage: pqalg_inject pq event TYPE [WORD...] | pq raw TYPE HEX | pq zcli LINE...\n"
    "       pqalg_inject pq sets | pq get ID RESULT [BYTE...] | pq deaf on|off | pq restart\n";

std::string refused(const std::string &why) { return "error: " + why + "\n" + kUsage; }

std::string delivered(int32_t type, std::vector<uint8_t> payload) {
    pq::postEvent(type, std::move(payload));
    return pq::waitIdle() ? "ok\n" : "error: the event was not handled in time\n";
}

bool readType(std::istringstream &in, int32_t *type) {
    std::string text;
    long long value = 0;
    if (!(in >> text) || !tvhost::control::parseNumber(text, INT32_MIN, INT32_MAX, &value)) return false;
    *type = int32_t(value);
    return true;
}

// The payload of a test command: the descriptor as this process holds it, then the line and its
// NUL. The descriptor is closed by the server once the event has been handled.
std::string serveZcli(const tvhost::control::Request &request, std::istringstream &in) {
    if (request.fds.size() != 1) return refused("zcli needs the descriptor of a pipe");
    std::string line;
    std::getline(in >> std::ws, line);
    int32_t fd = request.fds[0];
    std::vector<uint8_t> payload(4);
    for (int k = 0; k < 4; ++k) payload[k] = static_cast<uint8_t>(static_cast<uint32_t>(fd) >> (8 * k));
    payload.insert(payload.end(), line.begin(), line.end());
    payload.push_back(0);
    return delivered(kEventTestCommand, std::move(payload));
}

std::string serveSets() {
    std::string text;
    for (const pq::PropertyWrite &w : pq::writes()) {
        int32_t value = 0;
        for (size_t k = 0; k < w.data.size() && k < 4; ++k) value |= int32_t(uint32_t(w.data[k]) << (8 * k));
        text += "pq_set id=" + std::to_string(w.id) + " size=" + std::to_string(w.data.size()) +
                " val=" + std::to_string(value) + "\n";
    }
    return text;
}

std::string serve(const tvhost::control::Request &request) {
    std::istringstream in(request.line);
    std::string command;
    in >> command;
    int32_t type = 0;
    if (command == "event") {
        std::vector<uint8_t> payload;
        if (!readType(in, &type) || !tvhost::control::readWords(in, &payload)) return refused("bad event");
        return delivered(type, std::move(payload));
    }
    if (command == "raw") {
        std::string hex, rest;
        std::vector<uint8_t> payload;
        if (!readType(in, &type) || !(in >> hex) || (in >> rest) || !tvhost::control::parseHex(hex, &payload)) {
            return refused("bad raw event");
        }
        return delivered(type, std::move(payload));
    }
    if (command == "zcli") return serveZcli(request, in);
    if (command == "sets") return serveSets();
    if (command == "get") {
        int32_t id = 0, result = 0;
        std::vector<uint8_t> data;
        if (!readType(in, &id) || !readType(in, &result) || !tvhost::control::readBytes(in, &data)) {
            return refused("bad get");
        }
        pq::scriptGet(id, result, std::move(data));
        return "ok\n";
    }
    if (command == "deaf") {
        std::string mode, rest;
        in >> mode;
        if ((mode != "on" && mode != "off") || (in >> rest)) return refused("deaf takes on or off");
        pq::setDeaf(mode == "on");
        return "ok\n";
    }
    if (command == "restart") {
        pq::dropCallbacks();
        return "ok\n";
    }
    return refused("unknown request: pq " + command);
}

}  // namespace

void startPqControlSocket() {
    static tvhost::control::Server server("zutils", serve);
    if (server.start()) limitPqRecord(kServedRecordLimit);
}

}  // namespace zutils_sim::internal
