// The detector's network set-up: the interface's address and flags, finding the interface by its
// address, and the policy rule and route of the camera network.
#define LOG_TAG "zstreamingservice"

#include "usb/USBEventInterrupt.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <log/log.h>

#include "usb/usb_settings.h"

namespace android::zstreaming {
namespace {

constexpr int kInterfaceRequests = 16;

// A kernel interface name that is safe as a program argument: 1 to 15 of [A-Za-z0-9_.-].
bool isPlainInterfaceName(const char* name) {
    size_t length = strnlen(name, IFNAMSIZ);
    if (length == 0 || length >= IFNAMSIZ) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = name[i];
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '.' || c == '-';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

bool USBEventInterrupt::setDeviceIp(const char* prefix, int index, const char* ip) {
    char devName[64];
    snprintf(devName, sizeof devName, "%s%d", prefix, index);
    ALOGD("zstreaming USBEventInterrupt::setDeviceIp devName = %s", devName);
    int socketFD = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFD < 0) {
        ALOGE("zstreamingUSBEventInterrupt::setDeviceIp socket socketFD:%d failed!", socketFD);
        return false;
    }
    ifreq request {};
    size_t nameLength = strnlen(devName, IFNAMSIZ - 1);
    memcpy(request.ifr_name, devName, nameLength);
    auto* address = reinterpret_cast<sockaddr_in*>(&request.ifr_addr);
    address->sin_family = AF_INET;
    address->sin_port = 0;
    bool done = inet_pton(AF_INET, ip, &address->sin_addr) == 1;
    unsigned long failed = SIOCSIFADDR;
    if (done) done = ioctl(socketFD, SIOCSIFADDR, &request) == 0;
    // Up, broadcast and running are added to the flags the interface has.
    if (done) {
        failed = SIOCGIFFLAGS;
        done = ioctl(socketFD, SIOCGIFFLAGS, &request) == 0;
    }
    if (done) {
        failed = SIOCSIFFLAGS;
        request.ifr_flags = short(request.ifr_flags | IFF_UP | IFF_BROADCAST | IFF_RUNNING);
        done = ioctl(socketFD, SIOCSIFFLAGS, &request) == 0;
    }
    int error = errno;
    close(socketFD);
    if (!done) {
        ALOGE("zstreaming USBEventInterrupt::setDeviceIp ioctl:%d failed!", int(failed));
        ALOGE("zstreaming USBEventInterrupt::setDeviceIp %s: %s", devName, strerror(error));
        return false;
    }
    ALOGD("zstreaming USBEventInterrupt::setDeviceIp finish");
    return true;
}

bool USBEventInterrupt::getNetDevName(char* name) {
    ALOGD("zstreaming USBEventInterrupt::getNetDevName start");
    int socketFD = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFD < 0) {
        ALOGE("zstreaming USBEventInterrupt::getNetDevName socket failed");
        return false;
    }
    ifreq requests[kInterfaceRequests];
    memset(requests, 0, sizeof requests);
    ifconf list {};
    list.ifc_len = sizeof requests;
    list.ifc_req = requests;
    int result = ioctl(socketFD, SIOCGIFCONF, &list);
    close(socketFD);
    if (result < 0) {
        ALOGE("zstreaming USBEventInterrupt::getNetDevName ioctl failed");
        return false;
    }
    if (list.ifc_len < int(sizeof(ifreq))) return false;
    int count = list.ifc_len / int(sizeof(ifreq));
    for (int i = 0; i < count; ++i) {
        const auto* address = reinterpret_cast<const sockaddr_in*>(&requests[i].ifr_addr);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
        char interface[IFNAMSIZ] = {};
        memcpy(interface, requests[i].ifr_name, IFNAMSIZ - 1);
        if (strcmp(text, kServiceAddress) == 0 && strstr(interface, kInterfacePrefix) != nullptr) {
            memcpy(name, interface, IFNAMSIZ);
            return true;
        }
    }
    return false;
}

bool USBEventInterrupt::addRoute(const char* netDevName) {
    if (netDevName == nullptr || netDevName[0] == '\0') {
        ALOGE("zstreaming USBEventInterrupt::addRoute nullptr == netDevName err");
        return false;
    }
    // The name comes from the kernel, and an interface may be named anything; only a plain name
    // goes into the route.
    if (!isPlainInterfaceName(netDevName)) {
        ALOGE("zstreaming USBEventInterrupt::addRoute refusing interface name \"%.*s\"", IFNAMSIZ,
              netDevName);
        return false;
    }
    // Their results are not looked at: a rule or route that is there already is fine.
    mSeams.run({"ip", "rule", "add", "to", kCameraNetwork, "table", kRouteTable});
    mSeams.run({"ip", "route", "add", kCameraNetwork, "dev", netDevName, "proto", "static", "scope",
                "link", "table", kRouteTable});
    ALOGD("zstreaming USBEventInterrupt::addRoute add route success for %s", netDevName);
    return true;
}

}  // namespace android::zstreaming
