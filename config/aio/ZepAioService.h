// The app configuration service "aio": forwards each operation to libtravine under the service
// mutex, and answers the shell commands "help", "version" and "list".
#pragma once

#include <binder/BinderService.h>
#include <binder/Parcel.h>
#include <utils/String16.h>
#include <utils/Vector.h>

#include <android/aio/BnZepAioManager.h>

namespace android {
namespace aio {

class ZepAioService : public BinderService<ZepAioService>, public BnZepAioManager {
  public:
    static const char* getServiceName() { return "aio"; }

    // Registers the service, starts the binder pool and initialises the library; the first
    // refused registration's status when it cannot register.
    static status_t start();

    ::android::binder::Status getCustPathList(int32_t type, std::vector<std::string>* pathListOut) override;
    ::android::binder::Status getAppPathList(int32_t type, std::vector<PackageEntry>* appPathListOut) override;
    ::android::binder::Status rebuildAppPath() override;
    ::android::binder::Status getConfigVer(int32_t type, std::string* version) override;
    ::android::binder::Status isCfgCompatible(const std::string& cfg, bool* result) override;
    ::android::binder::Status getComponentAbilityAssert(std::string* ability) override;

    // Takes the shell-command transaction itself; every other code goes to the stub.
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override;
    status_t shellCommand(int in, int out, int err, const Vector<String16>& args);
};

}  // namespace aio
}  // namespace android
