// The USB camera detector: event loop, event parsing and device detection.
#define LOG_TAG "zstreamingservice"

#include "usb/USBEventInterrupt.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <log/log.h>
#include <tvhost/devices/clock.h>
#include <tvhost/runtime.h>
#include <tvhost/uevent.h>

#include "usb/camera_models.h"
#include "usb/run_program.h"
#include "usb/usb_settings.h"

namespace android::zstreaming {
namespace {

// Pairs a video node with a usb network interface by the vendor and product ids in their uevent
// files, then has the interface addressed and routed and tells the client. Detection runs once
// when the worker starts and again on add events, which onProcess recognises from the action and
// video index that parseUevent leaves in members. Once mIsNetworkSetUp is true, detection returns
// at once until a removal clears it. The interface's path, saved in usbPath during detection, is
// what a later remove event is checked against.
constexpr size_t kEventBytes = 256;
constexpr char kVideoNode[] = "video4linux/video";
constexpr int kFirstDeviceId = 0;
constexpr int kLastDeviceId = 14;

// The fields of `text` between `delimiter`s, empty ones skipped (as strtok splits).
std::vector<std::string> fields(const std::string& text, char delimiter) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        // With no delimiter left, end is the text's size, so start moves past it and the loop
        // ends.
        start = end + 1;
    }
    return out;
}

// The leading decimal number of `text` as atoi reads it, held to the int range.
int leadingNumber(const char* text) {
    // With a 64-bit long, a plain cast would turn 4294967299 into 3, a valid-looking id; here it
    // becomes INT_MAX. Text that starts with a letter gives 0.
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

// Links and directories are refused. Some file systems report DT_UNKNOWN for every entry, so the
// type is then taken from lstat, which does not follow links.
bool isDeviceEntry(const std::string& dir, const dirent* entry) {
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
        struct stat info {};
        if (lstat((dir + "/" + entry->d_name).c_str(), &info) != 0) return false;
        if (S_ISREG(info.st_mode)) type = DT_REG;
        if (S_ISCHR(info.st_mode)) type = DT_CHR;
    }
    return type == DT_REG || type == DT_CHR;
}

}  // namespace

USBEventInterrupt::USBEventInterrupt(IZStreamingClient* client) : USBEventInterrupt(client, Seams{}) {}

USBEventInterrupt::USBEventInterrupt(IZStreamingClient* client, Seams seams)
    : mZstreamingClient(client), mSeams(std::move(seams)) {
    ALOGD("zstreaming USBEventInterrupt create");
    if (!mSeams.events) {
        mSeams.events = std::make_unique<tvhost::uevent::Channel>(
                tvhost::uevent::Channel::kKernel | tvhost::uevent::Channel::kControlSocket);
    }
    if (!mSeams.run) mSeams.run = runProgram;
    if (mSeams.clock == nullptr) mSeams.clock = &tvhost::devices::systemClock();
    // Set before the thread is made: PThreadUtil runs the body of "ThreadUEvent" at once, so
    // onProcess may read mIsRunning, mSeams and mClient before this constructor returns.
    mIsRunning = true;
    mClient = new Client(this);
    mThreadUEvent = new PThreadUtil("ThreadUEvent", mClient);
}

// The order matters. The flag and stop() end the event loop, deleting mThreadUEvent then joins the
// worker, and only after that may mClient go, because the worker is running inside it. A detection
// in progress is finished first, including its pause.
USBEventInterrupt::~USBEventInterrupt() {
    mIsRunning = false;
    mSeams.events->stop();
    delete mThreadUEvent;
    delete mClient;
}

// PThreadUtil passes the thread's name as both arguments; they are only tested for null here. The
// call does not return until the event loop ends.
int USBEventInterrupt::Client::selfProcess(void* data1, void* data2) {
    ALOGD("zstreaming USBEventInterrupt::Client::selfProcess");
    if (data1 == nullptr || data2 == nullptr) {
        ALOGE("USBEventInterrupt::Client::selfProcess nullptr == data1 || nullptr == data2 err");
        return -1;
    }
    if (mParent == nullptr) {
        ALOGE("USBEventInterrupt::Client::selfProcess nullptr == mParent err");
        return -2;
    }
    mParent->onProcess();
    return 0;
}

