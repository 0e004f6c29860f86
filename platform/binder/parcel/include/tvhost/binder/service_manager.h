// The service manager's interface and the client calls to it that every front end uses.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <tvhost/ipc/message.h>

namespace tvhost::binder::sm {

// The service manager serves under this endpoint; its node 0 is the interface below.
inline constexpr char kEndpoint[] = "servicemanager";
inline constexpr char16_t kDescriptor[] = u"android.os.IServiceManager";
inline constexpr char16_t kCallbackDescriptor[] = u"android.os.IServiceCallback";

enum Code : uint32_t {
    kGetService = 1,
    kCheckService = 2,
    kAddService = 3,
    kListServices = 4,
    kRegisterForNotifications = 5,
    kUnregisterForNotifications = 6,
};
// IServiceCallback: oneway onRegistration(String name, IBinder binder).
constexpr uint32_t kOnRegistration = 1;

// Dump priorities of addService and the listServices filter.
constexpr int32_t kDumpPriorityCritical = 1 << 0;
constexpr int32_t kDumpPriorityHigh = 1 << 1;
constexpr int32_t kDumpPriorityNormal = 1 << 2;
constexpr int32_t kDumpPriorityDefault = 1 << 3;
constexpr int32_t kDumpPriorityAll = 0xf;

// How long getService waits for a service that is not there yet, as on the target.
constexpr std::chrono::seconds kGetServiceWait{5};

// Names a service may have: up to 127 of [A-Za-z0-9_-./].
bool validServiceName(const std::string& name);

int32_t addService(const std::string& name, ipc::Object binder, bool allowIsolated,
                   int32_t dumpPriority);
// The service's binder (Local when it lives in this process) or a Null object.
ipc::Object checkService(const std::string& name);
ipc::Object getService(const std::string& name);
ipc::Object waitForService(const std::string& name);
int32_t listServices(int32_t dumpPriority, std::vector<std::string>* names);
// `callback` (an IServiceCallback) hears of every registration under the name, the present one
// included.
int32_t registerForNotifications(const std::string& name, ipc::Object callback);
int32_t unregisterForNotifications(const std::string& name, ipc::Object callback);

}  // namespace tvhost::binder::sm
