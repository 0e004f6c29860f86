// The libscreengrabclient stand-in: captures made from a test pattern, every call recorded, and a
// control socket (<runtime>/screengrab/<pid>.sock) served from the first getInstance on.
#define LOG_TAG "screengrabclient"

#include <screencontrol/ScreenControlClient.h>
#include <screencontrol/screengrab_control.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include <log/log.h>
#include <tvhost/control.h>

namespace screengrab::control {
namespace {

// Captures beyond this many pixels fail, as a real capture of no screen would.
constexpr long long kMaxPixels = 8192LL * 8192LL;

// Produces screen captures without a screen: startScreenCapBuffer hands out either a chosen
// picture or a computed pattern in malloc'ed memory and adds each call to a shared record. The
// record and the settings live in one State, which the control functions, the socket requests and
// the client reach through state() under its mutex. That mutex is not recursive, so no function
// here calls another locking one while holding it. getInstance starts the control socket, so a
// process can be steered from outside once it has asked for the client.
struct State {
    std::mutex mutex;
    std::vector<Capture> captures;
    bool noInstance = false;
    bool failing = false;
    std::vector<uint8_t> picture;
};

// Created on first use and never deleted, so a thread still running while the process exits finds
// the mutex and the vectors alive.
State& state() {
    static State* s = new State();
    return *s;
}

const char kUsage[] =
        "usage: captures | no-instance on|off | fail on|off | picture VALUE [BYTES] | picture off | reset\n";

bool onOff(const std::string& word, bool* value) {
    if (word == "on") return *value = true, true;
    if (word == "off") return *value = false, true;
    return false;
}

// Missing words stay empty, which is how a bare command is told from one with arguments. The
// functions called from here lock for themselves, so no lock may be held around them.
std::string serve(const std::string& line) {
    std::istringstream in(line);
    std::string command, word, extra;
    in >> command >> word >> extra;
    bool value = false;
    if (command == "captures" && word.empty()) return capturesText();
    if (command == "reset" && word.empty()) {
        reset();
        return "ok\n";
    }
    // Has to come before the numeric branch, where "off" would be refused as a number.
    if (command == "picture" && word == "off" && extra.empty()) return setPicture({}), "ok\n";
    if (command == "picture" && !word.empty()) {
        // All pixels one value, 1280 x 720 of them unless a byte count is given.
        char* end = nullptr;
        // Base 0 accepts decimal and hexadecimal alike: "42" and "0x2a" both give 42. Characters
        // left after the number show up at *end and are refused below.
        const long pixel = strtol(word.c_str(), &end, 0);
        const long bytes = extra.empty() ? 1280L * 720L : strtol(extra.c_str(), nullptr, 0);
        if (*end != '\0' || pixel < 0 || pixel > 255 || bytes <= 0 || bytes > kMaxPixels) return kUsage;
        setPicture(std::vector<uint8_t>(static_cast<size_t>(bytes), static_cast<uint8_t>(pixel)));
        return "ok\n";
    }
    if (extra.empty() && onOff(word, &value)) {
        if (command == "no-instance") return setNoInstance(value), "ok\n";
        if (command == "fail") return setFailing(value), "ok\n";
    }
    return kUsage;
}

void startControlSocket() {
    static tvhost::control::Server* server = new tvhost::control::Server(
            "screengrab", [](const tvhost::control::Request& request) { return serve(request.line); });
    server->start();
}

}  // namespace

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// capturing.
std::vector<Capture> captures() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().captures;
}

std::string capturesText() {
    std::string text;
    for (const Capture& c : captures()) {
        text += "startScreenCapBuffer(" + std::to_string(c.left) + "," + std::to_string(c.top) + "," +
                std::to_string(c.right) + "," + std::to_string(c.bottom) + "," + std::to_string(c.width) +
                "," + std::to_string(c.height) + "," + std::to_string(c.type) + ") -> " +
                (c.delivered ? "ok" : "failed") + "\n";
    }
    return text;
}

void setNoInstance(bool none) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().noInstance = none;
}

void setFailing(bool failing) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().failing = failing;
}

void setPicture(const std::vector<uint8_t>& pixels) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().picture = pixels;
}

// Clears everything under one lock, so a capture sees the settings from before the reset or after
// it, not a mix.
void reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().captures.clear();
    state().picture.clear();
    state().noInstance = false;
    state().failing = false;
}

}  // namespace screengrab::control

namespace control = screengrab::control;

ScreenControlClient::ScreenControlClient() = default;
ScreenControlClient::~ScreenControlClient() = default;

::android::sp<ScreenControlClient> ScreenControlClient::getInstance() {
    // Comes before the noInstance check, so a process that is being given null can still be
    // switched back through the socket.
    control::startControlSocket();
    // This reference is held for the life of the process, so the client survives when callers drop
    // theirs.
    static ::android::sp<ScreenControlClient>* instance = new ::android::sp<ScreenControlClient>(new ScreenControlClient());
    std::lock_guard<std::mutex> lock(control::state().mutex);
    if (control::state().noInstance) return nullptr;
    return *instance;
}

int ScreenControlClient::startScreenCapBuffer(int left, int top, int right, int bottom, int width,
                                              int height, int type, void** data, uint32_t* length) {
    control::Capture capture{left, top, right, bottom, width, height, type, false};
    bool failing;
    std::vector<uint8_t> picture;
    {
        // Both settings are copied under a short lock and the pixels are made without it. The
        // block must end before the record is locked below, or the thread would wait for itself.
        std::lock_guard<std::mutex> lock(control::state().mutex);
        failing = control::state().failing;
        picture = control::state().picture;
    }
    *data = nullptr;
    *length = 0;
    // A chosen picture bypasses the size checks, so even a width of 0 succeeds here.
    if (!failing && !picture.empty()) {
        void* copy = malloc(picture.size());
        if (copy != nullptr) {
            memcpy(copy, picture.data(), picture.size());
            *data = copy;
            *length = static_cast<uint32_t>(picture.size());
            capture.delivered = true;
        }
        std::lock_guard<std::mutex> lock(control::state().mutex);
        control::state().captures.push_back(capture);
        return capture.delivered ? 0 : -1;
    }
    // Widened before multiplying: 70000 x 70000 is 4,900,000,000, too much for a 32-bit int. The
    // limit of 67,108,864 pixels also keeps *length within uint32_t.
    const long long pixels = static_cast<long long>(width) * height;
    uint8_t* pixelsOut = nullptr;
    if (!failing && width > 0 && height > 0 && pixels <= control::kMaxPixels) {
        pixelsOut = static_cast<uint8_t*>(malloc(static_cast<size_t>(pixels)));
    }
    if (pixelsOut != nullptr) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) pixelsOut[size_t(y) * width + x] = control::patternAt(x, y, type);
        }
        *data = pixelsOut;
        *length = static_cast<uint32_t>(pixels);
        capture.delivered = true;
    } else {
        ALOGW("capture %dx%d type %d failed", width, height, type);
    }
    // Recorded once the outcome is known, so failed captures are listed too and overlapping calls
    // appear in the order they finish.
    std::lock_guard<std::mutex> lock(control::state().mutex);
    control::state().captures.push_back(capture);
    return capture.delivered ? 0 : -1;
}