void USBEventInterrupt::onProcess() {
    // Finds a camera that was plugged in before the service started, for which no add event will
    // come.
    checkConnectedDevice();
    if (!mSeams.events->open()) ALOGE("zstreaming USBEventInterrupt::onProcess uevent_init incomplete");
    while (mIsRunning) {
        char buffer[kEventBytes];
        memset(buffer, 0, sizeof buffer);
        // One byte is held back so that the zeroed buffer stays terminated for the strstr calls in
        // parseUevent.
        int length = mSeams.events->next(buffer, int(kEventBytes) - 1);
        if (length < 0) break;  // the channel was stopped
        if (length == 0) continue;
        ALOGE("zstreaming USBEventInterrupt::handleUevent");
        parseUevent(buffer);
        if (mAction == kActionAdd && mIsVideoSeen && mVideoIndex >= 0) checkConnectedDevice();
    }
}

// Changes only what the event mentions: without "add@" or "remove@" the old action stays, and
// without a video node the old index stays. So after an add of video3, an add event for the
// network interface alone also makes onProcess detect again, which covers an interface that
// appears after the video node.
void USBEventInterrupt::parseUevent(char* event) {
    ALOGE("zstreaming USBEventInterrupt::parseUevent");
    if (strstr(event, "add@") != nullptr) mAction = kActionAdd;
    if (strstr(event, "remove@") != nullptr) mAction = kActionRemove;
    const char* video = strstr(event, kVideoNode);
    if (video == nullptr || video[sizeof kVideoNode - 1] == '\0') return;
    mIsVideoSeen = true;
    int index = video[sizeof kVideoNode - 1] - '0';
    if (index < kFirstDeviceId || index > kLastDeviceId) {
        mVideoIndex = -1;
        return;
    }
    mVideoIndex = index;
    if (mAction != kActionRemove) return;
    // If the interface's uevent file can still be opened, only the video node has gone and the
    // camera counts as present. An empty usbPath, when no interface has been examined since the
    // last removal, counts as gone.
    FILE* file = usbPath[0] != '\0' ? fopen(tvhost::mapPath(usbPath).c_str(), "r") : nullptr;
    if (file != nullptr) {
        fclose(file);
        ALOGI("USBEventInterrupt::parseUevent %s exist", usbPath);
        return;
    }
    ALOGE("USBEventInterrupt::parseUevent fopen %s failed", usbPath);
    mIsVideoSeen = false;
    mVideoIndex = -1;
    if (mZstreamingClient != nullptr) mZstreamingClient->processCameraRemove();
    // Lets the next add event run detection again; while this is true, checkConnectedDevice does
    // nothing.
    mIsNetworkSetUp = false;
    usbPath[0] = '\0';
    ALOGI("USBEventInterrupt::handleUevent %s removed", "video");
}

void USBEventInterrupt::checkConnectedDevice() {
    ALOGD("zstreaming USBEventInterrupt::checkConnectedDevice start");
    if (mIsNetworkSetUp) return;
    mSeams.clock->sleepFor(kDetectionPause);
    int videoId = getDeviceIdNum("/dev/", kVideoPrefix);
    int usbId = getDeviceIdNum("/proc/net/dev_snmp6/", kInterfacePrefix);
    // The interface is examined first, which fills usbPath, and the video node second, so
    // mIsKeepAlive ends up with the video node's model. Both must be known cameras, but they are
    // not compared with each other.
    if (videoId == -1 || usbId == -1 || checkWhatDeviceType("net/usb", usbId) != kCameraDevice ||
        checkWhatDeviceType("video4linux/video", videoId) != kCameraDevice) {
        ALOGE("zstreaming USBEventInterrupt::checkConnectedDevice videoId:%d, usbId:%d not TOVANIS_BOTH",
              videoId, usbId);
        return;
    }
    if (!setDeviceIp(kInterfacePrefix, usbId, kServiceAddress)) {
        ALOGE("USBEventInterrupt::checkConnectedDevice setDeviceIp set %s%d as IP:%s failed!",
              kInterfacePrefix, usbId, kServiceAddress);
        return;
    }
    // getNetDevName copies IFNAMSIZ bytes, 16 on Linux, so the buffer may not be smaller.
    char name[16];
    memset(name, 0, sizeof name);
    // The interface is looked up by the address just given to it. addRoute ignores the results of
    // its commands, so true means they were issued, not that they succeeded.
    if (getNetDevName(name)) mIsNetworkSetUp = addRoute(name);
    if (mIsNetworkSetUp) {
        ALOGD("USBEventInterrupt::checkConnectedDevice processCameraAdd");
        if (mZstreamingClient != nullptr) mZstreamingClient->processCameraAdd();
        ALOGI("zstreaming USBEventInterrupt::checkConnectedDevice set usb & camera ip %s", "succed");
    } else {
        ALOGE("zstreaming USBEventInterrupt::checkConnectedDevice set usb & camera ip %s", "failed");
    }
}

