// The service manager's node: the registry of named services, their death watch and the
// registration callbacks.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <tvhost/binder/parcel_data.h>
#include <tvhost/ipc/node.h>
#include <tvhost/ipc/remote.h>

namespace tvhost::binder {

class ServiceManager : public ipc::Node {
  public:
    ServiceManager();
    int32_t onTransact(uint32_t code, ipc::Message& data, ipc::Message* reply,
                       uint32_t flags) override;
    void pin() override {}
    void unpin() override {}  // lives as long as the process

  private:
    struct Service {
        ipc::Object binder;  // Remote, or Local for the manager itself
        bool allowIsolated = false;
        int32_t dumpPriority = 0;
        pid_t pid = 0;
    };
    class Death;

    int32_t addService(ParcelData& in, ParcelData& out);
    int32_t lookup(ParcelData& in, ParcelData& out);
    int32_t listServices(ParcelData& in, ParcelData& out);
    int32_t notifications(bool subscribe, ParcelData& in, ParcelData& out);
    void dropDead(const std::shared_ptr<ipc::Remote>& who);
    static void notify(const std::shared_ptr<ipc::Remote>& callback, const std::string& name,
                       const ipc::Object& binder);

    std::mutex mMutex;
    std::map<std::string, Service> mServices;
    std::map<std::string, std::vector<std::shared_ptr<ipc::Remote>>> mCallbacks;
    std::shared_ptr<Death> mDeath;
};

}  // namespace tvhost::binder
