// The control interface of the simulated TV HAL server: a small binder object the server
// registers beside ITvhalServer, through which tvhalctl and tests emit events, read the call
// journal, script answers and make the server die. Both ends are here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <android/hidl/base/1.0/IBase.h>
#include <hwbinder/IBinder.h>

#include "TvhalServerSim.h"

namespace tvhal_sim {

constexpr const char* kControlDescriptor = "tvhost.tvhal_sim@1.0::ISimControl";

enum ControlCode : uint32_t {
    kEmitEvent = 1,     // int32 type, vec<int32> ints, vec<string> strings -> int32 delivered
    kReadJournal = 2,   // -> int32 count, then per entry: int32 code, name, arguments, answer
    kClearJournal = 3,
    kScript = 4,        // int32 code, int32 answer
    kClearScripts = 5,
    kSetWakeUpMode = 6, // int32 mode
    kDie = 7,           // the server kills itself with SIGKILL; no reply
};

// Server side: registers the control object for `sim` as "default".
::android::status_t registerControl(const sp<TvhalServerSim>& sim);

// Client side.
class SimControl {
public:
    // Null when the control object is not registered (asks once, or waits with `wait`).
    static std::unique_ptr<SimControl> connect(bool wait);

    // Each returns the transport status; OK when the server answered.
    ::android::status_t emitEvent(int32_t type, const std::vector<int32_t>& ints,
                                  const std::vector<std::string>& strings, int32_t* delivered);
    ::android::status_t readJournal(std::vector<JournalEntry>* entries);
    ::android::status_t clearJournal();
    ::android::status_t script(uint32_t code, int32_t answer);
    ::android::status_t clearScripts();
    ::android::status_t setWakeUpMode(int32_t mode);
    // OK when the server is gone afterwards.
    ::android::status_t die();

private:
    explicit SimControl(const sp<::android::hardware::IBinder>& remote) : mRemote(remote) {}
    ::android::status_t call(uint32_t code, const ::android::hardware::Parcel& data,
                             const std::function<::android::status_t(const ::android::hardware::Parcel&)>& read);

    sp<::android::hardware::IBinder> mRemote;
    // Keeps the proxy (and so the remote binder) alive.
    sp<::android::hidl::base::V1_0::IBase> mBase;
};

}  // namespace tvhal_sim