// The first entry with text after the prefix decides, even if a later one would be in range:
// "video3" gives 3, while "video20" gives -2 and ends the search. The result is -1 only when the
// directory cannot be opened.
int USBEventInterrupt::getDeviceIdNum(const char* dir, const char* prefix) {
    ALOGD("zstreaming USBEventInterrupt::getDeviceIdNum devicePath = %s", dir);
    std::string mapped = tvhost::mapPath(dir);
    DIR* directory = opendir(mapped.c_str());
    if (directory == nullptr) {
        ALOGE("zstreaming USBEventInterrupt::getDeviceIdNum open dir:%s failed", dir);
        return -1;
    }
    size_t prefixLength = strlen(prefix);
    while (const dirent* entry = readdir(directory)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        if (!isDeviceEntry(mapped, entry)) continue;
        const char* found = strstr(entry->d_name, prefix);
        if (found == nullptr || found[prefixLength] == '\0') continue;
        const char* idText = found + prefixLength;
        ALOGD("zstreaming USBEventInterrupt: deviceIdNum_str is %s", idText);
        int id = leadingNumber(idText);
        closedir(directory);
        if (id < kFirstDeviceId || id > kLastDeviceId) {
            ALOGE("zstreaming USBEventInterrupt::getDeviceIdNum deviceIdNum:%d err", id);
            return -2;
        }
        ALOGD("zstreaming USBEventInterrupt: deviceIdNum = %d", id);
        return id;
    }
    closedir(directory);
    ALOGE("zstreaming USBEventInterrupt::getDeviceIdNum deviceIdNum:%d err", -1);
    return -2;
}

// For "net/usb" and 0 the path is /sys/class/net/usb0/device/uevent. Gives kCameraDevice or -1; a
// missing file, no PRODUCT line and unknown ids all give -1.
int USBEventInterrupt::checkWhatDeviceType(const char* classPrefix, int index) {
    char path[256];
    snprintf(path, sizeof path, "/sys/class/%s%d/device/uevent", classPrefix, index);
    ALOGD("zstreaming USBEventInterrupt::checkWhatDeviceType path = %s", path);
    FILE* file = fopen(tvhost::mapPath(path).c_str(), "r");
    if (file == nullptr) {
        ALOGE("USBEventInterrupt::checkWhatDeviceType fopen devId:%s failed", path);
        return -1;
    }
    if (strncmp(classPrefix, "net/usb", 7) == 0) {
        // Copies the whole array, so path and usbPath must keep the same size. The path is stored
        // before mapPath, which parseUevent applies when it opens the file, and it is stored
        // whether or not the device proves to be a camera.
        memcpy(usbPath, path, sizeof usbPath);
        ALOGD("zstreaming USBEventInterrupt::checkWhatDeviceType usbPath = %s", usbPath);
    }
    char line[256];
    bool found = false;
    while (fgets(line, sizeof line, file) != nullptr) {
        if (strstr(line, "PRODUCT") != nullptr) {
            found = true;
            break;
        }
    }
    fclose(file);
    if (!found) return -1;
    if (isVendorInZstreamingRange(line)) {
        ALOGD("zstreaming USBEventInterrupt::checkWhatDeviceType TOVANIS_BOTH");
        return kCameraDevice;
    }
    ALOGD("zstreaming USBEventInterrupt::checkWhatDeviceType NOT zstreaming");
    return -1;
}

// "PRODUCT=2bc5/604/100" splits at '=' and then at '/', giving vendor 0x2bc5 and product 0x604,
// the first row of kCameraModels, which wants keep-alive. A line that does not split this way
// returns before mIsKeepAlive is written, so the earlier value stays.
bool USBEventInterrupt::isVendorInZstreamingRange(char* productLine) {
    std::vector<std::string> sides = fields(productLine, '=');
    std::vector<std::string> ids = sides.size() >= 2 ? fields(sides[1], '/') : std::vector<std::string>{};
    if (ids.size() < 2) {
        ALOGE("zstreaming USBEventInterrupt::isVendorInZstreamingRange string split error");
        return false;
    }
    unsigned long vid = strtoul(ids[0].c_str(), nullptr, 16);
    unsigned long pid = strtoul(ids[1].c_str(), nullptr, 16);
    ALOGD("zstreaming USBEventInterrupt::isVendorInZstreamingRange int_vid = %lx, int_pid = %lx", vid, pid);
    // The range test comes before the casts, since a longer number cut to unsigned could match a
    // model by accident.
    const CameraModel* model = vid <= UINT16_MAX && pid <= UINT16_MAX ? findCameraModel(unsigned(vid), unsigned(pid))
                                                                      : nullptr;
    mIsKeepAlive = model != nullptr && model->keepAlive;
    return model != nullptr;
}

}  // namespace android::zstreaming
